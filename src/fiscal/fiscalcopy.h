#pragma once
// A stored transaction printed as non-fiscal text on the fiscal printer: the
// copies after a sale's fiscal receipt, the reprint key and the invoice
// preview's print. For each card payment of the transaction a merchant and a
// customer copy marked as reprints, then one receipt with the whole
// transaction marked as a copy. Amounts of the lines are multiplied by the
// rate passed in; the tender records' amounts print as stored. Nothing is
// registered in the fiscal memory.

#include "core/money.h"
#include "documents/reprintdocument.h"
#include "documents/tilldocument.h"


namespace qm {
class DbConnection;
}

namespace qm::fiscal {

// The transaction as the copy prints it: the invoice preview's stored
// document (lines with their product names and tax rates, tender rows, the
// people and the debtor).
using StoredTransaction = documents::ReprintDocument;

// Prints an already loaded transaction.
void printStoredTransaction(const StoredTransaction& t, const documents::SlipSettings& settings, Rate tenderRate);

// PrintFiscalTransactionSlip: loads and prints; "Transaction not found" or
// "Tender Type Not Found" when there is nothing to print.
void PrintFiscalTransactionSlip(DbConnection& db, qint64 transNo, Rate tenderRate);

}  // namespace qm::fiscal
