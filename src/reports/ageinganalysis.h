#pragma once
// The ageing analysis: every debtor's (or supplier's) balance at a reporting
// date, split into five month-long age columns, written into the work table
// TEMP_ACCAGEING for the ageing report.
//
// Each workstation writes and reads only its own rows (its till number): a
// run replaces them in one transaction, so a failed run leaves the rows of
// the run before, and two workstations ageing at once never mix rows.

#include "core/money.h"

#include <QDate>
#include <QString>
#include <array>
#include <span>

namespace qm {
class DbConnection;
}

namespace qm::reports {

// One ageing period: its first and last day, both included.
struct AgeingPeriod {
    QDate first;
    QDate last;
    bool operator==(const AgeingPeriod&) const = default;
};
// Period 1 (index 0) ends on the reporting date; period 5 is the oldest.
using AgeingPeriodTable = std::array<AgeingPeriod, 5>;

// The five periods counted back from a reporting date: each ends on the day
// before the next newer one starts and starts on the day of the month after
// the reporting date's day (the 1st when the reporting date is a month's
// end; a shorter month's last day when the month has no such day).
AgeingPeriodTable SetAgeingPeriods(const QDate& reportingDate);

// What a document line does to an ageing.
enum class AgeingKind { Charge, Return, Payment, Other };

// One selected line of an account: its day and amounts.
struct AgeingLine {
    QDate day;
    AgeingKind kind = AgeingKind::Other;
    Money total;     // the charge (a debtor's line total, a supplier's cost of the packs)
    Money payment;   // ACC_PAYMENT
    Money discount;  // DISCOUNTAMOUNT
};

// One row of the work table.
struct AgeingFigures {
    Money opening;
    Money closing;
    std::array<Money, 5> columns;  // current, 30, 60, 90 and 120 days
    bool operator==(const AgeingFigures&) const = default;
};

// Ages one balance record: its opening balance at the end of the cut-off day,
// the lines selected for it (from the cut-off day up to the later of the
// cut-off day and the reporting date) and the period table. The closing
// figure is laid on the newest period's movement first; what periods 1 to 4
// do not take lands in the 120-day column, 0 throughout when the closing
// figure is below 0.
AgeingFigures ageBalance(Money openingBalance, const QDate& cutOff, const QDate& reportingDate,
                         const AgeingPeriodTable& periods, std::span<const AgeingLine> lines);

enum class AgeingLedger { Debtors, Creditors };

// Ages every debtor (the system account, number 1, left out) or every supplier balance
// at the reporting date into this workstation's rows of TEMP_ACCAGEING, in
// one transaction (joining the caller's). With no balance record at all the
// rows stay as they were. Gives the number of rows written. A balance record
// without an opening balance or cut-off date, or a charge, return or payment
// without the amounts it uses, is "94 Invalid use of Null"; a supplier's
// charge on a pack size of 0 "11 Division by zero"; either leaves the rows as
// they were.
int runAgeing(DbConnection& db, AgeingLedger ledger, int tillNo, const QDate& reportingDate);

// The ageing report over this workstation's rows: the template
// Reports/GL/CreditorArrearsAgeingAnalysis.rpt with From, TO, BRANCHNAME and
// TILLNO, previewed at its fixed place.
void previewAgeingReport(DbConnection& db, int tillNo, const QDate& from, const QDate& reportingDate,
                         const QString& branchName);

// The template's place under the program folder.
QString ageingTemplatePath();

}  // namespace qm::reports
