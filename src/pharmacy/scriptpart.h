#pragma once
// A script line's money as everything reads it: the till's sale of a part,
// the day end's charge, the till's lists of scripts, the claim files and
// their report, the remittance's claim and the patients' unpaid amounts.
// Each line's amount is taken to the cent on its own, as a sale line holds
// it (pos::roundedLine: a half cent away from zero), and a script's amount is
// the sum of its lines' amounts so taken: parts of 18.055 and 7.205 are
// charged, listed, claimed and paid as 25.27 everywhere, never 25.26.

#include "core/money.h"

#include <optional>

namespace qm::pharmacy {

// Whose part of a script's money: the patient's (the shortfall) or the
// medical aid's (the rest of the price).
enum class ScriptMoney { Shortfall, MedicalAid };

// The medical aid's part of a line: its price less the patient's part.
Money medicalAidPart(Money sellingPrice, Money shortfall);
// The part of a line on one side.
Money linePart(ScriptMoney kind, Money sellingPrice, Money shortfall);
// The same from the columns as read, an empty one as none: a part made
// from an empty column is nothing (a sum of the parts leaves it out).
Money linePart(ScriptMoney kind, const std::optional<Money>& sellingPrice, const std::optional<Money>& shortfall);
// A line's full price, as the claim files claim it.
Money linePrice(Money sellingPrice);

}  // namespace qm::pharmacy
