#pragma once
// One supplier's account as creditor transactions management shows it: the
// balance brought forward, the documents since the last ageing day (goods
// received, purchase returns, cash pick-ups and supplier payments, in
// transaction-number order) and the total owing worked out from the two; and
// its two corrections, each one transaction: moving a document to another
// supplier, and deleting a creditor payment, neither of a document dated in
// a closed creditors period (reference/closedperiod.h).

#include "creditors/creditorforms.h"

#include <QDate>

namespace qm::creditors {

// The data environment's command whose record set the listing's grid shows
// (columns DATI, TRANSNO, DOCNO, TTYPEDESC, TOTAL, PAYMENT, and the type's
// CATEGORYID and the document's BRANCHNO, which the grid does not show).
inline const char* const kCreditorBalanceCommand = "cmdCreditorBalance";
inline constexpr int kListingCategoryColumn = 6;
inline constexpr int kListingBranchColumn = 7;

struct CreditorListing {
    QDate cutOff;
    bool hasBalanceRow = false;
    Money opening;  // Balance B/F (0 without a balance row)
    Money owing;    // Total Owing: the opening, plus goods received, less returns and payments after the cut-off
};

// A transfer or deletion: how many rows it changed and the amount that moved
// between the running balances (what went onto the source's balance).
struct LedgerCorrection {
    int rows = 0;
    Money amount;
};

class CreditorLedger {
public:
    // A listed row of a branch's document, which the central branch took in
    // from the branch's file: the corrections here never change it (they
    // find and change this branch's own documents alone), so a transfer or
    // a deletion asked of it is refused in these words before anything is
    // asked. None for a row of this branch's own.
    static std::optional<Refusal> branchDocumentRefusal(qint64 transNo, const QVariant& branchNo);

    // The day the listings count from: CONTROLS.LASTAGEINGDAY, or 31
    // December of the year before `today` when there is none.
    static QDate cutOff(DbConnection& db, const QDate& today);

    // The balance brought forward and the total owing of the supplier.
    static CreditorListing totals(DbConnection& db, int supplierCode, const QDate& today);

    // Reopens the grid's record set (cmdCreditorBalance) on the supplier's
    // documents since the cut-off.
    static void openListing(int supplierCode, const QDate& cutOff);

    // Both, from one read of the supplier's rows: the record set reopened,
    // and the total owing summed from it.
    static CreditorListing LoadCreditorTransactions(DbConnection& db, int supplierCode, const QDate& today);

    // The two corrections find this branch's own document of the number: a
    // branch's document of the same number is left as it is.

    // Moves every row of the document still on `fromSupplier` to
    // `toSupplier`, its other columns as they are; what the rows add to what
    // a supplier is owed (goods received and credit journals their line
    // totals, payments, returns and debit journals less their amounts paid)
    // moves with them from the source's balance to the target's, and the
    // same amount from the source's own ledger account to the target's
    // (catalogue::supplierLedgerAccount, opened now for a supplier without
    // one) in a journal of its own dated today: the source's debited, the
    // target's credited. Nothing is written when no row of the document is
    // on the source any more; a refusal when the target is gone, when an
    // amount has to move and a supplier has no balance row, or when the
    // document is dated in a closed creditors period (its rows keep their
    // day; asked holding them and the balance rows).
    static std::variant<LedgerCorrection, Refusal> transferDocument(DbConnection& db, qint64 transNo, int fromSupplier, int toSupplier);

    // Deletes the creditor payment's rows still on the supplier, gives their
    // amount back to its balance and posts the reversing journal of the
    // payment's ledger rows. Refused, nothing written, when the document holds
    // a row of another type (goods received, purchase returns), or when the
    // payment is dated in a closed creditors period (as a transfer is).
    static std::variant<LedgerCorrection, Refusal> deletePayment(DbConnection& db, qint64 transNo, int supplierCode, const QDate& today);
};

}  // namespace qm::creditors
