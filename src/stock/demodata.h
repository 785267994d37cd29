#pragma once

namespace qm {
class DbConnection;
}

namespace qm::stock {

// The demo shop's pricing rows: the price-change types' journal setups on a
// stock account, and a few lines' price history.
void addDemoRows(DbConnection& db);

}  // namespace qm::stock
