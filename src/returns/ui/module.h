#pragma once
#include "core/module.h"

namespace qm::pos {

// The returns folder's windows (see core/module.h).
ModuleDescription returnsModule();

}  // namespace qm::pos
