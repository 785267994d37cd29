#pragma once
// The demo shop's ledger: the account types of the balance sheet and the
// control accounts under which debtors and suppliers get their sub-accounts,
// named in the settings row.

namespace qm {
class DbConnection;
}

namespace qm::ledger {

void addDemoRows(DbConnection& db);

}  // namespace qm::ledger
