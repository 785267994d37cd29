#pragma once
#include "core/schema.h"

namespace qm::pos {

// The till's payment tables: cheque holders (CHEQUEHOLDER), the electronic
// tenders' configuration (ELECTRONICFUNDS) and the card terminal's decline
// texts (EFTRESPONSES).
SchemaModule paymentsSchemaModule();

}  // namespace qm::pos
