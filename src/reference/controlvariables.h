#pragma once
// The control values an administrator may correct (frmControlVariables): the
// next transaction, department, location and product numbers, the interest
// percent, the minimum invoice print value, the debtor period, the VAT and tax
// numbers, the slip texts and the till cash-up point.

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reference {

struct ControlField {
    enum Kind { Whole, Amount, Date, Text };
    QString control;  // the window's control
    QString column;   // the CONTROLS column
    Kind kind;
};

class ControlVariables {
public:
    // In the order the window fills them.
    static const QList<ControlField>& fields();
    // The stored values by control name; nothing when CONTROLS has no row.
    static std::optional<QMap<QString, QVariant>> load(DbConnection& db);

    enum class SaveResult { Saved, NoRow };
    // Writes only the values the operator changed (control name -> typed text,
    // or a QDate for the period dates), so a counter that another till moved
    // on meanwhile is not wound back. All of them or none: a value the column
    // cannot take throws AppError 13 and nothing is written.
    static SaveResult save(DbConnection& db, const QMap<QString, QVariant>& changed);
};

}  // namespace qm::reference
