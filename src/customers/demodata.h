#pragma once
// The demo shop's loyalty customer: Grace Mutasa, registered at this branch
// with loyalty card 600100200 and a balance of 40.00 points, above the demo's
// threshold, so the till offers to redeem them.

namespace qm {
class DbConnection;
}

namespace qm::pos {

void addDemoCustomers(DbConnection& db);

}  // namespace qm::pos
