#pragma once
#include "core/module.h"

namespace qm::pharmacy {

// The pharmacy folder's schema (see core/module.h).
ModuleDescription module();

}  // namespace qm::pharmacy
