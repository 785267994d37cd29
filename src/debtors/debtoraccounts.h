#pragma once
// Debtor accounts: finding, saving and deleting an account with its balance
// row and ledger sub-account, and the lists the account window offers.

#include "core/money.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

struct DebtorRecord {
    int accountId = 0;
    QString accountNo;
    int classCode = 1;
    QString title, firstName, surname, idNo, street, area, city, tel, email, linkAccountNo;
    Money creditLimit;
    bool onHold = false;
    int defaultTenderType = 8;
    int glAccountId = 0;
};

// The debtors' main ledger account and the type of their sub-accounts (SETUP).
struct DebtorLedgerSetup {
    QString mainAccount;
    int accountTypeId = 0;
};
DebtorLedgerSetup readDebtorLedgerSetup(DbConnection& db);

// True for the system accounts: numbers beginning "Sys" in any case.
bool isSystemAccountNo(const QString& accountNo);

// The account with exactly this number (letter case aside); never a system account.
std::optional<DebtorRecord> findDebtorByNumber(DbConnection& db, const QString& accountNo);

QStringList classNames(DbConnection& db);
std::optional<QString> classNameOf(DbConnection& db, int classCode);
// The class of that name, 1 when no class has it.
int classCodeByName(DbConnection& db, const QString& name);
// The type id of a tender name, 8 when there is none.
int tenderIdByName(DbConnection& db, const QString& tenderName);
std::optional<QString> tenderNameOf(DbConnection& db, int tranType);

// The highest account id plus one (1 for an empty table).
int NextDebtorAccountID(DbConnection& db);

// Creates the ledger sub-account named `name` for a debtor; 0 when the chart
// of accounts is not there.
int CreateDebtorGLAccount(DbConnection& db, const DebtorLedgerSetup& setup, const QString& name);

// Checks in the order the window reports them; empty when the account may be saved.
QString validateDebtor(const QString& accountNo, const QString& classCodeText, const QString& surname,
                       const QString& street, const QString& creditLimitText);

// Saves the account: a new one (no account of that number) gets the next id,
// its ledger sub-account and a zero balance row, and is marked as made here
// under a new record key (Counters::newRecordKey; the branch exchange carries
// it to the central branch by it); an existing one keeps its number, id and
// sub-account. One transaction, stamped with the user given.
// Returns the account id.
int saveDebtor(DbConnection& db, const DebtorLedgerSetup& setup, const DebtorRecord& rec, int userId);

// Of these account ids, those whose DEBTORS row is there, in order, each
// once. A deleted account leaves its balance row and its rows behind: a
// writer that charges or credits accounts it did not look up itself (the day
// end's medical-aid charge, the period runs) charges none that is gone.
QList<int> existingAccounts(DbConnection& db, const QList<int>& accountIds);

// The scripts whose medical aid's part is still to be charged to the account
// (the account is the society's, MEDICALAIDSOCIETIES.ACCOUNTID), by number:
// the day end charges them to it, so the account may not be deleted.
QList<int> scriptsDueOn(DbConnection& db, int accountId);

// Deleting an account (only its DEBTORS row: its balance row, ledger
// sub-account and rows stay, and its id is never handed out again). The
// checks are made again in the delete's transaction, holding the account's
// row and then its balance row, which every document that moves the balance
// holds too: a charge saved meanwhile is seen in the balance, and one that
// waited finds the account gone.
struct DebtorDeletion {
    enum class Outcome { Deleted, NotFound, HasBalance, ScriptsDue, JournalsUnposted };
    Outcome outcome = Outcome::NotFound;
    Money balance;         // HasBalance: the balance as its rows make it (balanceByRows)
    QList<int> scripts;    // ScriptsDue: the scripts still to be charged to it
    QList<qint64> journals;  // JournalsUnposted: the saved journals (general or
                             // cash book) whose "AR" lines name it, not yet posted
};
// What stops the account from being deleted, as the window asks before its
// question: HasBalance, ScriptsDue or JournalsUnposted; Deleted when nothing
// does (nothing is deleted here), NotFound without such an account.
DebtorDeletion deletionCheck(DbConnection& db, const QString& accountNo);
// The checks again, then the delete, in one transaction.
DebtorDeletion deleteDebtorAccount(DbConnection& db, const QString& accountNo);
// The refusal the window shows for a check that stopped the delete; empty
// for Deleted and NotFound.
QString deletionRefusal(const DebtorDeletion& d);

// Deletes only the DEBTORS row of the account with exactly that number;
// false when there is none or a check stops it (deleteDebtorAccount).
bool deleteDebtor(DbConnection& db, const QString& accountNo);

// Gives a ledger sub-account to every account still holding GLACCOUNTID 0,
// in surname order, each through debtorLedgerAccount (ledgerlink.h), the
// routine every document asks, in its own transaction; returns how many were
// given one.
int backfillLedgerAccounts(DbConnection& db, const DebtorLedgerSetup& setup);

}  // namespace qm::debtors
