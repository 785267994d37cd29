/*
 * Keeps the lines of an unsaved receipt in TEMPTRANS and gives them back when the receipt is
 * fetched. The receiving side takes a number, stores lines under it, and closes the gap after a
 * removal with TempReOrderReceiptLines. The fetching side pages through numbers and lines without
 * changing them, then claimParkedReceipt moves the rows to a fresh number and reads them. Rows are
 * found by TEMPTRANSNO and LINENO throughout, and saving, renumbering and claiming each run in a
 * Transaction of their own.
 */
#include "stock/autosavedreceipts.h"

#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"

#include <QSqlQuery>
#include <climits>

namespace qm::stock {

namespace {

// A null column gives the default amount and does not reach fromVariant; parkedQty does the same
// for quantities.
Money parkedMoney(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }
Quantity parkedQty(const QVariant& v) { return v.isNull() ? Quantity() : Quantity::fromVariant(v); }

// The columns the reload reads, in ParkedLine's order.
const QString kParkedColumns = QStringLiteral(
    "T.LINENO, T.INVOICENO, T.INVOICEDATE, T.GRNO, T.PRODUCTCODE, P.PRODUCTNAME, T.PACKSIZE, T.WAREHOUSEID, T.SUPPLIERCODE, "
    "S.SUPPLIERNAME, T.QUANTITY, T.COSTPRICE, T.PRICEB4TAX, T.SELLINGPRICE, T.BATCHNO, T.BATCHEXPIRY, T.TAXCODE");

// The positions here must match kParkedColumns one for one: a column added in the middle of that
// list shifts every index after it. Null columns get the values the receiving side starts from,
// such as "0" for the GRN number and 1 for the warehouse.
ParkedLine parkedLine(const Rows& q)
{
    ParkedLine l;
    l.lineNo = q.value(0).toInt();
    l.invoiceNo = q.value(1).toString();
    l.invoiceDate = q.value(2).toDate();
    l.grnNo = q.value(3).isNull() ? QStringLiteral("0") : q.value(3).toString();
    l.productCode = q.value(4).toInt();
    l.productName = q.value(5).toString();
    l.packSize = parkedQty(q.value(6));
    l.warehouse = q.value(7).isNull() ? 1 : q.value(7).toInt();
    l.supplierCode = q.value(8).toInt();
    l.supplierName = q.value(9).toString();
    l.quantity = parkedQty(q.value(10));
    l.cost = parkedMoney(q.value(11));
    l.priceB4Tax = parkedMoney(q.value(12));
    l.selling = parkedMoney(q.value(13));
    l.batchNo = q.value(14).toString();
    l.expiry = q.value(15).isNull() ? QDate() : q.value(15).toDate();
    l.taxCode = q.value(16).toInt();
    return l;
}

}  // namespace

std::optional<qint64> TakeTempTransNo(DbConnection& db)
{
    // Counters::take reports a missing row as 3021; the window says it its own way.
    if (!db.exists(QStringLiteral("SELECT 1 FROM CONTROLS"))) return std::nullopt;
    return Counters::take(db, QStringLiteral("NEXTTEMPTRANSNO"));
}

int TempSaveReceiptLine(DbConnection& db, qint64 tempTransNo, int supCode, int tranType, const ReceiptLine& line,
                        const DocumentInvoice& invoice, const TempLineStamp& stamp)
{
    Transaction tx(db);
    // Only the window holding the number adds to it; the unique index on
    // the receipt's line numbers stops a second line taking the same one.
    const QVariant highest = db.scalar(QStringLiteral("SELECT MAX(LINENO) FROM TEMPTRANS WHERE TEMPTRANSNO = ?"), {tempTransNo});
    const int lineNo = (highest.isValid() && !highest.isNull() ? highest.toInt() : 0) + 1;
    // IBT_BRANCH is a literal 0 in the eighth place, so the bound values skip it: 20 values for 21
    // columns. Keep this in mind when adding a column. An invalid date is bound as a null of date
    // type, which parkedLine reads back as a null QDate.
    db.execPrepared(QStringLiteral("INSERT INTO TEMPTRANS (BRANCHNO, TEMPTRANSNO, LINENO, SUPPLIERCODE, INVOICENO, INVOICEDATE, GRNO, "
                                   "IBT_BRANCH, PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, "
                                   "BATCHNO, BATCHEXPIRY, TAXCODE, TRANTYPE, USERID, TIMETRANS) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {stamp.branchNo, tempTransNo, lineNo, supCode, invoice.number,
                     invoice.date.isValid() ? QVariant(invoice.date) : QVariant(QMetaType(QMetaType::QDate)), invoice.grnNo,
                     line.productCode, line.packSize.toVariant(), line.warehouse, line.units.toVariant(), line.cost.toVariant(),
                     line.priceB4Tax.toVariant(), line.selling.toVariant(), line.batchNo,
                     line.expiry.isValid() ? QVariant(line.expiry) : QVariant(QMetaType(QMetaType::QDate)), line.taxCode, tranType,
                     stamp.userId, stamp.at});
    tx.commit();
    return lineNo;
}

int TempRemoveReceiptAllLines(DbConnection& db, qint64 tempTransNo, const QString& branchNo)
{
    return db.execute(QStringLiteral("DELETE FROM TEMPTRANS WHERE TEMPTRANSNO = ? AND BRANCHNO = ?"), {tempTransNo, branchNo});
}

void TempRemoveReceiptLine(DbConnection& db, qint64 tempTransNo, int lineNo, const QString& branchNo)
{
    // The lines after the deleted one keep their numbers until TempReOrderReceiptLines is called.
    db.execute(QStringLiteral("DELETE FROM TEMPTRANS WHERE TEMPTRANSNO = ? AND LINENO = ? AND BRANCHNO = ?"), {tempTransNo, lineNo, branchNo});
}

int TempReOrderReceiptLines(DbConnection& db, qint64 tempTransNo, int lineNo)
{
    Transaction tx(db);
    // The numbers are collected first and the query is closed with its block, so no cursor is open
    // on the rows while the updates change the column it filters and sorts by.
    QList<int> following;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT LINENO FROM TEMPTRANS WHERE TEMPTRANSNO = ? AND LINENO > ? ORDER BY LINENO"),
                              {tempTransNo, lineNo});
        while (q.next()) following << q.value(0).toInt();
    }
    // In line order each moves down into a number no other line holds.
    for (const int old : following)
        db.execute(QStringLiteral("UPDATE TEMPTRANS SET LINENO = ? WHERE TEMPTRANSNO = ? AND LINENO = ?"), {lineNo++, tempTransNo, old});
    tx.commit();
    return lineNo;
}

void TempChangeReceiptLineQuantity(DbConnection& db, qint64 tempTransNo, int lineNo, Quantity units)
{
    // Matches on receipt and line number without the branch, unlike the deletes. After a claim the
    // old receipt number matches no row here.
    db.execute(QStringLiteral("UPDATE TEMPTRANS SET QUANTITY = ? WHERE TEMPTRANSNO = ? AND LINENO = ?"),
               {units.toVariant(), tempTransNo, lineNo});
}

// To page, pass the last number received as `before`. With 12, 11, 9 and 7 stored and two rows a
// page, the first call gives 12 and 11, and a call with 11 gives 9 and 7. DISTINCT counts a
// receipt once however many lines it has.
QList<qint64> parkedReceipts(DbConnection& db, std::optional<qint64> before, int rows)
{
    // Read down the receipt index from where the page before ended, on a
    // statement the connection keeps prepared.
    QList<qint64> out;
    Rows q = db.rows(db.dialect().limit(QStringLiteral("SELECT DISTINCT TEMPTRANSNO FROM TEMPTRANS WHERE TEMPTRANSNO < ? "
                                                       "ORDER BY TEMPTRANSNO DESC"),
                                        rows),
                     {before.value_or(qint64(INT_MAX))});
    while (q.next()) out << q.value(0).toLongLong();
    return out;
}

// Pages upwards by line number; without `after`, INT_MIN lets the first line through. The supplier
// is an inner join here but a left join in claimParkedReceipt, so a line whose supplier is gone is
// missing from this list and still comes back with the claim.
QList<ParkedLineView> parkedReceiptLines(DbConnection& db, qint64 tempTransNo, std::optional<int> after, int rows)
{
    QList<ParkedLineView> out;
    Rows q = db.rows(db.dialect().limit(
                         QStringLiteral("SELECT T.LINENO, S.SUPPLIERNAME, P.PRODUCTNAME, P.STRENGTH, P.FORMCODE, T.PACKSIZE, T.QUANTITY, "
                                        "S.SUPPLIERCODE FROM TEMPTRANS T INNER JOIN SUPPLIERS S ON T.SUPPLIERCODE = S.SUPPLIERCODE "
                                        "INNER JOIN PRODUCTS P ON T.PRODUCTCODE = P.PRODUCTCODE "
                                        "WHERE T.TEMPTRANSNO = ? AND T.LINENO > ? ORDER BY T.TEMPTRANSNO, T.LINENO"),
                         rows),
                     {tempTransNo, after.value_or(INT_MIN)});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                    parkedQty(q.value(5)), parkedQty(q.value(6)), q.value(7).toInt()});
    return out;
}

std::optional<ClaimedReceipt> claimParkedReceipt(DbConnection& db, qint64 tempTransNo)
{
    ClaimedReceipt c;
    // The number first, committed on its own: the counters' row is not held
    // while the claim waits for another window's claim of the same rows.
    c.tempTransNo = Counters::take(db, QStringLiteral("NEXTTEMPTRANSNO"));
    Transaction tx(db);
    // Two windows claiming at once: the second waits on the first's rows and
    // then finds none under the old number.
    c.rowsMoved = db.execute(QStringLiteral("UPDATE TEMPTRANS SET TEMPTRANSNO = ? WHERE TEMPTRANSNO = ?"), {c.tempTransNo, tempTransNo});
    if (c.rowsMoved == 0) return std::nullopt;  // the number taken goes unused
    {
        // Read under the new number inside the claiming transaction, so these are the rows just
        // moved. The join drops lines without a product, while rowsMoved counts them: five rows
        // moved with one product gone give four lines.
        Rows q = db.rows(QStringLiteral("SELECT %1 FROM TEMPTRANS T INNER JOIN PRODUCTS P ON T.PRODUCTCODE = P.PRODUCTCODE "
                                        "LEFT JOIN SUPPLIERS S ON S.SUPPLIERCODE = T.SUPPLIERCODE "
                                        "WHERE T.TEMPTRANSNO = ? ORDER BY T.LINENO")
                             .arg(kParkedColumns),
                         {c.tempTransNo});
        while (q.next()) c.lines.append(parkedLine(q));
    }
    tx.commit();
    return c;
}

ReceiptRefusal receiptTakenRefusal()
{
    return ReceiptRefusal{QStringLiteral("This receipt has been fetched on another workstation."), QStringLiteral("Receiving Error"),
                          MsgIcon::Warning};
}

}  // namespace qm::stock
