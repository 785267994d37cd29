#pragma once
// The writers of the stock folder's tables. Other folders record a count line
// or a price change through these, never with SQL of their own.

#include "core/money.h"

#include <QDateTime>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// A stock line's line in an open stock-take, counted at nothing yet (a stock
// line made while the count runs).
struct CountLine {
    int stocktakeId = 0;
    int productCode = 0;
    Quantity packSize;
    int warehouse = 1;
    Quantity priorQty;
    Quantity actualQty;
    Money costPrice;
    Money priceB4Tax;
    Money sellingPrice;
    QDate date;
};
void addCountLine(DbConnection& db, const CountLine& line);

// A stored change of a stock line's selling price and cost: one
// PRICEHISTORY row, only ever added, by every writer of prices (the till's
// item detail, the price change windows).
struct PriceChange {
    int productCode = 0;
    Quantity packSize;
    // The costs before and after; both empty for a change of the selling
    // price alone (the till's), which leaves OLDCOST and NEWCOST empty.
    std::optional<Money> oldCost;
    std::optional<Money> newCost;
    QVariant oldSelling;  // as the line held it (empty when it held none)
    Money newSelling;
    int userId = 0;
    int authorisedBy = 0;   // the first authoriser, 0 for none
    int authoriserTwo = 0;  // the second authoriser, 0 for none
    QDateTime when;         // TIMETRANS takes its day, TTIME its time of day
};
void recordPriceChange(DbConnection& db, const PriceChange& change);

// The merges' writers (registered with suppliers/codereferences.h), one per
// table and column: every row naming the stock line (fromCode, fromPack)
// names (toCode, toPack) instead, or every row naming the supplier or stock
// location `from` names `to`, inside the caller's transaction.
void rekeyCountLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
void rekeyPriceHistory(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
void rekeyPromotionPrices(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
void rekeyCycleCountLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
// A compound's own product, and an ingredient of a recipe.
void rekeyCompounds(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
void rekeyCompoundIngredients(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
// Manufacturing orders' lines, and what was given out for them.
void rekeyOrderLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
void rekeyOrderIssues(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
// A debtor account made here that moves to a new id: the orders charged to it.
void rekeyOrderAccount(DbConnection& db, qint32 fromAccount, qint32 toAccount);
// The receiving window's auto-saved lines (TEMPTRANS): their stock line,
// and their supplier.
void rekeyAutoSavedLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
void rekeyAutoSavedSupplier(DbConnection& db, qint32 fromSupplier, qint32 toSupplier);
// The stock location of stock-take lines and of the bins of a stock-take.
void rekeyCountLinesLocation(DbConnection& db, qint32 fromLocation, qint32 toLocation);
void rekeyStocktakeBins(DbConnection& db, qint32 fromLocation, qint32 toLocation);

}  // namespace qm::stock
