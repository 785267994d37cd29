#pragma once
// The price change of one stock line: the price rules the window applies
// while the prices are edited, the line's look-up, and the save, which
// records the change in the price history, sets the line's prices and, when
// the cost changed with stock on hand, revalues that stock in the ledger
// through the 'PRICECHANGEUP' or 'PRICECHANGEDOWN' journal setup. The save is
// one transaction with the line locked while it is read, so the history's
// old values and the revaluation are those of the prices it replaces.

#include "catalogue/stockledger.h"
#include "core/money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// A stock line's prices per pack, as the window holds them.
struct LinePrices {
    Money cost;
    Money priceB4Tax;
    Money selling;  // with VAT
    bool operator==(const LinePrices&) const = default;
};

// The rules that keep the prices consistent; plain arithmetic on exact
// amounts, every result to two decimals (halves away from zero, as the
// boxes show money).
class PriceRules {
public:
    static Money round2(Money m);
    // The cost of a forex cost at the exchange rate (to two decimals).
    static Money forexToCost(Money forexCost, Rate exchangeRate);
    // The cost check: the cost to two decimals; when it differs from the
    // cost the box held on entry and the price before tax no longer carries
    // the mark-up over it, the price before tax rises to that floor
    // (cost × (mark-up + 100) / 100) and the selling price with it. A lower
    // cost never lowers the prices. Without a mark-up or a tax rate the
    // prices stay.
    static LinePrices costCheck(LinePrices p, std::optional<Money> costOnEntry, std::optional<Money> markup,
                                std::optional<Money> taxRate);
    // The selling price check: nothing when the cost is above the selling
    // price (refused); else the price before tax of that selling price. A
    // selling price equal to the cost is accepted.
    static std::optional<LinePrices> sellingCheck(LinePrices p, Money taxRate);
    // The value by which the stock on hand changes with its cost: units /
    // pack size × |new - old|, to two decimals; 0 for no units (or fewer).
    static Money revaluation(Quantity units, Quantity packSize, Money oldCost, Money newCost);
};

// A line as the window shows it.
struct FoundLine {
    catalogue::StockLineKey key;
    QString productName;
    QString taxCode;               // the product's tax code as stored
    std::optional<Money> taxRate;  // TAXCODES.TAXAMOUNT; none when the code has no row
    std::optional<Money> markup;   // PRODUCTS.MARKUP; none when empty
    Money cost;
    Money priceB4Tax;
    Money selling;
    Money forexCost;
};

// The active product (code 10 up, not discontinued) whose code is the number
// typed, or whose barcode is the text typed, and its first stock line (in
// pack size and warehouse order). Nothing when none.
std::optional<FoundLine> findLine(DbConnection& db, const QString& codeOrBarcode);
// The handed-over line itself (its product active); nothing when gone.
std::optional<FoundLine> findLine(DbConnection& db, const catalogue::StockLineKey& key);

// SETUP.USEFOREXFACTOR (off without a row) and CONTROLS.EXCHANGERATE (1
// without a row, or when empty).
bool usesForexCost(DbConnection& db);
Rate costExchangeRate(DbConnection& db);

// What a save writes: the window's values, parsed.
struct PriceChangeSave {
    catalogue::StockLineKey line;
    LinePrices prices;
    Money forexCost;
    bool useForexCost = false;  // SUPPLIERCOST takes the forex cost, else the cost
    int userId = 0;
    int authorisedBy = 0;
    int authoriserTwo = 0;
    QDateTime when;
};

struct PriceChangeSaved {
    Money oldCost;
    Money oldSelling;
    std::optional<int> tranType;  // the price-change type, when the cost changed
    Money revaluation;            // 0 when nothing was posted
    qint64 transNo = 0;           // the revaluation's own number; 0 when none was taken
    qint64 journalId = 0;
};

// Saves the change as one transaction (retried from the start when the
// server gives it up). A line gone meanwhile shows "Stock line not found.
// Nothing was changed."; prices as the line holds them (its cost, price
// before VAT, selling price and foreign cost) show "The prices are as the
// line holds them. Nothing was changed."; a cost change whose transaction type is missing
// shows "Transaction Type Not Found"; both write nothing and give nothing
// back. A selling price below the cost is refused the same way ("Selling
// price cannot be lower than cost price"). Any failure on the way (the
// journal's among them) throws AppError with nothing written.
// `nothingChanged`, when given, tells whether the prices were as the line
// holds them.
std::optional<PriceChangeSaved> saveLinePriceChange(DbConnection& db, const PriceChangeSave& change, bool* nothingChanged = nullptr);
// The same under its classic name.
inline std::optional<PriceChangeSaved> SaveLinePriceChange(DbConnection& db, const PriceChangeSave& change, bool* nothingChanged = nullptr)
{
    return saveLinePriceChange(db, change, nothingChanged);
}

// The typed boxes of the window.
struct PriceChangeForm {
    QString code;
    QString packSize;
    int warehouse = 1;
    QString forexCost;
    QString cost;
    QString priceB4Tax;
    QString selling;
};
// The form's values parsed in the order Save checks them; a refusal shows
// its box ("Cost Price Change Error") and gives nothing.
std::optional<PriceChangeSave> parsePriceChangeForm(const PriceChangeForm& form);

}  // namespace qm::stock
