#pragma once
#include "core/schema.h"

namespace qm::stock {

// The back office's stock tables: stock-take count lines, promotion prices and
// the price history. Databases made before this module took them over hold
// them from the catalogue's and the till's first steps: it adopts them with
// their rows.
SchemaModule schemaModule();
// The manufacturing orders: their lines, their closings and the order control's
// view, which reads the debtors' names and the operators' full names. A module
// of its own, after the debtors and the users.
SchemaModule mnuOrdersSchemaModule();

}  // namespace qm::stock
