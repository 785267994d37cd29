/*
 * Writes rows to the stock tables through one parameterised statement per function, using the
 * connection the caller passes in. Two functions insert a row from a filled struct; the rest
 * change a key column or key pair in place wherever the old value stands. No function here opens a
 * transaction, looks at how many rows changed or catches an error, so a merge that calls several
 * of them must hold them in one transaction to keep the tables in step.
 */
#include "stock/stocktables.h"

#include "core/dbconnection.h"

namespace qm::stock {

// The insert names no LOCATIONID, so the line belongs to no particular bin; saveCaptureBatch falls
// back to such a line when no open bin holds the product.
void addCountLine(DbConnection& db, const CountLine& l)
{
    db.execute(QStringLiteral("INSERT INTO STOCKTAKES (STOCKTAKEID, PRODUCTCODE, PACKSIZE, WAREHOUSEID, PRIORQTY, ACTUALQTY, "
                              "COSTPRICE, PRICEB4TAX, SELLINGPRICE, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {l.stocktakeId, l.productCode, l.packSize.toVariant(), l.warehouse, l.priorQty.toVariant(), l.actualQty.toVariant(),
                l.costPrice.toVariant(), l.priceB4Tax.toVariant(), l.sellingPrice.toVariant(), l.date});
}

void recordPriceChange(DbConnection& db, const PriceChange& c)
{
    // An absent cost binds as a typed null, so it stays distinct from a cost of zero, which is
    // written as a value.
    const auto money = [](const std::optional<Money>& m) { return m ? m->toVariant() : QVariant(QMetaType(QMetaType::QString)); };
    db.execPrepared(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, OLDCOST, NEWCOST, OLDSELLING, NEWSELLING, USERID, "
                                   "AUTHORIZEDBY, AUTHORIZERTWO, TIMETRANS, TTIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {c.productCode, c.packSize.toVariant(), money(c.oldCost), money(c.newCost), c.oldSelling, c.newSelling.toVariant(),
                     c.userId, c.authorisedBy, c.authoriserTwo, c.when.date(), c.when.time()})
        .finish();
}

// There is no stock-take filter, so lines of closed stock-takes change as well. Rows already under
// the new key are not summed with the moved ones.
void rekeyCountLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    // Values bind by position, new key first: moving 120 pack 30 to 450 pack 30 binds 450, 30,
    // 120, 30. Lines of 120 in another pack size stay.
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

void rekeyCycleCountLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE STOCKCYCLECOUNT SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

void rekeyCompounds(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE COMPOUNDS SET COMPOUNDPRODUCTCODE = ?, COMPOUNDPACKSIZE = ? WHERE COMPOUNDPRODUCTCODE = ? AND COMPOUNDPACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

// COMPOUNDS holds two product keys per row. A product that is both a compound and an ingredient
// needs this call and rekeyCompounds, as each leaves the other pair alone.
void rekeyCompoundIngredients(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE COMPOUNDS SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

void rekeyOrderLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE MNU_ORDERS SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

void rekeyOrderIssues(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE MNU_ORDERSISSUED SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

void rekeyAutoSavedLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE TEMPTRANS SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

void rekeyAutoSavedSupplier(DbConnection& db, qint32 fromSupplier, qint32 toSupplier)
{
    db.execute(QStringLiteral("UPDATE TEMPTRANS SET SUPPLIERCODE = ? WHERE SUPPLIERCODE = ?"), {toSupplier, fromSupplier});
}

// Lines with a null LOCATIONID never match the equality and keep no bin.
void rekeyCountLinesLocation(DbConnection& db, qint32 fromLocation, qint32 toLocation)
{
    db.execute(QStringLiteral("UPDATE STOCKTAKES SET LOCATIONID = ? WHERE LOCATIONID = ?"), {toLocation, fromLocation});
}

// Goes together with rekeyCountLinesLocation: capture and close look up a bin's log row and its
// count lines by the same LOCATIONID, so moving only one side would part them.
void rekeyStocktakeBins(DbConnection& db, qint32 fromLocation, qint32 toLocation)
{
    db.execute(QStringLiteral("UPDATE STOCKTAKELOGS SET LOCATIONID = ? WHERE LOCATIONID = ?"), {toLocation, fromLocation});
}

// The account is the only condition, so orders change whatever their state.
void rekeyOrderAccount(DbConnection& db, qint32 fromAccount, qint32 toAccount)
{
    db.execute(QStringLiteral("UPDATE MNU_ORDERS SET ACCOUNTID = ? WHERE ACCOUNTID = ?"), {toAccount, fromAccount});
}

}  // namespace qm::stock
