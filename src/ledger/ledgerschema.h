#pragma once
// The tables of the general ledger: account types and accounts with their
// opening-balance rows, ledger rows, cost types, the automatic journal setups
// by transaction type and by tender, the fiscal years and accounting periods,
// and the two account views the pick list reads.

#include "core/schema.h"

namespace qm::ledger {

SchemaModule schemaModule();

}  // namespace qm::ledger
