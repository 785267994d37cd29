#pragma once
#include "core/schema.h"

namespace qm::reference {

// The branch's settings row (SETUP), the counters row (CONTROLS) and the
// branches (BRANCHES), with the rows a new database is delivered with.
SchemaModule schemaModule();

}  // namespace qm::reference
