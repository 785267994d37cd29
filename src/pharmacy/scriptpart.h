#pragma once
// A script line's money as everything reads it: the till's sale of a part,
// the day end's charge, the till's lists of scripts, the claim files and
// their report, the remittance's claim and the patients' unpaid amounts.
//
// A line's two parts add up to its price to the cent: the patient's part is
// the shortfall taken to the cent (pos::roundedLine: a half cent away from
// zero), and the medical aid's part is the line's price to the cent less
// that. Neither part is rounded on its own, so a shortfall ending in half a
// cent never makes both parts round up (10.00 with a shortfall of 0.005 is
// 0.01 and 9.99). A script's amount is the sum of its lines' parts so taken.
//
// A line with no shortfall on file (the dispensing side has not split its
// price yet) has no part on either side: no one is charged for it and the
// medical aid is not claimed for it until its shortfall is on file. A
// shortfall above the line's price leaves the medical aid a part below 0,
// which comes off the script's other lines: the patient and the medical aid
// together pay the script's price. A script whose parts on one side come to
// 0 or less owes nothing on that side: it is not listed, charged or claimed.

#include "core/money.h"

#include <QVariant>

#include <optional>

namespace qm::pharmacy {

// Whose part of a script's money: the patient's (the shortfall) or the
// medical aid's (the rest of the price).
enum class ScriptMoney { Shortfall, MedicalAid };

// A line's full price to the cent, as the claim files claim it.
Money linePrice(Money sellingPrice);
// The patient's part of a line: its shortfall to the cent.
Money patientsPart(Money shortfall);
// The medical aid's part of a line: its price to the cent less the patient's part.
Money medicalAidPart(Money sellingPrice, Money shortfall);
// The part of a line on one side.
Money linePart(ScriptMoney kind, Money sellingPrice, Money shortfall);
// The same from the columns as read, an empty one as none: a line without
// its shortfall has no part on either side, one without its price none for
// the medical aid (a sum of the parts leaves it out).
Money linePart(ScriptMoney kind, const std::optional<Money>& sellingPrice, const std::optional<Money>& shortfall);
// The same from the columns' values as a statement gives them, Null as none.
Money linePart(ScriptMoney kind, const QVariant& sellingPrice, const QVariant& shortfall);
// What a script owes on one side: its lines' parts added, or nothing when
// they come to 0 or less.
Money scriptOwes(Money partsAdded);

}  // namespace qm::pharmacy
