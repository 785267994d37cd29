#pragma once
// The exchange's rows of the demo shop.

namespace qm {
class DbConnection;
}

namespace qm::exchange {

// A selling-price change of today, so the demo's first export run (the demo
// shop is the central branch) carries a price-change line to the other
// branch beside its reference lists.
void addDemoRows(DbConnection& db);

}  // namespace qm::exchange
