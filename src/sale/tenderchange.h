#pragma once
// The change a cash sale gives in its tender's own currency: one rule for the
// sale screen that shows it while the cashier hands it over and for the save
// that records it and prints it on the slip.

#include "core/money.h"

namespace qm::pos {

// The amount tendered less the sale's net total at the tender's rate, that
// total taken to the cent (halves to even), as the tender's cash book takes it.
inline Money saleChangeInTender(Money tendered, Rate rate, Money netTotal)
{
    return tendered - netTotal.mul(rate).rounded(2, Rounding::HalfEven);
}

}  // namespace qm::pos
