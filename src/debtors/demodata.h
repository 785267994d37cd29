#pragma once
// The demo shop's debtors: account classes and a handful of customer
// accounts, each with its balance row and ledger sub-account.

namespace qm {
class DbConnection;
}

namespace qm::debtors {

void addDemoRows(DbConnection& db);

}  // namespace qm::debtors
