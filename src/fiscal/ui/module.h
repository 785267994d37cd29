#pragma once
#include "core/module.h"

namespace qm::fiscal {

// The fiscal folder's schema, windows and demo rows (see core/module.h).
ModuleDescription module();

}  // namespace qm::fiscal
