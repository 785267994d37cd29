/*
 * Works out the thirteen periods of a calendar year and writes the year and its periods where they
 * are absent, all in one transaction.
 */
#include "ledger/fiscalyear.h"

#include "core/dbconnection.h"

namespace qm::ledger {

PeriodDates upgradePeriod(int year, int n)
{
    // QDate has no month 13, so period 13 of 2025 becomes January 2026.
    const QDate start = n == 13 ? QDate(year + 1, 1, 1) : QDate(year, n, 1);
    // The day before the next month's first, so leap years need no special case.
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
        // Matched by id alone: a period already on file keeps its dates.
        if (db.exists(QStringLiteral("SELECT ACCPERIODID FROM ACC_ACCOUNTINGPERIODS WHERE ACCPERIODID = ?"), {n})) continue;
        const PeriodDates p = upgradePeriod(year, n);
        db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID, TIMETRANS) "
                                  "VALUES (?, ?, ?, 1, ?)"),
                   {n, p.start, p.end, today});
    }
    tx.commit();
}

}  // namespace qm::ledger
