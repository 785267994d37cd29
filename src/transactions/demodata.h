#pragma once

namespace qm {
class DbConnection;
}

namespace qm::pos {

// The sale screen's settings in the demo shop: it sells no mixtures.
void addDemoRows(DbConnection& db);

}  // namespace qm::pos
