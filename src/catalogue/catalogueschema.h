#pragma once
#include "core/schema.h"

namespace qm::catalogue {

// Products and their stock lines, departments, shop sections, drug schedules,
// warehouses and dosage forms, with the suppliers the catalogue reads and
// writes before their own subsystem arrives. The stock-take lines and the
// promotion prices are the stock folder's (stock/stockschema.h).
SchemaModule schemaModule();

}  // namespace qm::catalogue
