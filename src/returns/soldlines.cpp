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
    const QVector<StoredSaleRow> rows = readStoredSaleLines(db, saleTransNo);
    QVector<StoredSaleLine> stored;
    stored.reserve(rows.size());
    for (const StoredSaleRow& r : rows) stored << r.stored;
    const QVector<PostedLine> posted = postedLines(stored);
    for (int i = 0; i < rows.size(); ++i)
        sale.lines.insert(rows.at(i).lineNo, SoldLineFigures{posted.at(i), stored.at(i).line.quantity,
                                                             afterDiscount(stored.at(i).line.price, sale.discountPercent)});
    return sale;
}

}  // namespace qm::pos
