#pragma once
#include "core/module.h"

namespace qm::pos {

// The pos folder's schema, windows and demo rows (see core/module.h).
ModuleDescription module();

}  // namespace qm::pos
