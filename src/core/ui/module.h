#pragma once
#include "core/module.h"

namespace qm::core {

// The core folder's schema, windows and demo rows (see core/module.h).
ModuleDescription module();

}  // namespace qm::core
