#pragma once
// Debtor accounts as another branch sends them: the branch exchange's typed
// writer of DEBTORS and of a new account's balance row, inside the import's
// transaction.

#include "core/money.h"

#include <QDate>
#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// An account as it arrives, keyed by its id alone (the same account in
// every branch).
struct ExchangedDebtor {
    qint32 accountId = 0;
    qint32 classCode = 0;
    QString firstName, surname, idNo, title, street, area, city, tel;
    Money creditLimit;
    QString employer;  // EMP_NAME
    qint16 onHold = 0; // stored as sent: -1 for a blocked account
    QString email;
    QDate changed;     // TIMETRANS, the sender's day of the change
};

// Adds the account or overwrites the one of that id in every column sent;
// the employer's address and telephone and the reference person are
// emptied, the account number, cellphone, tender, ledger and link columns
// stay (a new account has the table's defaults). A new account gets a
// balance row of zero balances over the last debtor period
// (CONTROLS.FIRSTDAY to LASTDAY) unless one is there already; a known
// account's balance row is never touched. USERID becomes `userId`.
void saveExchangedDebtor(DbConnection& db, const ExchangedDebtor& d, int userId);

}  // namespace qm::debtors
