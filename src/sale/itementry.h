#pragma once
// What the till's code box makes of an entry: a product code or barcode to
// look up (an in-store sticker barcode turned into its product code first),
// a search text for the product finder, or the end of the item entry; and the
// look-up itself, which finds the product that may be sold at the till.

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
class Dialect;
}

namespace qm::pos {

// A text that converts to a number under the workstation's regional settings
// (blanks around it, a sign, the decimal separator and digit grouping
// allowed); the empty text is not numeric.
bool isNumericEntry(const QString& text);

// The product code in an in-store sticker barcode (15 characters, the code
// with leading zeros in characters 6 to 12), written without leading zeros.
QString stickerProductCode(const QString& trimmed15);

struct CodeEntry {
    enum Action {
        Lookup,   // look `code` up as a product code or barcode
        Finder,   // open the product finder with `code` as its search
        Empty,    // nothing typed: the item entry ends
        Refused,  // a message was shown; nothing else
    };
    Action action = Empty;
    QString code;  // the code box's text for the look-up or the finder
};

// Enter in the code box: the medical-aid and barcode-only refusals (shown as
// messages here), the in-store barcode conversion, and which way the entry
// goes. An empty entry always ends the item entry, also while only barcodes
// are accepted.
CodeEntry decideCodeEntry(const QString& text, bool isMedAidSale, bool searchByBarcode);

// Where the look-up stops: the dispensary's shop section and the stocktake
// that runs at the tills.
struct LookupScope {
    int dispensarySectionId = 0;
    int posStocktakeId = 0;
};

// The columns of an item line, as the scan and the item-detail load read
// them: the product and its stock line, its VAT rate and the forex mark of its
// department, today's promotion price and the stock of a main product whose
// stock it shares.
namespace itemline {
enum Column {
    ProductCode, PackSize, ProductName, TaxCode, Markup, SupplierCost, OnHand, CostInForex, CostPrice, PriceB4Tax,
    SellingPrice, WarehouseId, WarehouseName, BatchNo, BatchExpiry, MainProductCode, MainProductPackSize, TaxRowCode,
    TaxAmount, ItemsForexRated, PromotionPrice, MainQuantity, MainLineFound, LineWarehouse,
};
// "SELECT <columns> FROM <tables>" of an item line, the product P, its stock
// line S, warehouse W, VAT code T and department D (a scan: the department
// must exist and the warehouse need not; the load: the other way round). It
// binds, in this
// order: whether promotions count (1 or 0), the first moment after today and
// today's first moment (a promotion runs from its start day to the end of its
// last day, whatever time of day its dates carry).
QString selectFrom(const Dialect& d, bool forScan);
// Those three values for `today`.
QVariantList binds(bool promotions, const QDate& today);
}  // namespace itemline

// An item line a scan found: the product, and its first stock line with a
// warehouse (none: the product was found, but the line is not shown).
struct ScannedItem {
    int productCode = 0;
    QSqlRecord row;  // the columns of itemline::Column
    bool hasLine() const { return !row.value(itemline::LineWarehouse).isNull(); }
};

// One statement per scan: the product a numeric entry names (a product code
// compared as a number, or a supplier barcode compared whole; blanks around
// the entry do not count) with its first stock line, VAT rate, forex mark,
// the promotion price that applies today while `promotions` holds, and the
// main product's stock. Only products that are not discontinued, have a stock
// line, lie outside the dispensary's section and outside a bin open in the
// tills' stocktake are found; the system codes below 10 never are; of several
// products, the lowest code. The statement is kept prepared on the connection.
std::optional<ScannedItem> scanItem(DbConnection& db, const QString& entry, const LookupScope& scope, bool promotions,
                                    const QDate& today);

// On PostgreSQL, the scan's statement as a function of the database, so that
// its plan is made once per session (the schema's upgrade makes it).
void createScanFunction(DbConnection& db);

// Runs the scan's statement once with an entry that names nothing, so that
// the connection keeps it prepared (on PostgreSQL planned too) before the
// first scan: the sale screen does it as it opens. A failure here is left to
// the first scan to meet.
void prepareScan(DbConnection& db);

// The product code the same scan finds. Nothing when none is found.
std::optional<int> findProductByCode(DbConnection& db, const QString& entry, const LookupScope& scope);

// A whole product code in the entry (blanks trimmed), when it is one.
std::optional<int> productCodeOf(const QString& entry);

}  // namespace qm::pos
