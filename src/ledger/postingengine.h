#pragma once
// The ledger posting engine: the only way rows reach ACC_GLTRANSACTIONS.
//
// Every money-moving document posts through these routines while it saves:
//
//   Transaction tx(db);                       // the document's own transaction
//   ... write TRANSACTIONS rows, balances ...
//   PostTranTypeJournal(db, tranType, cost, total - vat, total, vat, discount, 0,
//                       date, "SLS-", transNo, "Sale");
//   for (tender : tenders) {
//       qint64 journal = 0; int line = 0;
//       PostTenderJournal(db, journal, line, tender.type, tender.amount, tender.rate,
//                         date, "SLS-", tender.reference, transNo, "Sale", "DR");
//   }
//   // rows no setup gives (a debtor's sub-account):
//   const qint64 own = NextJournalID(db);
//   WriteGLTransaction(db, {branch, own, 1, transNo, date, GetAccPeriodID(db, date),
//                           debtorGlAccount, 0, 0, "Acc-Sale", "SLS-" + no, total, 0, 1});
//   tx.commit();
//
// Each routine joins the caller's transaction (qm::Transaction nests) and
// throws qm::AppError on any failure: the caller's save then fails as a whole
// and rolls back, so a document is never kept without its journals nor a
// journal without its document. The engine never checks that a journal
// balances; it posts what the setups and the caller give it.
//
// Journal numbers come from CONTROLS.NEXTJOURNALID through one atomic update
// (qm::Counters), so two tills never share a journal. Line 1 of the setup
// journals is left to callers' own rows; PostTranTypeJournal numbers its rows
// from 2 (every setup row uses a number, also when it posts nothing) and
// PostTenderJournal writes line 2.
//
// Cost types (the six amount slots of a transaction type's setup):
//   1 cost value of the goods    2 value before VAT    3 VAT
//   4 discount                   5 amount paid/received 6 gross total incl. VAT
// PostTranTypeJournal takes them in the order 1, 2, 6, 3, 4, 5.
//
// Statements are kept prepared on the connection and each journal is written
// with one multi-row insert, so a sale's postings cost a handful of round trips.

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QVector>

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
};

// Inserts one ledger row with exactly these values, the operator (UserId) and
// the time of the insert.
void WriteGLTransaction(DbConnection& db, const GLRow& row);
// The same for several rows in one statement (one journal's rows).
void WriteGLTransactions(DbConnection& db, const QVector<GLRow>& rows);

// Posts a document's journal through the setup of its transaction type: one
// row per setup row with that row's cost-type amount on its side ("DR"/"CR" in
// any case; another side posts nothing), zero amounts skipped. A type without
// setup rows posts nothing and takes no journal number. Returns the journal
// number taken, 0 when none. `unused` has no effect (callers pass 0).
qint64 PostTranTypeJournal(DbConnection& db, int tranType, Money costType1, Money costType2, Money costType6,
                           Money costType3, Money costType4, Money costType5, const QDate& postingDate,
                           const QString& refPrefix, qint64 transNo, const QString& details, int unused = 0);

// Posts one tender's money on the cash-book account of the tender's setup (its
// first row), on the side the caller names ("DR" or "CR"; another side writes
// both amounts 0). A zero amount still writes its row. When the tender has a
// setup row, `journalId` holds the new journal number and `lineNo` 2
// afterwards; otherwise nothing is posted and both keep their values.
// `tenderReference` has no effect. Returns true when a row was written.
bool PostTenderJournal(DbConnection& db, qint64& journalId, int& lineNo, int tenderType, Money amount, Rate exchangeRate,
                       const QDate& postingDate, const QString& refPrefix, const QString& tenderReference,
                       qint64 transNo, const QString& details, const QString& side);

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

// LocalBranchNo as the 16-bit number the ledger rows carry.
int localBranchNumber();

}  // namespace qm::ledger
