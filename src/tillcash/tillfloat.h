#pragma once
// The till float: one standing amount of starting cash per operator
// (TILLFLOAT), set or replaced by a save, and the receipt the operator signs
// (Receipt.txt at the workstation's width, then the raw job "Till Float").
// A save writes no document, no ledger row and opens no drawer.

#include "core/money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

// The title of the float's refusals.
inline const QString kTillFloatErrorTitle = QStringLiteral("Till Float Error");

struct FloatOperatorChoice {
    int userId = 0;
    QString userName;
};

// An operator found by the look-up, with the float held now.
struct FloatOperator {
    int userId = 0;
    QString fullName;
    std::optional<Money> amount;  // nothing when the operator has no float
};

// What the window holds when "&Save" is pressed.
struct TillFloatForm {
    int operatorId = 0;  // 0: no operator found
    QString name;        // the name box, printed on the receipt
    QString amount;
};

struct TillFloatReceipt {
    QDate receivedOn;
    QString name;
    Money amount;
};

class TillFloat {
public:
    // The operator list: every user by user name.
    static QList<FloatOperatorChoice> operators(DbConnection& db);
    // The user of the list entry shown (listUserId), else the user whose name
    // equals the text whatever its letter case. Nothing found: "Till
    // Operator not found".
    static std::optional<FloatOperator> lookUp(DbConnection& db, const QString& text, int listUserId);

    // Checks and saves the float, then prints its receipt. False when a check
    // refused it (its message shown, nothing written): an amount beyond the
    // amounts' limit (core/figures.h), that is no number or below 0, or no
    // operator found.
    enum class Refusal { None, Amount, Operator };
    static Refusal save(DbConnection& db, const TillFloatForm& form);

    // The float held by an operator; nothing without a row.
    static std::optional<Money> floatOf(DbConnection& db, int operatorId);
};

// The receipt's bytes: the 32-column form or the 40-column one.
QByteArray WriteTillFloatReceipt(const TillFloatReceipt& receipt, bool narrow);
// The raw job of a receipt file: every line preceded by CR LF.
QList<QByteArray> tillFloatJob(const QByteArray& receiptFile);
// Sends Receipt.txt to the receipt printer as the job "Till Float".
void PrintTillFloatReceipt();

}  // namespace qm::tillcash
