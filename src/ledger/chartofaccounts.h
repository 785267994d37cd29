#pragma once
// The chart of accounts: ledger accounts (ACC_ACCOUNTNAMES) with their
// opening-balance rows (ACC_ACCOUNTBALS), main accounts made on demand, new
// account ids, and the opening-balance journal of a new account.

#include "core/money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

// The next free account id: the highest plus 1 (1 for an empty chart). It
// reserves nothing; insertAccount() below takes it and retries when another
// till took the same id first.
int NewAccountID(DbConnection& db);

// Adds an account and its opening-balance row with a new id, inside the
// caller's transaction; returns the id. `cashBook` unset leaves ISCASHACC to
// the column's default. A supplier's or a debtor's sub-account is opened
// through ledger::openSubAccount (partyaccounts.h), which numbers it.
int insertAccount(DbConnection& db, const QString& mainNo, const QString& subNo, int typeId, const QString& name,
                  std::optional<bool> cashBook);

// Makes the main account (sub-number "000") of a main number when it is
// missing, with the type and name given; returns its id (0 when it existed).
int CreateMainAccount(DbConnection& db, const QString& mainNo, int typeId, const QString& name);

// The id of the account MMM-SSS that takes postings (never a main account),
// made with the type and name given, its main account too, when the number is
// not on file yet: what a journal setup needs to name.
int ensurePostingAccount(DbConnection& db, const QString& mainNo, const QString& subNo, int typeId, const QString& name);

struct Account {
    int id = 0;
    QString mainNo;
    QString subNo;
    QString typeId;  // as stored; may be empty or not a number
    QString name;
    bool cashBook = false;
};

// The account with this number (parts compared as text), or nothing.
std::optional<Account> findAccount(DbConnection& db, const QString& mainNo, const QString& subNo);
// True when the account has no opening-balance row in the ledger yet.
bool FindOpeningBalanceEntry(DbConnection& db, int accountId);
// The rate of the tender whose cash-book account this is; 1 when none.
Rate cashBookRate(DbConnection& db, int accountId);
// SETUP.CASHCONTROLACCOUNT, or nothing without a SETUP row.
std::optional<QString> cashControlAccount(DbConnection& db);

// What the "Account Names" window saves.
struct AccountForm {
    QString accountId;       // loaded account, "0" or empty for a new one
    QString typeId;          // chosen type id
    QString number;          // typed account number
    QString name;
    bool cashBook = false;
    QString openingBalance;  // empty counts as 0
    QString rate;            // empty counts as 1
};

enum class SaveField { None, Type, Number, Name };

struct SaveOutcome {
    bool saved = false;
    int accountId = 0;       // the account written
    qint64 journalId = 0;    // the opening-balance journal, 0 when none was posted
    SaveField focus = SaveField::None;  // where a refused save leaves the focus
};

// Checks and saves the account in one transaction: the main account when it is
// missing, the account, a new account's balance row, and a cash book's
// positive opening balance as its own row ("Opening Balance", in its currency
// at the rate typed), only while the account has none yet; nothing on the
// cash control account, where it would stand alone. A refusal shows its
// warning and writes nothing; any other failure throws.
SaveOutcome SaveAccount(DbConnection& db, const AccountForm& form);

}  // namespace qm::ledger
