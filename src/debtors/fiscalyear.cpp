/*
 * Keeps the fiscal years and the accounting periods under them, both for a freshly upgraded
 * database and for the year-end run. The upgrade fills in what is absent and leaves stored rows
 * alone, while the year-end run moves the existing periods to new days and adds a year row. For
 * the year end, holdPeriodsAndFindOverlap has to come before openNextFiscalYear in the same
 * transaction, because the latter does no overlap check of its own.
 */
#include "debtors/fiscalyear.h"

#include "core/dbconnection.h"
#include "debtors/debtorperiod.h"

#include <QSqlQuery>

namespace qm::debtors {

PeriodDates upgradePeriod(int year, int n)
{
    // Month 13 is no valid QDate, so period 13 is built as January of the next year: for 2024 it
    // runs from 2025-01-01 to 2025-01-31.
    const QDate start = n == 13 ? QDate(year + 1, 1, 1) : QDate(year, n, 1);
    // Stepping a month on and a day back finds the month's length, leap years included: 2024-02-01
    // gives 2024-03-01, then 2024-02-29.
    return {start, start.addMonths(1).addDays(-1)};
}

void openUpgradeYear(DbConnection& db, int year, const QDate& today)
{
    Transaction tx(db);
    const QDate first(year, 1, 1);
    if (!db.exists(QStringLiteral("SELECT FISCALID FROM ACC_FISCALPERIODS WHERE FISCALSTART = ?"), {first}))
        db.execute(QStringLiteral("INSERT INTO ACC_FISCALPERIODS (FISCALSTART, FISCALEND, USERID, AUTHORIZEDBY, TIMETRANS) "
                                  "VALUES (?, ?, 1, 1, ?)"),
                   {first, QDate(year, 12, 31), today});
    for (int n = 1; n <= 13; ++n) {
        // Only the id is looked at, so a period already stored keeps its days even when they
        // belong to another year.
        if (db.exists(QStringLiteral("SELECT ACCPERIODID FROM ACC_ACCOUNTINGPERIODS WHERE ACCPERIODID = ?"), {n})) continue;
        const PeriodDates p = upgradePeriod(year, n);
        db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID, TIMETRANS) "
                                  "VALUES (?, ?, ?, 1, ?)"),
                   {n, p.start, p.end, today});
    }
    tx.commit();
}

std::optional<FiscalYear> openFiscalYear(DbConnection& db)
{
    const auto r = db.firstRow(db.dialect().limit(QStringLiteral("SELECT FISCALSTART, FISCALEND FROM ACC_FISCALPERIODS ORDER BY FISCALEND DESC"), 1));
    if (!r) return std::nullopt;
    return FiscalYear{r->value(0).toDate(), r->value(1).toDate()};
}

QList<AccountingPeriod> accountingPeriods(DbConnection& db)
{
    QList<AccountingPeriod> periods;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ACCPERIODID, STARTDATE, ENDDATE FROM ACC_ACCOUNTINGPERIODS ORDER BY ACCPERIODID"));
    while (q.next()) periods.append({q.value(0).toInt(), q.value(1).toDate(), q.value(2).toDate()});
    return periods;
}

bool holdPeriodsAndFindOverlap(DbConnection& db, const FiscalYear& next)
{
    // (also the hold that orders the run against every debtor document:
    // reference/closedperiod.h)
    holdAccountingPeriods(db);
    // Days compared as days: a year that starts on or before the new one's
    // last day and ends on or after its first.
    return db.exists(db.dialect().limit(QStringLiteral("SELECT FISCALID FROM ACC_FISCALPERIODS WHERE FISCALSTART < ? AND FISCALEND >= ?"), 1),
                     {next.end.addDays(1), next.start});
}

void openNextFiscalYear(DbConnection& db, const FiscalYear& next, const QList<AccountingPeriod>& periods, int userId, int authorisedBy,
                        const QDate& today)
{
    Transaction tx(db);
    for (const AccountingPeriod& p : periods) {
        // No row updated means the id is missing, so it is inserted. Stored periods not in the
        // list keep their old days.
        if (db.execute(QStringLiteral("UPDATE ACC_ACCOUNTINGPERIODS SET STARTDATE = ?, ENDDATE = ?, USERID = ?, TIMETRANS = ? WHERE ACCPERIODID = ?"),
                       {p.start, p.end, userId, today, p.id})
            == 0)
            db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?)"),
                       {p.id, p.start, p.end, userId, today});
    }
    db.execute(QStringLiteral("INSERT INTO ACC_FISCALPERIODS (FISCALSTART, FISCALEND, USERID, AUTHORIZEDBY, TIMETRANS) VALUES (?, ?, ?, ?, ?)"),
               {next.start, next.end, userId, authorisedBy, today});
    tx.commit();
}

}  // namespace qm::debtors
