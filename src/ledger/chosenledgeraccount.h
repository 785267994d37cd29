#pragma once
// A ledger account as the account pick list ("frmAccGLSearch") lists it and
// hands it back when it is opened with
// WindowRegistry::openModal(kAccGLSearchFor, search): nothing after Esc or closing the
// list, else the chosen account.

#include "core/windowref.h"

#include <QString>

namespace qm::ledger {

struct ChosenLedgerAccount {
    int accountId = 0;
    QString accountNo;    // "MMM-SSS"
    QString accountName;
};

// What the list is handed when a caller opens it with its search typed:
//   WindowRegistry::instance().openModal(kAccGLSearchFor, LedgerAccountSearch{typed, false})
// It then lists the accounts whose name begins with the text.
struct LedgerAccountSearch {
    QString namePrefix;
    bool glAccountsOnly = false;  // VIEW_GLACCACCOUNTNAMES instead of every account
};
inline constexpr WindowRef<ChosenLedgerAccount, LedgerAccountSearch> kAccGLSearchFor{"frmAccGLSearch"};

}  // namespace qm::ledger
