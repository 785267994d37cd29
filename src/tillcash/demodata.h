#pragma once

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

// The demo shop opens for trade on the day it is made: today's trading
// period, as the supervisor's start of day would open it, so that its first
// sale saves at once.
void addDemoRows(DbConnection& db);

}  // namespace qm::tillcash
