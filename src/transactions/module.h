#pragma once
#include "core/module.h"

namespace qm::pos {

// The transactions folder's schema (the document rows and the deliveries) and the till's demo rows (see core/module.h).
ModuleDescription transactionsModule();

}  // namespace qm::pos
