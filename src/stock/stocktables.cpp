#include "stock/stocktables.h"

#include "core/dbconnection.h"

namespace qm::stock {

void addCountLine(DbConnection& db, const CountLine& l)
{
    db.execute(QStringLiteral("INSERT INTO STOCKTAKES (STOCKTAKEID, PRODUCTCODE, PACKSIZE, WAREHOUSEID, PRIORQTY, ACTUALQTY, "
                              "COSTPRICE, PRICEB4TAX, SELLINGPRICE, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {l.stocktakeId, l.productCode, l.packSize.toVariant(), l.warehouse, l.priorQty.toVariant(), l.actualQty.toVariant(),
                l.costPrice.toVariant(), l.priceB4Tax.toVariant(), l.sellingPrice.toVariant(), l.date});
}

void recordPriceChange(DbConnection& db, const PriceChange& c)
{
    db.execute(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, OLDSELLING, NEWSELLING, USERID, TIMETRANS, TTIME) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {c.productCode, c.packSize.toVariant(), c.oldSelling, c.newSelling.toVariant(), c.userId, c.when.date(), c.when.time()});
}

}  // namespace qm::stock
