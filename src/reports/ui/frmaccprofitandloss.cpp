/*
 * Builds a profit and loss statement for a period and previews it a moment later. Preview builds
 * the statement for this till, remembers the two dates and starts a one-shot timer, whose timeout
 * runs printStatement() with the same till number and the remembered dates. Closing the window
 * stops the timer, so a preview still pending is dropped.
 */
#include "reports/ui/frmaccprofitandloss.h"

#include "core/globals.h"
#include "core/session.h"
#include "core/workstation.h"
#include "reports/ledgerlistings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QPushButton>
#include <QTimer>

namespace qm::reports {

frmAccProfitAndLoss::frmAccProfitAndLoss(QWidget* parent)
    : FormWindow(QStringLiteral("frmAccProfitAndLoss"), QStringLiteral("Profit and Loss Extract"), parent)
{
    setFixedSize(290, 150);
    setMaximisable(false);
    m_start = ui::namedDateEdit(this, QStringLiteral("dtpSDate"));
    m_end = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    ui::labelled(this, QStringLiteral("From "), QStringLiteral("Label1"), m_start, 8, 10, 60, 120);
    ui::labelled(this, QStringLiteral("TO "), QStringLiteral("lblTo"), m_end, 8, 38, 60, 120);
    m_detailed = new QCheckBox(QStringLiteral("Detailed"), this);
    m_detailed->setObjectName(QStringLiteral("cheDetailed"));
    m_detailed->setGeometry(72, 66, 120, 21);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("Preview (F4)"), QStringLiteral("cmdPreview"), [this] { preview(); }, Qt::Key_F4},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
    });
    m_commands->place(20, 104, 120, 30, 8);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerRep"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(1500);
    on(m_timer, &QTimer::timeout, [this] { printStatement(); });
    ui::tabOrder({m_start, m_end, m_detailed, m_commands->buttons()[0], m_commands->buttons()[1]});
}

void frmAccProfitAndLoss::opened()
{
    ui::runGuarded([this] {
        const ReportPeriod period = defaultReportPeriod(db(), Clock::today());
        m_start->setDate(period.from);
        m_end->setDate(period.to);
    });
}

void frmAccProfitAndLoss::preview()
{
    // A start after the end is taken as it stands: the statement is empty.
    const QDate start = m_start->date(), end = m_end->date();
    BuildProfitAndLoss(db(), session().tillNo, start, end, m_detailed->isChecked());
    // The date boxes can still be changed while the timer runs, so the headings are made from
    // these copies and not from the boxes.
    m_builtStart = start;
    m_builtEnd = end;
    // Starting a running timer begins its 1500 ms again: a second Preview 1 second after the first
    // leads to one print, 2.5 seconds after the first.
    m_timer->start();
}

void frmAccProfitAndLoss::printStatement()
{
    // The method is public and may be called while the timer is still running; stopping it keeps
    // the same statement from being printed a second time.
    m_timer->stop();
    previewProfitAndLoss(db(), session().tillNo, profitAndLossSlots(session().branch.name, m_builtStart, m_builtEnd));
}

void frmAccProfitAndLoss::closeEvent(QCloseEvent* e)
{
    m_timer->stop();
    FormWindow::closeEvent(e);
}

}  // namespace qm::reports
