#pragma once
// What makes a script line due, written once. The partial indexes over the
// due lines are made from these conditions and the statements that read those
// lines use the very same text, so each engine sees that its index covers
// them. `alias` ("S.") qualifies the columns in a statement that joins SCRIPT.

#include <QString>

namespace qm::pharmacy::due {

// A line whose money counts: dispensed (not "ND") with its shortfall on
// file (scriptpart.h). The till sells, the day end charges, the remittance
// claims and the claim files claim such lines alone.
inline QString withParts(const QString& alias = {}) { return QStringLiteral("%1DISP_FLAG <> 'ND' AND %1SHORTFALL IS NOT NULL").arg(alias); }

// The medical aid's part not yet charged to the society (a part never
// charged, Null, counts as not charged).
inline QString medicalAidUncharged(const QString& alias = {})
{
    return QStringLiteral("COALESCE(%1POS_MEDAIDPAID <> %1SELLINGPRICE - %1SHORTFALL, TRUE)").arg(alias);
}

// A live line on the till's shortfall list: the patient's part not yet paid.
inline QString shortfallListed(const QString& alias = {})
{
    return QStringLiteral("%1DELETED = 0 AND %1UNPAID = 0 AND %1POS_AMOUNTPAID = 0 AND %1SHORTFALL <> 0").arg(alias);
}

// A live line on the till's medical-aid list.
inline QString medicalAidListed(const QString& alias = {})
{
    return QStringLiteral("%1DELETED = 0 AND %1UNPAID = 0 AND ").arg(alias) + medicalAidUncharged(alias);
}

// A live line whose medical-aid part the day end still charges (lines taken
// off the till's lists included).
inline QString medicalAidToCharge(const QString& alias = {}) { return QStringLiteral("%1DELETED = 0 AND ").arg(alias) + medicalAidUncharged(alias); }

}  // namespace qm::pharmacy::due
