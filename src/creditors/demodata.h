#pragma once

namespace qm {
class DbConnection;
}

namespace qm::creditors {

// The demo shop's creditor side: a bank account and a trade creditors
// account, the supplier-payment type's journal (the amount paid, cost type 5,
// debited to the creditors and credited to the bank), and a payment and a
// journal on demo suppliers.
void addDemoRows(DbConnection& db);

}  // namespace qm::creditors
