#pragma once
#include "core/module.h"

namespace qm::pos {

// The pos folder's schema and windows (see core/module.h).
ModuleDescription module();

}  // namespace qm::pos
