#pragma once
// Set-offs between branches: one money row a save, under a set-off type (a
// TRANTYPE of module 'IBTSETOFF'), naming the other branch, with a new
// transaction number and a number from the purchase-document counter, in one
// transaction. No stock moves, no tender record, no journal, no printout.
// A zero or negative amount needs an administrator other than the operator
// (where the branch says so).

#include "core/gates.h"
#include "core/messages.h"
#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::stock {

inline const QString kSetOffErrorTitle = QStringLiteral("IBT Setoff Error");

// The descriptions of the set-off types, as the type list shows them.
QStringList setOffTypeNames(DbConnection& db);

// Another branch (never the local one), with its address.
struct SetOffBranch {
    int number = 0;
    QString name, street, area, city;
};
// Nothing when the text is no branch number or no other branch has it.
std::optional<SetOffBranch> setOffBranch(DbConnection& db, const QString& numberText);

// The amount box's text as it shows once left: groups of thousands, two
// decimals, no digit before the point below one (".50"); text that is no
// number stays as it is.
QString setOffAmountText(const QString& text);

enum class SetOffField { None, Branch, Amount };

struct SetOffRefusal {
    QString text;
    QString title = kSetOffErrorTitle;
    SetOffField field = SetOffField::None;
    void show() const;
    bool operator==(const SetOffRefusal&) const = default;
};

struct SetOffEntry {
    QString branch;  // txtFromBranch
    QString type;    // cboTransType's text
    QDate effective;
    QString amount;  // txtAmount
    int userId = 0;
    int tillNo = 0;
    QString branchNo;  // this branch
    QDateTime at;
};

struct SavedSetOff {
    qint64 transNo = 0;
    qint64 docNo = 0;
    int productCode = 0;  // 9 for a type of the transfer-receipt category (8), else 10
    Money amount;
};

// The save, in the window's order: the amount a number, the branch another
// branch on file (for every amount), a zero or negative amount authorised
// (`authorise` shows the dialog and answers: an administrator, and with
// SETUP.AUTHORIZEDSTELSEWHERE not the operator), the type one of the
// set-off types by its exact description; then the row. Refusals write
// nothing and take no number; a database failure (also no CONTROLS row)
// throws AppError with nothing written.
std::variant<SavedSetOff, SetOffRefusal> SaveSetOff(DbConnection& db, const SetOffEntry& entry,
                                                    const std::function<AuthoriserAnswer()>& authorise);

}  // namespace qm::stock
