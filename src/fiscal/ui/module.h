#pragma once
#include "core/module.h"

namespace qm::fiscal {

// The fiscal folder's windows: the fiscal printers' and the fiscal device's
// (see core/module.h).
ModuleDescription module();

}  // namespace qm::fiscal
