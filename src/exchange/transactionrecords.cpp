#include "exchange/transactionrecords.h"

#include "catalogue/stockledger.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/money.h"
#include "core/workstation.h"
#include "debtors/balances.h"
#include "debtors/balancewalk.h"
#include "exchange/branchexchange.h"
#include "exchange/debtorrecords.h"
#include "exchange/exchangefile.h"
#include "reference/closedperiod.h"
#include "suppliers/creditorbalances.h"
#include "transactions/documentrows.h"

#include <QMap>
#include <QSqlQuery>
#include <QTime>
#include <algorithm>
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

// ---- A document dated in a period the year-end closed ----

// The category of a transaction type as this branch numbers it (none when
// the type is unknown or names none), read once a file.
std::optional<int> categoryOf(DbConnection& db, ImportNotes& notes, int tranType)
{
    if (const auto known = notes.categories.constFind(tranType); known != notes.categories.cend()) return *known;
    const auto row = db.firstRow(QStringLiteral("SELECT CATEGORYID FROM TRANTYPE WHERE TRANTYPE = ?"), {tranType});
    std::optional<int> category;
    if (row && !row->value(0).isNull()) category = row->value(0).toInt();
    notes.categories.insert(tranType, category);
    return category;
}

// What a row changes on a party's account, as that ledger's listings, its
// balance walk and its year-end count it: on the supplier's (what it is
// owed), on the debtor account's (its balance).
struct PartyChange {
    bool supplier = false;
    int party = 0;
    Money change;
};
QList<PartyChange> changesOf(const pos::AccountRow& r)
{
    QList<PartyChange> out;
    if (r.supplierCode > 0)
        if (const Money c = catalogue::owedChange(r.category.value_or(0), r.lineTotal, r.payment); !c.isZero())
            out.append({true, r.supplierCode, c});
    if (r.accountId > 0)
        if (const Money c = debtors::movementOf(r.category, r.lineTotal, r.payment, r.discount); !c.isZero())
            out.append({false, r.accountId, c});
    return out;
}

template <class T>
T valueOr(const Col<T>& c, T none)
{
    return c.written() && !c.isNull() ? c.value() : none;
}

QString documentNamed(DbConnection& db, int branch, qint64 transNo, int tranType, const QDate& day)
{
    return QStringLiteral("Branch %1's document %2").arg(QString::number(branch), documentOf(db, transNo, tranType, day));
}

QString partyNamed(DbConnection& db, bool supplier, int party)
{
    if (supplier) {
        const QString name = db.scalar(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {party}).toString().trimmed();
        return QStringLiteral("supplier %1 \"%2\"").arg(QString::number(party), name);
    }
    return accountNamed(db, party);
}

// What the central branch does for a branch's document on a supplier it does
// not have.
QString putSupplierOnFileStep() { return QStringLiteral("Put the supplier on file here under that code, then Process File again"); }

// What the central branch asks of a branch whose documents name an account
// it has no balance of.
QString sendAccountsStep(int branch)
{
    return QStringLiteral("Have branch %1 send its debtor accounts (there: Upload Data Settings, Debtors ticked, and Reset Upload Date to a day "
                          "before the account was opened; then Create File) and take that file in, then Process File again")
        .arg(branch);
}

// A row on a debtor account this branch does not have: deleted here
// (Account Info leaves its balance row) or never on file (the file came
// before the one that brings the account). No window shows it, so nothing
// may count on it, in any period: the file is refused, and taken in once a
// file of the branch has brought the account.
void refuseMissingAccount(DbConnection& db, const ImportLine& line, const pos::DocumentRow& row, ImportNotes& notes)
{
    const int account = valueOr(row.accountId, 0);
    if (account <= 0) return;
    auto gone = notes.accountsGone.constFind(account);
    if (gone == notes.accountsGone.cend())
        gone = notes.accountsGone.insert(account, db.exists(QStringLiteral("SELECT 1 FROM DEBTORS WHERE ACCOUNTID = ?"), {account})    ? 0
                                                  : db.exists(QStringLiteral("SELECT 1 FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {account}) ? 1
                                                                                                                                           : 2);
    if (*gone == 0) return;
    throw AppError(AppError::InvalidArgument,
                   QStringLiteral("%1 is on account %2, which %3: nothing of the file was imported. %4")
                       .arg(documentNamed(db, line.source, row.transNo.value(), valueOr(row.tranType, 0), valueOr(row.timeTrans, QDate())),
                            QString::number(account),
                            *gone == 1 ? QStringLiteral("was deleted here") : QStringLiteral("this branch does not have"),
                            sendAccountsStep(line.source)));
}

// A row on a supplier's account (goods received, a purchase return, a
// supplier payment or creditor journal) on a supplier this branch does not
// have: deleted here (which takes its balance row too) or never on file (one
// a branch made before its records travelled). No window shows it, so
// nothing may count on it, in any period: the file is refused.
void refuseMissingSupplier(DbConnection& db, const ImportLine& line, const pos::DocumentRow& row, ImportNotes& notes)
{
    const int supplier = valueOr(row.supplierCode, 0);
    if (supplier <= 0) return;
    const int tranType = valueOr(row.tranType, 0);
    const std::optional<int> category = categoryOf(db, notes, tranType);
    if (!category || !catalogue::onSupplierAccount(*category)) return;
    auto missing = notes.suppliersMissing.constFind(supplier);
    if (missing == notes.suppliersMissing.cend())
        missing = notes.suppliersMissing.insert(supplier, !db.exists(QStringLiteral("SELECT 1 FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {supplier}));
    if (!*missing) return;
    throw AppError(AppError::InvalidArgument,
                   QStringLiteral("%1 is on supplier %2, which this branch does not have: nothing of the file was imported. %3")
                       .arg(documentNamed(db, line.source, row.transNo.value(), tranType, valueOr(row.timeTrans, QDate())), QString::number(supplier),
                            putSupplierOnFileStep()));
}

// A branch's row on a party's account is counted wherever it arrives. The
// branch saved it in its own open period and cannot take it back; one dated
// here in a period the year-end has closed, which no listing, ageing or
// later year-end reads, is counted in the open period: its change joins
// the party's balance brought forward (the document keeps its own day, the
// supplier's or the customer's). The rows of its key that it overwrites
// give back what they carried, so a row received again is counted once (a
// branch never sends a row again with other figures or another day). A
// party without a balance row here cannot count it: the file is refused.
// Before the row is saved; inside the file's transaction.
void countInOpenPeriod(DbConnection& db, const ImportLine& line, const pos::DocumentRow& row, ImportNotes& notes)
{
    pos::AccountRow received;
    received.supplierCode = valueOr(row.supplierCode, 0);
    received.accountId = valueOr(row.accountId, 0);
    if (received.supplierCode <= 0 && received.accountId <= 0) return;
    if (!notes.openFrom) {
        reference::shareAccountingPeriods(db);
        notes.openFrom = reference::openPeriodFirstDay(db);
    }
    received.day = valueOr(row.timeTrans, QDate());
    if (!reference::inClosedPeriod(received.day, *notes.openFrom)) return;
    const int tranType = valueOr(row.tranType, 0);
    received.category = categoryOf(db, notes, tranType);
    received.lineTotal = valueOr(row.lineTotal, Money());
    received.payment = valueOr(row.accPayment, Money());
    received.discount = valueOr(row.discountAmount, Money());
    // Each party's change, net of what the overwritten rows carried.
    QMap<std::pair<bool, int>, Money> net;
    for (const PartyChange& c : changesOf(received)) net[{c.supplier, c.party}] += c.change;
    for (const pos::AccountRow& before : pos::receivedRowsOfKey(db, row))
        if (reference::inClosedPeriod(before.day, *notes.openFrom))
            for (const PartyChange& c : changesOf(before)) net[{c.supplier, c.party}] -= c.change;
    const qint64 transNo = row.transNo.value();
    for (auto it = net.cbegin(); it != net.cend(); ++it) {
        const PartyChange c{it.key().first, it.key().second, it.value()};
        if (c.change.isZero()) continue;
        if (!(c.supplier ? catalogue::carryIntoCreditorOpening(db, c.party, c.change) : debtors::carryIntoOpening(db, c.party, c.change)))
            throw AppError(AppError::InvalidArgument,
                           QStringLiteral("%1 is dated in the period the Year-End closed here on %2, and %3 %4 has no balance here to count it in: "
                                          "nothing of the file was imported. %5")
                               .arg(documentNamed(db, line.source, transNo, tranType, received.day), dayText(notes.openFrom->addDays(-1)),
                                    c.supplier ? QStringLiteral("supplier") : QStringLiteral("account"), QString::number(c.party),
                                    c.supplier ? putSupplierOnFileStep() : sendAccountsStep(line.source)));
        auto same = std::find_if(notes.carriedForward.begin(), notes.carriedForward.end(), [&](const ImportNotes::CarriedForward& f) {
            return f.transNo == transNo && f.supplier == c.supplier && f.party == c.party;
        });
        if (same == notes.carriedForward.end()) notes.carriedForward.append({transNo, tranType, received.day, c.supplier, c.party, c.change});
        else same->change += c.change;
    }
}

}  // namespace

QString documentOf(DbConnection& db, qint64 transNo, int tranType, const QDate& day)
{
    const QString type = db.scalar(QStringLiteral("SELECT DESCRIPTION FROM TRANTYPE WHERE TRANTYPE = ?"), {tranType}).toString().trimmed();
    return QStringLiteral("%1 (%2) of %3")
        .arg(QString::number(transNo), type.isEmpty() ? QStringLiteral("type %1").arg(tranType) : type, dayText(day));
}

void nameCarriedForward(DbConnection& db, int source, ImportNotes& notes)
{
    for (const ImportNotes::CarriedForward& f : notes.carriedForward) {
        if (f.change.isZero()) continue;
        const bool more = f.change > Money();
        notes.taken << QStringLiteral("%1 is dated in the period the Year-End closed here on %2: it is counted in the open period, in the "
                                      "balance brought forward of %3 (%4 %5). Tell the bookkeeper: the closed period's figures do not show it")
                           .arg(documentNamed(db, source, f.transNo, f.tranType, f.day), dayText(notes.openFrom->addDays(-1)),
                                partyNamed(db, f.supplier, f.party), fmt::money(more ? f.change : Money() - f.change),
                                more ? QStringLiteral("more") : QStringLiteral("less"));
    }
}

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
        if (row.accountId.written() && !row.accountId.isNull())
            row.accountId = line.notes->codeHere(catalogue::OwnRecordKind::Account, row.accountId.value());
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
    if (line.notes) {
        // The product and VAT code the line names, checked once every line
        // of the file is applied (coderecords.h).
        const ImportNotes::DocumentNamed by{row.transNo.value(), valueOr(row.tranType, 0), valueOr(row.timeTrans, QDate())};
        const auto note = [&by](QList<ImportNotes::DocumentNamed>& documents) {
            if (documents.isEmpty() || documents.last().transNo != by.transNo) documents.append(by);
        };
        if (row.productCode.value() > 0) note(line.notes->productsNamed[row.productCode.value()]);
        if (row.taxCode.written() && !row.taxCode.isNull()) note(line.notes->taxCodesNamed[row.taxCode.value()]);
    }
    ImportNotes unnoted;
    refuseMissingAccount(db, line, row, line.notes ? *line.notes : unnoted);
    refuseMissingSupplier(db, line, row, line.notes ? *line.notes : unnoted);
    countInOpenPeriod(db, line, row, line.notes ? *line.notes : unnoted);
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
    prices.takenIn = true;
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
