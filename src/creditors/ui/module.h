#pragma once
#include "core/module.h"

namespace qm::creditors {

// The creditors folder's windows and demo rows (see core/module.h).
ModuleDescription module();

}  // namespace qm::creditors
