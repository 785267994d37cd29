#pragma once
// Products and their stock lines as the product window keeps them: finding a
// product by its code or bar code, taking a new number, saving (the product
// row, a new stock line and its stock-take line, all in one transaction),
// discontinuing and restoring.

#include "core/counters.h"
#include "core/money.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// The texts of the product window's fields that a save reads, as typed;
// Products::parse turns them into a ProductInput once.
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
    // The code of the product the window loaded, 0 when none: a save of
    // that code updates it; any other save is of a new product.
    qint32 loadedCode = 0;
};

// One save of the product window, typed: what the rows receive. The defaults
// the save gives blank or unusable boxes are already applied.
struct ProductInput {
    int departmentId = 0;
    qint32 productCode = 0;
    QString barCode;
    QString productName;
    qint32 supplierCode = 0;
    int16_t taxCode = 0;
    Money markUp;
    Money reorderLevel;
    Money reorderQty;
    Money cost;
    Money selling;
    // Read only when a new stock line is written (a save that needs it and
    // has none fails with a type mismatch).
    std::optional<Money> priceB4Tax;
    Money forexCost;          // 0 when not a number
    qint32 packSize = 1;      // 1 when not a number
    qint32 binLocationId = 1; // at least 1
    QString unitSize;
    QString linkCode;
    QString strength;
    QString drugForm;
    QString drugSchedule;
    qint32 mainProductId = 0;     // 0 when not a number
    Money mainProductPacksize;    // 0 when not a number
    QString batchNo;
    QDate expiry;                 // invalid for the empty mask or a bad date
    // The window loaded this product: its row is updated (added again when
    // it has gone meanwhile). Otherwise the product is new: its row is added
    // and a product that holds its code is never changed.
    bool existing = false;
};

// The boxes a refused save sends the focus to (ProductCode: a new product's
// code is held by another product; Add takes a free one).
enum class ProductField { ReorderLevel, ProductCode };

// A refused save: the message, its box title and the field whose box takes
// the focus (none when the focus stays where it is).
struct SaveRefusal {
    QString text;
    std::optional<ProductField> focus;
    QString title = QStringLiteral("Products Error");
};

enum class SaveResult { Saved, Refused, NotAuthorised };

class Products {
public:
    // Reads the window's fields once: the save's checks in their order (the
    // first that fails is the refusal), then the typed input with its
    // defaults. Throws AppError for a number out of its range.
    static std::variant<ProductInput, SaveRefusal> parse(const ProductFields& f, int departmentId);
    // The whole save: parse (a refusal shows its box), authorisation when
    // the branch's authoriseElsewhere is on, then the rows (stamped with the
    // session's user). The fields are not changed.
    // Throws AppError on a database error; nothing is then written.
    static SaveResult save(DbConnection& db, const ProductFields& f, int departmentId,
                           std::optional<SaveRefusal>* refusal = nullptr);
    // Authorisation when the branch's authoriseElsewhere is on, then the rows.
    // A new product whose code another product holds is refused with its
    // box, the focus to the product code (Add takes a free one).
    static SaveResult save(DbConnection& db, const ProductInput& in, std::optional<SaveRefusal>* refusal = nullptr);
    // Writes the product row and, when the product has no line of the pack
    // size, a new stock line (with its stock-take line while a till stock-take
    // runs); else stamps the batch of the existing line. One transaction.
    // False, with nothing written, when the product is new and another
    // product holds its code (another workstation's or a received one).
    static bool write(DbConnection& db, const ProductInput& in, int userId);

    // Add: the next product number no product holds, the counter moved past
    // it at once (in one transaction that holds the counter's row, so no
    // other workstation is given it); nothing when there is no CONTROLS row.
    static std::optional<qint64> takeNumber(DbConnection& db);
    // Where a product code is in use: a product, or a stock line left
    // without its product.
    static QList<HeldNumbers> heldCodes();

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
    // Stamps the products `where` picks (a condition on PRODUCTS, its values
    // bound) as changed here now. Every writer of a column the branches
    // exchange (the usual supplier, the mark-up, the discontinued date, a
    // stock line's prices) calls it inside its own transaction, so the other
    // end's older copy passes the change by instead of undoing it.
    static void stampChanged(DbConnection& db, const QString& where, const QVariantList& binds);
    // Deletes a product's row, inside the caller's transaction (a merge takes
    // its stock lines first). Returns the rows deleted: 0 when there was none.
    static int remove(DbConnection& db, qint32 productCode);
    // Moves a product's row to the free code `to` (its stock lines move
    // through renumberStockLines, the rows naming it through the code
    // references). Inside the caller's transaction.
    static void renumber(DbConnection& db, qint32 from, qint32 to);
    // The product of the code is the central branch's from now on (the code
    // is the one the central branch gave the product this branch made): a
    // later file's product of the code overwrites it. Inside the caller's
    // transaction.
    static void markReceived(DbConnection& db, qint32 code);
    // The merges' writers (registered with suppliers/codereferences.h),
    // inside the merge's transaction: products whose main product is the
    // stock line (fromCode, fromPack) name (toCode, toPack) instead; products
    // of the supplier `fromSupplier` become `toSupplier`'s; the same for a
    // department and a stock location.
    static void rekeyMainProduct(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
    static void rekeySupplier(DbConnection& db, qint32 fromSupplier, qint32 toSupplier);
    static void rekeyDepartment(DbConnection& db, qint32 fromDepartment, qint32 toDepartment);
    static void rekeyLocation(DbConnection& db, qint32 fromLocation, qint32 toLocation);

    // A date typed in the expiry box (fmt::readMaskedDate: "15/12/26" is
    // 15/12/2026), invalid for the empty mask or a text that is no date.
    static QDate expiryDate(const QString& text);
};

}  // namespace qm::catalogue
