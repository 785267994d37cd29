/*
 * Loads and saves four pricing columns of CONTROLS, using one column list for the plain read and
 * the locking read.
 */
#include "reference/pricingstructure.h"

#include "core/dbconnection.h"

namespace qm::reference {

namespace {

// Order matters: loadPricingStructure picks the values by position, 0 to 3.
const QString kColumns = QStringLiteral("DEFAULTMARKUP_POS, ROUNDOFFACTOR, EXCHANGERATE, ACC_MARKUPPERCENT");

}  // namespace

std::optional<PricingStructure> loadPricingStructure(DbConnection& db)
{
    const auto r = db.firstRow(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM CONTROLS"));
    if (!r) return std::nullopt;
    return PricingStructure{Money::fromVariant(r->value(0)), Money::fromVariant(r->value(1)), Rate::fromVariant(r->value(2)),
                            Money::fromVariant(r->value(3))};
}

bool savePricingStructure(DbConnection& db, const PricingStructure& v)
{
    Transaction tx(db);
    // The locking read also tells whether a row exists, before the update runs.
    if (!db.firstRow(db.dialect().selectForUpdate(kColumns, QStringLiteral("CONTROLS"), QStringLiteral("1 = 1")))) {
        tx.commit();  // nothing was written
        return false;
    }
    // There is no WHERE, so this relies on CONTROLS holding one row; the values bind in the order
    // of the columns.
    db.execute(QStringLiteral("UPDATE CONTROLS SET DEFAULTMARKUP_POS = ?, ROUNDOFFACTOR = ?, EXCHANGERATE = ?, ACC_MARKUPPERCENT = ?"),
               {v.defaultMarkup.toVariant(), v.roundOffFactor.toVariant(), v.exchangeRate.toVariant(), v.accountMarkup.toVariant()});
    tx.commit();
    return true;
}

}  // namespace qm::reference
