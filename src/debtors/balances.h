#pragma once
// The one writer of a debtor's running balance (DEBTOR_BALS.CURRENT_BALANCE):
// every document that moves an account's balance adds its amount here, by a
// relative update inside the document's transaction.

#include "core/money.h"

#include <QDate>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// What to do when the account has no balance row.
enum class MissingBalance {
    Refuse,  // nothing written; changeBalance answers false
    Create,  // a row with an opening balance of 0 and this change (another
             // workstation adding it meanwhile: its row takes the change)
};

// Adds `change` to the account's current balance (an empty balance counts as
// 0). False when the row is missing and `ifMissing` refuses.
bool changeBalance(DbConnection& db, int accountId, const Money& change, MissingBalance ifMissing = MissingBalance::Refuse);

// The account's balance now becomes its opening balance as at `cutOff`, as
// the close of a period leaves it (what the interest charge and the
// settlement discount read). False when the account has no balance row.
bool carryBalanceForward(DbConnection& db, int accountId, const QDate& cutOff);

}  // namespace qm::debtors
