#pragma once
// A debtor's own ledger sub-account under the debtors' main ledger account.
// This is the one place the debtor subsystem creates ledger accounts; the
// rule that gives an account one is the ledger's (ledger/partyaccounts.h).

#include "debtors/debtoraccounts.h"

#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// The next sub-account number under a main account: "001" when it has only
// its header (or nothing), otherwise the highest sub-number plus one, at
// least three digits ("042", "1000" after "999").
QString NextDebtorSubAccountNo(DbConnection& db, const QString& mainAccount);

// Creates the sub-account (ACC_ACCOUNTNAMES and ACC_ACCOUNTBALS rows, through
// the chart of accounts) named `name` and returns its ACCOUNTID; 0 when this
// database has no chart of accounts. Runs inside the caller's transaction;
// safe against another workstation creating an account at the same moment.
int createDebtorLedgerAccount(DbConnection& db, const QString& mainAccount, int accountTypeId, const QString& name);

// The account's own ledger account, the one every document posts the
// debtor's rows on (a sale, a payment or a return on account, a delivery put
// on the account, a medical aid's remittance and day-end charge): the
// account its row names when the chart holds it; for an account without one
// (GLACCOUNTID 0, empty, or an id the chart does not hold, as an account taken
// in from another branch or an import arrives) a new sub-account named
// surname, blank, first name, opened under the debtors' main account and
// type (`setup`, the settings row's when not given) and stored on its row.
// Documents ask for it after their stock lines and the earlier documents
// they settle, before the account's balance; the back-fill of accounts
// without one (backfillLedgerAccounts) goes through it too. Joins the
// caller's transaction; 0 when no account has the id.
qint64 debtorLedgerAccount(DbConnection& db, int accountId, const std::optional<DebtorLedgerSetup>& setup = std::nullopt);

}  // namespace qm::debtors
