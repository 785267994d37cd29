#pragma once
// The debtors' period rule, one for every debtor document: a charge, a
// payment, a return, a journal, an interest or discount row, the day end's
// medical-aid charge, a remittance. The period closed by the year-end (or
// by the reversal of the opening balances) ends on CONTROLS.LASTAGEINGDAY:
// every balance row's opening balance holds at the end of that day, and
// every balance window walks only the rows dated after it. A document dated
// on or before it would be counted nowhere, so it is refused with the
// till's words before anything is written.
//
// A writer asks before it starts and again inside its transaction once it
// holds the account's balance row (or the CONTROLS row): a year-end that
// committed meanwhile is seen there, and the document rolls back.

#include <QDate>
#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// "Invalid Transaction Date. Your Date Does Not Fall Into The Current
// Debtors Period", titled "Debtors Error" (stop icon), as the till says it.
QString closedPeriodText();
QString closedPeriodTitle();

// The first day of the open period: the day after the last ageing day
// (31 December of the last year when there is no CONTROLS row).
QDate openPeriodFirstDay(DbConnection& db);

// Whether a debtor document dated `day` lies in a closed period.
bool inClosedPeriod(DbConnection& db, const QDate& day);

}  // namespace qm::debtors
