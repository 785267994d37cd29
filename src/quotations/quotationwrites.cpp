/*
 * Applies two updates to stored quotation lines, each a single statement that reaches all matching
 * rows at once.
 */
#include "quotations/quotationwrites.h"

#include "core/dbconnection.h"

namespace qm::pos {

void markQuotationSold(DbConnection& db, int quotationId, qint64 saleTransNo)
{
    db.execute(QStringLiteral("UPDATE QUOTATIONS SET SALESTRANSNO = ? WHERE QUOTATIONID = ?"), {saleTransNo, quotationId});
}

void rekeyQuotationLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    // Code and pack must both match, so lines with another pack of the product stay as they are.
    db.execute(QStringLiteral("UPDATE QUOTATIONS SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

}  // namespace qm::pos
