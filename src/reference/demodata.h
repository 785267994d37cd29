#pragma once
// The demo shop's branch settings: the branch itself, VAT codes, stock
// locations and the exchange rate of the foreign-currency tender.

namespace qm {
class DbConnection;
}

namespace qm::reference {

void addDemoRows(DbConnection& db);

}  // namespace qm::reference
