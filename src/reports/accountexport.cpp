/*
 * Turns a date range's not yet exported transactions into comma-separated text in two layouts: one
 * line per group for debtors, or a header with detail lines per document. Both exports follow the
 * same path inside one database transaction: read all rows, build each document's bytes in memory,
 * mark the document, and write it only if this run did the marking. PendingFile carries the text
 * under a temporary name until it is complete. The order at the end matters: close, rename, keep,
 * then commit, so that a failure at any of these steps undoes the marks and removes the file. The
 * small look-up and rounding functions supply the fields.
 */
#include "reports/accountexport.h"

#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/settingsrow.h"
#include "core/dbconnection.h"
#include "core/workstation.h"
#include "documents/sliptext.h"
#include "documents/transactiontotals.h"
#include "transactions/documentrows.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

namespace qm::reports {

namespace {

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
// A line without a VAT code gets a null percent from the outer join; read here as zero, it becomes
// the 0 % of the exports.
Money moneyOf(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

const QString kUnknown = QStringLiteral("UNKNOWN");

// Both exports (this one and the documents' below) read a line's VAT rate
// through its code. A line that names no code (a script line of a medicine
// that has none, sold or charged at the day end without VAT taken off) is
// exported at 0 %; a line naming a code that is not on file takes no part.

// The export query: the range's account lines of documents not yet
// exported, grouped, a document's groups together. A document is this
// branch's own (%1): the tender records that say whether it was exported
// are its own, and a branch's document of the same number (taken in at the
// central branch) is no document of the one they mark.
const char* kExportQuery =
    "SELECT T.ACCOUNTID, T.TRANSNO, SUM(COALESCE(T.LINETOTAL, 0) - COALESCE(T.DISCOUNTAMOUNT, 0)), SUM(COALESCE(T.ACC_PAYMENT, 0)), "
    "X.TAXAMOUNT, T.TIMETRANS, T.SCRIPTNO, T.PRODUCTCODE "
    "FROM TRANSACTIONS T LEFT OUTER JOIN TAXCODES X ON T.TAXCODE = X.TAXCODE "
    "WHERE (T.TAXCODE IS NULL OR X.TAXCODE IS NOT NULL) AND T.TIMETRANS >= ? AND T.TIMETRANS < ? AND T.ACCOUNTID <> 0 AND %1 "
    "AND T.TRANSNO IN (SELECT TT.TRANSNO FROM TRANSACTIONTOTALS TT WHERE TT.POSTED = 0) "
    "GROUP BY T.TRANSNO, T.SCRIPTNO, T.PRODUCTCODE, X.TAXAMOUNT, T.ACCOUNTID, T.TIMETRANS "
    "ORDER BY T.TRANSNO";

// A temporary name no other run, in this process or another, takes at the
// same moment.
QString temporaryName()
{
    // The process number separates programs, while the time and 64 random bits separate runs
    // within one. The caller puts the name in the target folder, so the later rename stays inside
    // that folder.
    return QStringLiteral(".AccExp-%1-%2-%3.part")
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(QRandomGenerator::global()->generate64(), 0, 16);
}

// The file being written under its temporary name: removed unless kept.
class PendingFile {
public:
    // Only stores the path; nothing exists on disk until open(), so a PendingFile that was never
    // opened removes nothing.
    explicit PendingFile(QString path) : m_file(std::move(path)) {}
    ~PendingFile()
    {
        // Closed before the removal because Windows does not delete a file that is still open.
        m_file.close();
        // Only a file this run made: a name another run holds stays.
        if (m_opened && !m_kept) QFile::remove(m_file.fileName());
    }
    void open()
    {
        // NewOnly makes the open fail when the name already exists. m_opened is set only
        // afterwards, so a failed open never leads the destructor to delete another run's file.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) throw AppError::pathFileAccess();
        m_opened = true;
    }
    void write(const QByteArray& bytes)
    {
        // A short write counts as a failure. QFile buffers, so a full disk may show up only at the
        // flush in close().
        if (m_file.write(bytes) != bytes.size()) throw AppError::deviceIO();
    }
    void close()
    {
        // QFile::close() returns no result, so the flush is made and tested first; otherwise
        // buffered bytes could be lost without an error and the documents still be marked.
        if (!m_file.flush()) throw AppError::deviceIO();
        m_file.close();
    }
    // Renames the file to `wanted`, or to the first free name with "-2",
    // "-3"... before its extension; gives the name used.
    QString moveTo(const QString& wanted)
    {
        // The file must already be closed here, since setFileName() may not be used on an open
        // one. The number goes before the last extension: "AccExp101530-05032024.csv" becomes
        // "AccExp101530-05032024-2.csv".
        const QFileInfo info(wanted);
        const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        for (int n = 1; n < 10000; ++n) {
            const QString name = n == 1 ? wanted : stem + QLatin1Char('-') + QString::number(n) + suffix;
            if (QFileInfo::exists(name)) continue;
            // QFile::rename does not overwrite, so a name taken between the check above and this
            // call makes it fail and not replace the file. After a success m_file follows the new
            // name, and an unkept file is then removed under that name.
            if (QFile::rename(m_file.fileName(), name)) {
                m_file.setFileName(name);
                return name;
            }
            // A failure while the name is still free has another cause, such as missing rights,
            // and trying more numbers would not help. If the name has appeared meanwhile, the loop
            // goes on to the next number.
            if (!QFileInfo::exists(name)) throw AppError::pathFileAccess();
        }
        throw AppError::pathFileAccess();
    }
    void keep() { m_kept = true; }
    // Takes keep() back when the commit fails, so that the destructor removes the file that has
    // already been renamed.
    void drop() { m_kept = false; }

private:
    QFile m_file;
    bool m_opened = false;
    bool m_kept = false;
};

}  // namespace

// Fields are joined without quotes, so a comma inside a text would push every later field one
// place to the right.
QString RemoveCommas(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(','));
    return out;
}

QString GetDebtorLinkAccount(DbConnection& db, int accountId)
{
    const auto r = db.firstRow(QStringLiteral("SELECT LINKACCOUNTNO FROM DEBTORS WHERE ACCOUNTID = ?"), {accountId});
    // A missing debtor and a null code both give an empty text, which the exports take as "write
    // no lines for this account".
    return r ? textOf(r->value(0)).trimmed() : QString();
}

QString GetScriptPatientName(DbConnection& db, qint64 scriptNo)
{
    // The member code joins the script to the patient and to all of that member's dependants; the
    // dependant number in the WHERE then picks the one the script is for.
    const auto r = db.firstRow(QStringLiteral("SELECT P.SURNAME, PD.DEPENDENTSURNAME, PD.DEPENDENTFIRSTNAME "
                                              "FROM (SCRIPT S INNER JOIN PATIENTS P ON S.MEMBERCODE = P.MEMBERCODE) "
                                              "INNER JOIN PATIENTDEPENDENTS PD ON S.MEMBERCODE = PD.MEMBERCODE "
                                              "WHERE S.DEPENDENTID = PD.DEPENDENTID AND S.SCRIPTNO = ?"),
                               {scriptNo});
    if (!r) return kUnknown;
    const QString own = textOf(r->value(1)).trimmed();
    // The member's surname stands in when the dependant has none of its own.
    const QString surname = own.isEmpty() ? textOf(r->value(0)).trimmed() : own;
    return RemoveCommas(surname + QLatin1Char(' ') + textOf(r->value(2)).trimmed());
}

QString GetScriptMedicalAidNo(DbConnection& db, qint64 scriptNo)
{
    const auto r = db.firstRow(QStringLiteral("SELECT SH.MEDICALAIDNO, SH.DEPENDENTSUFFIX FROM SCRIPT S "
                                              "INNER JOIN SCRIPTHEADERS SH ON S.SCRIPTNO = SH.SCRIPTNO WHERE S.SCRIPTNO = ?"),
                               {scriptNo});
    if (!r) return kUnknown;
    // The dash is written even when a part is empty, so a header with neither number nor suffix
    // gives "-".
    return textOf(r->value(0)).trimmed() + QLatin1Char('-') + textOf(r->value(1)).trimmed();
}

QString debtorContraAccount(DbConnection& db)
{
    // A new branch has the row but no contra account yet: that is empty, not
    // an error.
    const QString column = QStringLiteral("DEBTORCONTRAACCOUNTNO");
    return SettingsRow::setup(db, {column}).text(column, QStringLiteral("000000"));
}

QString plainDecimal(Money value)
{
    QString t = value.toString();
    // Zeros are cut only behind a decimal point: "12.50" becomes "12.5" and "12.00" becomes "12",
    // but "100" must not shrink to "1".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A negative value that shows only zeros would otherwise come out as "-0".
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

Money containedTax(Money lineTotal, Money rate)
{
    // lineTotal x rate / (100 + rate), rounded once, to cents.
    const __int128 num = __int128(lineTotal.units()) * rate.units();
    // The extra 100 makes the quotient whole cents, and the product below turns cents back into
    // units of a ten-thousandth. For 115.00 at 15 %: 1150000 x 150000 / (1150000 x 100) = 1500
    // cents, so 15.00. The 128-bit type holds the product of two 64-bit unit counts.
    const __int128 den = (__int128(rate.units()) + 100 * Money::factor) * 100;
    // Reached only at a percent of -100.
    if (den == 0) throw AppError::divisionByZero();
    return Money::fromUnits(detail::divRound(num, den, Rounding::HalfAwayFromZero) * 100);
}

QString debtorExportLine(const DebtorExportRow& row, const QString& linkAccount, const QString& description,
                         const QString& contraAccount)
{
    // A group with a positive total is written as that total; any other is written as its payment
    // with a minus in front, so a payment of 200 gives "-200". The same text fills the seventh and
    // the last field.
    const QString amount = row.lineTotal > Money() ? plainDecimal(row.lineTotal)
                                                   : QLatin1Char('-') + plainDecimal(row.accPayment);
    const bool taxed = row.taxRate > Money();
    // The position of an entry is its meaning to the importing package, so the empty and constant
    // entries have to stay. A null script number leaves its field empty, while a stored 0 is
    // written as 0.
    const QStringList fields{
        QString::number(row.timeTrans.date().month()),
        row.timeTrans.date().toString(QStringLiteral("dd/MM/yyyy")),
        QStringLiteral("D"),
        RemoveCommas(linkAccount),
        row.scriptNo ? QString::number(*row.scriptNo) : QString(),
        RemoveCommas(description),
        amount,
        taxed ? QStringLiteral("1") : QStringLiteral("2"),
        taxed ? containedTax(row.lineTotal, row.taxRate).toString(2) : QStringLiteral("0"),
        QString(),
        QString(),
        RemoveCommas(contraAccount),
        QStringLiteral("1"),
        QStringLiteral("1"),
        QStringLiteral("0"),
        QStringLiteral("0"),
        QStringLiteral("0"),
        amount,
    };
    return fields.join(QLatin1Char(','));
}

QString exportFileName(const QDateTime& now, int firstRowYear)
{
    // At 10:15:30 on 5 March, with a first row from 2024, this gives "AccExp101530-05032024.csv".
    // Two runs in the same second get the same name, which moveTo() settles.
    return QStringLiteral("AccExp") + now.time().toString(QStringLiteral("HHmmss")) + QLatin1Char('-')
           + now.date().toString(QStringLiteral("ddMM")) + QString::number(firstRowYear).rightJustified(4, QLatin1Char('0'))
           + QStringLiteral(".csv");
}

DebtorExportResult ExportLinkedAccountTrans(DbConnection& db, const DebtorExportRequest& request,
                                            const std::function<void(int)>& progress)
{
    DebtorExportResult result;
    // The empty text is tested by itself because QDir takes it as the current directory, which
    // exists.
    if (request.folder.isEmpty() || !QDir(request.folder).exists()) throw AppError::pathNotFound();

    Transaction tx(db);
    QList<DebtorExportRow> rows;
    {
        const Dialect::Condition own = pos::ownBranchRows(QStringLiteral("T.BRANCHNO"));
        // The upper bound is the day after the last one and is exclusive, so 1 to 31 March binds 1
        // March and 1 April and takes in every time on the 31st. The branch condition's values
        // come last because %1 stands behind both date markers.
        auto q = db.rows(QString::fromLatin1(kExportQuery).arg(own.sql), QVariantList{request.from, request.to.addDays(1)} + own.binds);
        while (q.next()) {
            DebtorExportRow r;
            r.accountId = q.value(0).toInt();
            r.transNo = q.value(1).toLongLong();
            r.lineTotal = moneyOf(q.value(2));
            r.accPayment = moneyOf(q.value(3));
            r.taxRate = moneyOf(q.value(4));
            r.timeTrans = q.value(5).toDateTime();
            // Null stays apart from 0 here, as the exported line treats the two differently.
            if (!q.value(6).isNull()) r.scriptNo = q.value(6).toLongLong();
            r.productCode = q.value(7).toLongLong();
            rows.append(r);
        }
    }
    if (rows.isEmpty()) return result;
    result.found = true;

    // The rows are in document number order, so the year is that of the lowest numbered document,
    // which need not be the earliest day.
    const QString finalName = QDir(request.folder).filePath(exportFileName(Clock::now(), rows.first().timeTrans.date().year()));
    PendingFile file(QDir(request.folder).filePath(temporaryName()));
    file.open();

    QHash<int, QString> links;
    QHash<qint64, QString> products;
    // Each account is looked up once a run, and an empty result is remembered too.
    auto linkOf = [&](int accountId) {
        auto it = links.constFind(accountId);
        if (it == links.constEnd()) it = links.insert(accountId, GetDebtorLinkAccount(db, accountId));
        return *it;
    };
    auto productName = [&](qint64 code) {
        auto it = products.constFind(code);
        // A product that is not on file is remembered as UNKNOWN, so it is not asked for again on
        // later rows.
        if (it == products.constEnd()) {
            const auto r = db.firstRow(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), {code});
            it = products.insert(code, r ? textOf(r->value(0)).trimmed().left(30) : kUnknown);
        }
        return *it;
    };

    // Documents wait here until they are marked, a batch at a time; only those
    // this run marked are written, in their order.
    struct Pending {
        qint64 transNo;
        QByteArray bytes;
        int lines;
    };
    QList<Pending> pending;
    // Marking comes before writing: markExported gives back the numbers this run marked, and only
    // their bytes reach the file and the counts.
    const auto flush = [&] {
        QList<qint64> numbers;
        numbers.reserve(pending.size());
        for (const Pending& p : pending) numbers << p.transNo;
        // A document another run marked first stays in that run's file.
        const QSet<qint64> marked = documents::markExported(db, numbers);
        for (const Pending& p : pending) {
            if (!marked.contains(p.transNo)) continue;
            file.write(p.bytes);
            result.lines += p.lines;
            ++result.documents;
        }
        pending.clear();
    };
    QByteArray document;
    int documentLines = 0;
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        const DebtorExportRow& row = rows.at(i);
        const QString link = linkOf(row.accountId);
        // Tested for each row, since a document's groups may belong to different accounts. A
        // document whose rows all lack a link account adds no line but is still queued, marked and
        // counted.
        if (!link.isEmpty()) {
            // Script number 0 counts as no script here, so such a row is described by its product
            // name.
            const QString description = row.scriptNo && *row.scriptNo != 0
                                            ? GetScriptPatientName(db, *row.scriptNo) + QStringLiteral(" - ")
                                                  + GetScriptMedicalAidNo(db, *row.scriptNo)
                                            : productName(row.productCode);
            document += documents::slip::toSlipBytes(debtorExportLine(row, link, description, request.contraAccount));
            document += "\r\n";
            ++documentLines;
        }
        // The document ends where the next row has another number. This relies on the query's
        // order by TRANSNO; in any other order a document would be queued in pieces.
        if (i + 1 == total || rows.at(i + 1).transNo != row.transNo) {
            pending.append({row.transNo, document, documentLines});
            // Marking in groups of up to 512 saves a database call per document and limits how
            // much text waits in memory.
            if (pending.size() >= 512) flush();
            document.clear();
            documentLines = 0;
        }
        // The product is taken in 64 bits because a row count above about 21 million, times 100,
        // would not fit an int.
        if (progress) progress(int(qint64(i + 1) * 100 / total));
    }
    // Writes the last, partly filled batch. It has to come before close(), and the rename before
    // the commit, so that marks become permanent only once the complete file stands under its
    // final name.
    flush();
    file.close();
    result.file = file.moveTo(finalName);
    file.keep();
    try {
        tx.commit();
    } catch (...) {
        // The marks are not committed, so the file must go too; otherwise the next run would
        // export the same documents a second time.
        file.drop();
        throw;
    }
    return result;
}

QString GetTranTypeLinkAccount(DbConnection& db, int tranType)
{
    // The column is spelled LINKACOUNT in this table, unlike LINKACCOUNTNO of DEBTORS and
    // SUPPLIERS.
    const auto r = db.firstRow(QStringLiteral("SELECT LINKACOUNT FROM TRANTYPE WHERE TRANTYPE = ?"), {tranType});
    if (!r) return QStringLiteral("0000/000");
    // A type on file without a code stops the export, whereas a debtor without one only has its
    // lines left out.
    if (r->isNull(0)) throw AppError::invalidUseOfNull();
    return r->value(0).toString();
}

QString GetSupplierLinkAccount(DbConnection& db, qint64 supplierCode)
{
    const auto r = db.firstRow(QStringLiteral("SELECT LINKACCOUNTNO FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {supplierCode});
    return r ? textOf(r->value(0)).trimmed() : QString();
}

Money PriceExcludingTax(Money price, Money percent)
{
    // Scaled as in containedTax, to whole cents and back: 10.00 at 15 % gives 869.57 cents,
    // rounded to 870, so 8.70.
    const __int128 den = (__int128(percent.units()) + 100 * Money::factor) * 100;
    if (den == 0) throw AppError::divisionByZero();
    const __int128 num = __int128(price.units()) * 100 * Money::factor;
    return Money::fromUnits(detail::divRound(num, den, Rounding::HalfAwayFromZero) * 100);
}

// detailLine passes the VAT percent, so a line without a VAT code, read as 0 %, gets type 2.
int TaxTypeCode(Money amount) { return amount.isZero() ? 2 : 1; }

namespace {

// Null leaves the field empty, where moneyOf would make it a zero.
QString plainOrEmpty(const QVariant& v) { return v.isNull() ? QString() : plainDecimal(Money::fromVariant(v)); }

// The database values stay QVariant so that null can still be told from zero when the line is
// built. accountId holds the supplier code in the creditor pass.
struct DocumentRow {
    QVariant accountId, transNo, docNo, cost, selling, payment, quantity, packSize, itemLink;
    int category = 0;
    int tranType = 0;
    Money rate;
    QDateTime timeTrans;
    QString name;
};

Money packs(const DocumentRow& r, Rounding mode)
{
    // A quantity of 30 in packs of 20 is 1.5 packs. A null pack size reads as zero, so it stops
    // the export as well.
    const Money pack = moneyOf(r.packSize);
    if (pack.isZero()) throw AppError::divisionByZero();
    return moneyOf(r.quantity).div(pack, mode);
}

QString headerLine(const DocumentRow& r, const QString& link)
{
    const QString month = QString::number(r.timeTrans.date().month());
    const QString day = r.timeTrans.date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString head = QStringLiteral("Header,") + plainOrEmpty(r.transNo) + QStringLiteral(",,,") + RemoveCommas(link)
                         + QLatin1Char(',') + month + QLatin1Char(',') + day;
    // Category 2 has a shorter header that carries the document number; the others repeat the day
    // further on. The runs of commas are empty fields and their number is part of the layout.
    if (r.category == 2) return head + QLatin1Char(',') + plainOrEmpty(r.docNo) + QStringLiteral(",N,0");
    return head + QStringLiteral(",,Y,0,,,,,,,,,,0,") + day + QStringLiteral(",,,,,");
}

QString detailLine(const DocumentRow& r)
{
    const QString item = RemoveCommas(textOf(r.itemLink));
    const QString name = RemoveCommas(r.name.trimmed().left(30));
    const QString cost = plainOrEmpty(r.cost);
    // A payment is one unit at the amount paid, in both price fields. It returns before the price,
    // percent and pack size are used, so a missing pack size is no error here.
    if (r.category == 6)
        return QStringLiteral("Detail,") + cost + QStringLiteral(",1,") + plainOrEmpty(r.payment) + QLatin1Char(',')
               + plainOrEmpty(r.payment) + QStringLiteral(",,2,3,0,") + item + QLatin1Char(',') + name + QStringLiteral(",4,,1");
    const Money selling = moneyOf(r.selling);
    // A null selling price gives "0" in this field, while the price with VAT after it stays empty.
    const QString exTax = plainDecimal(PriceExcludingTax(selling, r.rate));
    const QString type = QString::number(TaxTypeCode(r.rate));
    // Category 2 writes its packs with four fixed decimals, so 1.5 is "1.5000"; the line below
    // writes "1.5".
    if (r.category == 2)
        return QStringLiteral("Detail,") + cost + QLatin1Char(',') + packs(r, Rounding::HalfAwayFromZero).toString(4) + QLatin1Char(',')
               + exTax + QLatin1Char(',') + plainOrEmpty(r.selling) + QStringLiteral(",,") + type + QStringLiteral(",0,3,0,") + item
               + QLatin1Char(',') + name + QStringLiteral(",4,0,1");
    return QStringLiteral("Detail,") + cost + QLatin1Char(',') + plainDecimal(packs(r, Rounding::HalfAwayFromZero)) + QLatin1Char(',')
           + exTax + QLatin1Char(',') + plainOrEmpty(r.selling) + QStringLiteral(",,") + type + QStringLiteral(",3,0,") + item
           + QLatin1Char(',') + name + QStringLiteral(",4,,1");
}

// One row per transaction line, not grouped. %1 is the account or supplier column, %2 the payment,
// %3 the categories and %4 the branch condition. documentRows reads the columns by position, so a
// change in their order must be made there too.
const char* kDocumentQuery =
    "SELECT %1, T.TRANSNO, T.DOCNO, T.COSTPRICE, T.SELLINGPRICE, %2, T.QUANTITY, T.PACKSIZE, P.ITEMLINKCODE, TY.CATEGORYID, "
    "T.TRANTYPE, V.TAXAMOUNT, T.TIMETRANS, T.PRODUCTCODE, P.PRODUCTNAME "
    "FROM ((TRANSACTIONS T LEFT OUTER JOIN TAXCODES V ON T.TAXCODE = V.TAXCODE) "
    "INNER JOIN PRODUCTS P ON T.PRODUCTCODE = P.PRODUCTCODE) INNER JOIN TRANTYPE TY ON T.TRANTYPE = TY.TRANTYPE "
    "WHERE (T.TAXCODE IS NULL OR V.TAXCODE IS NOT NULL) AND T.TRANSNO IN (SELECT TT.TRANSNO FROM TRANSACTIONTOTALS TT WHERE TT.POSTED = 0) "
    "AND T.TIMETRANS >= ? AND T.TIMETRANS < ? AND TY.CATEGORYID IN (%3) AND %4 "
    "ORDER BY T.TRANSNO, T.SCRIPTNO, T.PRODUCTCODE, V.TAXAMOUNT, T.ACCOUNTID, T.TIMETRANS";

QList<DocumentRow> documentRows(DbConnection& db, const DocumentExportRequest& request, bool debtors)
{
    // This branch's own documents, as the export above.
    const Dialect::Condition own = pos::ownBranchRows(QStringLiteral("T.BRANCHNO"));
    // All four texts go into a single arg() call, which does not search the inserted SQL for
    // further place markers. The creditor side selects NULL as its payment to keep the column
    // positions equal.
    const QString sql = QString::fromLatin1(kDocumentQuery)
                            .arg(debtors ? QStringLiteral("T.ACCOUNTID") : QStringLiteral("T.SUPPLIERCODE"),
                                 debtors ? QStringLiteral("T.ACC_PAYMENT") : QStringLiteral("NULL"),
                                 debtors ? QStringLiteral("1,2,6") : QStringLiteral("3,4"), own.sql);
    QList<DocumentRow> rows;
    auto q = db.rows(sql, QVariantList{request.from, request.to.addDays(1)} + own.binds);
    while (q.next()) {
        DocumentRow r;
        r.accountId = q.value(0);
        r.transNo = q.value(1);
        r.docNo = q.value(2);
        r.cost = q.value(3);
        r.selling = q.value(4);
        r.payment = q.value(5);
        r.quantity = q.value(6);
        r.packSize = q.value(7);
        r.itemLink = q.value(8);
        r.category = q.value(9).toInt();
        r.tranType = q.value(10).toInt();
        r.rate = moneyOf(q.value(11));
        r.timeTrans = q.value(12).toDateTime();
        r.name = textOf(q.value(14));
        rows.append(r);
    }
    return rows;
}

}  // namespace

DebtorExportResult ExportLinkedDocuments(DbConnection& db, const DocumentExportRequest& request,
                                         const std::function<void(int)>& progress)
{
    DebtorExportResult result;
    if (request.folder.isEmpty() || !QDir(request.folder).exists()) throw AppError::pathNotFound();
    Transaction tx(db);
    // Both lists are read before anything is marked, because the query takes only documents that
    // are not yet exported.
    const QList<DocumentRow> debtorRows = documentRows(db, request, true);
    const QList<DocumentRow> creditorRows = documentRows(db, request, false);
    if (debtorRows.isEmpty() && creditorRows.isEmpty()) return result;
    result.found = true;

    // Stays empty when there are only creditor rows: these are marked without a file being made.
    std::optional<PendingFile> file;
    if (!debtorRows.isEmpty()) {
        file.emplace(QDir(request.folder).filePath(temporaryName()));
        file->open();
    }
    for (const QList<DocumentRow>* pass : {&debtorRows, &creditorRows}) {
        const bool debtorPass = pass == &debtorRows;
        QByteArray document;
        int documentLines = 0;
        QString link;
        const int total = int(pass->size());
        for (int i = 0; i < total; ++i) {
            const DocumentRow& row = pass->at(i);
            // Creditor rows never write, nor does a category 6 line without an account; a null
            // account reads as 0. Their documents still go through the marking below.
            const bool writes = debtorPass && (row.category == 1 || row.category == 2 || (row.category == 6 && row.accountId.toInt() != 0));
            const bool first = i == 0 || pass->at(i - 1).transNo != row.transNo;
            if (writes) {
                if (first) {
                    // Account 0 has no debtor to ask, so the transaction type's code is used. The
                    // code is taken from the document's first row, and an empty one leaves out the
                    // header and the details alike.
                    link = row.accountId.toInt() == 0 ? GetTranTypeLinkAccount(db, row.tranType)
                                                      : GetDebtorLinkAccount(db, row.accountId.toInt());
                    if (!link.isEmpty()) {
                        document += documents::slip::toSlipBytes(headerLine(row, link)) + "\r\n";
                        ++documentLines;
                    }
                }
                if (!link.isEmpty()) {
                    document += documents::slip::toSlipBytes(detailLine(row)) + "\r\n";
                    ++documentLines;
                }
            }
            if (i + 1 == total || pass->at(i + 1).transNo != row.transNo) {
                // Marked one document at a time here; a document that another run marked first
                // adds neither text nor counts.
                if (documents::markExported(db, row.transNo.toLongLong())) {
                    if (file && !document.isEmpty()) file->write(document);
                    result.lines += documentLines;
                    ++result.documents;
                }
                document.clear();
                documentLines = 0;
            }
            // Each pass counts by itself, so with rows in both the share climbs to 100 twice.
            if (progress) progress(int(qint64(i + 1) * 100 / total));
        }
    }
    if (file) {
        file->close();
        // The file exists only when there are debtor rows, so first() has a row to read.
        result.file = file->moveTo(QDir(request.folder).filePath(exportFileName(Clock::now(), debtorRows.first().timeTrans.date().year())));
        file->keep();
    }
    try {
        tx.commit();
    } catch (...) {
        if (file) file->drop();
        throw;
    }
    return result;
}

}  // namespace qm::reports
