#pragma once
// The cash book: receipts into, or payments out of, one cash-book account
// (a sub-account marked ISCASHACC) captured as a journal of the shared
// journal store. Each line names another account ("GL" a ledger account,
// "AR" a debtor, "AP" a supplier) and one amount; the cash-book account is
// the other side of every line. Posting writes per line a row on the line's
// own account and on the cash control account (SETUP.CASHCONTROLACCOUNT),
// both in the base currency, a row on the cash-book account in its tender's
// currency at the tender's rate, and for "AR"/"AP" lines the debtor or
// creditor ledger row.
//
//   const CashBookHeader h = CashBook::header(db, accountId);     // number, name, balance
//   CheckedCashBookLine c = CashBook::checkLine(db, entry, paymentsTotal, h.balance);
//   const auto saved = CashBook::save(db, journalId, accountId, lines, who);   // one transaction
//   CashBook::post(db, saved.journalId, accountId, rate, lines, who);          // one transaction
//
// Refusals show their message and return a result; failures throw AppError
// and leave the store and the ledgers as they were.

#include "core/money.h"
#include "ledger/journalcapture.h"
#include "ledger/journalstore.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

// The title of the cash book's refusals.
inline const QString kCashBookErrorTitle = QStringLiteral("Cashbook Error");

// A cash-book account as the chooser lists it.
struct CashBookAccount {
    int accountId = 0;
    QString accountNo;  // "MMM-SSS"
    QString accountName;
};

// The cash book's header: the account's number and name, and its balance
// (opening balance plus every ledger movement after the last ageing day).
struct CashBookHeader {
    QString accountNo;
    QString accountName;
    // Nothing when the account has no balance row (or no such account):
    // lines cannot be checked against the limit then.
    std::optional<Money> balance;
};

// The fields of the line in entry as typed.
struct CashBookLineEntry {
    QString date;  // as typed, day first (fmt::readDate)
    QString typeText;
    EntryAccount account;  // as resolved: ledger account, debtor, supplier, number shown
    QString details;
    QString ref;
    QString receipt;  // the line's debit
    QString payment;  // the line's credit
};

// A line that passed the checks, and the period its date gave (set as soon
// as the date is valid, also when a later check refuses the line).
using CheckedCashBookLine = CheckedLine;

class CashBook {
public:
    // The accounts a cash book may be opened on: marked as cash accounts,
    // not main accounts; by number.
    static QVector<CashBookAccount> accounts(DbConnection& db);

    // The header of a cash book. An account without a balance row gives an
    // empty number, name and balance.
    static CashBookHeader header(DbConnection& db, int accountId);
    // The account's ledger movements (debit minus credit) dated after the
    // last ageing day (1 January of this year without a CONTROLS row). An
    // empty ageing day shows the standard error box and counts nothing.
    static Money movementsSinceAgeing(DbConnection& db, int accountId);

    // The cash control account: SETUP.CASHCONTROLACCOUNT when it names a
    // ledger account; nothing without a SETUP row or with an unknown account.
    static std::optional<qint64> controlAccount(DbConnection& db);
    // The control account as the window shows it: the setting's text, "0"
    // without a SETUP row (after "Cashbook settings not set properly").
    static QString controlAccountText(DbConnection& db);

    // The exchange rate a cash-book account's tender gives (1 without one).
    static Rate tenderRate(DbConnection& db, int accountId);

    // Names the line's account from what was typed, by the line type's text:
    //   "GL"  MMM-SSS or B-MMM-SSS ("/" too), looked up by the numbers as
    //         typed, the cash-book account itself never found;
    //   "AR"  the text after a branch prefix goes to the debtor pick list;
    //   "AP"  the same with the supplier pick list; the supplier's name shown.
    // Returns the account fields as they now stand, or nothing when they stay
    // as they were. Messages as the capture shows them.
    static std::optional<EntryAccount> resolveAccount(DbConnection& db, int cashAccountId, const QString& typeText, const QString& typed,
                                                      const EntryAccount& current, const JournalPickers& pickers);

    // The checks of a line in their order, the first failure shown. The
    // payments already in the journal plus this payment may not pass the
    // balance; the refusal names the most that can still be paid. Amounts
    // that are not numbers count as 0. Without a balance the limit throws
    // "Invalid use of Null".
    static CheckedCashBookLine checkLine(DbConnection& db, const CashBookLineEntry& entry, Money paymentsTotal,
                                         const std::optional<Money>& balance);

    // AsStored: saved already as the lines stand; nothing written.
    enum class SaveResult { Saved, AsStored, NoLines, InvalidJournal, BeyondLimit };
    struct SaveOutcome {
        SaveResult result = SaveResult::Saved;
        qint64 journalId = 0;
        qint64 cashTransId = 0;
    };
    // Saves the lines, numbered 1, 2, 3 ..., under the open cash-book
    // account: a new journal takes NEXTJOURNALID and NEXTCASHTRANSID; a saved
    // one loses every stored row first and keeps both numbers. Refuses an
    // empty journal ("Journal Lines not adequate for posting"), a line
    // beyond the amounts' limit (naming it) and a posted or general journal
    // ("Invalid journal selected"). One stored already as the lines stand is
    // not written again (AsStored).
    static SaveOutcome save(DbConnection& db, std::optional<qint64> journalId, int cashAccountId, const QVector<JournalLine>& lines,
                            const JournalWriter& who);

    struct Stored {
        QVector<JournalLine> lines;  // account numbers as a reloaded line shows them
        qint64 cashTransId = 0;
        int cashAccountId = 0;
    };
    // A saved cash-book journal, its lines in order ("GL": branch-MMM-SSS,
    // "AR": the debtor's account number, "AP": the supplier's ledger account
    // id). A posted or general journal is refused with "Invalid journal
    // selected"; a number without rows gives no lines.
    static std::optional<Stored> load(DbConnection& db, qint64 journalId);

    // The preview of the unposted list (the data environment's cmdAccJournals).
    static void openPreview(qint64 journalId);

    enum class PostResult { Posted, NotSaved, InvalidJournal, NoControlAccount, DebtorGone, DebtorPeriodClosed, CreditorPeriodClosed,
                            RateRefused };
    // Why the exchange rate typed for a posting is refused: "Exchange Rate
    // must be numeric" (no number, a journal under way) or "Exchange Rate
    // must not be above 100,000" (a scan); nothing when it is taken.
    static std::optional<QString> rateRefusal(const QString& rateText, bool journalUnderWay);
    // Posts a saved journal under one new transaction number: per line, in
    // the line order, its rows with consecutive line numbers (see the file
    // comment), base amounts at `rate`. The stored lines are posted; a
    // journal without a number or rows, one stored under another cash book,
    // or lines that differ from the store are refused ("First save the
    // journal before you post"); no valid control account: "Cashbook
    // settings not set properly"; an "AR" line whose debtor's record is gone:
    // "The debtor account of line N no longer exists" (DebtorGone); one
    // posted on a day of a closed debtors period: the till's words
    // (DebtorPeriodClosed); a journal whose "AP" lines (and no "AR" line)
    // are posted so: the creditors' words (CreditorPeriodClosed); a rate
    // beyond an exchange rate's limit: "Exchange Rate must not be above
    // 100,000" (RateRefused), nothing written. Any failure rolls the whole
    // posting back.
    static PostResult post(DbConnection& db, std::optional<qint64> journalId, int cashAccountId, Rate rate,
                           const QVector<JournalLine>& shown, const JournalWriter& who);
};

}  // namespace qm::ledger
