#pragma once
#include "core/module.h"

namespace qm::reference {

// The reference folder's schema, windows and demo rows (see core/module.h).
ModuleDescription module();

}  // namespace qm::reference
