#pragma once
#include "core/module.h"

namespace qm::pos {

// The customers folder's schema and windows (see core/module.h).
ModuleDescription customersModule();

}  // namespace qm::pos
