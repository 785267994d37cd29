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

// The product merge's writers (registered with suppliers/codereferences.h),
// one per table: every row naming the stock line (fromCode, fromPack) names
// (toCode, toPack) instead, inside the merge's transaction.
void rekeyCountLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
void rekeyPriceHistory(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
void rekeyPromotionPrices(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);

}  // namespace qm::stock
