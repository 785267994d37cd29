/*
 * Saves, reloads and posts journals held as rows of ACC_JOURNALS, for the general journal and the
 * cash book alike, with a JournalBook telling the two apart. A save replaces an unposted journal's
 * rows under its old number or takes a new one. Posting works from the stored rows and goes ahead
 * only if they still equal the lines shown, so a journal must be saved before it is posted. Both
 * run in one transaction that locks the journal's rows first, and their refusals are shown after
 * that transaction has ended. POSTEDBY is the state they share: 0 means unposted, otherwise it
 * holds the operator's id.
 */
#include "ledger/journalstore.h"

#include "core/figures.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dataenvironment.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "ledger/accountnumbers.h"
#include "ledger/journalcapture.h"
#include "ledger/postingengine.h"
#include "reference/closedperiod.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace qm::ledger {

namespace {

// Limits the size of one INSERT: 40 rows bind 600 values for a general journal (15 each) and 680
// for a cash book (17 each). A journal of 100 lines is written as 40, 40 and 20 rows.
constexpr int kJournalRowsPerInsert = 40;

void refuseInvalidJournal()
{
    msgBox(QStringLiteral("Invalid journal selected"), QStringLiteral("Journal posting Error"), MsgIcon::Warning);
}

void refuseUnsaved()
{
    msgBox(QStringLiteral("First save the journal before you post"), QStringLiteral("Journal Posting Error"), MsgIcon::Warning);
}

void refuseGoneDebtor(int lineNo)
{
    msgBox(QStringLiteral("The debtor account of line %1 no longer exists\rChoose another account for the line and save the journal "
                          "before you post")
               .arg(lineNo),
           QStringLiteral("Journal Posting Error"), MsgIcon::Warning);
}

// Holds the DEBTORS rows of the journal's "AR" lines (shared, in account
// order) and gives the first line whose debtor's record is gone.
std::optional<int> lineOfGoneDebtor(DbConnection& db, const QVector<StoredJournalRow>& stored)
{
    // Each debtor is listed once, however many lines name it, and the ids are sorted so that two
    // postings with debtors in common take their locks in the same order.
    QList<qint64> ids;
    for (const StoredJournalRow& s : stored)
        if (s.line.type == JournalLineType::AR && !ids.contains(s.line.debtorAccountId)) ids << s.line.debtorAccountId;
    if (ids.isEmpty()) return std::nullopt;
    std::sort(ids.begin(), ids.end());
    QVariantList binds;
    for (const qint64 id : ids) binds << id;
    QSqlQuery q = db.exec(db.dialect().selectForShare(QStringLiteral("ACCOUNTID"), QStringLiteral("DEBTORS"),
                                                      QStringLiteral("ACCOUNTID IN (%1) ORDER BY ACCOUNTID")
                                                          .arg(DbConnection::placeholders(ids.size()))),
                          binds);
    QSet<qint64> there;
    while (q.next()) there.insert(q.value(0).toLongLong());
    q.finish();
    // Goes through the stored rows again and not the sorted ids, so the line reported is the first
    // one in the journal and not the one with the lowest account.
    for (const StoredJournalRow& s : stored)
        if (s.line.type == JournalLineType::AR && !there.contains(s.line.debtorAccountId)) return s.line.lineNo;
    return std::nullopt;
}

// The line as the window shows it agrees with the store in every stored
// column; the general journal keeps its reference in the window only.
bool sameAsStored(const JournalLine& shown, int shownBranch, const StoredJournalRow& s, bool withRef)
{
    const JournalLine& l = s.line;
    // The line number counts too. The store numbers lines by their position from 1, so a shown
    // line with another number is taken as changed even if its figures agree.
    return shown.lineNo == l.lineNo && shown.date == l.date && shown.periodId == l.periodId && shown.type == l.type
           && shownBranch == s.branchNo && shown.accountId == l.accountId && shown.debtorAccountId == l.debtorAccountId
           && shown.creditorId == l.creditorId && shown.details == l.details && (!withRef || shown.ref == l.ref)
           && shown.debit == l.debit && shown.credit == l.credit;
}

// The stored rows are the lines as shown, line by line, in every stored
// column (a cash book's under its own account).
bool storedAsShown(const QVector<StoredJournalRow>& stored, const QVector<JournalLine>& shown, const JournalWriter& who,
                   const JournalBook& book)
{
    // Comparing the sizes first also makes the index into shown valid in the loop. Two empty lists
    // would count as equal; both callers deal with an empty stored journal before or beside this
    // call.
    if (shown.size() != stored.size()) return false;
    for (int i = 0; i < stored.size(); ++i) {
        if (book.cashBook && stored.at(i).cashAccountId != book.cashAccountId) return false;
        if (!sameAsStored(shown.at(i), journalLineBranch(shown.at(i), who.localBranch), stored.at(i), book.cashBook)) return false;
    }
    return true;
}

// The unposted journals of one kind (`kind`, a fixed condition on the cash-book
// account), newest first.
QVector<qint64> unpostedJournals(DbConnection& db, const QString& kind)
{
    // The condition is spliced into the text and not bound, so it must be a constant from this
    // code and never typed input.
    QSqlQuery& q = db.execPrepared(
        QStringLiteral("SELECT DISTINCT JOURNALID FROM ACC_JOURNALS WHERE POSTEDBY = 0 AND %1 ORDER BY JOURNALID DESC").arg(kind));
    QVector<qint64> ids;
    while (q.next()) ids.append(q.value(0).toLongLong());
    // q is a reference, so leaving the function does not end the statement; finish() does.
    q.finish();
    return ids;
}

// A cash book's rows add its account and cash-book number.
QString journalInsertSql(bool cashBook, int rows)
{
    QString sql = QStringLiteral(
        "INSERT INTO ACC_JOURNALS (JOURNALID, JOURNAL_LINENO, TRANSDATE, ACCPERIODID, JNLACCTYPE, BRANCHNO, ACCOUNTID, "
        "DEBTORACCOUNTID, CREDITORID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, POSTEDBY, USERID, TIMETRANS");
    if (cashBook) sql += QLatin1String(", CASHACCOUNTID, CASHJOURNALID");
    sql += QLatin1String(") VALUES ");
    const QLatin1String row = cashBook ? QLatin1String("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)")
                                       : QLatin1String("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
    for (int i = 0; i < rows; ++i) {
        if (i) sql += QLatin1String(", ");
        sql += row;
    }
    return sql;
}

}  // namespace

// Takes the operator and branch at the moment of the call. A user id of 0 is not refused here but
// in postableJournal, before posting.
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

// Ignores case and surrounding blanks, so " ar " is read as AR. Other text gives nullopt, and
// readStoredJournal then puts the book's own unknown kind in its place.
std::optional<JournalLineType> journalLineTypeFromText(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("GL")) return JournalLineType::GL;
    if (t == QLatin1String("AR")) return JournalLineType::AR;
    if (t == QLatin1String("AP")) return JournalLineType::AP;
    return std::nullopt;
}

// Only a "GL" line can name a branch, as the first of at least three parts: "2-100-001" gives 2,
// while "100-001" falls back to the local branch. A slash separates the parts only if the number
// holds no dash.
int journalLineBranch(const JournalLine& line, int localBranch)
{
    if (line.type != JournalLineType::GL) return localBranch;
    const QChar sep = line.accountNo.contains(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char('/');
    const QStringList parts = line.accountNo.split(sep);
    if (parts.size() < 3) return localBranch;
    return toInt16(parts.first());
}

// Compares the totals over all lines, not per date or period. An empty list balances, so save
// checks the number of lines on its own.
bool journalBalances(const QVector<JournalLine>& lines)
{
    Money debit, credit;
    for (const JournalLine& l : lines) {
        debit += l.debit;
        credit += l.credit;
    }
    return debit == credit;
}

// Checks the number of lines, then the limits, then the balance, and stops at the first that fails
// with its own message and a journal id of 0. Nothing has been read or written by then.
JournalStore::SaveOutcome JournalStore::save(DbConnection& db, std::optional<qint64> journalId, const QVector<JournalLine>& lines,
                                             const JournalWriter& who)
{
    if (lines.size() < 2) {
        msgBox(QStringLiteral("Journal Lines not adequate for posting"), QStringLiteral("Journal Posting Error"), MsgIcon::Warning);
        return {SaveResult::TooFewLines, 0};
    }
    if (const auto beyond = journalLinesBeyondLimits(lines)) {
        msgBox(*beyond, QStringLiteral("Journal Posting Error"), MsgIcon::Warning);
        return {SaveResult::BeyondLimit, 0};
    }
    if (!journalBalances(lines)) {
        msgBox(QStringLiteral("Journals not balancing"), QStringLiteral("Journals Error"), MsgIcon::Warning);
        return {SaveResult::NotBalanced, 0};
    }
    const WrittenJournal written = writeJournal(db, journalId, lines, who, JournalBook::general());
    // writeJournal has already shown its warning, so none is added here.
    if (written.refused) return {SaveResult::InvalidJournal, 0};
    return {written.asStored ? SaveResult::AsStored : SaveResult::Saved, written.journalId};
}

// Gives nullopt when the journal is refused, but an empty list when the number has no rows, so a
// caller has to tell the two apart.
std::optional<QVector<JournalLine>> JournalStore::load(DbConnection& db, qint64 journalId)
{
    const auto stored = readBookJournal(db, journalId, JournalBook::general());
    if (!stored) return std::nullopt;
    QVector<JournalLine> lines;
    for (const StoredJournalRow& s : *stored) {
        JournalLine l = s.line;
        // The table stores ids and no account number, so the number for the window is built again
        // from them.
        l.accountNo = reloadedAccountNo(db, s);
        // A general journal is stored with both ids whatever the line's type, so an id that does
        // not belong to the type is cleared here.
        if (l.type != JournalLineType::AR) l.debtorAccountId = 0;
        if (l.type != JournalLineType::AP) l.creditorId = 0;
        lines.append(l);
    }
    return lines;
}

QVector<qint64> JournalStore::unposted(DbConnection& db)
{
    // Only the journals the general journal window reloads: the cash book's
    // are its own.
    return unpostedJournals(db, QStringLiteral("COALESCE(CASHACCOUNTID, 0) = 0"));
}

// A NULL account also fails this comparison in SQL, so this list and the one of unposted() share
// no row.
QVector<qint64> JournalStore::unpostedCashBook(DbConnection& db) { return unpostedJournals(db, QStringLiteral("CASHACCOUNTID <> 0")); }

QStringList JournalStore::lineTypes(DbConnection& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT JNLACCTYPE FROM ACC_JOURNALTYPES ORDER BY JNLACCTYPE"));
    QStringList types;
    while (q.next()) types << q.value(0).toString();
    return types;
}

// Opens the journal's lines under a fixed name in the shared DataEnvironment, closing the previous
// result first so that the new journal id takes effect. A line shows only if its account is found
// in ACC_ACCOUNTNAMES.
void JournalStore::openPreview(qint64 journalId)
{
    DataEnvironment& env = DataEnvironment::instance();
    const auto conn = env.connection();
    // SQL Server joins text with +, the other engines with ||, which is also the choice when there
    // is no connection. The number reads branch, main, sub, for example "1-100-001".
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

// Supplies what is particular to the general journal, the rows to write. The checks, locks,
// counter and stamp are in postJournal, which calls writeRows only once they allow it.
JournalStore::PostResult JournalStore::post(DbConnection& db, std::optional<qint64> journalId, const QVector<JournalLine>& shown,
                                            const JournalWriter& who)
{
    if (!postableJournal(journalId, who)) return PostResult::NotSaved;
    const qint64 id = *journalId;
    // Per "GL" line one ledger row; per "AR" or "AP" line its debtor or
    // creditor row and a ledger row on the line number + 1.
    const auto writeRows = [&](const QVector<StoredJournalRow>& stored, qint64 transNo) {
        QVector<GLRow> glRows;
        glRows.reserve(stored.size());
        for (int i = 0; i < stored.size(); ++i) {
            const StoredJournalRow& s = stored.at(i);
            const JournalLine& l = s.line;
            // The stored reference of a general journal is "GL-" and its number; the one typed
            // exists in the window only and is taken from there. The same index fits both lists
            // because postJournal has compared them line by line before this runs.
            const QString& ref = shown.at(i).ref;
            int glLine = l.lineNo;
            if (l.type != JournalLineType::GL) {
                const bool receivable = l.type == JournalLineType::AR;
                WriteLedgerJournalTransaction(db, journalLineTypeText(l.type), s.branchNo, id, l.lineNo, transNo, l.date, l.periodId,
                                              receivable ? l.debtorAccountId : l.creditorId, l.details, ref, l.debit, l.credit);
                glLine = l.lineNo + 1;
            }
            glRows.append(storedLineGLRow(s, id, transNo, glLine, l.accountId, ref, l.debit, l.credit, Rate(1)));
        }
        // The ledger rows are collected and written in one call, after the debtor and creditor
        // rows of the whole journal.
        WriteGLTransactions(db, glRows);
    };
    return postJournal(db, id, shown, who, JournalBook::general(), writeRows);
}

// Branch, date, period and details come from the stored line. The account, reference, amounts,
// line number and rate are parameters, so a caller can build a ledger row that differs from the
// line in these.
GLRow storedLineGLRow(const StoredJournalRow& s, qint64 journalId, qint64 transNo, int lineNo, qint64 accountId, const QString& ref,
                      Money debit, Money credit, Rate rate)
{
    GLRow r;
    r.branchNo = s.branchNo;
    r.journalId = journalId;
    r.lineNo = lineNo;
    r.transNo = transNo;
    r.transDate = s.line.date;
    r.periodId = s.line.periodId;
    r.accountId = accountId;
    r.details = s.line.details;
    r.ref = ref;
    r.debit = debit;
    r.credit = credit;
    r.exchangeRate = rate;
    return r;
}

// True if each row is unposted and is of this book's kind. It does not look at which cash account
// the rows belong to; storedAsShown does that. No rows at all also gives true, so an unknown
// number is not refused here.
bool JournalBook::owns(const QVector<StoredJournalRow>& rows) const
{
    for (const StoredJournalRow& s : rows)
        if (s.postedBy != 0 || (s.cashAccountId != 0) != cashBook) return false;
    return true;
}

// Reads without a lock, for display. A number out of range gives an empty list, just as one
// without rows does; only rows that are posted or of the other book bring the warning and nullopt.
std::optional<QVector<StoredJournalRow>> readBookJournal(DbConnection& db, qint64 journalId, const JournalBook& book)
{
    // A number beyond a document's (a scan) names no journal.
    const qint64 most = figureLimit(Figure::DocumentNo).units() / Money::factor;
    if (journalId > most || journalId < -most) return QVector<StoredJournalRow>{};
    QVector<StoredJournalRow> rows = readStoredJournal(db, journalId, false, book.unknownKind());
    if (!book.owns(rows)) {
        refuseInvalidJournal();
        return std::nullopt;
    }
    return rows;
}

// The form depends on the type: a "GL" line gets its stored branch in front, which
// journalLineBranch reads back on the next save, an "AR" line the debtor's account number, and an
// "AP" line the supplier's ledger account id as text.
QString reloadedAccountNo(DbConnection& db, const StoredJournalRow& row)
{
    const JournalLine& l = row.line;
    switch (l.type) {
    case JournalLineType::GL: return QString::number(row.branchNo) + QLatin1Char('-') + GetGLAccountNo(db, l.accountId);
    case JournalLineType::AR: return GetDebtorAccountNo(db, l.debtorAccountId);
    case JournalLineType::AP: return QString::number(GetSupplierGLAccountID(db, l.creditorId));
    }
    return {};
}

// Writes the lines as one journal and returns its number. It does not check the lines itself:
// their count, limits and balance must have been checked by the caller, as save does.
WrittenJournal writeJournal(DbConnection& db, std::optional<qint64> journalId, const QVector<JournalLine>& lines,
                            const JournalWriter& who, const JournalBook& book)
{
    const WrittenJournal out = writeDocument(db, [&]() -> WrittenJournal {
        Transaction tx(db);
        WrittenJournal w;
        if (journalId && *journalId != 0) {
            // The journal's own rows first (they stay locked to the commit),
            // then, for a new journal, the counters.
            const QVector<StoredJournalRow> stored = readStoredJournal(db, *journalId, true, book.unknownKind());
            // The check is made on the locked rows, so a journal posted since the window loaded it
            // is refused and not overwritten.
            if (!book.owns(stored)) return {true, 0, 0};
            if (!stored.isEmpty() && storedAsShown(stored, lines, who, book)) {
                // Saved already as it stands: nothing is written again (its
                // time stamp stays), and the window is told so.
                tx.commit();
                return {false, *journalId, stored.first().cashTransId, true};
            }
            if (!stored.isEmpty()) {
                // Old rows are removed and all lines inserted anew, which also covers lines added,
                // dropped or moved. The journal keeps its number and, in a cash book, its
                // cash-book number.
                db.execPrepared(QStringLiteral("DELETE FROM ACC_JOURNALS WHERE JOURNALID = ?"), {*journalId}).finish();
                w.journalId = *journalId;
                w.cashTransId = stored.first().cashTransId;
            }
        }
        // Reached with 0 for a new journal and also for a given number that has no rows: that
        // number is not reused, a fresh one is taken.
        if (w.journalId == 0) {
            w.journalId = NextJournalID(db);
            if (book.cashBook) w.cashTransId = Counters::take(db, QStringLiteral("NEXTCASHTRANSID"));
        }
        const QDateTime now = Clock::now();
        const QString generalRef = QStringLiteral("GL-") + QString::number(w.journalId);
        for (int start = 0; start < lines.size(); start += kJournalRowsPerInsert) {
            const int n = qMin(kJournalRowsPerInsert, int(lines.size()) - start);
            QVariantList binds;
            binds.reserve(n * 17);
            for (int i = start; i < start + n; ++i) {
                const JournalLine& l = lines.at(i);
                // In a cash book an id is stored only on a line of its own type, and 0 otherwise;
                // a general journal stores both as they are.
                const bool debtorKept = !book.cashBook || l.type == JournalLineType::AR;
                const bool creditorKept = !book.cashBook || l.type == JournalLineType::AP;
                binds << w.journalId << i + 1 << l.date << l.periodId << journalLineTypeText(l.type)
                      << journalLineBranch(l, who.localBranch) << l.accountId << (debtorKept ? l.debtorAccountId : 0)
                      << (creditorKept ? l.creditorId : 0) << l.details << (book.cashBook ? l.ref : generalRef)
                      << l.debit.toVariant() << l.credit.toVariant() << who.userId << now;
                if (book.cashBook) binds << book.cashAccountId << w.cashTransId;
            }
            db.execPrepared(journalInsertSql(book.cashBook, n), binds).finish();
        }
        tx.commit();
        return w;
    });
    // Shown only here, when the lambda has returned and its transaction is over, so that no lock
    // waits for the user to close the box.
    if (out.refused) refuseInvalidJournal();
    return out;
}

// To be called before postJournal, which takes a plain id. A journal without a number is a refusal
// with a message, a missing operator an exception.
bool postableJournal(std::optional<qint64> journalId, const JournalWriter& who)
{
    if (!journalId || *journalId == 0) {
        refuseUnsaved();
        return false;
    }
    // POSTEDBY 0 means unposted: a posting needs the operator's id.
    if (who.userId == 0) throw AppError(AppError::InvalidArgument, QStringLiteral("No operator to post the journal"));
    return true;
}

// Runs the checks, the write callback and the stamp in one transaction. The callback gets the
// locked rows and the transaction number and must do its writing on the same connection, so that
// it is committed or dropped with the rest.
JournalStore::PostResult postJournal(DbConnection& db, qint64 journalId, const QVector<JournalLine>& shown, const JournalWriter& who,
                                     const JournalBook& book,
                                     const std::function<void(const QVector<StoredJournalRow>&, qint64 transNo)>& write)
{
    using Result = JournalStore::PostResult;
    // Lives outside the lambda because the message that names the line is shown after the
    // transaction.
    int goneLine = 0;
    const Result result = writeDocument(db, [&]() -> Result {
        Transaction tx(db);
        // The journal's rows first (two posters of one journal queue here),
        // the counter last.
        const QVector<StoredJournalRow> stored = readStoredJournal(db, journalId, true, book.unknownKind());
        if (stored.isEmpty()) return Result::NotSaved;
        // Rows already posted, or cash-book rows in the general journal, make the journal invalid.
        // General rows offered to a cash book pass this test and are caught by the comparison of
        // accounts that follows.
        for (const StoredJournalRow& s : stored)
            if (s.postedBy != 0 || (!book.cashBook && s.cashAccountId != 0)) return Result::InvalidJournal;
        // A cash book posts its own journals only, as they are shown.
        if (!storedAsShown(stored, shown, who, book)) return Result::NotSaved;

        // A journal with debtor lines is a debtor document, one with
        // creditor lines a creditor document: each such line's row is dated
        // today, which must lie in the open period (held against a year-end
        // as every such document holds it); the debtors' words first.
        const auto hasLines = [&](JournalLineType type) {
            return std::any_of(stored.cbegin(), stored.cend(), [type](const StoredJournalRow& r) { return r.line.type == type; });
        };
        const bool debtorLines = hasLines(JournalLineType::AR);
        const bool creditorLines = hasLines(JournalLineType::AP);
        // A journal of "GL" lines alone skips this check. The periods are held before the date is
        // tested, so the answer still applies at the commit. With both kinds of line the debtors'
        // refusal is returned.
        if (debtorLines || creditorLines) {
            reference::shareAccountingPeriods(db);
            if (reference::inClosedPeriod(db, Clock::today())) return debtorLines ? Result::DebtorPeriodClosed : Result::CreditorPeriodClosed;
        }
        // The debtors its "AR" lines charge, before the counter: none may be gone.
        if (const std::optional<int> line = lineOfGoneDebtor(db, stored)) {
            goneLine = *line;
            return Result::DebtorGone;
        }
        // The number is taken only now, after the last refusal, so a refused posting uses none up.
        write(stored, Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO")));

        // A journal posts once: the stamp must find every row still unposted.
        const int stamped = db.execute(QStringLiteral("UPDATE ACC_JOURNALS SET POSTEDBY = ?, POSTEDON = ? WHERE JOURNALID = ? AND POSTEDBY = 0"),
                                       {who.userId, Clock::today(), journalId});
        // If four rows were read and three are stamped, the exception leaves before the commit and
        // the ledger rows are not kept.
        if (stamped != stored.size())
            throw AppError(AppError::InvalidArgument, QStringLiteral("Journal %1 was posted meanwhile").arg(journalId));
        tx.commit();
        return Result::Posted;
    });
    if (result == Result::NotSaved) refuseUnsaved();
    if (result == Result::InvalidJournal) refuseInvalidJournal();
    if (result == Result::DebtorGone) refuseGoneDebtor(goneLine);
    if (result == Result::DebtorPeriodClosed || result == Result::CreditorPeriodClosed) {
        const auto ledger = result == Result::DebtorPeriodClosed ? reference::PeriodLedger::Debtors : reference::PeriodLedger::Creditors;
        msgBox(reference::closedPeriodText(ledger), reference::closedPeriodTitle(ledger), MsgIcon::Stop);
    }
    return result;
}

// The type is tested as well as the id because a general journal can store a debtor id on a line
// of another type, and such a line does not charge the debtor.
QList<qint64> unpostedJournalsOnDebtor(DbConnection& db, qint64 debtorAccountId)
{
    // (a database without the ledger's tables has none)
    if (!db.tableExists(QStringLiteral("ACC_JOURNALS"))) return {};
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT JOURNALID FROM ACC_JOURNALS WHERE POSTEDBY = 0 AND DEBTORACCOUNTID = ? "
                                         "AND UPPER(JNLACCTYPE) = 'AR' ORDER BY JOURNALID"),
                          {debtorAccountId});
    QList<qint64> journals;
    while (q.next()) journals << q.value(0).toLongLong();
    return journals;
}

// Reads a journal's rows in line order. With lock set they are held for update, which needs a
// transaction around the call. An unknown number gives an empty list, not an error.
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
        // The indexes follow the column list above. A type that is not recognised becomes the kind
        // the caller names, so each row has a type.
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
        // A NULL reads as 0 here, and 0 is what owns() and postJournal take to mean a general
        // journal.
        s.cashAccountId = q.value(13).toLongLong();
        s.cashTransId = q.value(14).toLongLong();
        rows.append(s);
    }
    q.finish();
    return rows;
}

// Moves every row of the supplier to the new id, posted or not and whatever its line type. No
// transaction is opened here, so a caller that changes other tables along with it must provide
// one.
void rekeyJournalCreditor(DbConnection& db, qint32 fromSupplier, qint32 toSupplier)
{
    db.execute(QStringLiteral("UPDATE ACC_JOURNALS SET CREDITORID = ? WHERE CREDITORID = ?"), {toSupplier, fromSupplier});
}

// Does the same for a debtor account. Unposted lines have to follow, since lineOfGoneDebtor
// refuses a posting whose debtor id has no record.
void rekeyJournalDebtor(DbConnection& db, qint32 fromAccount, qint32 toAccount)
{
    db.execute(QStringLiteral("UPDATE ACC_JOURNALS SET DEBTORACCOUNTID = ? WHERE DEBTORACCOUNTID = ?"), {toAccount, fromAccount});
}

}  // namespace qm::ledger
