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
    const auto money = [](const std::optional<Money>& m) { return m ? m->toVariant() : QVariant(QMetaType(QMetaType::QString)); };
    db.execPrepared(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, OLDCOST, NEWCOST, OLDSELLING, NEWSELLING, USERID, "
                                   "AUTHORIZEDBY, AUTHORIZERTWO, TIMETRANS, TTIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {c.productCode, c.packSize.toVariant(), money(c.oldCost), money(c.newCost), c.oldSelling, c.newSelling.toVariant(),
                     c.userId, c.authorisedBy, c.authoriserTwo, c.when.date(), c.when.time()})
        .finish();
}

void rekeyCountLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE STOCKTAKES SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

void rekeyPriceHistory(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE PRICEHISTORY SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

void rekeyPromotionPrices(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE PRODUCTPROMOTIONPRICES SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

}  // namespace qm::stock
