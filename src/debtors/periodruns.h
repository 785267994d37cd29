#pragma once
// The two runs that add money rows to many debtor accounts at once:
//   * the interest charge: every account that still owed at the end of the
//     last period (its opening balance less the payments since) is charged
//     a percentage of it, one interest row (system product 1) each, its
//     balance raised;
//   * the settlement discount: every account of one class is credited a
//     percentage of its net sales between two dates, one discount row
//     (system product 4) each, its balance lowered.
// Each run reads what it needs and works its rows out first, then writes
// them in one transaction: the numbers of each series taken at once
// (consecutive, in the order the accounts are met), the rows through the
// document writer and the balances through the debtor-balance writer. The
// accounts' balance rows are held from the read to the commit, so a payment
// made meanwhile waits and is not lost. A refusal or a failure writes nothing.

#include "core/messages.h"
#include "core/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

struct PostingClerk;

// The first day the month's runs count (Prepare Period-End Run, the interest
// charge, the settlement discount, Reverse Balances). The balance rows hold
// at the end of the last ageing day (CONTROLS.LASTAGEINGDAY, which the
// Year-End moves); the month's runs go on from the debtor period's last day
// (CONTROLS.LASTDAY, which the bookkeeper moves each month). After a
// Year-End, until the month's last day is moved on, the ageing day is the
// later of the two: the runs then start after it, never on a day the
// opening balances already carry.
QDate runStartDay(const QDate& lastDay, const QDate& lastAgeingDay);

// The default cut-off of both runs after the last period's end L: the last
// day of the next month when L is the last day of its month, else L's day
// in the next month (that month's last day when it has no such day).
QDate defaultCutOff(const QDate& lastDay);
// done x 100 / total as a whole percentage, halves to the even number.
int runProgress(int done, int total);

// A run refused or told something: its box.
struct RunMessage {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::Warning;
    void show() const;
    bool operator==(const RunMessage&) const = default;
};

// The progress of a run: the message and the percentage, after each account.
using RunProgress = std::function<void(const QString& message, int percent)>;
// The question a run asks before charging a period again (true: go on).
using RunQuestion = std::function<bool(const QString& text)>;
RunQuestion askRunAgain();

// One row a run writes.
struct RunRow {
    int accountId = 0;
    Money base;    // what the percentage was taken of
    Money amount;  // the charge or the discount
    qint64 docNo = 0;
    qint64 transNo = 0;
};

// What a run did: the box it ends with (none when the operator declined to
// run again) and the rows it wrote.
struct RunResult {
    std::optional<RunMessage> message;
    QList<RunRow> rows;
    bool completed = false;  // the run reached its end (the interest window then disables Process)
};

// ---- The interest charge ----

// What the interest window shows when it opens.
struct InterestSetup {
    QString percent;             // CONTROLS.INTERESTPERCENT as text
    QDate from;                  // runStartDay: the day after CONTROLS.LASTDAY (or the last ageing day)
    QDate cutOff;                // the default cut-off after the day before it (today without a row)
    std::optional<int> tranType; // the interest type; none: "Transaction Type Not Found"
    Rate exchangeRate = Rate(1); // CONTROLS.EXCHANGERATE
};
InterestSetup loadInterestSetup(DbConnection& db, const QDate& today);

struct InterestInput {
    QString percent;  // txtPercent
    QDate cutOff;     // dtpNextCutOffDate
    std::optional<int> tranType;  // found when the window opened
    Rate exchangeRate = Rate(1);
};
// The interest charge on the accounts owing at the end of the day before the
// period (runStartDay) whose number is not a system account's: what each
// owed then, less its payments in the period.
RunResult runInterest(DbConnection& db, const InterestInput& in, const PostingClerk& clerk, const RunProgress& progress,
                      const RunQuestion& askAgain);

// ---- The settlement discount ----

struct DiscountSetup {
    QDate from;    // runStartDay
    QDate cutOff;  // the default cut-off after the day before it
};
DiscountSetup loadDiscountSetup(DbConnection& db, const QDate& today);

struct DiscountForm {
    QString classCode;  // txtClassCode
    QString percent;    // txtDiscount
    QDate from;         // dtpSDate
    QDate to;           // dtpEDate
};
// The field a refused check goes back to.
enum class DiscountField { None, ClassCode, Percent };
struct DiscountRefusal {
    RunMessage message;
    DiscountField field = DiscountField::None;
    bool resetPercent = false;  // the percentage box goes back to "10"
};
struct DiscountInput {
    std::optional<int> classCode;  // none: a number that is no whole number (it names no class)
    Money percent;
    QDate from;
    QDate to;
};
// The checks, in order: the class and the percentage are numbers, the
// percentage from 1 to 30.
std::variant<DiscountInput, DiscountRefusal> parseDiscount(const DiscountForm& form);
RunResult runDiscount(DbConnection& db, const DiscountInput& in, const PostingClerk& clerk, const RunProgress& progress,
                      const RunQuestion& askAgain);

}  // namespace qm::debtors
