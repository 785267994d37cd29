#pragma once
#include "core/module.h"

namespace qm::documents {

// The documents folder's schema and windows (see core/module.h).
ModuleDescription module();

}  // namespace qm::documents
