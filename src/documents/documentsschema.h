#pragma once
#include "core/schema.h"

namespace qm::documents {

// TRANSACTIONTOTALS: one tender record per document and tender.
SchemaModule schemaModule();

}  // namespace qm::documents
