#include "returns/soldlines.h"

#include "core/dbconnection.h"

#include <QSqlQuery>

namespace qm::pos {

Money saleDiscountPercent(DbConnection& db, qint64 saleTransNo)
{
    const QVariant factor = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT DISCOUNTFACTOR FROM TRANSACTIONTOTALS WHERE TRANSNO = ? ORDER BY TENDERTYPE"), 1),
        {saleTransNo});
    return factor.isValid() && !factor.isNull() ? Money::fromVariant(factor) : Money();
}

Money afterDiscount(Money price, Money d) { return price.mul((Money(100) - d) / 100).rounded(2, Rounding::HalfEven); }

SaleBeingReturned readSaleBeingReturned(DbConnection& db, qint64 saleTransNo)
{
    SaleBeingReturned sale;
    sale.discountPercent = saleDiscountPercent(db, saleTransNo);
    const auto money = [](const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); };
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.TRANSLINENO, T.SELLINGPRICE, T.QUANTITY, T.PACKSIZE, T.COSTPRICE, T.LINETOTAL, "
                                         "T.DISCOUNTAMOUNT, X.TAXAMOUNT FROM TRANSACTIONS T LEFT JOIN TAXCODES X ON X.TAXCODE = T.TAXCODE "
                                         "WHERE T.TRANSNO = ? ORDER BY T.TRANSLINENO"),
                          {saleTransNo});
    QList<int> lineNos;
    QVector<StoredSaleLine> stored;
    while (q.next()) {
        StoredSaleLine s;
        s.line.price = money(q.value(1));
        s.line.quantity = Quantity::fromVariant(q.value(2));
        s.line.packSize = Quantity::fromVariant(q.value(3));
        s.line.cost = money(q.value(4));
        s.storedTotal = money(q.value(5));
        s.storedDiscount = money(q.value(6));
        s.vatRate = money(q.value(7));
        // A row without a pack size (no sale writes one) counts by the unit.
        if (s.line.packSize.isZero()) s.line.packSize = Quantity(1);
        lineNos << q.value(0).toInt();
        stored << s;
    }
    q.finish();
    const QVector<PostedLine> posted = postedLines(stored);
    for (int i = 0; i < lineNos.size(); ++i)
        sale.lines.insert(lineNos.at(i), SoldLineFigures{posted.at(i), stored.at(i).line.quantity,
                                                         afterDiscount(stored.at(i).line.price, sale.discountPercent)});
    return sale;
}

}  // namespace qm::pos
