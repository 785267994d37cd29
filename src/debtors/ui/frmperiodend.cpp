/*
 * Puts a window in front of each of three debtor runs: preparing the period end, the year end and
 * reversing opening balances. Each window loads its dates on opening, lets the operator change
 * them, and on Run passes them to the matching function, which returns a PeriodEndResult. The
 * windows post nothing themselves: they show the result's message and move the focus to a refused
 * cut-off, From or To date. Disabling the Run button is left to a callback that the run function
 * calls.
 */
#include "debtors/ui/frmperiodend.h"

#include "core/gates.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/ui/frmprogress.h"
#include "core/ui/kit.h"
#include "core/workstation.h"
#include "debtors/periodend.h"
#include "platform/helpviewer.h"

#include <QDateEdit>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <array>

namespace qm::debtors {

namespace {

// Asked at each year end run rather than kept from the opening, so the id is that of the session
// at that moment.
int sessionUser() { return sessionOrNobody().user.id; }

}  // namespace

// ---- Prepare Period-End Run ----

frmMonthEndPrepare::frmMonthEndPrepare(QWidget* parent)
    : FormWindow(QStringLiteral("frmMonthEndPrepare"), QStringLiteral("Prepare Period-End Run"), parent)
{
    setMaximisable(false);
    dtpEDate = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    QLabel* caption = ui::labelled(this, QStringLiteral("Cut Off Date"), QStringLiteral("lblCutOff"), dtpEDate, 8, 16, 100, 120);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Run"), QStringLiteral("cmdRun"), [this] { run(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 56, 116, 28, 6);
    setFixedSize(260, 96);
    const auto& b = m_commands->buttons();
    ui::tabOrder({dtpEDate, b[0], b[1]});
}

void frmMonthEndPrepare::opened()
{
    dtpEDate->setDate(loadPrepareSetup(db()).cutOff);
    dtpEDate->setFocus();
}

void frmMonthEndPrepare::run()
{
    QPushButton* runButton = m_commands->button(QStringLiteral("cmdRun"));
    ui::BusyPointer busy;
    ui::ProgressWindow progress;
    // The button is not disabled up front but through the callback. If the run returns without
    // calling it, for instance over a refused date, Run stays available for another try; once
    // called, nothing in this method enables it again.
    const PeriodEndResult r = prepareMonthEnd(db(), dtpEDate->date(), progress.reporter(), [runButton] { runButton->setEnabled(false); });
    // Hidden before the message, so that the progress window does not stay up behind it.
    progress.hide();
    if (r.message) r.message->show();
    // The cut-off is the only date here, so a refusal of whichever kind leads back to it.
    if (r.refusedDate != PeriodDate::None) dtpEDate->setFocus();
}

// ---- Year End Run ----

frmDebtorOpeningBals::frmDebtorOpeningBals(QWidget* parent)
    : FormWindow(QStringLiteral("frmDebtorOpeningBals"), QStringLiteral("Year End Run"), parent)
{
    setMaximisable(false);
    ui::namedLabel(this, QStringLiteral(" Current Fiscal Period"), QStringLiteral("lblCurrent"), false)->setGeometry(8, 8, 240, 18);
    dtpSdate = ui::namedDateEdit(this, QStringLiteral("dtpSdate"));
    ui::labelled(this, QStringLiteral("From "), QStringLiteral("lblSdate"), dtpSdate, 8, 30, 60, 120);
    dtpEdate = ui::namedDateEdit(this, QStringLiteral("dtpEdate"));
    ui::labelled(this, QStringLiteral("To "), QStringLiteral("lblEdate"), dtpEdate, 8, 58, 60, 120);
    ui::namedLabel(this, QStringLiteral(" Next Fiscal Period"), QStringLiteral("lblNext"), false)->setGeometry(8, 92, 240, 18);
    dtpNxtSDate = ui::namedDateEdit(this, QStringLiteral("dtpNxtSDate"));
    ui::labelled(this, QStringLiteral("From "), QStringLiteral("lblNxtSDate"), dtpNxtSDate, 8, 114, 60, 120);
    dtpNxtEDate = ui::namedDateEdit(this, QStringLiteral("dtpNxtEDate"));
    ui::labelled(this, QStringLiteral("To "), QStringLiteral("lblNxtEDate"), dtpNxtEDate, 8, 142, 60, 120);
    dgAccPeriods = new QTableWidget(0, 3, this);
    dgAccPeriods->setObjectName(QStringLiteral("dgAccPeriods"));
    dgAccPeriods->setHorizontalHeaderLabels({QStringLiteral(" Period"), QStringLiteral(" From"), QStringLiteral(" To ")});
    dgAccPeriods->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgAccPeriods->verticalHeader()->hide();
    // The grid only displays the next year's periods; without focus it stays out of the tab order
    // and cannot take the keys from the date boxes.
    dgAccPeriods->setFocusPolicy(Qt::NoFocus);
    dgAccPeriods->setGeometry(220, 8, 290, 300);
    const std::array<int, 3> widths{960, 1560, 1560};
    // Widths are in twips, 1440 to the inch: at 96 dpi 960 is 64 pixels and 1560 is 104, so the
    // three columns take 272 of the grid's 290 pixels.
    ui::setColumnTwips(dgAccPeriods, widths);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Run"), QStringLiteral("cmdRun"), [this] { run(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->placeColumn(8, 200, 120, 28, 6);
    setFixedSize(520, 320);
    const auto& b = m_commands->buttons();
    ui::tabOrder({dtpSdate, dtpEdate, dtpNxtSDate, dtpNxtEDate, b[0], b[1]});
    keys()->bindKey(QKeySequence(Qt::Key_F1), [] { ShowHelpTopic(QStringLiteral("Debtors")); }, ui::Gate::Own);
}

void frmDebtorOpeningBals::opened()
{
    // The authoriser of this opening: the gate's dialog, or nobody.
    m_authoriser = lastGateAuthoriser();
    const YearEndSetup s = loadYearEnd(db(), Clock::today());
    dtpSdate->setDate(s.from);
    dtpEdate->setDate(s.to);
    // With no next period to propose, the date is invalid and the box keeps the value it had.
    if (s.nextFrom.isValid()) dtpNxtSDate->setDate(s.nextFrom);
    if (s.nextTo.isValid()) dtpNxtEDate->setDate(s.nextTo);
    // Kept for run(), which hands over this same list. Changing the next period's dates in the
    // boxes alters neither the list nor the grid.
    m_periods = s.nextPeriods;
    // Emptied first, since the loop appends and a second opening would otherwise list the periods
    // twice.
    dgAccPeriods->setRowCount(0);
    for (const debtors::AccountingPeriod& p : m_periods) {
        const int row = dgAccPeriods->rowCount();
        dgAccPeriods->insertRow(row);
        dgAccPeriods->setItem(row, 0, new QTableWidgetItem(QString::number(p.id)));
        dgAccPeriods->setItem(row, 1, new QTableWidgetItem(p.start.toString(QStringLiteral("dd/MM/yyyy"))));
        dgAccPeriods->setItem(row, 2, new QTableWidgetItem(p.end.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    // Set from the loaded state at each opening, which also undoes the disabling done by an
    // earlier run. The warnings follow once the dates and periods are filled in, so they can be
    // read against them.
    m_commands->button(QStringLiteral("cmdRun"))->setEnabled(s.runnable);
    for (const RunMessage& w : s.warnings) w.show();
    dtpSdate->setFocus();
}

void frmDebtorOpeningBals::run()
{
    QPushButton* runButton = m_commands->button(QStringLiteral("cmdRun"));
    // The four dates share one type, so the compiler would not notice two being swapped: current
    // from and to come first, then next from and to. They are read from the boxes now, while the
    // periods and the authoriser date from the opening.
    YearEndInput in{dtpSdate->date(), dtpEdate->date(), dtpNxtSDate->date(), dtpNxtEDate->date(), m_periods, sessionUser(), m_authoriser,
                    Clock::today()};
    ui::ProgressWindow progress;
    // Starts empty, because runYearEnd is given askOperator() and may put questions first. The
    // busy pointer appears only when the callback is called, together with the disabling of Run.
    std::optional<ui::BusyPointer> busy;
    const PeriodEndResult r = runYearEnd(db(), in, askOperator(), progress.reporter(), [&] {
        runButton->setEnabled(false);
        busy.emplace();
    });
    progress.hide();
    // Ended before the message is shown, so the operator answers it with the normal pointer. If
    // the callback was never called, there is nothing to end and this does nothing.
    busy.reset();
    if (r.message) r.message->show();
    // A refused From date leads to the first box and a refused To date to the second; with no
    // refusal the focus is left alone.
    if (r.refusedDate == PeriodDate::From) dtpSdate->setFocus();
    if (r.refusedDate == PeriodDate::To) dtpEdate->setFocus();
}

// ---- Reverse Balances ----

frmDebtorsBalReverse::frmDebtorsBalReverse(QWidget* parent)
    : FormWindow(QStringLiteral("frmDebtorsBalReverse"), QStringLiteral("Reverse Balances"), parent)
{
    setMaximisable(false);
    dtpSdate = ui::namedDateEdit(this, QStringLiteral("dtpSdate"));
    ui::labelled(this, QStringLiteral("From "), QStringLiteral("lblSdate"), dtpSdate, 8, 12, 60, 120);
    dtpEdate = ui::namedDateEdit(this, QStringLiteral("dtpEdate"));
    ui::labelled(this, QStringLiteral("To "), QStringLiteral("lblEdate"), dtpEdate, 8, 40, 60, 120);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Run"), QStringLiteral("cmdRun"), [this] { run(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 76, 96, 28, 6);
    setFixedSize(220, 116);
    const auto& b = m_commands->buttons();
    ui::tabOrder({dtpSdate, dtpEdate, b[0], b[1]});
}

void frmDebtorsBalReverse::opened()
{
    // Both dates are only proposals: run() reads the boxes again, so whatever the operator changes
    // is what gets reversed.
    const ReverseSetup s = loadReverseSetup(db());
    dtpSdate->setDate(s.from);
    dtpEdate->setDate(s.to);
    dtpSdate->setFocus();
}

void frmDebtorsBalReverse::run()
{
    QPushButton* runButton = m_commands->button(QStringLiteral("cmdRun"));
    ui::ProgressWindow progress;
    std::optional<ui::BusyPointer> busy;
    // Follows the year end's pattern, with questions possible before the callback disables Run and
    // starts the busy pointer. Unlike the year end, it is handed no user, authoriser or period
    // list, just the two dates. The callback refers to local variables, so it may be called only
    // during this call.
    const PeriodEndResult r = reverseOpeningBalances(db(), dtpSdate->date(), dtpEdate->date(), askOperator(), progress.reporter(), [&] {
        runButton->setEnabled(false);
        busy.emplace();
    });
    // The progress window and the busy pointer both go before the message, whether the reversal
    // ran or was refused.
    progress.hide();
    busy.reset();
    if (r.message) r.message->show();
    if (r.refusedDate == PeriodDate::From) dtpSdate->setFocus();
    if (r.refusedDate == PeriodDate::To) dtpEdate->setFocus();
}

}  // namespace qm::debtors
