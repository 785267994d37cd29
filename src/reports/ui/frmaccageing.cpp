/*
 * Runs the ageing for debtors or creditors and then previews its report. Both buttons end in
 * build, which fills the rows under this workstation's till number for the chosen date;
 * PrintAgeingReport then reads them by the same till number. The two stages are guarded
 * separately, and the second starts only when the first has finished.
 */
#include "reports/ui/frmaccageing.h"

#include "core/globals.h"
#include "core/session.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace qm::reports {

frmAccAgeing::frmAccAgeing(QWidget* parent) : FormWindow(QStringLiteral("frmAccAgeing"), QString(), parent)
{
    setFixedSize(300, 90);
    m_date = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    m_date->setDate(QDate(2013, 1, 31));
    QLabel* caption = ui::labelled(this, QStringLiteral("Reporting Date "), QStringLiteral("lblTo"), m_date, 8, 10, 120, 150);
    caption->setFrameShape(QFrame::Box);
    caption->setAutoFillBackground(true);
    caption->setStyleSheet(QStringLiteral("background-color: #c0e0ff;"));
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Refresh (F8)"), QStringLiteral("cmdLoad"), [this] { BuildDebtorAgeing(); }},
        {QStringLiteral("Creditors"), QStringLiteral("cmdCreditors"), [this] { BuildCreditorAgeing(); }},
    });
    m_commands->place(8, 46, 136, 30, 12);
    // Relies on the order in which the commands were listed above: 0 is Refresh, 1 is Creditors.
    ui::tabOrder({m_date, m_commands->buttons()[0], m_commands->buttons()[1]});
}

void frmAccAgeing::BuildDebtorAgeing() { build(AgeingLedger::Debtors); }

void frmAccAgeing::BuildCreditorAgeing() { build(AgeingLedger::Creditors); }

void frmAccAgeing::build(AgeingLedger ledger)
{
    // Set as the last step inside the guard, so a run that throws leaves it false and no report is
    // shown over its rows. The busy pointer ends with the guarded block, before the preview.
    bool ran = false;
    ui::runGuarded([&] {
        ui::BusyPointer busy;
        m_periods = SetAgeingPeriods(m_date->date());
        runAgeing(db(), ledger, session().tillNo, m_date->date());
        ran = true;
    });
    if (ran) PrintAgeingReport();
}

// Builds no rows itself: it previews what the last run left, with the period table worked out
// again from the date now in the box.
void frmAccAgeing::PrintAgeingReport()
{
    ui::runGuarded(
        [this] {
            // The report covers the five periods: from the oldest one's first day.
            const AgeingPeriodTable periods = SetAgeingPeriods(m_date->date());
            previewAgeingReport(db(), session().tillNo, periods[4].first, m_date->date(), session().branch.name);
        },
        ui::ErrorBox::TwoBlanks);
}

}  // namespace qm::reports
