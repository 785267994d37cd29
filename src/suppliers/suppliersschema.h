#pragma once
// The supplier side of the catalogue: the creditor balance rows of the
// suppliers and the indexes the supplier look-ups, deletes and merges use.
// Installed after the catalogue and the ledger.

#include "core/schema.h"

namespace qm::catalogue::suppliers {

SchemaModule schemaModule();

}  // namespace qm::catalogue::suppliers
