#pragma once
// The ledger's closed months: each account's movement (debits less credits)
// of every closed month, kept so that a balance at a day reads a few rows a
// month instead of every posting before it.
//
// ACC_GLMONTHCLOSE holds one row: OPENFROM, the first day of the first month
// still open (NULL while no month is closed). Every ledger row dated before
// it is summed, by account and month, in ACC_GLMONTHTOTALS (ACCOUNTID,
// MONTHSTART, MOVEMENT: the sum of DR_AMOUNT - CR_AMOUNT over the month's
// rows of the account; rows with an amount missing count for nothing, as in
// any SQL sum). A month of no postings has no totals rows. So, for any day D
// and M the first day of D's month or OPENFROM, whichever is earlier:
//   movement before D = the totals of the months before M
//                      + the rows dated from M up to the day before D.
//
// Months close oldest first, one month a transaction (closeLedgerMonths).
// The close takes the ledger rows' table against writers (inserts wait while
// it runs, readers never do), so it sums every row a committed posting wrote
// and no posting can slip into a month while it closes. A posting reads
// OPENFROM in its insert, once it holds its own lock on the table, and adds
// its rows dated before it to their months' totals in its own transaction
// (postingengine.cpp); two postings into one closed month add to its totals
// row one after the other. Months never reopen: the ledger never changes or
// deletes a row.

#include <QDate>
#include <QVector>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

struct GLRow;

// The first day of the first open month; invalid while no month is closed.
QDate ledgerOpenFrom(DbConnection& db);

// The first month a balances report leaves open on `today`: the month
// before today's (the postings of the current and the previous month are
// the ones still coming in, and a closed month's totals row is a lock every
// posting into it takes).
QDate firstMonthKeptOpen(const QDate& today);

// Closes every month before the month of `until`, oldest first, each in a
// transaction of its own (months without a posting are passed over in the
// same transaction). On PostgreSQL a close waits at most `lockWaitMs` for
// the postings in progress (on SQLite, the connection's busy timeout, as
// any writer does); when it waits longer it stops and leaves the rest open
// (the balances stay exact, only slower to read). Inside a caller's
// transaction it closes every month in that transaction and a lock wait
// given up goes to the caller. Gives the number of months whose totals
// were written.
int closeLedgerMonths(DbConnection& db, const QDate& until, int lockWaitMs = 500);

// The posting engine's part: adds `rows` dated before `openFrom` to their
// months' totals, inside the caller's transaction.
void addToClosedMonths(DbConnection& db, const QVector<GLRow>& rows, const QDate& openFrom);

}  // namespace qm::ledger
