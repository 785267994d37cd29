/*
 * Derives the open debtors period from the last ageing day: ageing on 31 March opens 1 April, and
 * earlier or invalid days count as closed.
 */
#include "debtors/debtorperiod.h"

#include "debtors/balancewalk.h"

namespace qm::debtors {

QString closedPeriodText()
{
    return QStringLiteral("Invalid Transaction Date. Your Date Does Not Fall Into The Current Debtors Period");
}

QString closedPeriodTitle() { return QStringLiteral("Debtors Error"); }

QDate openPeriodFirstDay(DbConnection& db) { return lastAgeingDay(db).addDays(1); }

bool inClosedPeriod(DbConnection& db, const QDate& day) { return !day.isValid() || day < openPeriodFirstDay(db); }

}  // namespace qm::debtors
