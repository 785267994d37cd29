#pragma once
// The writers of the stock folder's tables. Other folders record a count line
// or a price change through these, never with SQL of their own.

#include "core/money.h"

#include <QDateTime>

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

// A stored change of a stock line's selling price (its cost where it changed
// too: the old and new costs are left empty otherwise).
struct PriceChange {
    int productCode = 0;
    Quantity packSize;
    QVariant oldSelling;  // as the line held it (empty when it held none)
    Money newSelling;
    int userId = 0;
    QDateTime when;
};
void recordPriceChange(DbConnection& db, const PriceChange& change);

}  // namespace qm::stock
