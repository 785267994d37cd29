/*
 * Gives a stock count's loss and gain documents their transaction types, numbers and common row
 * columns. A caller finds both types first, then starts a new document or picks up an earlier one,
 * takes its document number, and passes the CountDocument to varianceRow with a line number of its
 * own choosing. Nothing here commits or writes a document row; the caller does both.
 */
#include "stock/countdocuments.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "transactions/documentrows.h"

namespace qm::stock {

namespace {

std::optional<int> tranTypeOfModule(DbConnection& db, const QString& module)
{
    const auto row = db.firstRow(db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE %1 ORDER BY TRANTYPE")
                                                        .arg(db.dialect().textEquals(QStringLiteral("MODULE"))),
                                                    1),
                                 {module});
    // A row whose TRANTYPE is null counts as no type at all, so it cannot turn into type 0.
    if (!row || row->value(0).isNull()) return std::nullopt;
    return row->value(0).toInt();
}

}  // namespace

std::optional<CountTypes> countTypes(DbConnection& db, const QString& receivingModule, const QString& returnsModule)
{
    const std::optional<int> receiving = tranTypeOfModule(db, receivingModule);
    const std::optional<int> returns = tranTypeOfModule(db, returnsModule);
    if (!receiving || !returns) return std::nullopt;
    return CountTypes{*receiving, *returns};
}

CountDocument newCountDocument(DbConnection& db)
{
    CountDocument d;
    d.transNo = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"));
    return d;
}

CountDocument continuedCountDocument(DbConnection& db, qint64 transNo, const QString& branchNo)
{
    CountDocument d;
    d.transNo = transNo;
    // Its own rows: at the central branch a branch's document of the same
    // number stands beside it.
    const Dialect::Condition document = pos::documentOf(transNo, branchNo);
    const auto row = db.firstRow(QStringLiteral("SELECT MAX(DOCNO), MAX(TRANSLINENO) FROM TRANSACTIONS WHERE ") + document.sql, document.binds);
    // MAX over no rows still yields one row, of nulls. The null test therefore catches a document
    // without lines, which keeps docNo 0 and nextLine 1; with lines up to 7, nextLine becomes 8.
    if (row && !row->value(0).isNull()) {
        d.docNo = row->value(0).toLongLong();
        d.nextLine = row->value(1).toInt() + 1;
    }
    return d;
}

void takeDocNo(DbConnection& db, CountDocument& doc, bool losses)
{
    // 0 means not taken, so a repeated call or a continued document uses up no second number.
    if (doc.docNo != 0) return;
    doc.docNo = Counters::take(db, QString::fromLatin1(losses ? kCountReturnsDocCounter : kCountReceiptDocCounter));
}

pos::DocumentRow varianceRow(const CountVariance& v, const CountDocument& doc, int lineNo, const CountTypes& types,
                             const CountStamp& stamp)
{
    const bool loss = v.variance < Quantity();
    pos::DocumentRow r;
    r.branchNo = stamp.branchNo;
    r.docNo = doc.docNo;
    r.accountId = 0;
    r.productCode = v.line.productCode;
    r.packSize = v.line.packSize;
    r.warehouse = v.line.warehouse;
    r.tranType = loss ? types.returns : types.receiving;
    r.costInForex = v.costInForex;
    // The sign moves into tranType: a variance of -3 becomes quantity 3 under the returns type, +3
    // becomes 3 under receiving.
    r.quantity = v.variance.abs();
    r.costPrice = v.costPrice;
    r.sellingPrice = v.sellingPrice;
    r.priceB4Tax = v.priceB4Tax;
    r.userId = stamp.userId;
    r.transNo = doc.transNo;
    r.transLineNo = lineNo;
    r.timeTrans = stamp.date;
    r.tTime = stamp.time;
    return r;
}

}  // namespace qm::stock
