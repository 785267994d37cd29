#pragma once
// The demo shop's pharmacy: the tills' script switches, a medical-aid
// society with its own debtor account, its members and a prescriber, and
// three scripts as the dispensing program leaves them this morning: one the
// patient pays in full, one shared by the patient and the medical aid, and
// one the medical aid pays alone, the last two authorised for claims.

namespace qm {
class DbConnection;
}

namespace qm::pharmacy {

void addDemoRows(DbConnection& db);

}  // namespace qm::pharmacy
