#pragma once
// Writing a document (a sale, a payment, a return, a remittance, a pick-up)
// while other tills write theirs on the same rows.
//
// Lock order. Every document writer takes the rows it changes in this one
// order, so that two tills never wait on each other in a circle:
//   1. stock lines (STOCKMAST), each once, in key order (product, pack size,
//      warehouse);
//   2. the records of earlier documents that this one settles or takes back:
//      the delivery record (CODTRANS), the sale lines a return takes back,
//      the quotation a sale sells, the tender records a loyalty funding
//      marks. When the mark is this document's own number, the rows are
//      locked here (Dialect::selectForUpdate) and marked after step 5;
//   3. the party's own ledger account, where it has none yet: the chart's
//      numbering, then the supplier's or the debtor's row, which it is
//      stored on (ledger/partyaccounts.h; a document asks the party's owner,
//      catalogue::supplierLedgerAccount or debtors::debtorLedgerAccount);
//      then, for a document that moves a debtor's or a supplier's balance,
//      the first accounting period in share mode (reference/closedperiod.h:
//      the year-end takes them all for update); then account balances
//      (DEBTOR_BALS, LAYBYACCOUNTS, CREDITOR_BALS);
//   4. pharmacy rows: the script lines (SCRIPT), the patients' unpaid
//      amounts (PATIENTDEPENDENTS), then the register of scripts in sales
//      (SCRIPTSALESCURRENT);
//   5. last, the counters of the one CONTROLS row (document numbers, then
//      journal numbers from the same row), so that the row every till needs
//      is held for the shortest time: after it, a document only inserts its
//      own new rows (lines, tender records, journals) and writes the marks
//      of step 2. A ledger row dated into a closed month adds to that
//      month's totals row of its account (ACC_GLMONTHTOTALS, in key
//      order) as it is written.
// What a document only reads (setups, rates, names) it reads before step 1:
// every statement after it runs while other tills may wait on its rows. A
// sale reads its journals' setups first and takes their numbers in the same
// update as its document numbers.
// A step a document does not need is left out; none is taken out of turn.
// The one exception is the Z reading, which holds the CONTROLS row from its
// start to fence its period (every document numbered before it has
// committed); what its charge of the scripts' medical-aid parts writes it
// takes before CONTROLS, in steps 3 and 4: the societies' balance rows (a
// missing one added there) and the lines of the scripts it charges, which it
// reads again once it holds CONTROLS.
//
// Even so, the server may give up a transaction (PostgreSQL: a serialisation
// failure, 40001, or a deadlock it broke, 40P01, with rows locked by other
// programs or by hand). writeDocument runs the whole document again from
// the start, so the cashier sees nothing unless it fails again. Nothing
// outside the database (a slip, a file, a device) may happen inside the
// writing function: those run after it returned, once the commit is done.

#include "core/apperror.h"
#include "core/dbconnection.h"

#include <utility>

namespace qm {

// Whether the server gave up the transaction so that running it again may
// succeed: a serialisation failure or a broken deadlock.
bool isSerialisationFailure(const AppError& e);

// How many times writeDocument has run a document again in this process
// (for the benchmarks and the tests).
long documentRetries();
void noteDocumentRetry();

// Tries a document up to this many times in all.
constexpr int kDocumentAttempts = 4;

// Runs `write` (which opens the document's transaction and commits it) and,
// when the server gave the transaction up, runs it again from the start, up
// to kDocumentAttempts times. Inside a caller's transaction it runs once:
// only the outermost transaction can be run again.
template <class Write>
auto writeDocument(DbConnection& db, Write&& write) -> decltype(write())
{
    const bool outer = db.transactionDepth() == 0;
    for (int attempt = 1;; ++attempt) {
        try {
            return write();
        } catch (const AppError& e) {
            if (!outer || attempt >= kDocumentAttempts || !isSerialisationFailure(e)) throw;
            noteDocumentRetry();
        }
    }
}

}  // namespace qm
