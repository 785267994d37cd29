#pragma once
#include "core/module.h"

namespace qm::pharmacy {

// The pharmacy folder's schema, its window at the till and the services it
// lends the sale screen and the main menu (see core/module.h).
ModuleDescription module();

}  // namespace qm::pharmacy
