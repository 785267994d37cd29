/*
 * Decides whether a document's date falls in a closed period, and takes the locks that keep the
 * period still meanwhile. The date tests all come down to one comparison with the day after the
 * last ageing day.
 */
#include "reference/closedperiod.h"

#include "core/dbconnection.h"
#include "core/settingsrow.h"

namespace qm::reference {

QString closedPeriodText(PeriodLedger ledger)
{
    return ledger == PeriodLedger::Creditors
               ? QStringLiteral("Invalid Transaction Date. Your Date Does Not Fall Into The Current Creditors Period")
               : QStringLiteral("Invalid Transaction Date. Your Date Does Not Fall Into The Current Debtors Period");
}

QString closedPeriodTitle(PeriodLedger ledger)
{
    return ledger == PeriodLedger::Creditors ? QStringLiteral("Creditors Error") : QStringLiteral("Debtors Error");
}

QDate openPeriodFirstDay(DbConnection& db) { return SettingsRow::lastAgeingDay(db).addDays(1); }

// With a last ageing day of 31 March the period opens on 1 April: 31 March is closed, 1 April is
// open.
bool inClosedPeriod(const QDate& day, const QDate& openFrom) { return !day.isValid() || day < openFrom; }

bool inClosedPeriod(DbConnection& db, const QDate& day) { return inClosedPeriod(day, openPeriodFirstDay(db)); }

bool rowsInClosedPeriod(DbConnection& db, const QList<QDate>& days)
{
    // Starts as no date, so an empty list reaches the final test as an invalid day and counts as
    // closed.
    QDate first;
    for (const QDate& day : days) {
        if (!day.isValid()) return true;
        if (!first.isValid() || day < first) first = day;
    }
    return inClosedPeriod(db, first);
}

void holdAccountingPeriods(DbConnection& db)
{
    // The condition is always true and carries the ORDER BY, so the rows are locked in one fixed
    // order.
    db.exec(db.dialect().selectForUpdate(QStringLiteral("ACCPERIODID"), QStringLiteral("ACC_ACCOUNTINGPERIODS"),
                                         QStringLiteral("1 = 1 ORDER BY ACCPERIODID")))
        .finish();
}

void shareAccountingPeriods(DbConnection& db)
{
    // The first in period order: the one a run takes first.
    db.exec(db.dialect().selectForShare(QStringLiteral("ACCPERIODID"), QStringLiteral("ACC_ACCOUNTINGPERIODS"),
                                        QStringLiteral("ACCPERIODID = (SELECT MIN(ACCPERIODID) FROM ACC_ACCOUNTINGPERIODS)")))
        .finish();
}

}  // namespace qm::reference
