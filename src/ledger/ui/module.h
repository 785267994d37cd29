#pragma once
#include "core/module.h"

namespace qm::ledger {

// The ledger folder's schema, windows and demo rows (see core/module.h).
ModuleDescription module();

}  // namespace qm::ledger
