#include "reports/accountexport.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/workstation.h"
#include "documents/sliptext.h"
#include "documents/transactiontotals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

namespace qm::reports {

namespace {

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
Money moneyOf(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

const QString kUnknown = QStringLiteral("UNKNOWN");

// The export query: the range's account lines of documents not yet
// exported, grouped, a document's groups together.
const char* kExportQuery =
    "SELECT T.ACCOUNTID, T.TRANSNO, SUM(COALESCE(T.LINETOTAL, 0) - COALESCE(T.DISCOUNTAMOUNT, 0)), SUM(COALESCE(T.ACC_PAYMENT, 0)), "
    "X.TAXAMOUNT, T.TIMETRANS, T.SCRIPTNO, T.PRODUCTCODE "
    "FROM TRANSACTIONS T INNER JOIN TAXCODES X ON T.TAXCODE = X.TAXCODE "
    "WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? AND T.ACCOUNTID <> 0 "
    "AND T.TRANSNO IN (SELECT TT.TRANSNO FROM TRANSACTIONTOTALS TT WHERE TT.POSTED = 0) "
    "GROUP BY T.TRANSNO, T.SCRIPTNO, T.PRODUCTCODE, X.TAXAMOUNT, T.ACCOUNTID, T.TIMETRANS "
    "ORDER BY T.TRANSNO";

// The file being written under its temporary name: removed unless kept.
class PendingFile {
public:
    explicit PendingFile(QString path) : m_file(std::move(path)) {}
    ~PendingFile()
    {
        m_file.close();
        if (!m_kept) QFile::remove(m_file.fileName());
    }
    void open()
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw AppError::pathFileAccess();
    }
    void write(const QByteArray& bytes)
    {
        if (m_file.write(bytes) != bytes.size()) throw AppError::deviceIO();
    }
    void close()
    {
        if (!m_file.flush()) throw AppError::deviceIO();
        m_file.close();
    }
    // Renames the file to `wanted`, or to the first free name with "-2",
    // "-3"... before its extension; gives the name used.
    QString moveTo(const QString& wanted)
    {
        const QFileInfo info(wanted);
        const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        for (int n = 1; n < 10000; ++n) {
            const QString name = n == 1 ? wanted : stem + QLatin1Char('-') + QString::number(n) + suffix;
            if (QFileInfo::exists(name)) continue;
            if (QFile::rename(m_file.fileName(), name)) {
                m_file.setFileName(name);
                return name;
            }
            if (!QFileInfo::exists(name)) throw AppError::pathFileAccess();
        }
        throw AppError::pathFileAccess();
    }
    void keep() { m_kept = true; }
    void drop() { m_kept = false; }

private:
    QFile m_file;
    bool m_kept = false;
};

}  // namespace

QString RemoveCommas(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(','));
    return out;
}

QString GetDebtorLinkAccount(DbConnection& db, int accountId)
{
    const auto r = db.firstRow(QStringLiteral("SELECT LINKACCOUNTNO FROM DEBTORS WHERE ACCOUNTID = ?"), {accountId});
    return r ? textOf(r->value(0)).trimmed() : QString();
}

QString GetScriptPatientName(DbConnection& db, qint64 scriptNo)
{
    const auto r = db.firstRow(QStringLiteral("SELECT P.SURNAME, PD.DEPENDENTSURNAME, PD.DEPENDENTFIRSTNAME "
                                              "FROM (SCRIPT S INNER JOIN PATIENTS P ON S.MEMBERCODE = P.MEMBERCODE) "
                                              "INNER JOIN PATIENTDEPENDENTS PD ON S.MEMBERCODE = PD.MEMBERCODE "
                                              "WHERE S.DEPENDENTID = PD.DEPENDENTID AND S.SCRIPTNO = ?"),
                               {scriptNo});
    if (!r) return kUnknown;
    const QString own = textOf(r->value(1)).trimmed();
    const QString surname = own.isEmpty() ? textOf(r->value(0)).trimmed() : own;
    return RemoveCommas(surname + QLatin1Char(' ') + textOf(r->value(2)).trimmed());
}

QString GetScriptMedicalAidNo(DbConnection& db, qint64 scriptNo)
{
    const auto r = db.firstRow(QStringLiteral("SELECT SH.MEDICALAIDNO, SH.DEPENDENTSUFFIX FROM SCRIPT S "
                                              "INNER JOIN SCRIPTHEADERS SH ON S.SCRIPTNO = SH.SCRIPTNO WHERE S.SCRIPTNO = ?"),
                               {scriptNo});
    if (!r) return kUnknown;
    return textOf(r->value(0)).trimmed() + QLatin1Char('-') + textOf(r->value(1)).trimmed();
}

QString debtorContraAccount(DbConnection& db)
{
    const auto r = db.firstRow(QStringLiteral("SELECT DEBTORCONTRAACCOUNTNO FROM SETUP"));
    if (!r) return QStringLiteral("000000");
    if (r->isNull(0)) throw AppError::invalidUseOfNull();
    return r->value(0).toString();
}

QString plainDecimal(Money value)
{
    QString t = value.toString();
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

Money containedTax(Money lineTotal, Money rate)
{
    // lineTotal x rate / (100 + rate), rounded once, to cents.
    const __int128 num = __int128(lineTotal.units()) * rate.units();
    const __int128 den = (__int128(rate.units()) + 100 * Money::factor) * 100;
    if (den == 0) throw AppError::divisionByZero();
    return Money::fromUnits(detail::divRound(num, den, Rounding::HalfAwayFromZero) * 100);
}

QString debtorExportLine(const DebtorExportRow& row, const QString& linkAccount, const QString& description,
                         const QString& contraAccount)
{
    const QString amount = row.lineTotal > Money() ? plainDecimal(row.lineTotal)
                                                   : QLatin1Char('-') + plainDecimal(row.accPayment);
    const bool taxed = row.taxRate > Money();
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
    return QStringLiteral("AccExp") + now.time().toString(QStringLiteral("HHmmss")) + QLatin1Char('-')
           + now.date().toString(QStringLiteral("ddMM")) + QString::number(firstRowYear).rightJustified(4, QLatin1Char('0'))
           + QStringLiteral(".csv");
}

DebtorExportResult ExportLinkedAccountTrans(DbConnection& db, const DebtorExportRequest& request,
                                            const std::function<void(int)>& progress)
{
    DebtorExportResult result;
    if (request.folder.isEmpty() || !QDir(request.folder).exists()) throw AppError::pathNotFound();

    Transaction tx(db);
    QList<DebtorExportRow> rows;
    {
        auto q = db.rows(QString::fromLatin1(kExportQuery),
                         {request.from.startOfDay(), request.to.addDays(1).startOfDay()});
        while (q.next()) {
            DebtorExportRow r;
            r.accountId = q.value(0).toInt();
            r.transNo = q.value(1).toLongLong();
            r.lineTotal = moneyOf(q.value(2));
            r.accPayment = moneyOf(q.value(3));
            r.taxRate = moneyOf(q.value(4));
            r.timeTrans = q.value(5).toDateTime();
            if (!q.value(6).isNull()) r.scriptNo = q.value(6).toLongLong();
            r.productCode = q.value(7).toLongLong();
            rows.append(r);
        }
    }
    if (rows.isEmpty()) return result;
    result.found = true;

    const QString finalName = QDir(request.folder).filePath(exportFileName(Clock::now(), rows.first().timeTrans.date().year()));
    PendingFile file(QDir(request.folder).filePath(QStringLiteral(".AccExp-%1.part").arg(QDateTime::currentMSecsSinceEpoch())));
    file.open();

    QHash<int, QString> links;
    QHash<qint64, QString> products;
    auto linkOf = [&](int accountId) {
        auto it = links.constFind(accountId);
        if (it == links.constEnd()) it = links.insert(accountId, GetDebtorLinkAccount(db, accountId));
        return *it;
    };
    auto productName = [&](qint64 code) {
        auto it = products.constFind(code);
        if (it == products.constEnd()) {
            const auto r = db.firstRow(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), {code});
            it = products.insert(code, r ? textOf(r->value(0)).trimmed().left(30) : kUnknown);
        }
        return *it;
    };

    QByteArray document;
    int documentLines = 0;
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        const DebtorExportRow& row = rows.at(i);
        const QString link = linkOf(row.accountId);
        if (!link.isEmpty()) {
            const QString description = row.scriptNo && *row.scriptNo != 0
                                            ? GetScriptPatientName(db, *row.scriptNo) + QStringLiteral(" - ")
                                                  + GetScriptMedicalAidNo(db, *row.scriptNo)
                                            : productName(row.productCode);
            document += documents::slip::toSlipBytes(debtorExportLine(row, link, description, request.contraAccount));
            document += "\r\n";
            ++documentLines;
        }
        if (i + 1 == total || rows.at(i + 1).transNo != row.transNo) {
            // A document another run marked first stays in that run's file.
            if (documents::markExported(db, row.transNo)) {
                file.write(document);
                result.lines += documentLines;
                ++result.documents;
            }
            document.clear();
            documentLines = 0;
        }
        if (progress) progress(int(qint64(i + 1) * 100 / total));
    }
    file.close();
    result.file = file.moveTo(finalName);
    file.keep();
    try {
        tx.commit();
    } catch (...) {
        file.drop();
        throw;
    }
    return result;
}

}  // namespace qm::reports
