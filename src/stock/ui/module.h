#pragma once
#include "core/module.h"

namespace qm::stock {

// The stock folder's schema, windows and demo rows (see core/module.h).
ModuleDescription module();

}  // namespace qm::stock
