/*
 * Moves price overrides with one UPDATE that matches product code and pack size together; without
 * a match nothing changes.
 */
#include "sale/priceoverrides.h"

#include "core/dbconnection.h"

namespace qm::pos {

void rekeyPriceOverrides(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE PRICEOVERRIDES SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

}  // namespace qm::pos
