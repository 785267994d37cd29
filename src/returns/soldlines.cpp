#include "returns/soldlines.h"

#include "core/dbconnection.h"
#include "ledger/postingengine.h"

#include <QSqlQuery>

namespace qm::pos {

namespace {

// The part of `amount` that `of` is of `in`, to the cent, halves to the even
// digit (the whole amount for the whole).
Money shareOf(Money amount, Money of, Money in) { return returnedPart(amount, in, of, Money(1), Money(1)); }

// `whole` shared out by `weights`, in their order: each takes the cents
// its weight brings the running share to, so the parts add up to the whole.
QVector<Money> sharedOut(Money whole, const QVector<Money>& weights)
{
    Money total;
    for (const Money& w : weights) total += w;
    QVector<Money> parts(weights.size());
    if (total <= Money() || whole.isZero()) return parts;
    Money upTo, soFar;
    for (int i = 0; i < weights.size(); ++i) {
        upTo += weights.at(i);
        const Money now = shareOf(whole, upTo, total);
        parts[i] = now - soFar;
        soFar = now;
    }
    return parts;
}

// The sale's points row and loyalty tenders; `salePaid` what was paid for it.
SalePoints readSalePoints(DbConnection& db, qint64 saleTransNo, Money salePaid)
{
    SalePoints p;
    const auto money = [](const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); };
    // What the loyalty tenders kept of what was tendered in them, in the
    // shop's money.
    Money tendered;
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.TENDERTYPE, T.AMOUNTTENDERED, T.CHANGEAMOUNT, T.TENDEREXCHANGE FROM TRANSACTIONTOTALS T "
                                         "INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TENDERTYPE "
                                         "WHERE T.TRANSNO = ? AND COALESCE(Y.ISLOYALTY, 0) <> 0 ORDER BY T.TENDERLINE, T.TENDERTYPE"),
                          {saleTransNo});
    while (q.next()) {
        const Rate rate = q.value(3).isNull() || Rate::fromVariant(q.value(3)).isZero() ? Rate(1) : Rate::fromVariant(q.value(3));
        if (p.tender == 0) {
            p.tender = q.value(0).toInt();
            p.rate = rate;
        }
        tendered += ledger::baseAtRate(money(q.value(1)) - money(q.value(2)), rate);
    }
    q.finish();
    // What the loyalty tenders took was paid in points, never in money,
    // whether or not points were taken for it: a sale saved without its
    // points row (the customer taken off the sale after the claim) was paid
    // in points nobody gave up, and its return pays out no money for them.
    p.paid = qMax(Money(), qMin(tendered, salePaid));
    const auto row = db.firstRow(db.dialect().limit(QStringLiteral("SELECT CUSTOMERID, CLIENTID, POINTSEARNED, POINTSUSED FROM CUSTOMERLOYALTYPOINTS "
                                                                   "WHERE TRANSNO = ? ORDER BY CUSTOMERID"),
                                                    1),
                                 {saleTransNo});
    if (!row) return p;
    PointsHolder holder;
    holder.customerId = row->value(0).toInt();
    if (!row->value(1).isNull()) holder.clientId = row->value(1).toInt();
    p.holder = holder;
    p.earned = money(row->value(2));
    // The points behind it: those the sale took, as far as its loyalty
    // tenders took them in.
    p.used = qMax(Money(), qMin(money(row->value(3)), p.paid));
    return p;
}

}  // namespace

Money pointsGivenBack(const SalePoints& sale, Money back)
{
    if (!sale.holder || sale.used.isZero()) return Money();
    if (sale.used == sale.paid) return back;
    return shareOf(sale.used, back, sale.paid);
}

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
    QVector<Money> paid;
    paid.reserve(posted.size());
    for (const PostedLine& l : posted) paid << l.paid();
    sale.points = readSalePoints(db, saleTransNo, postedTotal(posted).paid());
    const QVector<Money> inPoints = sharedOut(sale.points.paid, paid);
    const QVector<Money> earned = sharedOut(sale.points.earned, paid);
    for (int i = 0; i < rows.size(); ++i)
        sale.lines.insert(rows.at(i).lineNo, SoldLineFigures{posted.at(i), stored.at(i).line.quantity,
                                                             afterDiscount(stored.at(i).line.price, sale.discountPercent), inPoints.at(i),
                                                             earned.at(i)});
    return sale;
}

ReturnedPoints returnedPoints(const SoldLineFigures& line, Quantity returned, Money returnPrice)
{
    return {returnedPart(line.paidInPoints, line.sold, returned, line.netPrice, returnPrice),
            returnedPart(line.pointsEarned, line.sold, returned, line.netPrice, returnPrice)};
}

}  // namespace qm::pos
