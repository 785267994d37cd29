#pragma once
// The tables of the exchange folder: the SQL console's log.

#include "core/schema.h"

namespace qm::exchange {

SchemaModule schemaModule();

}  // namespace qm::exchange
