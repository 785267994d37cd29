#include "pharmacy/claimreview.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/rowreader.h"
#include "core/settingsrow.h"
#include "core/workstation.h"
#include "pharmacy/claimexport.h"
#include "pharmacy/claimrecords.h"
#include "platform/reporttemplate.h"
#include "transactions/documentrows.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace qm::pharmacy {

namespace claimreview {


QString notNullText(const QSqlRecord& r, const QString& column)
{
    const QVariant v = r.value(column);
    if (v.isNull()) throw AppError::invalidUseOfNull();
    return v.toString();
}

QString reportTemplatePath()
{
    const QString site = Workstation::path(QStringLiteral("KvorReps/EDIReport.rpt"));
    return QFileInfo::exists(site) ? site : QStringLiteral(":/qm/reports/EDIReport.rpt");
}

}  // namespace claimreview

using namespace claimreview;

ClaimWindowSetup loadClaimWindowSetup(DbConnection& db, const QString& localBranchNo)
{
    ClaimWindowSetup s;
    if (const auto branch = db.firstRow(QStringLiteral("SELECT PHARMREGNO FROM BRANCHES WHERE BRANCHNO = ?"), {localBranchNo.trimmed().toInt()}))
        s.pharmRegNo = notNullText(*branch, QStringLiteral("PHARMREGNO"));
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("LASTAGEINGDAY")});
    if (!controls.exists()) throw AppError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    s.from = controls.date(QStringLiteral("LASTAGEINGDAY")).addDays(1);
    s.folder = claimFolder(db);
    return s;
}

std::optional<ClaimSociety> societyOfAccount(DbConnection& db, int accountId, const QString& pharmRegNo)
{
    const auto row = db.firstRow(QStringLiteral("SELECT M.MEDICALAIDNAME, M.MEDICALAIDCODE, M.CLAIMINGCODE, M.MIXTURECLAIMCODE, D.SURNAME, "
                                                "D.FIRSTNAME FROM MEDICALAIDSOCIETIES M INNER JOIN DEBTORS D ON M.ACCOUNTID = D.ACCOUNTID "
                                                "WHERE M.ACCOUNTID = ?"),
                                 {accountId});
    if (!row) return std::nullopt;
    ClaimSociety s;
    s.name = notNullText(*row, QStringLiteral("MEDICALAIDNAME"));
    s.code = notNullText(*row, QStringLiteral("MEDICALAIDCODE")).toInt();
    s.accountName = row->value(QStringLiteral("SURNAME")).toString() + QLatin1Char(' ') + row->value(QStringLiteral("FIRSTNAME")).toString();
    s.claimCode = row->value(QStringLiteral("CLAIMINGCODE")).toString();
    if (s.claimCode.isEmpty()) s.claimCode = pharmRegNo;
    s.mixtureCode = notNullText(*row, QStringLiteral("MIXTURECLAIMCODE")).trimmed();
    return s;
}

QString claimListSql(const Dialect& d, bool byRange)
{
    // No order: the lines are sorted in the program once read
    // (claimListLines), so the server hands each one over as soon as it is
    // found.
    const QString columns = QStringLiteral("SELECT T.TIMETRANS, T.TRANSNO, P.PRODUCTNAME, T.LINETOTAL, T.ACC_PAYMENT + T.DISCOUNTAMOUNT AS PAYMENT, "
                                           "T.TRANSLINENO FROM TRANSACTIONS T LEFT JOIN PRODUCTS P ON P.PRODUCTCODE = T.PRODUCTCODE ");
    // The day only filters: "+" keeps SQLite's planner (without value counts)
    // off the account's day index, whose range is the whole period; "+ 0"
    // keeps PostgreSQL's off the day index, which it would otherwise read
    // for the whole period (a year's lines of every account) to AND with
    // the account's few. PostgreSQL keeps statistics of "TIMETRANS + 0"
    // (ST_TRANSACTIONS_CLAIMDAY), so it still knows how many lines the
    // period keeps.
    // The probe is a one-row subquery so that each line looks its script up
    // by key: as a semi-join PostgreSQL reads every unclaimed line, or, once
    // rolled-back claim runs have left the lines' pages to be checked, plans
    // the probes in parallel workers, several times slower. The lines are
    // this branch's own (the branch's number bound after the account): at
    // the central branch a branch's lines of its own scripts of the same
    // numbers stand beside them.
    const QString own = pos::ownBranchRows(QStringLiteral("T.BRANCHNO")).sql;
    return columns + QStringLiteral("WHERE T.ACCOUNTID = ? AND ") + own +
        (byRange ? QStringLiteral(" AND T.SCRIPTNO BETWEEN ? AND ? AND %1 BETWEEN ? AND ? AND (%2) IS NOT NULL")
                       .arg(d.engine() == Engine::SQLite       ? QStringLiteral("+T.TIMETRANS")
                            : d.engine() == Engine::PostgreSQL ? QStringLiteral("T.TIMETRANS + 0")
                                                               : QStringLiteral("T.TIMETRANS"),
                            d.limit(QStringLiteral("SELECT 1 FROM SCRIPT S WHERE S.EDIFILENO = 0 AND S.SCRIPTNO = T.SCRIPTNO"), 1))
                 : QStringLiteral(" AND T.TIMETRANS BETWEEN ? AND ? AND %1")
                       .arg(d.inFewValues(QStringLiteral("T.SCRIPTNO"),
                                          QStringLiteral("SELECT DISTINCT S.SCRIPTNO FROM SCRIPT S WHERE S.EDIFILENO = 0"))));
}

QList<ClaimListLine> claimListLines(DbConnection& db, int accountId, const QDate& from, const QDate& to, int rangeCap)
{
    // The unclaimed scripts' lowest and highest numbers come off the claim
    // index's ends. An account's lines between them are usually few (the
    // scripts not yet claimed are the newest): then those lines are read by
    // account and script number and each is kept when its script has an
    // unclaimed line. When more of them lie between (an old script never
    // claimed), the unclaimed scripts are looked up one by one in the
    // account's lines instead. Both forms answer the same rows in the same
    // order.
    const Dialect& d = db.dialect();
    const auto unclaimedEnd = [](const char* end) {
        return QStringLiteral("(SELECT %1(S.SCRIPTNO) FROM SCRIPT S WHERE S.EDIFILENO = 0)").arg(QLatin1String(end));
    };
    // The ends bind nothing, so the connection keeps the statement with its
    // one plan (PostgreSQL plans each run of a statement with bound values
    // afresh, and planning the ends' subqueries costs more than reading them).
    // Its one row is read to the end, which leaves the connection free for
    // the list's direct read.
    std::optional<std::pair<int, int>> ends;
    {
        RowReader r(db, QStringLiteral("SELECT %1, %2").arg(unclaimedEnd("MIN"), unclaimedEnd("MAX")), {}, RowReader::Kept);
        while (r.next())
            if (!r.isNull(0)) ends = std::pair{r.int32(0), r.int32(1)};
    }
    if (!ends) return {};  // nothing unclaimed
    const auto [low, high] = *ends;
    // Ends fewer than rangeCap numbers apart hold at most the lines of that
    // many scripts, so they are read by range without counting the
    // account's lines between them first.
    bool byRange = qint64(high) - low < rangeCap;
    if (!byRange && rangeCap > 0) {
        RowReader between(db,
                          QStringLiteral("SELECT COUNT(*) FROM (%1) X")
                              .arg(d.limit(QStringLiteral("SELECT 1 FROM TRANSACTIONS T WHERE T.ACCOUNTID = ? AND T.SCRIPTNO BETWEEN ? AND ?"),
                                           rangeCap)),
                          {accountId, low, high});
        byRange = between.next() && between.int64(0) < rangeCap;
    }
    const QString sql = claimListSql(d, byRange);
    const QVariantList own = pos::ownBranchRows().binds;
    RowReader q(db, sql,
                byRange ? QVariantList{accountId} + own + QVariantList{low, high, from, to} : QVariantList{accountId} + own + QVariantList{from, to});
    // By day, transaction number and line number. The day is never missing
    // (the period filters on it); a missing number sorts where the engine
    // would put it (Dialect::emptySortsLast).
    struct Sorted {
        ClaimListLine line;
        std::optional<qint64> transNo;
        std::optional<qint64> lineNo;
    };
    const bool missingLast = d.emptySortsLast();
    auto number = [&](const RowReader& r, int column) { return r.isNull(column) ? std::nullopt : std::optional<qint64>(r.int64(column)); };
    auto before = [&](const std::optional<qint64>& a, const std::optional<qint64>& b) {
        if (a.has_value() != b.has_value()) return a.has_value() == missingLast;
        return a.has_value() && *a < *b;
    };
    std::vector<Sorted> read;
    while (q.next()) {
        Sorted s{ClaimListLine{q.day(0), q.int64(1), q.text(2), q.money(3), q.money(4)}, number(q, 1), number(q, 5)};
        read.push_back(std::move(s));
    }
    std::stable_sort(read.begin(), read.end(), [&](const Sorted& a, const Sorted& b) {
        if (a.line.date != b.line.date) return a.line.date < b.line.date;
        if (a.transNo != b.transNo) return before(a.transNo, b.transNo);
        return before(a.lineNo, b.lineNo);
    });
    QList<ClaimListLine> lines;
    lines.reserve(qsizetype(read.size()));
    for (Sorted& s : read) lines << std::move(s.line);
    return lines;
}

QString PrintEdiReport(DbConnection& db, const EdiReportInput& in)
{
    const ReportTemplate report = ReportTemplate::fromFile(reportTemplatePath());
    bool branchOk = false;
    const int branch = in.branchNo.trimmed().toShort(&branchOk);
    if (!branchOk && !in.branchNo.trimmed().isEmpty()) throw AppError::typeMismatch();
    const QMap<QString, QVariant> known{
        {QStringLiteral("FROM"), in.from},
        {QStringLiteral("TO"), in.to},
        {QStringLiteral("BRANCH"), branch},
        {QStringLiteral("BRANCHNAME"), in.branchName},
        {QStringLiteral("AFHOZNO"), ProviderCode::from(in.pharmRegNo, QString()).joined()},
        {QStringLiteral("MIXTURECLAIMCODE"), in.mixtureCode.trimmed()},
        {QStringLiteral("EDIFILENO"), in.fileNo},
        {QStringLiteral("MEDICALAIDCODE"), in.societyCode},
        {QStringLiteral("PRINTFUNDEDAMOUNT"), 0},
    };
    // Each parameter the template names gets its one value.
    QMap<QString, QVariant> params;
    for (const QString& name : report.parameterNames())
        if (known.contains(name.toUpper())) params.insert(name, known.value(name.toUpper()));
    const QByteArray rtf = report.renderRtf(db, params);
    ensureClaimFolder(in.folder);
    const QString path = QDir(in.folder).filePath(in.fileName);
    writePrivateFile(path, rtf);
    return path;
}

}  // namespace qm::pharmacy
