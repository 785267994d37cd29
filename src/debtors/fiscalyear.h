#pragma once
// The first fiscal year of a database upgraded from the previous version:
// the calendar year and its accounting periods 1 to 13 (12 months and the
// next January as the thirteenth), each written only when absent.

#include <QDate>
#include <QList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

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

// ---- The year-end run's side, inside the caller's transaction ----

// The newest fiscal year (the open one): the one with the latest last day.
struct FiscalYear {
    QDate start;
    QDate end;
};
std::optional<FiscalYear> openFiscalYear(DbConnection& db);

// An accounting period as stored.
struct AccountingPeriod {
    int id = 0;
    QDate start;
    QDate end;
};
QList<AccountingPeriod> accountingPeriods(DbConnection& db);

// Locks the accounting periods for the rest of the transaction, so that two
// year-end runs follow one another; then whether a stored fiscal year has a
// day in common with the one given.
bool holdPeriodsAndFindOverlap(DbConnection& db, const FiscalYear& next);

// The next fiscal year opens: the periods take their new days (a period id
// missing is added), and the year is added, who ran it and who authorised
// it (0: nobody) recorded, stamped `today`.
void openNextFiscalYear(DbConnection& db, const FiscalYear& next, const QList<AccountingPeriod>& periods, int userId, int authorisedBy,
                        const QDate& today);

}  // namespace qm::debtors
