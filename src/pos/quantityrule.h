#pragma once
// The new-quantity prompt's rule: a number above 0, and at least 1 while
// quantities below 1 are locked.
#include "core/money.h"
#include "core/valueconv.h"

#include <QString>

namespace qm::pos {

enum class QuantityVerdict { Accept, Invalid, NotNumeric };

inline QuantityVerdict judgeQuantity(const QString& text, bool microSaleLocked, Quantity& out)
{
    if (!isNumeric(text)) return QuantityVerdict::NotNumeric;
    const Quantity q = *Quantity::parse(text.trimmed());
    const bool valid = microSaleLocked ? q >= Quantity(1) : q > Quantity(0);
    if (!valid) return QuantityVerdict::Invalid;
    out = q;
    return QuantityVerdict::Accept;
}

}  // namespace qm::pos
