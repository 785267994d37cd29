#pragma once
// The till's quantity rules. Every quantity box of the till (the item
// detail, the new-quantity prompt, the quotation's line, the return's line)
// takes at most MaxTillQuantity units: a longer or larger entry, such as a
// barcode scanned into the box, is refused with TooManyUnitsText and changes
// nothing. The new-quantity prompt besides wants a number above 0, and at
// least 1 while quantities below 1 are locked.
#include "core/apperror.h"
#include "core/money.h"
#include "core/valueconv.h"
#include "core/windowref.h"

#include <QString>

namespace qm::pos {

inline constexpr int MaxTillQuantity = 99999;

// The new-quantity prompt: handed the line's quantity, it hands back the
// quantity the operator accepted (nothing when refused or left with Esc).
inline constexpr WindowRef<Quantity, Quantity> kReQty{"frmReQTY"};

inline QString tooManyUnitsText() { return QStringLiteral("Qty must not be above 99,999"); }

// Whether a quantity is more than a till line may hold.
inline bool aboveTillLimit(const Quantity& q) { return q > Quantity(MaxTillQuantity); }

// Whether a box's text is a number of more units than a till line may hold;
// a number too large for a quantity at all counts too. Any other text is
// left to the box's own checks.
inline bool tooManyUnits(const QString& text)
{
    try {
        const std::optional<Quantity> q = Quantity::parse(text.trimmed());
        return q && aboveTillLimit(*q);
    } catch (const AppError&) {
        return true;
    }
}

enum class QuantityVerdict { Accept, Invalid, NotNumeric, TooMany };

inline QuantityVerdict judgeQuantity(const QString& text, bool microSaleLocked, Quantity& out)
{
    if (!isNumeric(text)) return QuantityVerdict::NotNumeric;
    if (tooManyUnits(text)) return QuantityVerdict::TooMany;
    const Quantity q = *Quantity::parse(text.trimmed());
    const bool valid = microSaleLocked ? q >= Quantity(1) : q > Quantity(0);
    if (!valid) return QuantityVerdict::Invalid;
    out = q;
    return QuantityVerdict::Accept;
}

}  // namespace qm::pos
