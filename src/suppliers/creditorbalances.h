#pragma once
// The one writer of a supplier's running balance (CREDITOR_BALS.CURRENT_BALANCE):
// every document that moves what is owed to a supplier adds its amount here,
// by a relative update inside the document's transaction (the row stays
// locked until the document commits).

#include "core/money.h"

#include <QList>
#include <QPair>

#include <optional>
#include <span>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// Adds `change` to the supplier's current balance (an empty balance counts as
// 0). False, and nothing written, when the supplier has no balance row.
bool changeCreditorBalance(DbConnection& db, int supplierCode, const Money& change);

// Adds `change` to the supplier's current balance; a supplier without a
// balance row gets one (opening balance 0, current balance the change).
void addToCreditorBalance(DbConnection& db, int supplierCode, const Money& change);

// Locks the supplier's balance row for the rest of the transaction and hands
// back its current balance; nothing when the supplier has no balance row.
std::optional<Money> lockCreditorBalance(DbConnection& db, int supplierCode);

// One supplier's ageing report figures: the balance before and after the
// report period and the closing debt split by age.
struct CreditorAgeing {
    int supplierCode = 0;
    Money opening, closing, current, days30, days60, days90, days120;
};

// The opening balances of the suppliers whose codes lie between `from` and
// `to` (both included), as stored (an empty balance counts as 0).
QList<QPair<int, Money>> creditorOpeningBalances(DbConnection& db, int from, int to);

// Replaces the ageing report figures of every supplier: the suppliers in
// `figures` get theirs, every other supplier 0 throughout. Runs inside the
// caller's transaction.
void setCreditorAgeing(DbConnection& db, std::span<const CreditorAgeing> figures);

}  // namespace qm::catalogue
