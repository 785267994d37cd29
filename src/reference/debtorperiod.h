#pragma once
// The debtors' period rule, one for every debtor document: a charge, a
// payment, a return, a journal, an interest or discount row, the day end's
// medical-aid charge, a remittance, a journal's debtor line. The period closed by the year-end (or
// by the reversal of the opening balances) ends on CONTROLS.LASTAGEINGDAY:
// every balance row's opening balance holds at the end of that day, and
// every balance window walks only the rows dated after it. A document dated
// on or before it would be counted nowhere, so it is refused with the
// till's words before anything is written.
//
// A writer asks before it starts and again inside its transaction once it
// holds the account's balance row (or the CONTROLS row): a year-end that
// committed meanwhile is seen there, and the document rolls back.
//
// The period moves only under a hold on the accounting periods: the
// year-end and the reversal of the opening balances take every
// ACC_ACCOUNTINGPERIODS row for update before anything else
// (holdAccountingPeriods), and every document that moves a debtor's balance
// takes the first of them shared just before its balance rows
// (shareAccountingPeriods; changeBalance and holdBalances do it whenever
// they may add the row, as every document asks them to). Documents share
// it and never wait on each other there; a run waits for the documents in
// flight, so its reads count them, and a document that comes while a run
// holds it waits and then finds the period the run closed, its balance row
// a new one or not. (The rule lives beside CONTROLS' values, below the
// debtors and the ledger, whose journals' debtor lines follow it too.)

#include <QDate>
#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::reference {

// "Invalid Transaction Date. Your Date Does Not Fall Into The Current
// Debtors Period", titled "Debtors Error" (stop icon), as the till says it.
QString closedPeriodText();
QString closedPeriodTitle();

// The first day of the open period: the day after the last ageing day
// (31 December of the last year when there is no CONTROLS row).
QDate openPeriodFirstDay(DbConnection& db);

// Whether a debtor document dated `day` lies in a closed period; the second
// form against the open period's first day read once (a writer that asks
// for many days in one transaction).
bool inClosedPeriod(DbConnection& db, const QDate& day);
bool inClosedPeriod(const QDate& day, const QDate& openFrom);

// The hold above: every accounting period for update, in period order (a
// run's), or the first one shared (a document's), to the end of the
// caller's transaction. Without accounting periods nothing is held.
void holdAccountingPeriods(DbConnection& db);
void shareAccountingPeriods(DbConnection& db);

}  // namespace qm::reference
