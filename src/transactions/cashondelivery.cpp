/*
 * Keeps the CODTRANS rows through one SQL statement per change. Where a change depends on the
 * delivery's state, that state is tested in the UPDATE's own WHERE, and the count of changed rows
 * becomes the true or false the caller gets. Amounts are added and compared inside the database,
 * so a figure read earlier by a till never overwrites a newer one. A return at the till goes in
 * three steps within one transaction: findForUpdate locks the row, takeBackShare splits the
 * refund, and takeBack books the split.
 */
#include "transactions/cashondelivery.h"

#include "core/dbconnection.h"
#include "transactions/cashondeliveryschema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::pos {

namespace {

// deliveryOf reads these by position, so a column added or moved here needs the same change in its
// indexes. Both find and findForUpdate select this list.
const char* kDeliveryColumns =
    "TRANSNO, TRANSLINENO, SURNAME, FIRSTNAME, CELLPHONENO, STREET, AREA, CITY, TRANSTOTAL, AMOUNTPAID, TIMETRANS, "
    "UNPAIDBY, UNPAIDDATE, AUTHORIZEDBY, ZYMPAYREQUESTID, RETURNEDBY, RETURNAUTHORIZEDBY, RETURNDATE, RETURNCREDIT";

// The amount paid with a payment added to it.
QString paidWith(const DbConnection& db) { return db.dialect().exactDecimal(QStringLiteral("AMOUNTPAID + CAST(? AS NUMERIC(19,4))")); }

// The guard of every payment: the row is open and stays within its total.
QString payableGuard(const DbConnection& db)
{
    // Takes two values, the document number and then the amount again, after those of the SET
    // part. With a total of 50 and 30 paid, a payment of 20 passes (50 <= 50) and one of 20.01
    // changes no row.
    return QStringLiteral(" WHERE TRANSNO = ? AND UNPAIDBY = 0 AND ") + paidWith(db) + QStringLiteral(" <= TRANSTOTAL");
}

CodDelivery deliveryOf(const QSqlRecord& r)
{
    CodDelivery d;
    d.transNo = r.value(0).toLongLong();
    d.transLineNo = r.value(1).toInt();
    d.address = {r.value(2).toString(), r.value(3).toString(), r.value(4).toString(),
                 r.value(5).toString(), r.value(6).toString(), r.value(7).toString()};
    d.transTotal = Money::fromVariant(r.value(8));
    d.amountPaid = Money::fromVariant(r.value(9));
    d.timeTrans = r.value(10).toDate();
    d.unpaidBy = r.value(11).toInt();
    d.unpaidDate = r.value(12).toDate();
    d.authorizedBy = r.value(13).toInt();
    d.zymPayRequestId = r.value(14).toLongLong();
    d.returnedBy = r.value(15).toInt();
    d.returnAuthorizedBy = r.value(16).toInt();
    d.returnDate = r.value(17).toDate();
    d.returnCredit = Money::fromVariant(r.value(18));
    return d;
}

}  // namespace

CodState codStateOf(Money transTotal, Money amountPaid, int unpaidBy)
{
    // Tested before the amounts, because a delivery written off stays so even when its amount paid
    // reaches the total.
    if (unpaidBy != 0) return CodState::WrittenOff;
    return amountPaid < transTotal ? CodState::Open : CodState::Settled;
}

// The three shares add up to the refund for a refund of 0 or more. Example: total 100, paid 70,
// return credit 10, refund 50. Matched is 10, owed is the smaller of 40 and 30, so 30, and money
// is the last 10. The qMax calls keep a negative credit or a negative outstanding amount from
// turning into a negative share.
DeliveryTakeBack takeBackShare(const CodDelivery& d, Money refund)
{
    DeliveryTakeBack t;
    t.matched = qMin(refund, qMax(d.returnCredit, Money()));
    t.owed = qMin(refund - t.matched, qMax(d.outstanding(), Money()));
    t.money = refund - t.matched - t.owed;
    return t;
}

void CashOnDelivery::create(DbConnection& db, qint64 transNo, int transLineNo, const DeliveryAddress& to, Money transTotal,
                            const QDate& saleDay)
{
    // The marking columns are not named, so they take the table's defaults of 0. With nothing
    // paid, a sale with a total above 0 is in the open list at once.
    db.execute(QStringLiteral("INSERT INTO CODTRANS (TRANSNO, TRANSLINENO, SURNAME, FIRSTNAME, CELLPHONENO, STREET, AREA, CITY, "
                              "TRANSTOTAL, AMOUNTPAID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
               {transNo, transLineNo, to.surname, to.firstName, to.cellPhoneNo, to.street, to.area, to.city, transTotal.toVariant(),
                saleDay});
}

QVector<CodListRow> CashOnDelivery::openDeliveries(DbConnection& db)
{
    // The condition is the open-list index's own, word for word.
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT TRANSNO, SURNAME, FIRSTNAME, CELLPHONENO, TRANSTOTAL - AMOUNTPAID, TIMETRANS, "
                                                  "ZYMPAYREQUESTID FROM CODTRANS WHERE ")
                                   + codOpenCondition() + QStringLiteral(" ORDER BY ") + db.dialect().folded(QStringLiteral("SURNAME"))
                                   + QStringLiteral(", TRANSNO"));
    QVector<CodListRow> rows;
    while (q.next()) {
        CodListRow r;
        r.transNo = q.value(0).toLongLong();
        r.surname = q.value(1).toString();
        r.firstName = q.value(2).toString();
        r.cellPhoneNo = q.value(3).toString();
        r.outstanding = Money::fromVariant(q.value(4));
        r.timeTrans = q.value(5).toDate();
        r.requestId = q.value(6).toLongLong();
        rows << r;
    }
    // The query is held by reference and stays prepared; finishing it lets go of the result set so
    // that the next call can run it again.
    q.finish();
    return rows;
}

std::optional<CodDelivery> CashOnDelivery::find(DbConnection& db, qint64 transNo)
{
    auto r = db.firstRow(QStringLiteral("SELECT %1 FROM CODTRANS WHERE TRANSNO = ?").arg(QLatin1String(kDeliveryColumns)), {transNo});
    if (!r) return std::nullopt;
    return deliveryOf(*r);
}

// The lock matters when a decision rests on the values read: without it another till could change
// the credit or the amount paid between the split of a refund and its booking.
std::optional<CodDelivery> CashOnDelivery::findForUpdate(DbConnection& db, qint64 transNo)
{
    auto r = db.firstRow(db.dialect().selectForUpdate(QLatin1String(kDeliveryColumns), QStringLiteral("CODTRANS"),
                                                      QStringLiteral("TRANSNO = ?")),
                         {transNo});
    if (!r) return std::nullopt;
    return deliveryOf(*r);
}

bool CashOnDelivery::addPayment(DbConnection& db, qint64 transNo, Money amount)
{
    // The amount is bound twice, for the new value and for the guard. Both expressions see the
    // AMOUNTPAID from before the update, so the payment is counted once in each. TRANSNO is the
    // primary key, so one changed row is the most there can be.
    return db.execute(QStringLiteral("UPDATE CODTRANS SET AMOUNTPAID = ") + paidWith(db) + payableGuard(db),
                      {amount.toVariant(), transNo, amount.toVariant()})
           == 1;
}

bool CashOnDelivery::addReturn(DbConnection& db, qint64 transNo, Money amount, const CodActor& by)
{
    // AMOUNTPAID and RETURNCREDIT grow by the same amount in one statement, so the credit never
    // exists without the settlement it stands for. The amount is bound three times: for the two
    // sums and, last, for the guard.
    return db.execute(QStringLiteral("UPDATE CODTRANS SET AMOUNTPAID = ") + paidWith(db) + QStringLiteral(", RETURNCREDIT = ")
                          + db.dialect().exactDecimal(QStringLiteral("RETURNCREDIT + CAST(? AS NUMERIC(19,4))"))
                          + QStringLiteral(", RETURNEDBY = ?, RETURNAUTHORIZEDBY = ?, RETURNDATE = ?") + payableGuard(db),
                      {amount.toVariant(), amount.toVariant(), by.userId, by.authoriserId, by.date, transNo, amount.toVariant()})
           == 1;
}

bool CashOnDelivery::takeBack(DbConnection& db, qint64 transNo, const DeliveryTakeBack& share)
{
    // Nothing comes off the delivery when the whole refund is money, so the row is left alone and
    // just its existence is answered.
    if (share.offDelivery().isZero()) return db.exists(QStringLiteral("SELECT 1 FROM CODTRANS WHERE TRANSNO = ?"), {transNo});
    // Written off or not: a delivery written off owes nothing either for
    // goods that are back, and the loss written off is the smaller.
    const QString creditLeft = db.dialect().exactDecimal(QStringLiteral("RETURNCREDIT - CAST(? AS NUMERIC(19,4))"));
    // The values go in the order owed, matched, document, matched, owed. Only the owed part raises
    // AMOUNTPAID, since the matched part was already added there by addReturn. If the credit would
    // fall below 0 or the paid amount would pass the total, no row changes.
    return db.execute(QStringLiteral("UPDATE CODTRANS SET AMOUNTPAID = ") + paidWith(db) + QStringLiteral(", RETURNCREDIT = ") + creditLeft
                          + QStringLiteral(" WHERE TRANSNO = ? AND ") + creditLeft + QStringLiteral(" >= 0 AND ") + paidWith(db)
                          + QStringLiteral(" <= TRANSTOTAL"),
                      {share.owed.toVariant(), share.matched.toVariant(), transNo, share.matched.toVariant(), share.owed.toVariant()})
           == 1;
}

bool CashOnDelivery::markUnpaid(DbConnection& db, qint64 transNo, const CodActor& by)
{
    // The open state is tested again in the statement, so of two tills writing off the same
    // delivery the second gets false. AMOUNTPAID stays as it was, which keeps the unpaid part
    // readable as total less paid.
    return db.execute(QStringLiteral("UPDATE CODTRANS SET UNPAIDBY = ?, UNPAIDDATE = ?, AUTHORIZEDBY = ? "
                                     "WHERE TRANSNO = ? AND UNPAIDBY = 0 AND AMOUNTPAID < TRANSTOTAL"),
                      {by.userId, by.date, by.authoriserId, transNo})
           == 1;
}

bool CashOnDelivery::linkRequest(DbConnection& db, qint64 transNo, qint64 requestId)
{
    // No state is tested here: the id is stored on a settled or written-off delivery too, and
    // replaces an earlier one.
    return db.execute(QStringLiteral("UPDATE CODTRANS SET ZYMPAYREQUESTID = ? WHERE TRANSNO = ?"), {requestId, transNo}) == 1;
}

bool CashOnDelivery::settleOnAccount(DbConnection& db, qint64 transNo)
{
    // The two tests on AMOUNTPAID together demand a total above 0, so a delivery with a total of 0
    // changes no row and gives false.
    return db.execute(QStringLiteral("UPDATE CODTRANS SET AMOUNTPAID = TRANSTOTAL WHERE TRANSNO = ? AND AMOUNTPAID = 0 AND UNPAIDBY = 0 "
                                     "AND AMOUNTPAID < TRANSTOTAL"),
                      {transNo})
           == 1;
}

}  // namespace qm::pos
