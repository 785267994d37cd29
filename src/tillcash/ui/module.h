#pragma once
#include "core/module.h"

namespace qm::tillcash {

// The till cash folder's schema and windows (see core/module.h).
ModuleDescription module();

}  // namespace qm::tillcash
