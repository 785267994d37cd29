#pragma once
// Transaction and tender types (TRANTYPE), their document categories
// (TRANCATEGORY) and the money tenders (TENDERS): what the transaction type
// window reads and writes.

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reference {

// The document categories (TRANCATEGORY) of a debtor's adjustments, beside
// the sale (1), the sales return (2) and the account payment (6) that every
// till reading counts: a charge raises the account's balance by its whole
// movement (an interest charge, a debit journal), a credit lowers it by what
// it pays (a settlement discount, a credit journal). No till reading, stock
// movement or export counts either.
constexpr int kDebtorChargeCategory = 13;
constexpr int kDebtorCreditCategory = 14;

struct TranTypeRecord {
    int tranType = 0;
    QString description;
    QString module;
    QString tenderType;
    int categoryId = 0;
    QString categoryName;
    bool tenderValue = false;
};

class TranTypes {
public:
    // The modules the window offers, in its order.
    static QStringList modules();
    // Category names in name order.
    static QStringList categoryNames(DbConnection& db);
    // The id of a category named so (any letter case); nothing when none is.
    static std::optional<int> categoryId(DbConnection& db, const QString& name);
    // The type with the typed number, with its category's name; nothing when
    // the text is not a whole number, or no type with a known category has it.
    static std::optional<TranTypeRecord> find(DbConnection& db, const QString& numberText);
    // Why a typed number is no type's: "Trans Type No must be a whole
    // number" (a letter, a fraction, blank) or "... must not be above
    // 32,767"; nothing for one a type can carry.
    static std::optional<QString> numberRefusal(const QString& numberText);
    // Takes the next type number from CONTROLS; nothing when there is no row.
    static std::optional<int> takeNextNumber(DbConnection& db);
    // Adds or updates the type under the typed number and, when it is a money
    // tender, its TENDERS row, in one transaction: true. A number the type
    // cannot take (numberRefusal) is refused in words ("Transaction Type
    // Error") and writes nothing: false.
    static bool save(DbConnection& db, const QString& numberText, const TranTypeRecord& r, int userId);
    // Deletes the type; false when it was not there.
    static bool remove(DbConnection& db, const QString& numberText);
};

}  // namespace qm::reference
