#pragma once
#include "core/schema.h"

namespace qm::catalogue {

// Products and their stock lines, departments, shop sections, drug schedules,
// warehouses and dosage forms, with the tables the catalogue reads and writes
// before their own subsystems arrive (suppliers, stock-take lines, document
// lines and promotion prices).
SchemaModule schemaModule();

}  // namespace qm::catalogue
