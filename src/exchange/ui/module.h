#pragma once
#include "core/module.h"

namespace qm::exchange {

// The exchange folder's tables and windows (see core/module.h).
ModuleDescription module();

}  // namespace qm::exchange
