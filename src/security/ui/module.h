#pragma once
#include "core/module.h"

namespace qm::security {

// The security folder's schema, windows and demo rows (see core/module.h).
ModuleDescription module();

}  // namespace qm::security
