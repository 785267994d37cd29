#include "exchange/transactionrecords.h"

#include "catalogue/stockledger.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/money.h"
#include "core/workstation.h"
#include "exchange/branchexchange.h"
#include "exchange/exchangefile.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>
#include <QTime>
#include <cmath>
#include <limits>

namespace qm::exchange {

namespace {

using pos::Col;

// ---- Writing ----

// A time of day as the line carries it: "HH:mm:ss"; Null: empty.
QString timeText(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return {};
    QTime t;
    if (value.metaType().id() == QMetaType::QTime) t = value.toTime();
    else if (value.metaType().id() == QMetaType::QDateTime) t = value.toDateTime().time();
    else {
        const QString s = value.toString().trimmed();
        t = QTime::fromString(s.left(8), QStringLiteral("HH:mm:ss"));
        if (!t.isValid()) t = QTime::fromString(s, QStringLiteral("H:mm:ss"));
        if (!t.isValid()) return textField(value);
    }
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

// A number column that may hold text: its plain number when it reads as
// one, else the text (an invoice number with letters still travels; the
// central branch stores the field as text).
QString numberOrText(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return {};
    if (FieldReader::parseNumber(value.toString())) return plainNumber(value);
    return textField(value);
}

// ---- Reading ----

[[noreturn]] void notA(int field, const QString& text, const char* what)
{
    throw AppError(AppError::TypeMismatch,
                   QStringLiteral("Type mismatch (field %1, \"%2\", is not %3)").arg(field).arg(text, QString::fromLatin1(what)));
}

[[noreturn]] void outOfRange(int field, const QString& text)
{
    throw AppError(AppError::Overflow, QStringLiteral("Overflow (field %1, \"%2\", is not in range)").arg(field).arg(text));
}

// A whole number in the range of the column; an empty field stores Null (the
// sending row's Null).
std::optional<qint64> wholeOrEmpty(int field, const QString& text, qint64 low, qint64 high)
{
    if (text.isEmpty()) return std::nullopt;
    const auto n = FieldReader::roundedWhole(text);
    if (!n) notA(field, text, "a whole number");
    if (*n < low || *n > high) outOfRange(field, text);
    return n;
}

Col<int> intCol(int field, const QString& text, bool small = false)
{
    const qint64 low = small ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
    const qint64 high = small ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
    const auto n = wholeOrEmpty(field, text, low, high);
    return n ? Col<int>(int(*n)) : Col<int>::null();
}

// An exact decimal read from the field's text (no binary rounding on the
// way); a form with an exponent ("1e3") through its binary value. A number
// the column cannot hold is refused, never wrapped round.
template <class D>
std::optional<D> decimalOf(int field, const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    const auto d = FieldReader::parseNumber(text);
    if (!d) notA(field, text, "a number");
    try {
        if (const auto exact = D::parse(text)) return *exact;
        return D::fromDouble(*d);
    } catch (const AppError& e) {
        if (e.number() != QString::number(AppError::Overflow)) throw;
        outOfRange(field, text);
    }
}

template <class D>
Col<D> decimalCol(int field, const QString& text)
{
    const auto d = decimalOf<D>(field, text);
    return d ? Col<D>(*d) : Col<D>::null();
}

// The sending branch's rows of the documents numbered in (after, before).
// BRANCHNO is text: a row counts as this branch's when it reads as its number.
const QString kSelectLines = QStringLiteral(
    "SELECT T.BRANCHNO, T.TRANSNO, T.PRODUCTCODE, T.PACKSIZE, T.INVOICENO, T.INVOICEDATE, T.DOCNO, T.GRNO, T.IBT_BRANCH, "
    "T.BATCHNO, T.BATCHEXPIRY, T.TAXCODE, T.TRANTYPE, T.TENDER_TYPE, T.ACCOUNTID, T.CORPORATEMEMBER, T.CHEQUEHOLDERID, "
    "T.CHEQUENUMBER, T.BANKNAME, T.BANKACCOUNTNO, T.SUPPLIERCODE, T.TRANSLINENO, T.QUANTITY, T.COSTINFOREX, T.COSTPRICE, "
    "T.PRICEB4TAX, T.SELLINGPRICE, T.LINETOTAL, T.DISCOUNTAMOUNT, T.ACC_PAYMENT, T.FOREXEXCHANGERATE, T.TILLNO, T.SCRIPTNO, "
    "T.TIMETRANS, T.TTIME "
    "FROM TRANSACTIONS T INNER JOIN TRANTYPE TT ON T.TRANTYPE = TT.TRANTYPE "
    "WHERE T.TRANSNO > ? AND T.TRANSNO < ? AND TT.CATEGORYID <= 10 "
    "ORDER BY T.TRANSNO, T.PRODUCTCODE, T.TRANSLINENO");

}  // namespace

void exportTransactionLines(DbConnection& db, const ExportFile& file, LineSink& out)
{
    // Below the file's ceiling: every document numbered there has ended, so
    // none of them can still appear below a number already sent.
    Rows rows = db.rows(kSelectLines, {file.lastSent, file.ceiling});
    const QString zero = QStringLiteral("0");
    QStringList f;
    while (rows.next()) {
        const QVariant branch = rows.value(0);
        const auto branchNo = FieldReader::roundedWhole(branch.toString());
        if (!branchNo || *branchNo != file.localBranch) continue;
        f.clear();
        f << plainNumber(branch) << plainNumber(rows.value(1)) << plainNumber(rows.value(2)) << plainNumber(rows.value(3))
          << numberOrText(rows.value(4)) << dayText(rows.value(5)) << plainNumber(rows.value(6)) << textField(rows.value(7))
          << plainNumber(rows.value(8)) << textField(rows.value(9)) << dayText(rows.value(10)) << plainNumber(rows.value(11))
          << plainNumber(rows.value(12)) << plainNumber(rows.value(13)) << textField(rows.value(14)) << textField(rows.value(15))
          << plainNumber(rows.value(16)) << textField(rows.value(17)) << textField(rows.value(18)) << textField(rows.value(19))
          << plainNumber(rows.value(20));
        // Field 22: the line number (0 when the row has none); field 24: 0.
        const QVariant lineNo = rows.value(21);
        f << (lineNo.isNull() ? zero : plainNumber(lineNo)) << plainNumber(rows.value(22)) << zero;
        for (int c = 23; c <= 30; ++c) f << plainNumber(rows.value(c));
        const QVariant till = rows.value(31);
        f << (!till.isNull() && FieldReader::parseNumber(till.toString()) ? plainNumber(till) : QStringLiteral("1"));
        f << plainNumber(rows.value(32)) << dayText(rows.value(33)) << timeText(rows.value(34));
        out.write(RecordType::Transaction, f);
        out.lastTransNo = rows.value(1).toLongLong();
    }
}

void importTransactionLine(DbConnection& db, const ImportLine& line)
{
    FieldReader r(line.text);
    pos::DocumentRow row;
    row.branchNo = QString::number(r.smallWholeNumber());
    {
        // Documents are numbered from 1.
        const QString doc = r.text();
        const auto n = wholeOrEmpty(2, doc, 1, std::numeric_limits<qint32>::max());
        if (!n) notA(2, doc, "a whole number");
        row.transNo = *n;
    }
    row.productCode = r.wholeNumber();
    {
        const QString pack = r.text();
        const auto p = decimalOf<Quantity>(4, pack);
        if (!p) notA(4, pack, "a number");
        row.packSize = *p;
    }
    row.invoiceNo = r.text();
    row.invoiceDate = Col<QDate>::orNull(r.dateOrNull());
    {
        const QString doc = r.text();
        const auto n = wholeOrEmpty(7, doc, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        row.docNo = n ? Col<qint64>(*n) : Col<qint64>::null();
    }
    row.grNo = intCol(8, r.text());
    {
        // Not a number: 0. A number the column cannot hold is refused, never
        // wrapped round, nor one beyond any double (read as none otherwise).
        const QString ibt = r.text();
        const auto n = FieldReader::parseNumber(ibt);
        if (n ? (*n <= std::numeric_limits<qint32>::min() - 0.5 || *n >= std::numeric_limits<qint32>::max() + 0.5)
              : FieldReader::beyondDouble(ibt))
            outOfRange(9, ibt);
        row.ibtBranch = n ? int(qRound64(*n)) : 0;
    }
    row.batchNo = r.text();
    {
        // Not a date: the zero date, as the column holds 0.
        const auto expiry = r.dateOrNull();
        row.batchExpiry = expiry ? *expiry : QDate(1899, 12, 30);
    }
    row.taxCode = intCol(12, r.text(), true);
    row.tranType = intCol(13, r.text(), true);
    row.tenderType = intCol(14, r.text(), true);
    row.accountId = intCol(15, r.text());
    row.corporateMember = r.text();
    row.chequeHolderId = intCol(17, r.text());
    row.chequeNumber = r.text();
    row.bankName = r.text();
    row.bankAccountNo = r.text();
    row.supplierCode = intCol(21, r.text());
    // A record the sending branch made, named by the code it gave it: the
    // code it has here (the file carried the record, branchrecords.h).
    if (line.notes) {
        row.productCode = line.notes->codeHere(catalogue::OwnRecordKind::Product, row.productCode.value());
        if (row.supplierCode.written() && !row.supplierCode.isNull())
            row.supplierCode = line.notes->codeHere(catalogue::OwnRecordKind::Supplier, row.supplierCode.value());
    }
    {
        // The line number: 1 and up, or 0 (empty) in files of the earlier
        // form. Any other value is refused: lines of one document read as 0
        // would overwrite each other.
        const QString lineNo = r.text();
        const auto n = FieldReader::parseNumber(lineNo);
        if (lineNo.isEmpty()) row.transLineNo = 0;
        else if (!n || *n != std::floor(*n)) notA(22, lineNo, "a whole number");
        else if (*n < 0 || *n > std::numeric_limits<qint32>::max()) outOfRange(22, lineNo);
        else row.transLineNo = int(*n);
    }
    row.quantity = decimalCol<Quantity>(23, r.text());
    r.text();  // field 24, the stock after the line: never travels
    row.originalQty = Quantity(0);
    row.qtyLeft = Quantity(0);
    row.costInForex = decimalCol<Money>(25, r.text());
    row.costPrice = decimalCol<Money>(26, r.text());
    row.priceB4Tax = decimalCol<Money>(27, r.text());
    row.sellingPrice = decimalCol<Money>(28, r.text());
    row.lineTotal = decimalCol<Money>(29, r.text());
    row.discountAmount = decimalCol<Money>(30, r.text());
    row.accPayment = decimalCol<Money>(31, r.text());
    row.forexExchangeRate = decimalCol<Rate>(32, r.text());
    row.tillNo = int(r.smallWholeNumber());
    row.scriptNo = intCol(34, r.text());
    row.timeTrans = r.dayDate();
    {
        const QString t = r.rest();
        if (t.isEmpty()) {
            row.tTime = Col<QTime>::null();
        } else {
            QTime time = QTime::fromString(t, QStringLiteral("H:mm:ss"));
            if (!time.isValid()) time = QTime::fromString(t, QStringLiteral("H:mm"));
            if (!time.isValid()) notA(36, t, "a time of day");
            row.tTime = time;
        }
    }
    row.userId = line.userId;
    // The marks of a decision and of a period belong to the sending branch:
    // a received line is never a stock exit waiting here.
    row.confirmedBy = Col<int>::null();
    row.disconfirmedBy = Col<int>::null();
    row.periodId = Col<int>::null();
    pos::saveReceivedDocumentRow(db, row);
}

// ---- Type 10 ----

void exportPriceChangeLines(DbConnection& db, const ExportFile& file, LineSink& out)
{
    // Each change with the stock lines of its own product and pack size.
    Rows rows = db.rows(QStringLiteral("SELECT H.PRODUCTCODE, H.PACKSIZE, S.COSTINFOREX, S.COSTPRICE, S.PRICEB4TAX, S.SELLINGPRICE, H.TIMETRANS "
                                       "FROM PRICEHISTORY H INNER JOIN STOCKMAST S ON S.PRODUCTCODE = H.PRODUCTCODE AND S.PACKSIZE = H.PACKSIZE "
                                       "WHERE H.TIMETRANS >= ? AND S.PRODUCTCODE > 10 "
                                       "ORDER BY H.TIMETRANS, H.PRODUCTCODE, H.PACKSIZE, S.WAREHOUSEID"),
                        {file.since});
    while (rows.next())
        out.write(RecordType::PriceChange, {plainNumber(rows.value(0)), plainNumber(rows.value(1)), plainNumber(rows.value(2)),
                                            plainNumber(rows.value(3)), plainNumber(rows.value(4)), plainNumber(rows.value(5)),
                                            dayText(rows.value(6))});
}

void importPriceChangeLine(DbConnection& db, const ImportLine& line)
{
    FieldReader r(line.text);
    catalogue::StockLineKey key;
    {
        const QString code = r.text();
        const auto n = FieldReader::parseNumber(code);
        if (!n) notA(1, code, "a number");
        if (*n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
            throw AppError(AppError::Overflow, QStringLiteral("Overflow (field 1, \"%1\", is not in range)").arg(code));
        key.productCode = int(*n);  // the whole-number part
    }
    {
        const QString pack = r.text();
        const auto p = decimalOf<Quantity>(2, pack);
        if (!p) notA(2, pack, "a number");
        key.packSize = *p;
    }
    // The first stock line of the product and pack size (lowest warehouse,
    // then batch); none: the line is passed over.
    const auto first = db.firstRow(db.dialect().limit(QStringLiteral("SELECT WAREHOUSEID, BATCHNO FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? "
                                                                     "ORDER BY WAREHOUSEID, BATCHNO"),
                                                      1),
                                   {key.productCode, key.packSize.toVariant()});
    if (!first) return;
    key.warehouse = first->value(0).toInt();
    catalogue::StockLinePrices prices;
    const auto price = [&](int field) {
        const QString t = r.text();
        const auto m = decimalOf<Money>(field, t);
        if (!m) notA(field, t, "a number");
        return *m;
    };
    prices.costInForex = price(3);
    prices.costPrice = price(4);
    prices.priceB4Tax = price(5);
    prices.sellingPrice = price(6);
    const QString day = r.restFirst(11);
    const auto changed = FieldReader::parseDate(day);
    if (!changed) notA(7, day, "a date");
    catalogue::StockStamp stamp;
    stamp.userId = line.userId;
    stamp.date = *changed;
    stamp.time = Clock::now().time();
    stamp.stampsTime = true;
    // Only that one row: its batch picks it among the rows of its warehouse.
    const QVariant batch = first->value(1).isNull() ? QVariant(QMetaType(QMetaType::QString)) : first->value(1);
    catalogue::setStockLinePrices(db, key, prices, batch, stamp);
}

}  // namespace qm::exchange
