/*
 * Column values become optionals, optionals become amounts, and the amounts are rounded before
 * anything is subtracted. The medical aid's part is therefore a difference of two rounded figures.
 */
#include "pharmacy/scriptpart.h"

#include "sale/saleline.h"

namespace qm::pharmacy {

Money linePrice(Money sellingPrice) { return pos::roundedLine(sellingPrice); }

Money patientsPart(Money shortfall) { return pos::roundedLine(shortfall); }

Money medicalAidPart(Money sellingPrice, Money shortfall) { return linePrice(sellingPrice) - patientsPart(shortfall); }

Money linePart(ScriptMoney kind, Money sellingPrice, Money shortfall)
{
    return kind == ScriptMoney::Shortfall ? patientsPart(shortfall) : medicalAidPart(sellingPrice, shortfall);
}

Money linePart(ScriptMoney kind, const std::optional<Money>& sellingPrice, const std::optional<Money>& shortfall)
{
    // A missing price matters only on the medical aid's side: a shortfall of 5.00 without a price
    // still gives the patient a part of 5.00, as the 0 put in for the price is not used there.
    if (!shortfall || (kind == ScriptMoney::MedicalAid && !sellingPrice)) return Money();
    return linePart(kind, sellingPrice.value_or(Money()), *shortfall);
}

Money linePart(ScriptMoney kind, const QVariant& sellingPrice, const QVariant& shortfall)
{
    const auto orNone = [](const QVariant& v) { return v.isNull() ? std::nullopt : std::optional(Money::fromVariant(v)); };
    return linePart(kind, orNone(sellingPrice), orNone(shortfall));
}

Money scriptOwes(Money partsAdded) { return partsAdded > Money() ? partsAdded : Money(); }

}  // namespace qm::pharmacy
