#pragma once
// What makes a script line due, written once. The partial indexes over the
// due lines are made from these conditions and the statements that read those
// lines use the very same text, so each engine sees that its index covers
// them.

#include <QString>

namespace qm::pharmacy::due {

// The medical aid's part not yet charged to the society (a part never
// charged, Null, counts as not charged).
inline QString medicalAidUncharged() { return QStringLiteral("COALESCE(POS_MEDAIDPAID <> SELLINGPRICE - SHORTFALL, TRUE)"); }

// A live line on the till's shortfall list: the patient's part not yet paid.
inline QString shortfallListed() { return QStringLiteral("DELETED = 0 AND UNPAID = 0 AND POS_AMOUNTPAID = 0 AND SHORTFALL <> 0"); }

// A live line on the till's medical-aid list.
inline QString medicalAidListed() { return QStringLiteral("DELETED = 0 AND UNPAID = 0 AND ") + medicalAidUncharged(); }

// A live line whose medical-aid part the day end still charges (lines taken
// off the till's lists included).
inline QString medicalAidToCharge() { return QStringLiteral("DELETED = 0 AND ") + medicalAidUncharged(); }

}  // namespace qm::pharmacy::due
