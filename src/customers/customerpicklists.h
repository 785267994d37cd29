#pragma once
// The rows of the three pick lists of the till's people (cash customers,
// sales people, lay-by accounts) and the person a list hands back, typed.
//
// The search text is a value, never part of the statement: the surname test
// is a prefix taken literally (no wildcards, any letter case), the customer's
// loyalty barcode must equal the whole text. A customer is listed only with
// points movements; the balance is summed for the matched customers alone.
// Each list holds at most PickListCap rows.

#include "core/money.h"
#include "core/windowref.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

enum class PickListKind { Customers, SalesPersons, LaybyAccounts };

constexpr int PickListCap = 500;

// One row as the grid shows it: the id first, then the data columns of the
// list (customers: surname, first name, street, area, city, cell phone,
// e-mail, points, barcode, client id; sales people: surname, first name,
// street, area, city, cell phone; lay-by: surname, first name, street, area,
// city, cell phone, e-mail, balance "###,###,###,##0.00", "True"/"False").
using PickRow = QStringList;

// What a pick list is handed as it opens: the text typed.
struct PickListSearch {
    QString text;
};

QList<PickRow> pickListRows(DbConnection& db, PickListKind kind, const QString& searchText, int cap = PickListCap);

// The person a list hands back: the row's number and the cells the list
// shows; what a list does not show stays empty.
struct PickedPerson {
    int id = 0;
    QString surname;
    QString firstName;
    QString street;
    QString area;
    QString city;
    QString cellPhoneNo;
    QString email;          // customers and lay-by accounts
    QString loyaltyBarcode;  // customers
    int clientId = 0;        // customers
    // Lay-by accounts: the balance (nothing when the account has none
    // recorded) and whether the account is active.
    std::optional<Money> laybyBalance;
    bool laybyActive = false;

    // "Surname First name", as the sale and the funding window show it.
    QString fullName() const { return surname + QLatin1Char(' ') + firstName; }
    // "Street Area".
    QString shortAddress() const { return street + QLatin1Char(' ') + area; }
};

// The row picked, typed; nothing when its number is not a number (the empty
// row of an empty list).
std::optional<PickedPerson> pickedOf(PickListKind kind, const PickRow& row);

// The three lists, each handed the text typed and handing back the person
// picked (nothing after Escape, F7 or the close box).
using PickListRef = WindowRef<PickedPerson, PickListSearch>;
inline constexpr PickListRef kCustomerPick{"frmCustomerSearch"};
inline constexpr PickListRef kSalesPersonPick{"frmSalesPersonSearch"};
inline constexpr PickListRef kLaybyPick{"frmLaybySearch"};
PickListRef pickListRef(PickListKind kind);

}  // namespace qm::pos
