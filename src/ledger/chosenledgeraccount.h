#pragma once
// A ledger account as the account pick list ("frmAccGLSearch") lists it and
// hands it back when it is opened with
// WindowRegistry::openModal<ChosenLedgerAccount>(): nothing after Esc or
// closing the list, else the chosen account.

#include <QString>

namespace qm::ledger {

struct ChosenLedgerAccount {
    int accountId = 0;
    QString accountNo;    // "MMM-SSS"
    QString accountName;
};

}  // namespace qm::ledger
