#pragma once
// Products and their stock lines as the product window keeps them: finding a
// product by its code or bar code, taking a new number, saving (the product
// row, a new stock line and its stock-take line, all in one transaction),
// discontinuing and restoring.

#include "core/money.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// The texts of the product window's fields that a save reads.
struct ProductFields {
    QString productCode;          // TxtProductCode
    QString barCode;              // txtBarCode
    QString productName;          // txtProduct
    QString suppCode;             // txtSuppCode
    QString taxCode;              // cboTax
    QString markUp;               // txtMarkUp
    QString reorderLevel;         // txtReorderLevel
    QString reorderQty;           // txtReorderQty
    QString cost;                 // txtCost
    QString priceB4Tax;           // txtPriceB4Tax
    QString selling;              // txtSelling
    QString forexCost;            // txtForexCost
    QString packSize;             // txtPackSize
    QString binLocationId;        // txtBinLocationId
    QString unitSize;             // txtUnitSize
    QString linkCode;             // txtLinkCode
    QString strength;             // txtStrength
    QString drugForm;             // txtDrugForm
    QString drugSchedule;         // txtDrugSchedule
    QString mainProductId;        // txtMainProductId
    QString mainProductPacksize;  // txtMainProductPacksize
    QString batchNo;              // txtBatchNo
    QString expiry;               // mskExpiryDate, "dd/MM/yyyy" or "__/__/____"
};

// A refused save: the message shown and the field that takes the focus
// (empty when the focus stays where it is).
struct SaveRefusal {
    QString text;
    QString focusField;
};

enum class SaveResult { Saved, Refused, NotAuthorised };

class Products {
public:
    // The save's checks in their order; the first that fails.
    static std::optional<SaveRefusal> check(const ProductFields& f, int departmentId);
    // The whole save: checks (showing "Products Error"), defaults written back
    // into the fields, authorisation when AuthoriseElsewhere is on, then the
    // rows. Throws AppError on a database error; nothing is then written.
    static SaveResult save(DbConnection& db, ProductFields& f, int departmentId, std::optional<SaveRefusal>* refusal = nullptr);
    // Writes the product row and, when the product has no line of the pack
    // size, a new stock line (with its stock-take line while a till stock-take
    // runs); else stamps the batch of the existing line. One transaction.
    static void write(DbConnection& db, const ProductFields& f, int departmentId, int userId);

    // Add: the next product number, the counter moved on at once; nothing
    // when there is no CONTROLS row.
    static std::optional<qint64> takeNumber(DbConnection& db);

    // The product whose code or bar code is the text (the lower code when
    // both match), outside the dispensary section, with its department and
    // supplier names; codes below 10 are never found. The text must be a number.
    static std::optional<QSqlRecord> find(DbConnection& db, const QString& text, int dispensarySection);
    // The product's first stock line (lowest pack size, then warehouse).
    static std::optional<QSqlRecord> firstStockLine(DbConnection& db, qint32 productCode);

    enum class DiscontinueResult { NoStockLine, StockNotZero, Discontinued };
    static DiscontinueResult discontinue(DbConnection& db, qint32 productCode, int userId);
    // False when there is no such product.
    static bool restore(DbConnection& db, qint32 productCode, int userId);

    // A date typed in the expiry box, invalid for the empty mask or a bad date.
    static QDate expiryDate(const QString& text);
};

}  // namespace qm::catalogue
