#include "pharmacy/claimexport.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/rowreader.h"
#include "core/settingsrow.h"
#include "core/workstation.h"
#include "pharmacy/claimrecords.h"
#include "pharmacy/scriptdue.h"
#include "pharmacy/scriptkeys.h"
#include "pharmacy/scriptpart.h"
#include "transactions/documentrows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace qm::pharmacy {

namespace claimexport {

const QString kTitle = QStringLiteral("EDI Exports");
const QString kClaimTitle = QStringLiteral("Claiming Error");

// One selected SCRIPT row with what its records need.
struct ClaimRow {
    int scriptNo = 0;
    int lineNo = 0;
    bool mixture = false;
    QString quantity;
    Money selling;  // the row's price to the cent: its line, its claim and the file add these
    QDate date;
    bool authNull = true;
    QString auth;
    int claimId = 0;
    QString firstName, dependantSurname, memberSurname;  // the claim's patient name is made of them
    QString claimNumber;
    QString suffix;
    QDate birth;
    QString practiceNo;
    bool hasProduct = false;
    QString productName, form, strength, namasCode;
    std::optional<int> productCode;
    QString ownCode;  // the society's own code of the product, "" without one
};

// The society's own codes of the given products, for many products at once
// (a product without a code of its own has no entry).
QHash<int, QString> ownCodes(DbConnection& db, int societyCode, const QList<int>& productCodes)
{
    QHash<int, QString> codes;
    scriptKeyRows(db,
                  QStringLiteral("SELECT N.PRODUCTCODE, N.OTHERNMMASCODE FROM PRODUCTNMMASCODES N "
                                 "WHERE N.MEDICALAIDCODE = ? AND N.PRODUCTCODE IN (%1)"),
                  productCodes, [&](const RowReader& r) { codes.insert(r.int32(0), r.text(1)); }, {societyCode});
    return codes;
}

// The rows a run claims, in script and line order. The mixture rows of a
// line keep their ingredients' order, so one selection always gives the same
// bytes.
std::vector<ClaimRow> selectRows(DbConnection& db, const ClaimRunInput& in)
{
    const QString sql = claimSelectionSql(in.choice, db.dialect().engine());
    std::vector<ClaimRow> rows;
    {
        // The whole To day is inside: up to the first moment of the day after.
        RowReader q(db, sql, QVariantList{in.from.startOfDay(), in.to.addDays(1).startOfDay(), in.accountId} + pos::ownBranchRows().binds);
        while (q.next()) {
            ClaimRow r;
            r.scriptNo = q.int32(0);
            r.lineNo = q.int32(1);
            r.mixture = !q.text(2).trimmed().isEmpty();
            r.quantity = q.text(3);
            r.selling = linePrice(q.money(4));
            r.date = q.day(5);
            r.authNull = q.isNull(6);
            r.auth = q.text(6);
            r.claimId = q.int32(7);
            r.firstName = q.text(8);
            r.dependantSurname = q.text(9);
            r.memberSurname = q.text(12);
            r.suffix = q.text(10);
            r.birth = q.day(11);
            r.claimNumber = q.text(13);
            r.practiceNo = q.text(14);
            r.hasProduct = !q.isNull(15);
            r.productName = q.text(16);
            r.form = q.text(17);
            r.strength = q.text(18);
            r.namasCode = q.text(19);
            if (!q.isNull(20)) r.productCode = q.int32(20);
            rows.push_back(std::move(r));
        }
    }  // the reader goes before the next statement
    // The society's own codes, once for each product.
    QSet<int> products;
    for (const ClaimRow& r : rows)
        if (r.productCode) products.insert(*r.productCode);
    const QHash<int, QString> codes = ownCodes(db, in.societyCode, distinctScriptKeys(products));
    for (ClaimRow& r : rows)
        if (r.productCode) r.ownCode = codes.value(*r.productCode);
    return rows;
}

// The run's file number and whether the society's claim codes go without
// leading zeroes.
struct SocietyTaken {
    int fileNo = 0;
    bool withoutZeroes = false;
};

// The run's file number: the society's next one, moved on in the run's
// transaction, so the society's row stays locked and a second workstation
// exporting the same society waits for this run to end. Where the engine
// hands the moved row back, the row reader takes it in the same statement
// and leaves the connection free for the selection's reader.
SocietyTaken takeFileNo(DbConnection& db, const ClaimRunInput& in)
{
    const QString move = QStringLiteral("UPDATE MEDICALAIDSOCIETIES SET NEXTEDIFILENO = NEXTEDIFILENO + 1 WHERE MEDICALAIDCODE = ?");
    const QString columns = QStringLiteral("NEXTEDIFILENO, CLAIMCODESWITHOUTLEADINGZEROES");
    QVariant next;
    SocietyTaken taken;
    if (db.dialect().hasReturning()) {
        RowReader q(db, move + QStringLiteral(" RETURNING ") + columns, {in.societyCode});
        if (!q.next()) return {in.lastFileNo, false};
        if (!q.isNull(0)) next = q.int32(0);
        taken.withoutZeroes = q.value(1).toInt() != 0;
    } else {
        if (db.execute(move, {in.societyCode}) == 0) return {in.lastFileNo, false};
        const auto row = db.firstRow(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM MEDICALAIDSOCIETIES WHERE MEDICALAIDCODE = ?"),
                                     {in.societyCode});
        if (row) {
            next = row->value(0);
            taken.withoutZeroes = row->value(1).toInt() != 0;
        }
    }
    if (next.isNull()) throw AppError::invalidUseOfNull();
    taken.fileNo = next.toInt() - 1;
    return taken;
}

// Temporary files of a run; removed unless the run put them in place.
class PendingFiles {
public:
    ~PendingFiles()
    {
        for (const auto& [temp, final] : m_files) QFile::remove(temp);
    }
    void add(const QString& finalPath, const QByteArray& bytes)
    {
        const QString temp = QStringLiteral("%1.%2.tmp").arg(finalPath, QString::number(QRandomGenerator::global()->generate64(), 36));
        m_files.emplace_back(temp, finalPath);
        writePrivateFile(temp, bytes);
    }
    // After the commit: each file takes its name (replacing a file of that name).
    void putInPlace()
    {
        for (const auto& [temp, final] : m_files) {
            std::error_code ec;
            std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(final).toStdString(), ec);
            if (ec)
                throw AppError(AppError::PathNotFound,
                               QStringLiteral("The claim file %1 could not take its name: %2").arg(temp, QString::fromStdString(ec.message())));
        }
        m_files.clear();
    }

private:
    std::vector<std::pair<QString, QString>> m_files;
};

// The society's claim numbers: its row is read once, locked, and the numbers
// handed out are written back in one step, all inside the caller's
// transaction.
class ClaimRange {
public:
    explicit ClaimRange(int societyCode) : m_society(societyCode) {}
    // The next number, or 0 after the box that says why (none without a box
    // when the society issues no numbers).
    int next(DbConnection& db, const QString& societyName)
    {
        if (!m_loaded) {
            m_loaded = true;
            const auto row = db.firstRow(db.dialect().selectForUpdate(QStringLiteral("NEXTCLAIMID, STARTCLAIMID, ENDCLAIMID"),
                                                                      QStringLiteral("MEDICALAIDSOCIETIES"), QStringLiteral("MEDICALAIDCODE = ?")),
                                         {m_society});
            m_found = row.has_value();
            if (row) {
                m_next = row->value(0);
                m_start = row->value(1);
                m_end = row->value(2);
            }
        }
        if (!m_found) {
            msgBox(QStringLiteral("Medical Aid Record not found. Contact Helpdesk for assistance"), kClaimTitle, MsgIcon::Warning);
            return 0;
        }
        if (m_next.isNull() || m_next.toLongLong() == 0) return 0;
        const qint64 n = m_next.toLongLong() + m_taken;
        if (!m_start.isNull() && !m_end.isNull() && m_start.toLongLong() <= n && n <= m_end.toLongLong()) {
            ++m_taken;
            return int(n);
        }
        msgBox(QStringLiteral("Claim Number range exhausted. Contact ") + societyName + QStringLiteral(" for new claim number rage"),
               kClaimTitle, MsgIcon::Warning);
        return 0;
    }
    void writeBack(DbConnection& db)
    {
        if (m_taken > 0)
            db.execute(QStringLiteral("UPDATE MEDICALAIDSOCIETIES SET NEXTCLAIMID = ? WHERE MEDICALAIDCODE = ?"),
                       {m_next.toLongLong() + m_taken, m_society});
    }

private:
    int m_society;
    bool m_loaded = false;
    bool m_found = false;
    QVariant m_next, m_start, m_end;
    qint64 m_taken = 0;
};

// The highest claim number any row of each script carries already (rows the
// run did not select included), read for many scripts at once.
QHash<int, int> heldClaimNumbers(DbConnection& db, const QList<int>& scriptNos)
{
    QHash<int, int> held;
    scriptKeyRows(db,
                  QStringLiteral("SELECT SCRIPTNO, MAX(MEDAIDCLAIMID) FROM SCRIPT WHERE SCRIPTNO IN (%1) AND MEDAIDCLAIMID > 0 GROUP BY SCRIPTNO"),
                  scriptNos, [&](const RowReader& r) { held.insert(r.int32(0), r.int32(1)); });
    return held;
}

// The claim number of a script: one its rows carry (in `held`), else the
// next of the society's range.
int claimNumberOf(DbConnection& db, const QHash<int, int>& held, int scriptNo, ClaimRange& range, const QString& societyName)
{
    const int own = held.value(scriptNo);
    return own > 0 ? own : range.next(db, societyName);
}

struct ScriptMark {
    int scriptNo;
    int claimNo;
};

// Marks the claimed scripts: every row of each script not yet in a claim
// file takes the claim number, the file number and the run date. A script
// of which fewer rows are marked than the run selected was claimed by
// another run meanwhile: that is an error, and the whole run rolls back.
void markScripts(DbConnection& db, const std::vector<ScriptMark>& marks, int fileNo, const QDate& runDate,
                 const QHash<int, int>& selectedOfScript)
{
    auto refuse = [](int scriptNo) {
        return AppError(AppError::InvalidArgument,
                        QStringLiteral("Script %1 was claimed by another run meanwhile; nothing was exported").arg(scriptNo));
    };
    if (!db.dialect().hasReturning()) {
        for (const ScriptMark& m : marks) {
            QSqlQuery& q = db.execPrepared(QStringLiteral("UPDATE SCRIPT SET MEDAIDCLAIMID = ?, EDIFILENO = ?, CLAIMDATE = ? "
                                                          "WHERE SCRIPTNO = ? AND EDIFILENO = 0"),
                                           {m.claimNo, fileNo, runDate, m.scriptNo});
            const int n = q.numRowsAffected();
            q.finish();
            if (n < selectedOfScript.value(m.scriptNo)) throw refuse(m.scriptNo);
        }
        return;
    }
    // Which rows each script marked, against what the run selected of it.
    auto check = [&](QSqlQuery& q, auto first, auto last) {
        QHash<int, int> marked;
        while (q.next()) ++marked[q.value(0).toInt()];
        q.finish();
        for (auto m = first; m != last; ++m)
            if (marked.value(m->scriptNo) < selectedOfScript.value(m->scriptNo)) throw refuse(m->scriptNo);
    };
    if (db.dialect().engine() == Engine::PostgreSQL) {
        // Every script in one statement: the scripts and their claim numbers
        // go in as two bound arrays that the server pairs up again.
        QStringList scripts, claims;
        scripts.reserve(qsizetype(marks.size()));
        claims.reserve(qsizetype(marks.size()));
        for (const ScriptMark& m : marks) {
            scripts << QString::number(m.scriptNo);
            claims << QString::number(m.claimNo);
        }
        auto array = [](const QStringList& items) { return QString(QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}')); };
        check(db.execPrepared(QStringLiteral("UPDATE SCRIPT SET MEDAIDCLAIMID = V.CLAIMNO, EDIFILENO = ?, CLAIMDATE = ? "
                                             "FROM UNNEST(CAST(? AS INTEGER[]), CAST(? AS INTEGER[])) AS V(SCRIPTNO, CLAIMNO) "
                                             "WHERE SCRIPT.EDIFILENO = 0 AND SCRIPT.SCRIPTNO = V.SCRIPTNO RETURNING SCRIPT.SCRIPTNO"),
                              {fileNo, runDate, array(scripts), array(claims)}),
              marks.begin(), marks.end());
        return;
    }
    // SQLite would scan the unclaimed lines for every pair of a list of
    // values, so it takes the claim numbers from a CASE, a chunk of scripts
    // at a time. The statement always holds the same number of scripts (a
    // short chunk repeats its last pair), so it is prepared once: a statement
    // of many values costs more to prepare than to run.
    constexpr size_t kChunk = 64;
    static const QString sql = [] {
        QString cases, list;
        for (size_t i = 0; i < kChunk; ++i) {
            cases += QStringLiteral(" WHEN ? THEN CAST(? AS INTEGER)");
            list += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        }
        return QStringLiteral("UPDATE SCRIPT SET MEDAIDCLAIMID = CASE SCRIPTNO%1 END, EDIFILENO = ?, CLAIMDATE = ? "
                              "WHERE EDIFILENO = 0 AND SCRIPTNO IN (%2) RETURNING SCRIPTNO")
            .arg(cases, list);
    }();
    for (size_t at = 0; at < marks.size(); at += kChunk) {
        const size_t end = std::min(marks.size(), at + kChunk);
        auto mark = [&](size_t i) -> const ScriptMark& { return marks[std::min(i, end - 1)]; };
        QVariantList binds;
        binds.reserve(qsizetype(3 * kChunk + 2));
        for (size_t i = at; i < at + kChunk; ++i) binds << mark(i).scriptNo << mark(i).claimNo;
        binds << fileNo << runDate;
        for (size_t i = at; i < at + kChunk; ++i) binds << mark(i).scriptNo;
        check(db.execPrepared(sql, binds), marks.begin() + qsizetype(at), marks.begin() + qsizetype(end));
    }
}

QByteArray fileBytes(const QStringList& records)
{
    // One text of the whole file, converted once.
    qsizetype size = 0;
    for (const QString& r : records) size += r.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& r : records) {
        text += r;
        text += QLatin1String("\r\n");
    }
    return text.toLatin1();
}

}  // namespace claimexport

using namespace claimexport;

QString claimSelectionSql(ClaimChoice choice, Engine engine)
{
    // Only the day of a line counts: PostgreSQL hands it over as a date
    // rather than as a moment for the driver to take apart.
    QString sql = QStringLiteral("SELECT S.SCRIPTNO, S.SCRIPTLINENO, S.MIXTURENAME, S.QUANTITY, S.SELLINGPRICE, %1, ")
                      .arg(engine == Engine::PostgreSQL ? QStringLiteral("CAST(S.TIMETRANS AS DATE)") : QStringLiteral("S.TIMETRANS"));
    sql += QStringLiteral(
        "S.AUTHCODE, S.MEDAIDCLAIMID, "
        "D.DEPENDENTFIRSTNAME, D.DEPENDENTSURNAME, D.DEPENDENTSUFFIX, D.DATEOFBIRTH, M.SURNAME, M.CLAIMNUMBER, R.PRACTICENO, "
        "P.PRODUCTCODE AS PCODE, P.PRODUCTNAME, P.FORMCODE, P.STRENGTH, P.NAMASCODE, "
        // The society's own codes are read afterwards, once for each product.
        "S.PRODUCTCODE "
        "FROM SCRIPT S INNER JOIN PATIENTDEPENDENTS D ON D.MEMBERCODE = S.MEMBERCODE AND D.DEPENDENTID = S.DEPENDENTID "
        "INNER JOIN PATIENTS M ON M.MEMBERCODE = S.MEMBERCODE INNER JOIN DOCTORS R ON R.DOCTORCODE = S.DOCTORCODE "
        "LEFT JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE "
        "WHERE S.EDIFILENO = 0 AND S.AUTHCODE IS NOT NULL AND S.DELETED = 0 AND S.TIMETRANS >= ? AND S.TIMETRANS <= ? AND ");
    // Only the lines whose money counts, as they were charged: a line not
    // dispensed, or without its shortfall on file, was charged to no one.
    sql += due::withParts(QStringLiteral("S.")) + QStringLiteral(" AND ");
    // The scripts charged to the society's account, by this branch's own
    // lines (the branch's number bound after the account): at the central
    // branch a branch's lines of its own scripts of the same numbers stand
    // beside them. PostgreSQL looks each line's script up in the account's
    // lines as it goes. SQLite would look up every unclaimed line of every
    // society: it looks the unclaimed scripts up once each and reads only
    // the lines of those charged to the account.
    const QString own = pos::ownBranchRows(QStringLiteral("T.BRANCHNO")).sql;
    if (engine == Engine::SQLite)
        sql += QStringLiteral("S.SCRIPTNO IN (SELECT T.SCRIPTNO FROM TRANSACTIONS T WHERE T.ACCOUNTID = ? AND %1 AND T.SCRIPTNO IN "
                              "(SELECT DISTINCT U.SCRIPTNO FROM SCRIPT U WHERE U.EDIFILENO = 0))")
                   .arg(own);
    else
        sql += QStringLiteral("EXISTS (SELECT 1 FROM TRANSACTIONS T WHERE T.ACCOUNTID = ? AND %1 AND T.SCRIPTNO = S.SCRIPTNO)").arg(own);
    if (choice == ClaimChoice::Resubmissions) sql += QStringLiteral(" AND S.EDIPREVFILENO <> 0");
    if (choice == ClaimChoice::NewClaims) sql += QStringLiteral(" AND S.EDIPREVFILENO = 0");
    sql += QStringLiteral(" ORDER BY S.SCRIPTNO, S.SCRIPTLINENO, S.INGREDIENTID");
    return sql;
}

QString claimFolder(DbConnection& db)
{
    const QString path = SettingsRow::setup(db, {QStringLiteral("EDIPATH")}).text(QStringLiteral("EDIPATH")).trimmed();
    return path.isEmpty() ? Workstation::path(QStringLiteral("EDI")) : path;
}

void ensureClaimFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir()) return;
    if (!QDir().mkpath(folder))
        throw AppError(AppError::PathNotFound, QStringLiteral("The claim folder %1 could not be created").arg(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
}

void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(AppError::PathNotFound, QStringLiteral("%1 could not be written: %2").arg(path, f.errorString()));
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw AppError(AppError::PathNotFound, QStringLiteral("%1 could not be written: %2").arg(path, f.errorString()));
}

bool UsesClaimCodesWithoutZeroes(DbConnection& db, int societyCode)
{
    const auto row = db.firstRow(QStringLiteral("SELECT CLAIMCODESWITHOUTLEADINGZEROES FROM MEDICALAIDSOCIETIES WHERE MEDICALAIDCODE = ?"),
                                 {societyCode});
    return row && row->value(0).toInt() != 0;
}

QString GetMedicalAidProductCode(DbConnection& db, int productCode, int societyCode)
{
    const QHash<int, QString> codes = ownCodes(db, societyCode, {productCode});
    const auto code = codes.constFind(productCode);
    if (code == codes.cend()) return QString();
    return societyProductCode(*code, UsesClaimCodesWithoutZeroes(db, societyCode));
}

int GetClaimNumber(DbConnection& db, int societyCode, const QString& societyName, int scriptNo)
{
    const QHash<int, int> held = heldClaimNumbers(db, scriptNo != 0 ? QList<int>{scriptNo} : QList<int>{});
    Transaction tx(db);
    ClaimRange range(societyCode);
    const int n = claimNumberOf(db, held, scriptNo, range, societyName);
    range.writeBack(db);
    tx.commit();
    return n;
}

ClaimRunResult ExportClaims(DbConnection& db, const ClaimRunInput& in, const ClaimProgress& progress)
{
    ClaimRunResult result;
    if (in.societyCode == 0) {
        msgBox(QStringLiteral("Select the medicalaid"), kTitle, MsgIcon::Warning);
        return result;
    }
    ensureClaimFolder(in.folder);
    const ProviderCode provider = ProviderCode::from(in.pharmRegNo, in.claimCode);
    const bool psmas = isPsmas(in.societyName);
    const QDir folder(in.folder);

    std::optional<Transaction> tx;
    tx.emplace(db);
    const SocietyTaken society = takeFileNo(db, in);
    const int fileNo = society.fileNo;
    const QString stem = claimFileStem(in.societyName, provider, fileNo);
    result.fileNo = fileNo;
    result.reportFileName = stem + QStringLiteral("RPT.rtf");
    result.headerFile = folder.filePath(stem + QStringLiteral("HDR.txt"));
    result.detailFile = folder.filePath(stem + QStringLiteral("DTL.txt"));
    QStringList header{headerRecord(QStringLiteral("HHR"), in.runDate, provider, fileNo)};
    QStringList detail{headerRecord(QStringLiteral("DHR"), in.runDate, provider, fileNo)};

    const std::vector<ClaimRow> rows = selectRows(db, in);
    result.rowsSelected = int(rows.size());
    if (rows.empty()) {
        // Nothing to claim: the file number is not used up. The header-only
        // files never replace claim files already written under that name.
        tx.reset();  // rolled back
        result.outcome = ClaimRunResult::Outcome::NothingSelected;
        for (const auto& [path, records] : {std::pair{result.headerFile, header}, std::pair{result.detailFile, detail}})
            if (!QFileInfo::exists(path)) writePrivateFile(path, fileBytes(records));
        return result;
    }

    const bool withoutZeroes = society.withoutZeroes;
    ClaimRange range(in.societyCode);
    // The rows of each script the run selected: its marks must reach all of
    // them. The scripts whose rows carry no claim number of their own may
    // have one on a row the run did not select.
    QHash<int, int> selectedOfScript;
    QList<int> withoutOwnNumber;
    for (const ClaimRow& r : rows) {
        ++selectedOfScript[r.scriptNo];
        if (r.claimId == 0 && (withoutOwnNumber.isEmpty() || withoutOwnNumber.last() != r.scriptNo)) withoutOwnNumber << r.scriptNo;
    }
    const QHash<int, int> held = heldClaimNumbers(db, withoutOwnNumber);
    std::vector<ScriptMark> marks;

    // Indexes of the rows that go into the files.
    std::vector<size_t> exported;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!(psmas && rows[i].auth.trimmed().isEmpty())) exported.push_back(i);

    Money lineAmount, claimAmount, total;
    int rowCount = 1, claims = 0;
    int settledScript = -1, settledNo = 0;
    QStringList claimLines;  // the LNE records of the claim in hand
    bool claimHasNoNumber = false;
    size_t rowsDone = 0;
    int shown = -1;
    // Rows up to and including `upTo` are done (rows left out count too).
    auto report = [&](size_t upTo) {
        rowsDone = std::min(upTo + 1, rows.size());
        const int percent = int(rowsDone * 100 / rows.size());
        if (progress && percent != shown) progress(shown = percent);
    };

    for (size_t k = 0; k < exported.size(); ++k) {
        const ClaimRow& r = rows[exported[k]];
        const ClaimRow* next = k + 1 < exported.size() ? &rows[exported[k + 1]] : nullptr;
        lineAmount += r.selling;
        claimAmount += r.selling;
        total += r.selling;
        const int lineNo = rowCount++;

        int claimNo = r.claimId;
        if (claimNo == 0) {
            if (settledScript != r.scriptNo) {
                settledScript = r.scriptNo;
                settledNo = claimNumberOf(db, held, r.scriptNo, range, in.societyName);
            }
            claimNo = settledNo;
        }
        if (claimNo == 0) claimHasNoNumber = true;

        if (!next || next->scriptNo != r.scriptNo || next->lineNo != r.lineNo) {
            LineFields line;
            line.claimNo = claimNo;
            line.lineNo = lineNo;
            if (!r.mixture || in.mixtureCode.isEmpty()) {
                const QString own = societyProductCode(r.ownCode, withoutZeroes);
                if (!own.trimmed().isEmpty()) line.productCode = digitForm(own.trimmed(), 6);
                else if (r.hasProduct && isNumericText(r.namasCode)) line.productCode = digitForm(r.namasCode, 6);
                else line.productCode = QStringLiteral("000000");
            } else {
                line.productCode = in.mixtureCode.trimmed().isEmpty() ? QStringLiteral("000000") : digitForm(in.mixtureCode, 6);
            }
            line.description = claimDescription(r.hasProduct, r.productName, r.form, r.strength);
            line.quantity = r.quantity;
            line.lineDate = r.date;
            claimLines << lineRecord(line, toCents(lineAmount));
            lineAmount = Money();
        }

        if (!next || next->scriptNo != r.scriptNo) {
            if (claimHasNoNumber) {
                // Neither written nor marked: this script and those behind it
                // wait for a later run.
                QSet<int> waiting;
                for (size_t i = exported[k]; i < rows.size(); ++i) waiting.insert(rows[i].scriptNo);
                result.scriptsWaiting = int(waiting.size());
                total -= claimAmount;
                break;
            }
            ClaimFields c;
            c.claimNo = claimNo;
            c.patientName = claimPatientName(r.firstName, r.dependantSurname, r.memberSurname);
            c.memberNumber = claimMemberNumber(r.claimNumber, psmas);
            c.dependantSuffix = claimDependantSuffix(r.suffix);
            c.dateOfBirth = r.birth;
            c.scriptDate = r.date;
            c.scriptNo = r.scriptNo;
            c.practiceNumber = claimPracticeNumber(r.practiceNo);
            c.authorisation = claimAuthorisation(r.auth, r.authNull);
            detail << claimLines;
            header << claimRecord(c, provider, in.runDate, toCents(claimAmount));
            claimLines.clear();
            ++claims;
            claimAmount = Money();
            rowCount = 1;
            marks.push_back({r.scriptNo, claimNo});
        }
        report(exported[k]);
    }
    if (result.scriptsWaiting == 0) report(rows.size() - 1);

    markScripts(db, marks, fileNo, in.runDate, selectedOfScript);
    range.writeBack(db);
    header << trailerRecord(QStringLiteral("HTL"), toCents(total), claims);
    detail << trailerRecord(QStringLiteral("DTL"), toCents(total), claims);
    db.execute(QStringLiteral("INSERT INTO EDICLAIMS (FILENO, MEDICALAIDID, RECORDS, AMOUNTCLAIMED, USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?)"),
               {fileNo, in.societyCode, claims, total.toVariant(), session().user.id, in.runDate});

    PendingFiles files;
    files.add(result.headerFile, fileBytes(header));
    files.add(result.detailFile, fileBytes(detail));
    tx->commit();
    files.putInPlace();

    result.outcome = ClaimRunResult::Outcome::Exported;
    result.claims = claims;
    result.total = total;
    if (result.scriptsWaiting > 0)
        msgBox(QStringLiteral("%1 script(s) could not be claimed for want of a claim number and wait for a later run.").arg(result.scriptsWaiting),
               kTitle, MsgIcon::Warning);
    return result;
}

}  // namespace qm::pharmacy
