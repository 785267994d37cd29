#pragma once
// What the account chooser ("frmAccountSearch") is handed and hands back when
// it is opened with WindowRegistry::openModal(kAccountSearch, mode). The mode
// says who opens it:
//   Sales          the till: only accounts not on hold are offered, F5
//                  captures corporate member details, and an account put
//                  on hold meanwhile is refused at OK;
//   Number         a window that wants the account number (debtor payments):
//                  only accounts not on hold are offered;
//   Quotation      the quotation window;
//   DebtorAccount  the debtor account window, whose fields Cancel empties.
// It hands back:
//   std::nullopt           Cancel or closing the window: nothing was chosen;
//   a value with none()    OK while no account was shown (the caller empties
//                          its account fields);
//   any other value        OK on the shown account.

#include "core/money.h"
#include "core/windowref.h"

#include <QString>

#include <optional>

namespace qm::debtors {

enum class ChooserMode { Sales, Number, Quotation, DebtorAccount };
// Whether the chooser opened so offers only accounts not on hold.
inline bool chooserOnlyNotOnHold(ChooserMode mode) { return mode == ChooserMode::Sales || mode == ChooserMode::Number; }

struct ChosenAccount {
    int accountId = 0;
    int glAccountId = 0;       // the account's ledger sub-account, 0 when it has none
    QString accountNo;
    QString surname;
    QString firstName;
    QString street;
    QString area;
    QString city;
    QString email;
    Money currentBalance;      // walked from the last ageing day to today
    Money available;           // credit limit less the current balance, never below 0
    Rate tenderRate = Rate(1); // exchange rate of the account's default tender

    bool none() const { return accountNo.isEmpty(); }
    // "Surname  First" and "Street    Area", as the sales and quotation screens show them.
    QString nameLine() const { return surname + QStringLiteral("  ") + firstName; }
    QString addressLine() const { return street + QStringLiteral("    ") + area; }
};

inline constexpr WindowRef<ChosenAccount, ChooserMode> kAccountSearch{"frmAccountSearch"};

// The same chooser as the till opens it: the account as above (nothing when
// the operator gave up), and the corporate member details captured with F5
// in the delivery prompt, handed back whether or not an account was then
// chosen (nothing when none were captured).
struct TillAccountChoice {
    std::optional<ChosenAccount> account;
    std::optional<QString> corporateMember;
};
inline constexpr WindowRef<TillAccountChoice, ChooserMode> kTillAccountSearch{"frmAccountSearch"};

// The same chooser as the debtor account window opens it: how it ended (OK,
// Cancel, which empties the caller's fields, or the title bar's close box,
// which leaves them) and, after OK, the account as above.
enum class ChooserEnd { Ok, Cancel, Closed };
struct ChooserEnding {
    ChooserEnd end = ChooserEnd::Closed;
    std::optional<ChosenAccount> account;
};
inline constexpr WindowRef<ChooserEnding, ChooserMode> kAccountSearchEnding{"frmAccountSearch"};

// The account the chooser shows, handed to the windows it opens on it: the
// account history and the medical-aid claim export.
struct AccountShown {
    QString accountNo;
    int accountId = 0;
};
inline constexpr WindowRef<void, AccountShown> kAccountHistory{"frmAccHistory"};
inline constexpr WindowRef<void, AccountShown> kDebtorEdiExport{"frmDebtorEdiExport"};

}  // namespace qm::debtors
