#pragma once
// The ledger account pick list's query: accounts whose name begins with the
// search text (its % and _ act as wildcards), by name and then number; and
// what the pick list hands on to the program-wide values.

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

// The pick list's hand-over to the journal capture, which reads it from
// SearchString: the chosen ACCOUNTID, or "" when the list was left with Esc
// or its heading row was picked.
void glAccountPicked(std::optional<int> accountId);

}  // namespace qm::ledger
