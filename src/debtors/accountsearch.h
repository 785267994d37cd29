#pragma once
// The account chooser's logic: which accounts it offers, the look-up of one
// account with its current balance and available credit, and what its OK
// hands back to the window that opened it.
//
// Callers open "frmAccountSearch" with WindowRegistry::openModal(kAccountSearch,
// mode) and take the typed result (see chosenaccount.h).

#include "core/money.h"
#include "core/windowref.h"
#include "debtors/chosenaccount.h"

#include <QList>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

struct ChooserListRow {
    QString accountNo, surname, firstName, title, street, area, city, tel;
    QString sortKey;    // the folded surname the list is ordered by
    int accountId = 0;  // ties in the surname order go by account id
};

// The fields of the shown account, as the chooser shows them: what OK hands
// back, and what the chooser only shows.
struct ChooserAccount : ChosenAccount {
    QString classCode, idNo, title, tel;
    Money creditLimit;
    bool onHold = false;

    const ChosenAccount& chosen() const { return *this; }
};

// Accounts whose surname begins with the text, system accounts left out and,
// with onlyNotOnHold, accounts on hold too; by surname (folded), then account.
QList<ChooserListRow> chooserList(DbConnection& db, const QString& surnamePrefix, bool onlyNotOnHold);
// The same a page at a time: at most `rows` accounts after the row `after`
// (from the start when null), found through the surname index.
QList<ChooserListRow> chooserPage(DbConnection& db, const QString& surnamePrefix, bool onlyNotOnHold, const ChooserListRow* after,
                                  int rows);
// The number of the first account listed for the text (chooserList's first).
std::optional<QString> firstSurnameMatch(DbConnection& db, const QString& surnamePrefix, bool onlyNotOnHold);
// The account with exactly this number (letter case aside), with its balance
// walked from the last ageing day to today. An account without a balance row
// (one an import or SQL made) counts from 0: the first document on it (a
// sale, a payment, a journal...) makes the row.
std::optional<ChooserAccount> lookUpChooserAccount(DbConnection& db, const QString& accountNo, bool onlyNotOnHold);
// TENDEREXCHANGE of a type, 1 when the type does not exist.
Rate GetTenderExchangeRate(DbConnection& db, int tranType);
// Whether the account is on hold now (a missing account counts as on hold).
bool isAccountOnHold(DbConnection& db, int accountId);

// OK: what the chooser hands back for the shown account (none() when no
// account is shown). In sales mode an account that is on hold by now is
// refused with the warning "This account is on hold and may not have sales
// processed"; none is then handed back. An account without a balance row is
// handed back like any other.
ChosenAccount chooserAccepted(DbConnection& db, ChooserMode mode, const std::optional<ChooserAccount>& shown);
// Cancel or closing: no account is handed back (kAccountSearchEnding says
// which of the two it was).

// One row of the debtor pick list.
struct DebtorNameRow {
    int accountId = 0;
    QString accountNo, surname, firstName, street, area;
};
// What the debtor pick list ("frmDebtorNames") is handed when a caller opens
// it with the surname typed:
//   WindowRegistry::instance().openModal(kDebtorNames, DebtorSearch{typed})
// It hands back the chosen debtor's row.
struct DebtorSearch {
    QString surnamePrefix;
};
inline constexpr WindowRef<DebtorNameRow, DebtorSearch> kDebtorNames{"frmDebtorNames"};
// Every debtor whose surname begins with the text, by surname and name.
QList<DebtorNameRow> debtorNamesList(DbConnection& db, const QString& surnamePrefix);

}  // namespace qm::debtors
