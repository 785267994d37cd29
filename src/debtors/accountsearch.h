#pragma once
// The account chooser's logic: which accounts it offers, the look-up of one
// account with its current balance and available credit, and what its OK
// hands back to the window that opened it, through the program-wide values.
//
// Contract for callers: set AccountSearchFromSales, AccountSearchReturnsNumber
// and AccountSearchFromQuotation, show "frmAccountSearch" modally, then read
//   number mode:         SearchString (the account number, "" for none)
//   sales mode:          salesScreenFields()  (control name -> value)
//   quotation mode:      quotationFields()
//   debtor-account mode: SelectedAccountNo
// AccountChosen says whether OK (true) or Cancel/close (false) ended it.

#include "core/money.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

enum class ChooserMode { Sales, Number, Quotation, DebtorAccount };
// The mode the three program-wide values give, in the order they are tested.
ChooserMode chooserMode();
// AccountSearchFromSales: only accounts not on hold are offered.
bool chooserSalesFlag();

struct ChooserListRow {
    QString accountNo, surname, firstName, title, street, area, city, tel;
    QString sortKey;    // the folded surname the list is ordered by
    int accountId = 0;  // ties in the surname order go by account id
};

// The fields of the shown account, as the chooser shows them.
struct ChooserAccount {
    int accountId = 0;
    int glAccountId = 0;
    QString accountNo, classCode, firstName, surname, idNo, title, street, area, city, tel, email;
    Money creditLimit;
    Money currentBalance;
    Money available;
    bool onHold = false;
    Rate tenderRate = Rate(1);
};

// Accounts whose surname begins with the text, system accounts left out and,
// with onlyNotOnHold, accounts on hold too; by surname (folded), then account.
QList<ChooserListRow> chooserList(DbConnection& db, const QString& surnamePrefix, bool onlyNotOnHold);
// The same a page at a time: at most `rows` accounts after the row `after`
// (from the start when null), found through the surname index.
QList<ChooserListRow> chooserPage(DbConnection& db, const QString& surnamePrefix, bool onlyNotOnHold, const ChooserListRow* after,
                                  int rows);
// The number of the first account by surname that begins with the text and has a balance row.
std::optional<QString> firstSurnameMatch(DbConnection& db, const QString& surnamePrefix, bool onlyNotOnHold);
// The account with exactly this number (letter case aside) that has a balance
// row, with its balance walked from the last ageing day to today.
std::optional<ChooserAccount> lookUpChooserAccount(DbConnection& db, const QString& accountNo, bool onlyNotOnHold);
// TENDEREXCHANGE of a type, 1 when the type does not exist.
Rate GetTenderExchangeRate(DbConnection& db, int tranType);
// Whether the account is on hold now (a missing account counts as on hold).
bool isAccountOnHold(DbConnection& db, int accountId);

// Resets the chooser's hand-over values when it opens.
void chooserOpened();
// OK: hands the shown account (or none) to the caller of the current mode.
// In sales mode an account that is on hold by now is refused with the
// warning "This account is on hold and may not have sales processed" and no
// account is handed on. Clears AccountSearchFromSales.
void chooserAccepted(DbConnection& db, const std::optional<ChooserAccount>& shown);
// Cancel or closing: nothing is handed on; SearchString keeps its value.
// Cancel in debtor-account mode empties the caller's fields; closing from the
// title bar writes nothing at all.
enum class ChooserEnd { Ok, Cancel, Closed };
void chooserCancelled(ChooserEnd how = ChooserEnd::Cancel);
// How the chooser last ended.
ChooserEnd lastChooserEnd();

// What the point-of-sale screen puts into its controls after a sales-mode OK
// (the value of "txtTendered.enabled" is a bool from SaleLineCount).
QMap<QString, QVariant> salesScreenFields();
// What the quotation window puts into its controls after a quotation-mode OK.
QMap<QString, QVariant> quotationFields();

// The debtor pick list: ACCOUNTID, ACCOUNTNO, SURNAME, FIRSTNAME, STREET,
// AREA of every debtor whose surname begins with the text, by surname and name.
QList<QStringList> debtorNamesList(DbConnection& db, const QString& surnamePrefix);

}  // namespace qm::debtors
