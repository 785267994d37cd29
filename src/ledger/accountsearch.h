#pragma once
// The ledger account pick list's query: accounts whose name begins with the
// search text (its % and _ act as wildcards), by name and then number.

#include "ledger/chosenledgeraccount.h"

#include <QString>
#include <QVector>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

// glAccountsOnly reads VIEW_GLACCACCOUNTNAMES (the accounts a general-ledger
// line may post to), else VIEW_ACCACCOUNTNAMES (every account).
QVector<ChosenLedgerAccount> searchAccounts(DbConnection& db, const QString& namePrefix, bool glAccountsOnly);

}  // namespace qm::ledger
