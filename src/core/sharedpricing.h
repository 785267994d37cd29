#pragma once
// The shared pricing values the pricing windows read (UseForexFactor,
// ExchangeRate, RoundOffFactor of the program-wide values), written typed by
// a window that refreshes them from SETUP and CONTROLS. The round-off switch
// travels with them for the caller's own use; nothing program-wide keeps it.

#include "core/money.h"

namespace qm {

struct SharedPricing {
    bool useForexFactor = false;
    bool roundOffPrice = false;
    Rate exchangeRate = Rate(1);
    Money roundOffFactor = Money(1);
};
void setSharedPricing(const SharedPricing& p);

}  // namespace qm
