#pragma once
// A supplier's own ledger account (SUPPLIERS.GLACCOUNTID), the sub-account
// under the creditors' main account that its goods received notes, returns
// and creditor journals post on. See ledger/partyaccounts.h for the rule.

#include "suppliers/suppliers.h"

#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// The supplier's own ledger account: the account its row names when the
// chart holds it; for a supplier without one (GLACCOUNTID 0, empty, or an id
// the chart does not hold, as a supplier taken in from the central branch
// arrives) a new sub-account named after it, opened under the creditors'
// main account and type (`settings`, the settings row's when not given) and
// stored on its row. Documents ask for it after their stock lines and before
// the supplier's balance; the Suppliers window's closing pass gives each
// supplier without one its account through it. Joins the caller's
// transaction; 0 when no supplier has the code.
qint64 supplierLedgerAccount(DbConnection& db, int supplierCode, const std::optional<CreditorAccountSettings>& settings = std::nullopt);

}  // namespace qm::catalogue
