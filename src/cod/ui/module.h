#pragma once
#include "core/module.h"

namespace qm::pos {

// The cash-on-delivery folder's windows (see core/module.h).
ModuleDescription codModule();

}  // namespace qm::pos
