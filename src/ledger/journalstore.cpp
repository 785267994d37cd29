#include "ledger/journalstore.h"

#include "core/apperror.h"
#include "core/counters.h"
#include "core/dataenvironment.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "ledger/accountnumbers.h"
#include "ledger/postingengine.h"

#include <QSqlQuery>

namespace qm::ledger {

namespace {

constexpr int kRowsPerInsert = 40;

using StoredLine = StoredJournalRow;

// A kind the code does not know posts as the creditor side, as the window
// reloads it.
QVector<StoredLine> readStored(DbConnection& db, qint64 journalId, bool lock)
{
    return readStoredJournal(db, journalId, lock, JournalLineType::AP);
}

// A posted journal, or one of the cash book, is not the general journal's to
// reload, save or post.
bool notGeneralJournal(const QVector<StoredLine>& rows)
{
    for (const StoredLine& s : rows)
        if (s.postedBy != 0 || s.cashAccountId != 0) return true;
    return false;
}

void refuseInvalidJournal()
{
    msgBox(QStringLiteral("Invalid journal selected"), QStringLiteral("Journal posting Error"), MsgIcon::Warning);
}

void refuseUnsaved()
{
    msgBox(QStringLiteral("First save the journal before you post"), QStringLiteral("Journal Posting Error"), MsgIcon::Warning);
}

// The line as the grid shows it agrees with the store in every stored column
// (the reference is kept in the grid only).
bool sameAsStored(const JournalLine& shown, int shownBranch, const StoredLine& s)
{
    const JournalLine& l = s.line;
    return shown.lineNo == l.lineNo && shown.date == l.date && shown.periodId == l.periodId && shown.type == l.type
           && shownBranch == s.branchNo && shown.accountId == l.accountId && shown.debtorAccountId == l.debtorAccountId
           && shown.creditorId == l.creditorId && shown.details == l.details && shown.debit == l.debit
           && shown.credit == l.credit;
}

QString insertSql(int rows)
{
    QString sql = QStringLiteral(
        "INSERT INTO ACC_JOURNALS (JOURNALID, JOURNAL_LINENO, TRANSDATE, ACCPERIODID, JNLACCTYPE, BRANCHNO, ACCOUNTID, "
        "DEBTORACCOUNTID, CREDITORID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, POSTEDBY, USERID, TIMETRANS) VALUES ");
    for (int i = 0; i < rows; ++i) {
        if (i) sql += QLatin1String(", ");
        sql += QLatin1String("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
    }
    return sql;
}

}  // namespace

JournalWriter JournalWriter::current() { return {postingUserId(), localBranchNumber()}; }

QString journalLineTypeText(JournalLineType type)
{
    switch (type) {
    case JournalLineType::GL: return QStringLiteral("GL");
    case JournalLineType::AR: return QStringLiteral("AR");
    case JournalLineType::AP: return QStringLiteral("AP");
    }
    return {};
}

std::optional<JournalLineType> journalLineTypeFromText(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("GL")) return JournalLineType::GL;
    if (t == QLatin1String("AR")) return JournalLineType::AR;
    if (t == QLatin1String("AP")) return JournalLineType::AP;
    return std::nullopt;
}

int journalLineBranch(const JournalLine& line, int localBranch)
{
    if (line.type != JournalLineType::GL) return localBranch;
    const QChar sep = line.accountNo.contains(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char('/');
    const QStringList parts = line.accountNo.split(sep);
    if (parts.size() < 3) return localBranch;
    return toInt16(parts.first());
}

bool journalBalances(const QVector<JournalLine>& lines)
{
    Money debit, credit;
    for (const JournalLine& l : lines) {
        debit += l.debit;
        credit += l.credit;
    }
    return debit == credit;
}

JournalStore::SaveOutcome JournalStore::save(DbConnection& db, std::optional<qint64> journalId, const QVector<JournalLine>& lines,
                                             const JournalWriter& who)
{
    if (lines.size() < 2) {
        msgBox(QStringLiteral("Journal Lines not adequate for posting"), QStringLiteral("Journal Posting Error"), MsgIcon::Warning);
        return {SaveResult::TooFewLines, 0};
    }
    if (!journalBalances(lines)) {
        msgBox(QStringLiteral("Journals not balancing"), QStringLiteral("Journals Error"), MsgIcon::Warning);
        return {SaveResult::NotBalanced, 0};
    }
    const SaveOutcome out = writeDocument(db, [&]() -> SaveOutcome {
        Transaction tx(db);
        qint64 id = 0;
        if (journalId && *journalId != 0) {
            // The journal's own rows first, then (for a new one) the counter.
            const QVector<StoredLine> stored = readStored(db, *journalId, true);
            if (notGeneralJournal(stored)) return {SaveResult::InvalidJournal, 0};
            if (!stored.isEmpty()) {
                db.execPrepared(QStringLiteral("DELETE FROM ACC_JOURNALS WHERE JOURNALID = ?"), {*journalId}).finish();
                id = *journalId;
            }
        }
        if (id == 0) id = NextJournalID(db);
        const QDateTime now = Clock::now();
        const QString ref = QStringLiteral("GL-") + QString::number(id);
        for (int start = 0; start < lines.size(); start += kRowsPerInsert) {
            const int n = qMin(kRowsPerInsert, int(lines.size()) - start);
            QVariantList binds;
            binds.reserve(n * 15);
            for (int i = start; i < start + n; ++i) {
                const JournalLine& l = lines.at(i);
                binds << id << i + 1 << l.date << l.periodId << journalLineTypeText(l.type) << journalLineBranch(l, who.localBranch)
                      << l.accountId << l.debtorAccountId << l.creditorId << l.details << ref << l.debit.toVariant()
                      << l.credit.toVariant() << who.userId << now;
            }
            db.execPrepared(insertSql(n), binds).finish();
        }
        tx.commit();
        return {SaveResult::Saved, id};
    });
    if (out.result == SaveResult::InvalidJournal) refuseInvalidJournal();
    return out;
}

std::optional<QVector<JournalLine>> JournalStore::load(DbConnection& db, qint64 journalId)
{
    const QVector<StoredLine> stored = readStored(db, journalId, false);
    if (notGeneralJournal(stored)) {
        refuseInvalidJournal();
        return std::nullopt;
    }
    QVector<JournalLine> lines;
    for (const StoredLine& s : stored) {
        JournalLine l = s.line;
        switch (l.type) {
        case JournalLineType::GL:
            l.accountNo = QString::number(s.branchNo) + QLatin1Char('-') + GetGLAccountNo(db, l.accountId);
            l.debtorAccountId = 0;
            l.creditorId = 0;
            break;
        case JournalLineType::AR:
            l.accountNo = GetDebtorAccountNo(db, l.debtorAccountId);
            l.creditorId = 0;
            break;
        case JournalLineType::AP:
            l.accountNo = QString::number(GetSupplierGLAccountID(db, l.creditorId));
            l.debtorAccountId = 0;
            break;
        }
        lines.append(l);
    }
    return lines;
}

QVector<qint64> JournalStore::unposted(DbConnection& db)
{
    // Only the journals the general journal window reloads: the cash book's
    // are its own.
    QSqlQuery& q = db.execPrepared(QStringLiteral(
        "SELECT DISTINCT JOURNALID FROM ACC_JOURNALS WHERE POSTEDBY = 0 AND COALESCE(CASHACCOUNTID, 0) = 0 ORDER BY JOURNALID DESC"));
    QVector<qint64> ids;
    while (q.next()) ids.append(q.value(0).toLongLong());
    q.finish();
    return ids;
}

QVector<qint64> JournalStore::unpostedCashBook(DbConnection& db)
{
    QSqlQuery& q = db.execPrepared(QStringLiteral(
        "SELECT DISTINCT JOURNALID FROM ACC_JOURNALS WHERE POSTEDBY = 0 AND CASHACCOUNTID <> 0 ORDER BY JOURNALID DESC"));
    QVector<qint64> ids;
    while (q.next()) ids.append(q.value(0).toLongLong());
    q.finish();
    return ids;
}

QStringList JournalStore::lineTypes(DbConnection& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT JNLACCTYPE FROM ACC_JOURNALTYPES ORDER BY JNLACCTYPE"));
    QStringList types;
    while (q.next()) types << q.value(0).toString();
    return types;
}

void JournalStore::openPreview(qint64 journalId)
{
    DataEnvironment& env = DataEnvironment::instance();
    const auto conn = env.connection();
    const bool plus = conn && conn->engine() == Engine::SqlServer;
    const QString cat = plus ? QStringLiteral(" + ") : QStringLiteral(" || ");
    const QString number = QStringLiteral("CAST(J.BRANCHNO AS VARCHAR(6))") + cat + QStringLiteral("'-'") + cat
                           + QStringLiteral("A.MAINACCOUNTNO") + cat + QStringLiteral("'-'") + cat + QStringLiteral("A.SUBACCOUNTNO");
    env.close(QStringLiteral("cmdAccJournals"));
    env.open(QStringLiteral("cmdAccJournals"),
             QStringLiteral("SELECT J.JOURNALID, J.JOURNAL_LINENO, J.TRANSDATE, J.ACCPERIODID, %1 AS ACCOUNTNO, J.DETAILS, "
                            "J.DR_AMOUNT, J.CR_AMOUNT FROM ACC_JOURNALS J INNER JOIN ACC_ACCOUNTNAMES A ON J.ACCOUNTID = A.ACCOUNTID "
                            "WHERE J.JOURNALID = ? ORDER BY J.JOURNAL_LINENO")
                 .arg(number),
             {journalId});
}

JournalStore::PostResult JournalStore::post(DbConnection& db, std::optional<qint64> journalId, const QVector<JournalLine>& shown,
                                            const JournalWriter& who)
{
    if (!journalId || *journalId == 0) {
        refuseUnsaved();
        return PostResult::NotSaved;
    }
    // POSTEDBY 0 means unposted: a posting needs the operator's id.
    if (who.userId == 0) throw AppError(AppError::InvalidArgument, QStringLiteral("No operator to post the journal"));
    const qint64 id = *journalId;
    const PostResult result = writeDocument(db, [&]() -> PostResult {
        Transaction tx(db);
        // The journal's rows first (two posters of one journal queue here),
        // the counter last.
        const QVector<StoredLine> stored = readStored(db, id, true);
        if (stored.isEmpty()) return PostResult::NotSaved;
        if (notGeneralJournal(stored)) return PostResult::InvalidJournal;
        if (shown.size() != stored.size()) return PostResult::NotSaved;
        for (int i = 0; i < stored.size(); ++i)
            if (!sameAsStored(shown.at(i), journalLineBranch(shown.at(i), who.localBranch), stored.at(i))) return PostResult::NotSaved;

        const qint64 transNo = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"));
        QVector<GLRow> glRows;
        glRows.reserve(stored.size());
        for (int i = 0; i < stored.size(); ++i) {
            const StoredLine& s = stored.at(i);
            const JournalLine& l = s.line;
            const QString& ref = shown.at(i).ref;
            int glLine = l.lineNo;
            if (l.type != JournalLineType::GL) {
                const bool receivable = l.type == JournalLineType::AR;
                WriteLedgerJournalTransaction(db, journalLineTypeText(l.type), s.branchNo, id, l.lineNo, transNo, l.date, l.periodId,
                                              receivable ? l.debtorAccountId : l.creditorId, l.details, ref, l.debit, l.credit);
                glLine = l.lineNo + 1;
            }
            GLRow r;
            r.branchNo = s.branchNo;
            r.journalId = id;
            r.lineNo = glLine;
            r.transNo = transNo;
            r.transDate = l.date;
            r.periodId = l.periodId;
            r.accountId = l.accountId;
            r.details = l.details;
            r.ref = ref;
            r.debit = l.debit;
            r.credit = l.credit;
            r.exchangeRate = Rate(1);
            glRows.append(r);
        }
        WriteGLTransactions(db, glRows);

        // A journal posts once: the stamp must find every row still unposted.
        const int stamped = db.execute(QStringLiteral("UPDATE ACC_JOURNALS SET POSTEDBY = ?, POSTEDON = ? WHERE JOURNALID = ? AND POSTEDBY = 0"),
                                       {who.userId, Clock::today(), id});
        if (stamped != stored.size())
            throw AppError(AppError::InvalidArgument, QStringLiteral("Journal %1 was posted meanwhile").arg(id));
        tx.commit();
        return PostResult::Posted;
    });
    if (result == PostResult::NotSaved) refuseUnsaved();
    if (result == PostResult::InvalidJournal) refuseInvalidJournal();
    return result;
}

QVector<StoredJournalRow> readStoredJournal(DbConnection& db, qint64 journalId, bool lock, JournalLineType unknownKind)
{
    const QString columns = QStringLiteral(
        "JOURNAL_LINENO, TRANSDATE, ACCPERIODID, JNLACCTYPE, BRANCHNO, ACCOUNTID, DEBTORACCOUNTID, CREDITORID, DETAILS, REF, "
        "DR_AMOUNT, CR_AMOUNT, POSTEDBY, CASHACCOUNTID, CASHJOURNALID");
    const QString where = QStringLiteral("JOURNALID = ? ORDER BY JOURNAL_LINENO");
    const QString sql = lock ? db.dialect().selectForUpdate(columns, QStringLiteral("ACC_JOURNALS"), where)
                             : QStringLiteral("SELECT %1 FROM ACC_JOURNALS WHERE %2").arg(columns, where);
    QSqlQuery& q = db.execPrepared(sql, {journalId});
    QVector<StoredJournalRow> rows;
    while (q.next()) {
        StoredJournalRow s;
        s.line.lineNo = q.value(0).toInt();
        s.line.date = dayOf(q.value(1));
        s.line.periodId = q.value(2).toInt();
        s.line.type = journalLineTypeFromText(q.value(3).toString()).value_or(unknownKind);
        s.branchNo = q.value(4).toInt();
        s.line.accountId = q.value(5).toLongLong();
        s.line.debtorAccountId = q.value(6).toLongLong();
        s.line.creditorId = q.value(7).toLongLong();
        s.line.details = q.value(8).toString();
        s.line.ref = q.value(9).toString();
        s.line.debit = Money::fromVariant(q.value(10));
        s.line.credit = Money::fromVariant(q.value(11));
        s.postedBy = q.value(12).toInt();
        s.cashAccountId = q.value(13).toLongLong();
        s.cashTransId = q.value(14).toLongLong();
        rows.append(s);
    }
    q.finish();
    return rows;
}

}  // namespace qm::ledger
