#pragma once
// What the creditor windows share: who writes (the session's user, till and
// branch), a refusal of a save, the supplier as the windows show it, and the
// reading of a typed supplier code and amount.

#include "core/messages.h"
#include "core/money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::creditors {

// The transaction type of a creditor payment as transactions management
// knows it: only rows of this type are deleted, and only their amount moves
// with a transfer.
inline constexpr int kCreditorPaymentType = 21;

// Who writes a document: the user, the till and the branch of the session.
struct Clerk {
    int userId = 0;
    int tillNo = 0;
    QString branchNo;
    // The session's (all empty without one).
    static Clerk ofSession();
};

// The control a refused save goes back to.
enum class FormField { None, Amount, Supplier, TransType, Description };

// A save that a check refused: its box and the control to go back to.
struct Refusal {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::Warning;
    FormField field = FormField::None;
    void show() const;
};

// Thrown inside a document's transaction to leave it with nothing written;
// the store that threw it hands the refusal back.
struct Refused {
    Refusal refusal;
};

// The refusal of a creditor document dated in a closed creditors period
// (reference/closedperiod.h): the creditors' words, stop icon.
Refusal closedPeriodRefusal();
// The check a store makes once it holds the supplier's balance row (the
// accounting periods shared before it): a day a year-end has closed,
// meanwhile or before, throws Refused with closedPeriodRefusal().
void checkOpenPeriod(DbConnection& db, const QDate& day);

// A supplier code as typed: a whole number (blanks around it allowed), or
// nothing.
std::optional<int> supplierCodeOf(const QString& text);

// The supplier as the windows show it.
struct SupplierShown {
    int code = 0;
    QString name;
    QString street;
    QString area;
    QString town;
};
// The supplier with the typed code (a whole number, matched exactly);
// nothing for an unknown code or a text that is no whole number.
std::optional<SupplierShown> findSupplier(DbConnection& db, const QString& codeText);

// An amount box's text: the amount it reads as (sign, point and thousands
// separators allowed), or nothing when it is no number.
std::optional<Money> amountOf(const QString& text);
// The text an amount box shows once left: a number rewritten
// "###,###,###,##0.00"; nothing when the text is no number.
std::optional<QString> amountShown(const QString& text);

}  // namespace qm::creditors
