#pragma once
#include "core/module.h"

namespace qm::pos {

// The sale core's schema and windows (see core/module.h).
ModuleDescription saleModule();

}  // namespace qm::pos
