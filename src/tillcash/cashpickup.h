#pragma once
// The cash pick-up: an amount of one tender taken out of the drawer during
// the trading day, saved as a document of category 5 (one TRANSACTIONS row,
// its tender record and one ledger journal) under a new transaction number,
// then its slip. The window gathers the typed texts; everything else is here.
//
// The save checks everything before it writes: a refused check shows its
// message and writes nothing. The counters, the rows and the journal are one
// transaction; the slip and the drawer follow the commit. The money leaves
// the drawer: the tender's cash-book account is credited with the amount in
// the tender's currency (line 2, the tender's rate) and the cash control
// account beside it with the base-currency value (line 1, rate 1); the
// pick-up type's journal setup names where the money goes (its rows take
// the base value as the amount paid out) and balances the control line. A
// tender without a cash-book account has no line 2; without the type's
// setup, or without a control account, the control line and that journal
// are left out (a control line alone would unbalance the ledger) and the
// cash book's row is all that is posted. All in the accounting period of
// the day.

#include "core/money.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

// The title of the pick-up's refusals.
inline const QString kPickUpErrorTitle = QStringLiteral("Cash Pick Up Error");

// A tender of the window's list.
struct PickUpTenderChoice {
    int tranType = 0;
    QString name;
};

// The tender the window has resolved for the pick-up in hand; none once a
// pick-up is saved.
struct PickUpTender {
    int tenderType = 0;  // 0: none resolved
    Rate rate;           // units of the tender per base unit
    bool refused = false;  // found, but not money in the drawer (said so)
};

// What the window holds when "&Give Cash" is pressed.
struct PickUpForm {
    QString tenderText;     // the tender box's text
    int listTenderId = 0;   // the id of the list entry shown, when the text is that entry's
    QString amount;         // amount out, in the tender's currency
    QString docNo;          // document number as typed
    QString comment;
    QString controlAccountId;
    int authorisedBy = 0;   // who authorised the window's opening (0: nobody)
};

struct SavedPickUp {
    qint64 transNo = 0;
    int tranType = 0;
    qint64 journalId = 0;
};

struct PickUpHooks {
    // The drawer before the slip's raw job; default: the receipt printer's kick.
    std::function<void()> openCashDrawer;
    // The tender named matched nothing ("Tender Type Not Found" was shown):
    // the window takes the operator back to the tender, the name selected.
    std::function<void()> tenderNotFound;
};

class CashPickUp {
public:
    // The window's tender list: the till's tenders (module POS) that are
    // money in the drawer (core/tenderuse.h), by name.
    static QList<PickUpTenderChoice> tenders(DbConnection& db);
    // The cash control account as the window shows it: "0" without a setup row.
    static QString controlAccountId(DbConnection& db);
    // The pick-up's transaction type: the first of category 5; 0 when none.
    static int tranType(DbConnection& db);

    // Resolves the tender box's text. An empty text is no tender (rate 1),
    // with no word: the save then says it has none. The list entry shown is
    // taken by its id; a typed name is matched exactly, whatever its letter
    // case. A name that matches nothing resolves to no tender and shows
    // "Tender Type Not Found" unless it is "COD RETURN"; a tender that is not
    // money in the drawer (core/tenderuse.h: loyalty points, COD OUT) is
    // refused in its words and resolves to no tender either. The result is
    // then false and the window keeps the operator at the tender.
    static bool resolveTender(DbConnection& db, const QString& text, int listTenderId, PickUpTender& tender);

    // Checks, saves and prints one pick-up. Nothing when a check refused it.
    // Once saved it is returned even when its slip or the drawer fails (shown
    // as a printing problem of the saved pick-up), so the window clears.
    static std::optional<SavedPickUp> save(DbConnection& db, const PickUpForm& form, PickUpTender& tender,
                                           const PickUpHooks& hooks = {});
};

// What the window's status line says once a pick-up is saved:
// "Pick-up <amount> <tender> saved as transaction <n>, Document No <d>", the
// document number as it was stored.
QString pickUpSavedText(const PickUpForm& form, const SavedPickUp& saved);

// A typed amount read as the money it shows (group separators allowed);
// nothing when it is no number.
std::optional<Money> typedAmount(const QString& text);

// An amount box's text once the operator leaves it: a number becomes
// "###,###,##0.00", other text stays as typed.
QString formatAmountText(const QString& text);

}  // namespace qm::tillcash
