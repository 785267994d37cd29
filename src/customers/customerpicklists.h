#pragma once
// The rows of the three pick lists of the till's people (cash customers,
// sales people, lay-by accounts) and their hand-back through the
// program-wide SearchString and Selected... values.
//
// The search text is a value, never part of the statement: the surname test
// is a prefix taken literally (no wildcards, any letter case), the customer's
// loyalty barcode must equal the whole text. A customer is listed only with
// points movements; the balance is summed for the matched customers alone.
// Each list holds at most PickListCap rows.

#include <QList>
#include <QString>
#include <QStringList>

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

// A pick: the row's id into SearchString and its cells into the list's
// Selected... values. False, with SearchString and the list's values
// emptied, when the row's id is not a number.
bool handBackPick(PickListKind kind, const PickRow& row);
// Escape: SearchString emptied, the Selected... values kept.
void handBackNothing();

}  // namespace qm::pos
