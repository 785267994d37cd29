#pragma once
// The demo shop's people: the administrator "admin", the supervisor "super"
// (who authorises what the administrator does at the till) and the till
// operator "till", with their groups.

namespace qm {
class DbConnection;
}

namespace qm::security {

void addDemoRows(DbConnection& db);

}  // namespace qm::security
