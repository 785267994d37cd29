#pragma once
#include "core/module.h"

namespace qm::debtors {

// The debtors folder's schema, windows and demo rows (see core/module.h).
ModuleDescription module();

}  // namespace qm::debtors
