#pragma once
#include "core/module.h"

namespace qm::catalogue {

// The catalogue folder's schema, windows and demo rows (see core/module.h).
ModuleDescription module();

}  // namespace qm::catalogue
