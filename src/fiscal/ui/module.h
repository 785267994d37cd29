#pragma once
#include "core/module.h"

namespace qm::fiscal {

// The fiscal printers folder's windows (see core/module.h).
ModuleDescription module();

}  // namespace qm::fiscal
