#pragma once
// The period rule, one for every document on a debtor's or a supplier's
// account. The year-end closes both ledgers' year to one day,
// CONTROLS.LASTAGEINGDAY (as does the reversal of the debtors' opening
// balances): every DEBTOR_BALS and CREDITOR_BALS row's opening balance holds
// at the end of that day, and every balance window, ageing, statement,
// creditor listing and the next year-end count only the rows dated after it.
// A document dated on or before it would be counted nowhere, so it is
// refused, in its ledger's words, before anything is written.
//
// Debtor documents: a charge, a payment, a return, a journal, an interest or
// discount row, the day end's medical-aid charge, a remittance, a journal's
// debtor line, Debtor Management's move and delete. Creditor documents: a
// goods received note, a purchase return and the rejection of one waiting
// for its confirmation, a creditor journal, a creditor payment, Creditor
// Management's move and delete, a journal's creditor line.
//
// A writer asks before it starts and again inside its transaction once it
// holds the account's balance row (or the CONTROLS row): a year-end that
// committed meanwhile is seen there, and the document rolls back.
//
// The period moves only under a hold on the accounting periods: the
// year-end and the reversal of the opening balances take every
// ACC_ACCOUNTINGPERIODS row for update before anything else
// (holdAccountingPeriods), and every document that moves a debtor's or a
// supplier's balance takes the first of them shared just before its balance
// rows (shareAccountingPeriods; the debtors' changeBalance and holdBalances
// do it whenever they may add the row, as every document asks them to, and
// so does each of the creditor balance writers documents call). Documents
// share it and never wait on each other there; a run waits for the
// documents in flight, so its reads count them, and a document that comes
// while a run holds it waits and then finds the period the run closed, its
// balance row a new one or not. (The rule lives beside CONTROLS' values,
// below the debtors, the suppliers and the ledger, whose journals' debtor
// and creditor lines follow it too.)

#include <QDate>
#include <QList>
#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::reference {

// Whose document the rule refuses: the words name its ledger.
enum class PeriodLedger { Debtors, Creditors };

// "Invalid Transaction Date. Your Date Does Not Fall Into The Current
// Debtors Period", titled "Debtors Error" (stop icon), as the till says it;
// for creditors "... Current Creditors Period", titled "Creditors Error".
QString closedPeriodText(PeriodLedger ledger);
QString closedPeriodTitle(PeriodLedger ledger);

// The first day of the open period: the day after the last ageing day
// (31 December of the last year when there is no CONTROLS row).
QDate openPeriodFirstDay(DbConnection& db);

// Whether a document dated `day` lies in a closed period (a day that is no
// date lies in none that is open); the second form against the open
// period's first day read once (a writer that asks for many days in one
// transaction).
bool inClosedPeriod(DbConnection& db, const QDate& day);
bool inClosedPeriod(const QDate& day, const QDate& openFrom);
// Whether a document whose rows keep their own days (a correction that
// moves or takes back rows written before) lies in a closed period: a row
// without a date, or the earliest day, closed. No days at all count as no
// date. The open period's first day is read once.
bool rowsInClosedPeriod(DbConnection& db, const QList<QDate>& days);

// The hold above: every accounting period for update, in period order (a
// run's), or the first one shared (a document's), to the end of the
// caller's transaction. Without accounting periods nothing is held.
void holdAccountingPeriods(DbConnection& db);
void shareAccountingPeriods(DbConnection& db);

}  // namespace qm::reference
