#pragma once
// The ledger account pick list's query: accounts whose name begins with the
// search text (its % and _ act as wildcards), by name and then number.

#include <QString>
#include <QVector>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

struct AccountHit {
    QString accountId;
    QString accountNo;
    QString accountName;
};

// glAccountsOnly reads VIEW_GLACCACCOUNTNAMES (the accounts a general-ledger
// line may post to), else VIEW_ACCACCOUNTNAMES (every account).
QVector<AccountHit> searchAccounts(DbConnection& db, const QString& namePrefix, bool glAccountsOnly);

}  // namespace qm::ledger
