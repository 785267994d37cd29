#pragma once
// The ledger posting engine: the only way rows reach ACC_GLTRANSACTIONS.
//
// Every money-moving document posts through these routines while it saves:
//
//   Transaction tx(db);                       // the document's own transaction
//   ... write TRANSACTIONS rows, balances ...
//   CostAmounts a;
//   a.goodsCost = cost; a.netOfVat = total - vat; a.grossTotal = total; a.vat = vat; a.discount = discount;
//   const JournalRef ref{"SLS-", transNo, "Sale"};
//   const qint64 journal = postTranTypeJournal(db, tranType, a, date, ref);
//   for (tender : tenders)
//       postTenderJournal(db, tender.type, tender.amount, tender.rate, date, ref, Side::Debit);
//   // the row no setup gives (the debtor's own account, as its owner's
//   // routine answered it before the balances), beside the journal:
//   postOwnAccountRow(db, journal, debtorGlAccount, date, {"SLS-", transNo, "Acc-Sale"}, total, Money());
//   tx.commit();
//
// The routines under their classic names (PostTranTypeJournal,
// PostTenderJournal) remain as thin wrappers over the typed calls.
//
// Each routine joins the caller's transaction (qm::Transaction nests) and
// throws qm::AppError on any failure: the caller's save then fails as a whole
// and rolls back, so a document is never kept without its journals nor a
// journal without its document. The engine never checks that a journal
// balances; it posts what the setups and the caller give it.
//
// Journal numbers come from CONTROLS.NEXTJOURNALID through one atomic update
// (qm::Counters), so two tills never share a journal. Line 1 of the setup
// journals is left to callers' own rows; the transaction-type journal numbers
// its rows from 2 (every setup row uses a number, also when it posts nothing)
// and a tender journal writes line 2.
//
// Statements are kept prepared on the connection and each journal is written
// with one multi-row insert, so a sale's postings cost a handful of round trips.

#include "core/apperror.h"
#include "core/money.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

// One side of a ledger journal.
struct GLRow {
    int branchNo = 0;
    qint64 journalId = 0;
    int lineNo = 0;
    qint64 transNo = 0;
    QDate transDate;
    int periodId = 0;
    qint64 accountId = 0;
    qint64 debtorAccountId = 0;  // every posting of the system writes 0
    qint64 creditorId = 0;       // every posting of the system writes 0
    QString details;
    QString ref;
    Money debit;
    Money credit;
    Rate exchangeRate = Rate(1);
    // The cost type (1 to 6) of the setup row a transaction type's journal
    // posted the row by; 0 for a row no such setup row gave (a tender's cash
    // book, a party's own account, a journal typed in). Kept with the row,
    // so what a document posted under each cost type is known whatever its
    // type's setup became since.
    int costType = 0;
};

// The side a journal row posts on. Setups and callers that still hold the
// side as text ("DR"/"CR", any case) convert it with sideFromText; any other
// text is Side::None, which posts nothing (setup journals) or zeros (tenders).
enum class Side { None, Debit, Credit };
Side sideFromText(const QString& side);

// The six amounts a transaction type's setup rows pick from, by cost type.
struct CostAmounts {
    Money goodsCost{};   // cost type 1: cost value of the goods
    Money netOfVat{};    // cost type 2: value before VAT
    Money vat{};         // cost type 3: VAT
    Money discount{};    // cost type 4: discount
    Money tendered{};    // cost type 5: amount paid or received
    Money grossTotal{};  // cost type 6: gross total including VAT
    // The amount of a cost type; nullopt for a type outside 1..6.
    std::optional<Money> forCostType(int costType) const;
};

// What a journal's rows say about their document: REF is the prefix followed by
// the document number ("SLS-1234"), DETAILS the text.
struct JournalRef {
    QString prefix;
    qint64 transNo = 0;
    QString details;
    // The branch its rows carry: the document's own when it names one (a
    // document written before anyone logged in, as the demo's are), else
    // the session's branch.
    std::optional<int> branchNo = std::nullopt;
    QString ref() const { return prefix + QString::number(transNo); }
};

// A tender journal as written: its number and the line it used.
struct PostedJournal {
    qint64 journalId = 0;
    int lineNo = 0;
};

// Inserts one ledger row with exactly these values, the operator (postingUserId) and
// the time of the insert. A row on account 0 (or below) is refused with
// noSuchLedgerAccount and nothing is written.
void WriteGLTransaction(DbConnection& db, const GLRow& row);
// The same for several rows in one statement (one journal's rows).
void WriteGLTransactions(DbConnection& db, const QVector<GLRow>& rows);
// A debtor account made here that moves to a new id (suppliers/ownrecords.h):
// every posting naming it (DEBTORACCOUNTID) follows; no amount moves.
void rekeyPostedDebtor(DbConnection& db, qint32 fromAccount, qint32 toAccount);
// The refusal of a row on an account the chart does not hold ("General
// Ledger account 0 not found: nothing is posted on it").
AppError noSuchLedgerAccount(qint64 accountId);

// Posts a document's journal through the setup of its transaction type: one
// row per setup row with that row's cost-type amount on its side ("DR"/"CR" in
// any case; another side posts nothing), zero amounts skipped, each row
// carrying its setup row's cost type. A type without setup rows posts
// nothing and takes no journal number. Returns the journal number taken, 0
// when none.
qint64 postTranTypeJournal(DbConnection& db, int tranType, const CostAmounts& amounts, const QDate& postingDate,
                           const JournalRef& ref);
// The same under its classic name: the amounts stand in the order of cost
// types 1, 2, 6, 3, 4, 5 and `unused` has no effect (callers pass 0).
qint64 PostTranTypeJournal(DbConnection& db, int tranType, Money costType1, Money costType2, Money costType6,
                           Money costType3, Money costType4, Money costType5, const QDate& postingDate,
                           const QString& refPrefix, qint64 transNo, const QString& details, int unused = 0);

// Posts one tender's money on the cash-book account of the tender's setup (its
// first row), on the side the caller names (Side::None writes both amounts 0).
// A zero amount still writes its row. Returns the journal written (line 2), or
// nullopt when the tender has no setup row (nothing posted, no number taken).
std::optional<PostedJournal> postTenderJournal(DbConnection& db, int tenderType, Money amount, Rate exchangeRate,
                                               const QDate& postingDate, const JournalRef& ref, Side side);
// The same under its classic name: the side as text ("DR"/"CR", any case);
// when a row was written `journalId` and `lineNo` hold its journal and line,
// otherwise both keep their values. `tenderReference` has no effect. Returns
// true when a row was written.
bool PostTenderJournal(DbConnection& db, qint64& journalId, int& lineNo, int tenderType, Money amount, Rate exchangeRate,
                       const QDate& postingDate, const QString& refPrefix, const QString& tenderReference,
                       qint64 transNo, const QString& details, const QString& side);

// A journal's setup read ahead: the setup rows of a transaction type (or a
// tender's first row, its cash-book account) and the accounting period of
// the posting date. A document that holds rows other tills wait for (the
// stock lines, the counters) reads its setups before it locks them, takes
// its journal numbers with its document numbers and then only writes the
// rows these give; postTranTypeJournal and postTenderJournal are the same
// steps taken at once.
struct JournalSetupRow {
    qint64 account = 0;
    int costType = 0;  // 0 for a tender's row
    Side side = Side::None;
};
struct JournalSetup {
    QVector<JournalSetupRow> rows;  // none: the journal posts nothing and takes no number
    int period = 0;
    QDate postingDate;  // the date the period was found for
    bool posts() const { return !rows.isEmpty(); }
};
JournalSetup readTranTypeSetup(DbConnection& db, int tranType, const QDate& postingDate);
JournalSetup readTenderSetup(DbConnection& db, int tenderType, const QDate& postingDate);
// The rows postTranTypeJournal writes for this setup as journal `journalId`.
QVector<GLRow> tranTypeJournalRows(const JournalSetup& setup, qint64 journalId, const CostAmounts& amounts, const JournalRef& ref);
// The row postTenderJournal writes for this setup (which posts) as journal `journalId`.
GLRow tenderJournalRow(const JournalSetup& setup, qint64 journalId, Money amount, Rate exchangeRate, const JournalRef& ref, Side side);

// A document's row on an account no setup gives (a party's own ledger
// account, a debtor's or a supplier's; the cash control account): line 1 of
// its journal, with these amounts as they are, at the branch given, rate 1.
// A party's account is the one its owner's routine answers
// (catalogue::supplierLedgerAccount, debtors::debtorLedgerAccount; see
// partyaccounts.h), never the id a form or an earlier read carried.
GLRow ownAccountRow(int branchNo, qint64 journalId, qint64 glAccount, qint64 transNo, const QDate& date, int periodId,
                    const QString& details, const QString& ref, Money debit, Money credit);
// The same on the debtor's own account, at the local branch, under a
// journal number the caller took.
GLRow debtorRow(qint64 journalId, qint64 glAccount, qint64 transNo, const QDate& date, int periodId, const QString& details,
                const QString& ref, Money debit, Money credit);
// Writes a document's row on a party's own ledger account beside the journal
// the document posted through its type's setup, which gives the row its
// other side: `typeJournal` is that journal's number as postTranTypeJournal
// answered it (or as the caller took it for a setup that posts), 0 when the
// type has no setup rows. The row is ownAccountRow in a journal of its own,
// in the accounting period of the date, with the reference's text, details
// and branch (the session's when the reference names none). Without the
// type's journal the row would stand alone, so a shop that has no setup for
// the type gets nothing one-sided: nothing is written and no number taken;
// nor for a row whose amounts are both 0. A row to be written on an account
// the chart does not hold (0, or an id no account has) is refused with
// noSuchLedgerAccount, which rolls the document back. Returns the row's
// journal, 0 when none.
qint64 postOwnAccountRow(DbConnection& db, qint64 typeJournal, qint64 glAccount, const QDate& date, const JournalRef& ref, Money debit,
                         Money credit);

// A debt moved between two parties' own ledger accounts (a correction that
// moves a document from one debtor or supplier to another): a journal of its
// own, dated `date` in that date's accounting period, with the reference's
// text, details and branch (the session's when the reference names none):
// line 1 debits `debited` and line 2 credits `credited` by `amount`, a
// negative amount the other way round. Nothing is written, and no number
// taken, for an amount of 0. Both accounts must be the chart's
// (noSuchLedgerAccount otherwise, which rolls the correction back). Returns
// the journal, 0 when none.
qint64 postPartyTransfer(DbConnection& db, qint64 debited, qint64 credited, Money amount, const QDate& date, const JournalRef& ref);

// The rows a document posted on the ledger's accounts under one reference
// (the cash books' own rows left aside), each with its sides swapped and its
// cost type kept: what takes the document's journal back. Their journal,
// line, date and period are the caller's to give.
QVector<GLRow> reversedLedgerRows(DbConnection& db, qint64 transNo, const QString& ref);

// Takes the next journal number. Without a CONTROLS row it warns "Invalid
// journal ID" and throws, so nothing is posted under journal 0.
qint64 NextJournalID(DbConnection& db);

// The accounting period whose dates (both inclusive) hold the date; 0 when none.
int GetAccPeriodID(DbConnection& db, const QDate& date);

// Writes the debtor ("AR", any case) or creditor (anything else) side of a
// general-journal line as a TRANSACTIONS row, so statements and ageing see it.
// With both amounts 0 it warns and throws, and writes nothing.
void WriteLedgerJournalTransaction(DbConnection& db, const QString& ledgerKind, int branchNo, qint64 docNo, int lineNo,
                                   qint64 transNo, const QDate& effectiveDate, int periodId, qint64 accountOrSupplier,
                                   const QString& comment, const QString& reference, Money debit, Money credit);

// The session's branch as the 16-bit number the ledger rows carry.
int localBranchNumber();
// The operator the ledger rows carry as USERID: the session's user, 0
// before a login (the demo set-up writes its rows as nobody).
int postingUserId();

// An amount in a tender's currency brought to the base currency: amount /
// rate straight to two decimals, halves to the even digit. A rate of 0
// throws "Division by zero".
Money baseAtRate(Money amount, Rate rate);

}  // namespace qm::ledger
