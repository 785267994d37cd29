#include "pharmacy/scriptpart.h"

#include "sale/saleline.h"

namespace qm::pharmacy {

Money linePrice(Money sellingPrice) { return pos::roundedLine(sellingPrice); }

Money medicalAidPart(Money sellingPrice, Money shortfall) { return pos::roundedLine(sellingPrice - shortfall); }

Money linePart(ScriptMoney kind, Money sellingPrice, Money shortfall)
{
    return kind == ScriptMoney::Shortfall ? pos::roundedLine(shortfall) : medicalAidPart(sellingPrice, shortfall);
}

}  // namespace qm::pharmacy
