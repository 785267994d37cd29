#pragma once
#include "core/module.h"

namespace qm::documents {

// The documents folder's schema, windows and demo rows (see core/module.h).
ModuleDescription module();

}  // namespace qm::documents
