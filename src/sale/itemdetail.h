#pragma once
// The item-detail step between finding a product and its basket line, without
// widgets: the load of the stock line with its derived price, the quantity
// box's line total, Accept with its checks and the negative-stock rule, the
// validation of a changed price (a supervisor-authorised override) and the
// stored price change. The dialog frmItemDetail shows these boxes and calls
// these steps.

#include "core/money.h"
#include "core/schema.h"
#include "core/windowref.h"
#include "sale/saleline.h"
#include "sale/salestate.h"

#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

class SalesScreen;

// PRICEOVERRIDES (the authorised overrides of a line's price) and the price
// history rows that a stored price change adds.
SchemaModule itemEntrySchemaModule();

// What the item-detail dialog is opened on: the sale its line goes into, the
// product the code entry or the finder found, and the pack size the finder's
// line names ("" for none).
struct ItemToSell {
    SalesScreen* sale = nullptr;
    qint32 productCode = 0;
    std::optional<Quantity> packSize;  // the finder's line; none: the product's first line
};
inline constexpr WindowRef<void, ItemToSell> kItemDetail{"frmItemDetail"};

// What the price of a stock line is derived from.
struct PriceInputs {
    bool useForexFactor = false;
    Money sellingPrice;       // STOCKMAST.SELLINGPRICE
    Money costInForex;        // STOCKMAST.COSTINFOREX
    Rate exchangeRate = 1;
    Money markup;             // PRODUCTS.MARKUP, percent
    Money vat;                // percent
    Money roundOffFactor = 1; // the rounding step of a forex price
    Money accountMarkup;      // percent on a debtor-account sale, else 0
    Money promotionPrice;     // today's promotion price; 0 for none
};

struct DerivedPrice {
    Money price;              // the price per pack shown in the price box
    Money lineSellingPrice;   // the reference price: a different price is a changed one
    Money linePriceB4Tax;     // without VAT (before a promotion)
    Money roundOffFactor;     // the step as used (a step not above 0 becomes 1)
};

// The forex price rounded up to the step, or the stored price; the account
// markup on top; a promotion price in place of both.
DerivedPrice derivePrice(const PriceInputs& in);

// price x 100 / (VAT + 100), with all the decimals money keeps; a VAT of
// -100 is a division by zero (AppError 11).
Money priceBeforeVat(Money price, Money vatPercent);
// A line's price before VAT as the item entry keeps it: priceBeforeVat to
// the cent, a half cent away from zero.
Money linePriceBeforeVat(Money price, Money vatPercent);

// A line price changed away from its reference price, where price changes
// need a supervisor: the authorisation dialog decides. Granted (by an
// administrator, and with AuthoriseElsewhere someone other than the
// operator), the override is recorded in PRICEOVERRIDES (not for the mixture
// product) and the authoriser comes back. Refused, the operator authorising
// himself is told so and stands as nobody's authoriser; nothing comes back.
std::optional<int> authorisePriceOverride(DbConnection& db, int productCode, Quantity packSize, Money before, Money after);

// The switches the load reads from the settings.
struct ItemDetailSettings {
    bool allowPriceChangeOnPos = false;
    bool disableSaleIntoNegative = false;
    bool useForexFactor = false;
    bool hideQuantity = false;
    bool useLatestSupplierCost = false;
};

// Enter in the code box on the sale (or leaving it): the one statement of a
// scan, with the sale's readings, its dispensary section and the tills'
// stocktake. The item line found waits in the sale for the item-detail load,
// which opens from it. The product code found, or nothing.
std::optional<int> scanIntoSale(DbConnection& db, SalesScreen& screen, const QString& entry);

// The boxes the operator changes, as a refusal names them.
enum class ItemDetailField { None, Qty, Price };

// The dialog's boxes, as text.
struct ItemDetailBoxes {
    QString description, productCode, packSize, inStock, binLocation;
    QString qty, price = QStringLiteral("0.00"), total = QStringLiteral("0.00");
    QString taxCode{}, binLocationId{}, batchNo{}, batchExpiry{};  // hidden
    bool forexRated = false;
};

class ItemDetail {
public:
    explicit ItemDetail(SalesScreen& screen) : m_screen(screen) {}

    // The load: settings, rate and step, the stock line of the product (with
    // the pack size when one is given), its stock, price and cost. The item
    // line a scan left in the sale for this product (any pack size) serves
    // as the stock line; otherwise one statement reads it. Throws AppError on
    // a run-time failure; what was filled before stays.
    void load(DbConnection& db, qint32 productCode, std::optional<Quantity> packSize = std::nullopt);
    // The same from the boxes as typed: the code (or a barcode) as text,
    // "" for none; a pack size that is not a number asks for none.
    void load(DbConnection& db, const QString& productCode, const QString& packSize);

    ItemDetailBoxes& boxes() { return m_boxes; }
    const ItemDetailBoxes& boxes() const { return m_boxes; }
    const ItemDetailSettings& settings() const { return m_settings; }
    Money lineSellingPrice() const { return m_lineSellingPrice; }
    // The line's price without VAT and its cost as the load, the stored price
    // change and Accept last worked them out; Accept puts both on the line.
    Money linePriceB4Tax() const { return m_linePriceB4Tax; }
    Money lineCost() const { return m_lineCost; }
    // The rate and rounding step the price was derived with.
    Rate exchangeRate() const { return m_exchangeRate; }
    Money roundOffFactor() const { return m_roundOffFactor; }

    // The quantity box: entering shows the line's total; leaving raises a
    // quantity below one pack of 1 to 1 where micro sales are locked (and
    // Accept does the same, however it is given). A quantity past the till's
    // limit, or no number, is refused on leaving ("Qty must not be above
    // 99,999", "Qty must be numeric"; false: the box keeps the focus) and no
    // total is worked out of it.
    void qtyEntered();
    bool qtyLeft();
    bool qtyTooLarge() const;

    enum class AcceptResult {
        Added,    // the line is in the basket; the dialog closes
        Closed,   // refused by the line limit; the dialog closes
        Stay,     // a message was shown; the dialog stays open
    };
    // Accept: the checks, the negative-stock question, the stored price
    // change, the line into the basket. A run-time error (AppError) ends it
    // at the step that failed, with the steps before it done; with
    // fromFailedStep Accept runs on from that step (Retry after an overflow)
    // instead of from the checks.
    AcceptResult accept(DbConnection& db, bool fromFailedStep = false);
    // The box the last Accept refused ("Qty must be numeric": the quantity);
    // None when it refused nothing typed or was not refused.
    ItemDetailField refusedAt() const { return m_refusedAt; }

    // Leaving the price box: a changed price under the override rule asks
    // for a supervisor and records the override. False keeps the focus in
    // the price box (the price went back to the reference price).
    bool validatePrice(DbConnection& db);

    // The stored price change: a price that differs from the reference price
    // rewrites the stock line's price and records the change, in one
    // transaction.
    void changeStoredPrice(DbConnection& db);

private:
    void showTotal();
    // A quantity below 1 on a pack of 1 becomes 1 where micro sales are
    // locked.
    void lockMicroSale();
    // Steps 6 to 13 of the load from an item line's row.
    void fill(const QSqlRecord& line, const ItemEntryReadings& read, Money accountMarkup);
    // The load of the product shown ("": the settings alone), matched by its
    // code (the one handed over typed, else the text read as a number) or by
    // the barcode given.
    void loadProduct(DbConnection& db, const QString& shownCode, std::optional<qint32> typedCode, const QString& barcode,
                     std::optional<Quantity> pack);

    // Where Accept stands and what its done steps worked out.
    struct AcceptRun {
        int step = 1;
        std::optional<Quantity> stock, qty;
        Money accepted;
        SaleLine line;
    };

    SalesScreen& m_screen;
    AcceptRun m_run;
    ItemDetailField m_refusedAt = ItemDetailField::None;
    ItemDetailBoxes m_boxes;
    ItemDetailSettings m_settings;
    Rate m_exchangeRate = Rate(1);
    Money m_roundOffFactor = Money(1);
    Money m_lineSellingPrice;
    Money m_linePriceB4Tax, m_lineCost;
    // The product's VAT rate and markup as loaded (no rate row: none).
    bool m_taxRow = false, m_markupNull = false;
    QDate m_batchExpiry;  // the stock line's batch expiry, as read
    std::optional<QString> m_picked;  // the product as it was picked (core/pickedrecord.h)
    Money m_vat, m_markup;
};

}  // namespace qm::pos
