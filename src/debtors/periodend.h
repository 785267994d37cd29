#pragma once
// The period-end runs over every debtor and supplier balance:
//   * the month-end preparation: each current balance recomputed as the
//     opening balance plus the account's movements from the first open day
//     to a cut-off;
//   * the year-end run: the next fiscal year opened (the accounting periods a
//     year on, the year added, the last ageing day moved to the end of the
//     closed period) and every balance rolled over the closed period, a
//     history row kept for each debtor;
//   * the reversal of the balances closed at 31 October 2009.
// Each run is one transaction: the balance rows are locked first, then the
// ledger's lines read in one grouped query, then the balances written
// through their owners' writers. A posting made meanwhile waits for the run
// or is counted by it, never lost or counted twice; a failure writes nothing.

#include "core/money.h"
#include "debtors/periodruns.h"
#include "debtors/fiscalyear.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// A question a run asks (true: Yes).
using PeriodQuestion = std::function<bool(const RunMessage& question)>;
// The question shown in the operator's message box.
PeriodQuestion askOperator();

// The date a refusal is about: the window puts the keys back on its box.
enum class PeriodDate { None, From, To };

// What a run did: the box it ends with (none when the operator said No),
// whether it ran to its end, and the date a refusal is about.
struct PeriodEndResult {
    std::optional<RunMessage> message;
    bool completed = false;
    PeriodDate refusedDate = PeriodDate::None;
};

// The bar of a run over `total` accounts after `done` of them: from `from`
// over `span` points, halves to the even number.
int periodProgress(int done, int total, int from, int span);

// ---- The month-end preparation ----

// The last day of the day's month.
QDate lastDayOfMonth(const QDate& day);

struct PrepareSetup {
    QDate firstDay;  // F: runStartDay, the day after CONTROLS.LASTDAY (or after the last ageing day)
    QDate cutOff;    // proposed: the last day of F's month
};
// Fails ("Invalid use of Null", or no current record) without a controls
// row or a last day.
PrepareSetup loadPrepareSetup(DbConnection& db);

// Every supplier's and debtor's current balance set to its opening balance
// (as at the last ageing day) plus its movements from the day after that
// day to `cutOff` (both days included). A cut-off before the first day of
// the month's period (F, read as the run starts and again once it holds the
// balances) is refused ("Your Cut Off Date is invalid"), nothing written.
// `started` is called once the run is under way (not for a refused cut-off).
PeriodEndResult prepareMonthEnd(DbConnection& db, const QDate& cutOff, const RunProgress& progress, const std::function<void()>& started = {});

// ---- The year-end run ----

// The same day a year on; 28 and 29 February become the last day of the
// next year's February.
QDate nextYearDate(const QDate& day);
// That day as "dd/MM/yyyy".
QString nextYearText(const QDate& day);

struct YearEndSetup {
    QDate from;       // the day after CONTROLS.LASTAGEINGDAY (today without a row)
    QDate to;         // the end of the open fiscal year (today without one)
    QDate nextFrom;   // the next fiscal year, when there is an open one
    QDate nextTo;
    QList<debtors::AccountingPeriod> nextPeriods;  // the stored periods a year on
    QList<RunMessage> warnings;                   // shown as the window opens
    bool runnable = false;  // an open fiscal year and exactly 13 periods
};
YearEndSetup loadYearEnd(DbConnection& db, const QDate& today);

struct YearEndInput {
    QDate from;  // S: the first day of the period closed
    QDate to;    // E: its last day
    QDate nextFrom;
    QDate nextTo;
    QList<debtors::AccountingPeriod> periods;  // the next year's periods
    int userId = 0;
    int authorisedBy = 0;  // who authorised the window's opening (0: nobody)
    QDate today;
};
// The period closed starts on the day after the last ageing day (a From on
// or before it would count again what the opening balances carry, a later
// one would leave the days between in no balance) and ends on or after it;
// other dates are refused ("Year End Error"), nothing written.
PeriodEndResult runYearEnd(DbConnection& db, const YearEndInput& in, const PeriodQuestion& confirm, const RunProgress& progress,
                           const std::function<void()>& started = {});

// The two halves of the roll over the closed period S to E, inside the run's
// transaction: every debtor (bar 0 to 50, a history row each) and every
// supplier with movements since S (bar 50 to 100); a supplier without keeps
// its balance brought forward and cut-off, and what it owes now is that
// balance.
void RollDebtorBalances(DbConnection& db, const QDate& S, const QDate& E, int userId, const QDate& today, const RunProgress& progress);
void RollCreditorBalances(DbConnection& db, const QDate& S, const QDate& E, const RunProgress& progress);

// ---- The reversal of the opening balances ----

// The cut-off of the balances the reversal reworks: 31 October 2009.
QDate reversedCutOff();

struct ReverseSetup {
    QDate from;  // runStartDay: the day after CONTROLS.LASTDAY (or after the last ageing day)
    QDate to;    // a month on
};
// Fails without a controls row or a last day.
ReverseSetup loadReverseSetup(DbConnection& db);

// The balances closed at the fixed day reworked to the period From to To,
// the debtor period and the last ageing day moved to it. The last ageing
// day is both ledgers' edge: what every other debtor's and every supplier's
// documents from the day after it to To moved is carried into their
// opening balances, so that no saved document is left out of every balance.
// Refused, nothing written: dates that are none or To before From, a From
// in a closed period, or no balance closed at the fixed day (nothing to
// rework, and the dates alone would only close the days).

PeriodEndResult reverseOpeningBalances(DbConnection& db, const QDate& from, const QDate& to, const PeriodQuestion& confirm,
                                       const RunProgress& progress, const std::function<void()>& started = {});

}  // namespace qm::debtors
