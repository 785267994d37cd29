#pragma once
// Debtor accounts as another branch sends them: the branch exchange's typed
// writer of DEBTORS and of a new account's balance row, inside the import's
// transaction; and the account numbers of the accounts that arrive without
// one a user can find.

#include "core/changestamp.h"
#include "core/money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// An account as it arrives, keyed by its id alone (the same account in
// every branch).
struct ExchangedDebtor {
    qint32 accountId = 0;
    // The number the sending branch gives it; empty from a sender that does
    // not say (a file of an earlier version).
    QString accountNo;
    qint32 classCode = 0;
    QString firstName, surname, idNo, title, street, area, city, tel;
    Money creditLimit;
    QString employer;  // EMP_NAME
    qint16 onHold = 0; // stored as sent: -1 for a blocked account
    QString email;
    QDate changed;     // TIMETRANS, the sender's day of the change
    // Where and when the account was last changed, as the sender knows it;
    // not known from a sender of an earlier version.
    ChangeStamp stamp;
};

// What saving a received account did.
struct SavedDebtor {
    bool added = false;      // the account is new here
    bool written = false;    // its details were written (see `onlyNewer`)
    QString accountNo;       // its number here
    // An account without a number here was given one (new, or one taken in
    // before without a number): the account that holds the number sent, when
    // one does; nothing when the number sent was free (or none was sent).
    bool numbered = false;
    std::optional<QString> numberHeldBy;  // "Brian Otieno"
    // The account here was changed after the change sent: it stayed as it
    // is, and this is its own change.
    std::optional<ChangeStamp> kept;
};

// Adds the account or overwrites the one of that id in every column sent;
// the employer's address and telephone and the reference person are
// emptied, the account number, cellphone, tender, ledger and link columns
// stay (a new account has the table's defaults). An account without a
// number here (a new one, or one an earlier version took in) gets the number
// sent where no other account has it, else a free one (freeAccountNumber):
// every account is found by its number like any other. A new account gets a
// balance row of zero balances over the last debtor period
// (CONTROLS.FIRSTDAY to LASTDAY) unless one is there already; a known
// account's balance row is never touched. USERID becomes `userId`.
// A known account's details are written only when the change sent is later
// than the one the account carries here, or the very same (changeThatStands);
// an older one leaves it as it is, `kept`. A line without a stamp (an earlier version's) is older than a
// stamped change of its day or after; with `onlyNewer` (a file older than
// one already taken in from the same branch) it is written only when the
// day sent is after the account's own day of change here.
SavedDebtor saveExchangedDebtor(DbConnection& db, const ExchangedDebtor& d, int userId, bool onlyNewer = false);
// Its two halves: the account added as above, or nothing when an account of
// its id is here (added by another workstation meanwhile too); and a known
// account written over as above.
std::optional<SavedDebtor> addExchangedDebtor(DbConnection& db, const ExchangedDebtor& d, int userId);
SavedDebtor overwriteExchangedDebtor(DbConnection& db, const ExchangedDebtor& d, int userId, bool onlyNewer = false);

// An account number no account here has, for the account of `accountId`:
// `wanted` when it is one (at most 8 characters, not a system account's) and
// free, else "A" and the id in five digits or more ("A00009"), then "B..."
// and on to "Z...", then the first free of "X0000001" on.
QString freeAccountNumber(DbConnection& db, const QString& wanted, qint32 accountId);

// Gives each account without a number (Null or blank; the exchange of
// earlier versions took accounts in so) a free one; returns how many.
int numberAccountsWithoutNumber(DbConnection& db);

}  // namespace qm::debtors
