#pragma once
// The first fiscal year of a database upgraded from the previous version:
// the calendar year and its accounting periods 1 to 13 (12 months and the
// next January as the thirteenth), each written only when absent.

#include <QDate>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

// The period `n` (1 to 13) of the year: its first and last day.
struct PeriodDates {
    QDate start;
    QDate end;
};
PeriodDates upgradePeriod(int year, int n);

// Adds the year to ACC_FISCALPERIODS unless a year with the same first day
// is there, and each period id 1 to 13 that ACC_ACCOUNTINGPERIODS lacks
// (user and authoriser 1, stamped `today`). Inside the caller's transaction.
void openUpgradeYear(DbConnection& db, int year, const QDate& today);

}  // namespace qm::ledger
