#pragma once
#include "core/module.h"

namespace qm::reports {

// The reports folder's windows (see core/module.h).
ModuleDescription module();

}  // namespace qm::reports
