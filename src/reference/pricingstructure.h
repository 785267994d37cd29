#pragma once
// The branch's four pricing values in the single CONTROLS row: the default
// markup, the step selling prices are rounded up to, the exchange rate of
// costs in foreign currency and the account markup.

#include "core/money.h"

#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reference {

struct PricingStructure {
    Money defaultMarkup;   // DEFAULTMARKUP_POS, percent
    Money roundOffFactor;  // ROUNDOFFACTOR
    Rate exchangeRate;     // EXCHANGERATE
    Money accountMarkup;   // ACC_MARKUPPERCENT, percent
};

// The values as stored (an empty column reads 0); nothing without a CONTROLS row.
std::optional<PricingStructure> loadPricingStructure(DbConnection& db);
// Writes the four values into the CONTROLS row, locked while it is read;
// false, with nothing written, when there is no row.
bool savePricingStructure(DbConnection& db, const PricingStructure& values);

}  // namespace qm::reference
