#pragma once
// How the price change of one stock line is opened and what it hands back:
// the line a finder hands over (none from the menu) with the authoriser the
// opening gate named, and the new selling price of the last line saved while
// it was open (none when nothing was saved). Header-only, so that the till's
// finders open it without linking the stock folder.

#include "catalogue/stockledger.h"
#include "core/money.h"
#include "core/windowref.h"

#include <optional>

namespace qm::stock {

struct PriceChangeOpening {
    std::optional<catalogue::StockLineKey> line;
    int firstAuthoriser = 0;  // 0 when the opening gate showed no dialog
};

inline constexpr WindowRef<Money, PriceChangeOpening> kCostPriceChange{"frmCostPriceChange"};

}  // namespace qm::stock
