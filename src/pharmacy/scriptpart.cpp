#include "pharmacy/scriptpart.h"

#include "sale/saleline.h"

namespace qm::pharmacy {

Money linePrice(Money sellingPrice) { return pos::roundedLine(sellingPrice); }

Money medicalAidPart(Money sellingPrice, Money shortfall) { return pos::roundedLine(sellingPrice - shortfall); }

Money linePart(ScriptMoney kind, Money sellingPrice, Money shortfall)
{
    return kind == ScriptMoney::Shortfall ? pos::roundedLine(shortfall) : medicalAidPart(sellingPrice, shortfall);
}

Money linePart(ScriptMoney kind, const std::optional<Money>& sellingPrice, const std::optional<Money>& shortfall)
{
    if (!shortfall || (kind == ScriptMoney::MedicalAid && !sellingPrice)) return Money();
    return linePart(kind, sellingPrice.value_or(Money()), *shortfall);
}

}  // namespace qm::pharmacy
