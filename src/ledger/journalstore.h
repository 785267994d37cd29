#pragma once
// The store of captured journals (ACC_JOURNALS): one row per line, all lines
// of a journal sharing its number, no header row. A journal enters the store
// at its first save, may be saved again (its rows replaced whole) any number
// of times, and is posted once: posting writes its ledger rows and stamps
// every row with the poster and the day. Posted rows stay; nothing reverses
// or deletes a journal.
//
//   const auto saved = JournalStore::save(db, journalId, lines, who);   // one transaction
//   if (saved.result == JournalStore::SaveResult::Saved) ... saved.journalId ...
//   JournalStore::post(db, saved.journalId, lines, who);                 // one transaction
//
// Save and post each run as one transaction (written again from the start
// when the server gives it up); numbers come from the CONTROLS counters.
// Refusals show their message and return a result; failures throw AppError
// and leave the store and the ledgers as they were.
//
// JournalStore is the general journal's side; the cash book (cashbook.h)
// keeps its journals in the same store. Both save, reload and post through
// the shared writeJournal, readBookJournal and postJournal below, each
// naming its JournalBook; only the ledger rows a posting writes are each
// journal's own.

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

struct GLRow;

// The kind of account a journal line is on (ACC_JOURNALTYPES.JNLACCTYPE).
enum class JournalLineType { GL, AR, AP };
QString journalLineTypeText(JournalLineType type);
// "GL", "AR", "AP" compared in upper case; nothing for any other text.
std::optional<JournalLineType> journalLineTypeFromText(const QString& text);

// One line of a general journal as the window holds it and the store keeps it.
struct JournalLine {
    int lineNo = 0;            // 1, 2, 3 ... in the order of the lines
    QDate date;
    int periodId = 0;          // the accounting period of the date
    JournalLineType type = JournalLineType::GL;
    QString accountNo;         // as shown: "MMM-SSS", "B-MMM-SSS", a debtor's number ...
    qint64 accountId = 0;      // the ledger account the line posts to
    qint64 debtorAccountId = 0;  // DEBTORS.ACCOUNTID of an "AR" line
    qint64 creditorId = 0;       // SUPPLIERS.SUPPLIERCODE of an "AP" line
    QString details;
    QString ref;               // the reference shown; the store keeps "GL-" and the number
    Money debit;
    Money credit;
};

// The branch a line belongs to: for a "GL" line the first part of an account
// number of three parts (branch-main-sub), otherwise the local branch.
int journalLineBranch(const JournalLine& line, int localBranch);

// True when the debits and the credits of the lines add up to the same total
// (also for no lines).
bool journalBalances(const QVector<JournalLine>& lines);

// Who saves or posts, and where.
struct JournalWriter {
    int userId = 0;
    int localBranch = 0;
    // The operator and branch the posting engine writes on the ledger rows.
    static JournalWriter current();
};

class JournalStore {
public:
    // AsStored: the journal is stored already as the lines stand, and
    // nothing was written.
    enum class SaveResult { Saved, AsStored, TooFewLines, NotBalanced, InvalidJournal, BeyondLimit };
    struct SaveOutcome {
        SaveResult result = SaveResult::Saved;
        qint64 journalId = 0;  // the journal's number when saved
    };
    // Saves the lines, numbered 1, 2, 3 ... in their order, under the journal's
    // number, or under a new one (NEXTJOURNALID) when it has none or none of
    // its rows is in the store. Every stored row of the number goes first,
    // whatever its branch. Refuses fewer than two lines ("Journal Lines not
    // adequate for posting"), lines that do not balance ("Journals not
    // balancing"), a line beyond the amounts' limit (naming it) and a posted
    // or cash-book journal ("Invalid journal selected"). A saved journal
    // whose stored rows are the lines as they stand is not written again
    // (AsStored): its time stamp stays.
    static SaveOutcome save(DbConnection& db, std::optional<qint64> journalId, const QVector<JournalLine>& lines,
                            const JournalWriter& who);

    // A stored journal's lines in line order, each with its account number as
    // the window shows a reloaded line ("GL": branch-MMM-SSS; "AR": the
    // debtor's account number; "AP": the supplier's ledger account id) and the
    // stored reference. A posted or cash-book journal is refused with
    // "Invalid journal selected" (nothing); a number without rows gives none.
    static std::optional<QVector<JournalLine>> load(DbConnection& db, qint64 journalId);

    // The journals waiting to be posted, newest first: the general journals
    // (the ones load takes), or the cash-book journals only.
    static QVector<qint64> unposted(DbConnection& db);
    static QVector<qint64> unpostedCashBook(DbConnection& db);

    // The kinds of journal line (ACC_JOURNALTYPES), in order.
    static QStringList lineTypes(DbConnection& db);

    // Reopens the data environment's cmdAccJournals record set on the lines of
    // one journal (the unposted list's preview).
    static void openPreview(qint64 journalId);

    enum class PostResult { Posted, NotSaved, InvalidJournal, DebtorGone, DebtorPeriodClosed, CreditorPeriodClosed };
    // Posts a saved journal under one new transaction number
    // (NEXTTRANSACTIONNO): per "GL" line one ledger row; per "AR" or "AP" line
    // its debtor or creditor row (TRANSACTIONS) and a ledger row on the
    // line's account with the line number + 1; then stamps every stored row
    // posted. The stored lines are posted, each with the reference of its
    // line in `shown`; lines that differ from the store in a stored column are
    // refused ("First save the journal before you post"), and so is a journal
    // without a number or without stored rows. A posted or cash-book journal
    // is refused with "Invalid journal selected", and one whose "AR" line
    // names a debtor account whose record is gone with "The debtor account
    // of line N no longer exists" (DebtorGone), or whose debtor row would be
    // dated today in a closed debtors period with the till's "Invalid
    // Transaction Date. Your Date Does Not Fall Into The Current Debtors
    // Period" (DebtorPeriodClosed); a journal with "AP" lines and no "AR"
    // line, whose creditor rows would be dated so, with the creditors' words
    // (CreditorPeriodClosed). Any failure rolls the whole posting back and
    // throws.
    static PostResult post(DbConnection& db, std::optional<qint64> journalId, const QVector<JournalLine>& shown,
                           const JournalWriter& who);
};

// A stored row of a journal (ACC_JOURNALS) with the columns that say what
// state its journal is in: posted, or a cash book's (its cash account and
// cash-book number).
struct StoredJournalRow {
    JournalLine line;
    int branchNo = 0;
    int postedBy = 0;
    qint64 cashAccountId = 0;
    qint64 cashTransId = 0;
};

// The kind of journal a window keeps in the store, where the general
// journal's and the cash book's save, reload and posting differ. A general
// journal's rows carry no cash-book columns and the reference "GL-" and the
// number; a cash book's carry its account and cash-book number
// (NEXTCASHTRANSID, taken at the first save), each line its own reference
// and only the ledger id of its kind.
struct JournalBook {
    bool cashBook = false;
    int cashAccountId = 0;  // the cash book the rows are written under
    static JournalBook general() { return {}; }
    static JournalBook cashBookOn(int accountId) { return {true, accountId}; }
    // How a stored line of a kind the code does not know reads back: as the
    // creditor side in the general journal, the debtor side in a cash book.
    JournalLineType unknownKind() const { return cashBook ? JournalLineType::AR : JournalLineType::AP; }
    // A journal this book may reload or save over: unposted and of its kind
    // (a cash book's of any cash-book account).
    bool owns(const QVector<StoredJournalRow>& rows) const;
};

// The rows of one journal in line order, locked for the rest of the
// transaction when `lock`; a line kind the code does not know is read as
// `unknownKind`.
QVector<StoredJournalRow> readStoredJournal(DbConnection& db, qint64 journalId, bool lock, JournalLineType unknownKind);

// The stored rows of a journal the book may reload; nothing, after "Invalid
// journal selected", when they are not its own. A number without rows gives none.
std::optional<QVector<StoredJournalRow>> readBookJournal(DbConnection& db, qint64 journalId, const JournalBook& book);

// A stored line's account number as a reloaded line shows it: "GL" the
// branch and MMM-SSS, "AR" the debtor's account number, "AP" the supplier's
// ledger account id.
QString reloadedAccountNo(DbConnection& db, const StoredJournalRow& row);

// The supplier merge's writer (registered with suppliers/codereferences.h):
// every journal line naming the supplier `fromSupplier` (an "AP" line's
// CREDITORID) names `toSupplier`.
void rekeyJournalCreditor(DbConnection& db, qint32 fromSupplier, qint32 toSupplier);
// A debtor account made here that moves to a new id (suppliers/ownrecords.h):
// every journal line naming it (an "AR" line's DEBTORACCOUNTID) follows.
void rekeyJournalDebtor(DbConnection& db, qint32 fromAccount, qint32 toAccount);

// The save both journals share, as one transaction: the lines, numbered 1,
// 2, 3 ... in their order, replace every stored row of the journal's number
// (whatever its branch; the rows are locked first), or go under a new number
// (NEXTJOURNALID, and for a cash book NEXTCASHTRANSID) when it has none or
// no rows. A number that is not the book's own is refused with "Invalid
// journal selected" (`refused`, nothing written); a journal whose stored rows
// are the lines as they stand is not written again (`asStored`).
struct WrittenJournal {
    bool refused = false;
    qint64 journalId = 0;
    qint64 cashTransId = 0;  // a cash book's; 0 for the general journal
    bool asStored = false;   // stored already as the lines stand: nothing written
};
WrittenJournal writeJournal(DbConnection& db, std::optional<qint64> journalId, const QVector<JournalLine>& lines,
                            const JournalWriter& who, const JournalBook& book);

// A ledger row of a stored line: its branch, date, period and details, under
// the journal's and the posting's numbers.
GLRow storedLineGLRow(const StoredJournalRow& s, qint64 journalId, qint64 transNo, int lineNo, qint64 accountId, const QString& ref,
                      Money debit, Money credit, Rate rate);

// The posting both journals share. First `postableJournal`: a journal
// without a number, or numbered 0, is refused ("First save the journal before
// you post"); posting without an operator throws. Then `postJournal` as one
// transaction: the journal's rows locked first; a posted journal (or in the
// general journal a cash book's) is refused with "Invalid journal selected";
// no rows, or rows that differ from the lines shown in a stored column (the
// reference too in a cash book, and the cash-book account) are refused as
// not saved; then, for a journal with "AR" or "AP" lines, the accounting
// periods are shared (reference/closedperiod.h) and a debtor or creditor row
// dated today in a closed period refuses it (DebtorPeriodClosed, else
// CreditorPeriodClosed: no balance window, statement, creditor listing or
// year-end would count it), and the debtors of its "AR" lines
// are held (their DEBTORS rows shared, in account order: a delete of one
// waits for the posting, or goes first and the posting finds it gone), and
// a line whose debtor's record is gone refuses the journal (DebtorGone:
// nothing is charged to an account that does not exist); then the
// transaction number
// (NEXTTRANSACTIONNO) is taken, `write` writes the ledger rows, and every
// row of the journal is stamped posted. Any failure rolls it all back and
// throws.
bool postableJournal(std::optional<qint64> journalId, const JournalWriter& who);
// The journals not yet posted (general or cash book) with an "AR" line on
// this debtor account, by number: posted, they would charge it.
QList<qint64> unpostedJournalsOnDebtor(DbConnection& db, qint64 debtorAccountId);
JournalStore::PostResult postJournal(DbConnection& db, qint64 journalId, const QVector<JournalLine>& shown, const JournalWriter& who,
                                     const JournalBook& book,
                                     const std::function<void(const QVector<StoredJournalRow>&, qint64 transNo)>& write);

}  // namespace qm::ledger
