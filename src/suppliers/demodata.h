#pragma once
// The demo shop's catalogue: shop sections (the dispensary among them),
// departments, suppliers and a few hundred products with bar codes, pack
// sizes and stock in the warehouse.

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

void addDemoRows(DbConnection& db);

}  // namespace qm::catalogue
