#pragma once
// The control values an administrator may correct (frmControlVariables): the
// next transaction, department, location and product numbers, the interest
// percent, the minimum invoice print value, the debtor period, the VAT and tax
// numbers, the slip texts and the till cash-up point.

#include "core/figures.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reference {

// The values the window edits.
enum class ControlField {
    TransNo,
    Interest,
    MinPrintValue,
    NextDeptNo,
    NextLocationNo,
    NextProductNo,
    PeriodStart,
    PeriodEnd,
    VatRegNo,
    TinNo,
    SlipMessageTop,
    SlipMessage,
    TillCashUp,
};

// A value's CONTROLS column and how it is typed; a figure's kind and the
// words its refusal names it by, where its box takes a figure.
struct ControlColumn {
    enum Kind { Whole, Amount, Date, Text };
    ControlField field;
    QString column;
    Kind kind;
    std::optional<Figure> figure = std::nullopt;
    QString words = {};
};

class ControlVariables {
public:
    // In the order the window fills them.
    static const QList<ControlColumn>& fields();
    // The stored values; nothing when CONTROLS has no row.
    static std::optional<QMap<ControlField, QVariant>> load(DbConnection& db);

    enum class SaveResult { Saved, NoRow, Refused };
    // Writes only the values the operator changed (typed text, or a QDate for
    // the period dates), so a counter that another till moved on meanwhile is
    // not wound back. All of them or none: a figure beyond its kind's limit,
    // or a number or an amount typed as no number, is refused in its words
    // ("Next Product No must be numeric", "Control Variables Error"), its
    // field in `refused`, and nothing is written (Refused).
    static SaveResult save(DbConnection& db, const QMap<ControlField, QVariant>& changed, ControlField* refused = nullptr);
};

}  // namespace qm::reference
