#pragma once
// What the main menu hands the stocktake preparation window: the running
// stocktake it adds bins to, or 0 for a new stocktake.

#include "core/windowref.h"

namespace qm {

struct PrepareOpening {
    int stocktakeId = 0;
};
inline constexpr WindowRef<void, PrepareOpening> kStockTakePrepare{"frmStockTakePrepare"};

}  // namespace qm
