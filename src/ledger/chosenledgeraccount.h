#pragma once
// A ledger account as the account pick list ("frmAccGLSearch") lists it and
// hands it back when it is opened with
// WindowRegistry::openModal(kAccGLSearch): nothing after Esc or closing the
// list, else the chosen account.

#include "core/windowref.h"

#include <QString>

namespace qm::ledger {

struct ChosenLedgerAccount {
    int accountId = 0;
    QString accountNo;    // "MMM-SSS"
    QString accountName;
};

inline constexpr WindowRef<ChosenLedgerAccount> kAccGLSearch{"frmAccGLSearch"};

}  // namespace qm::ledger
