#pragma once
// The reports' own tables: the stock movements work table the stock-value and
// trading reports read, the dispensing program's label printings and the
// two views the movements build reads.

#include "core/schema.h"

namespace qm::reports {

SchemaModule schemaModule();

}  // namespace qm::reports
