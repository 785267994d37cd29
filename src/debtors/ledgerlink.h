#pragma once
// A debtor's own ledger sub-account under the debtors' main ledger account.
// This is the one place the debtor subsystem creates ledger accounts.

#include <QString>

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

}  // namespace qm::debtors
