#pragma once
#include "core/module.h"

namespace qm::pos {

// The quotations folder's schema and windows (see core/module.h).
ModuleDescription quotationsModule();

}  // namespace qm::pos
