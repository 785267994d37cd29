#pragma once
// One line of the sale's basket, kept as typed values. The basket grid shows
// these values as text; nothing reads a value back out of a grid cell.

#include "core/money.h"

#include <QString>
#include <optional>

namespace qm::pos {

struct SaleLine {
    QString productCode;
    QString description;
    Quantity packSize = 1;     // the divisor of the quantity when the line is priced
    Quantity quantity = 1;     // in units
    Money price;               // per pack
    Money priceExVat;          // per pack, without VAT
    Money cost;
    int scriptNo = 0;          // 0 for a shop item
    QString vatCode;
    std::optional<bool> shortfall;  // set on script lines only
    QString warehouse;
    QString batchNo;
    QString batchExpiry;
    int returnOfLine = 0;      // a return line: TRANSLINENO of the sale line it takes back

    // The line total as added to the basket total: price x (quantity / pack
    // size), not rounded to the shown two decimals. Throws AppError 11 on a
    // pack size of 0.
    Money exactTotal() const;
    // The line total as the grid shows it, rounded to two decimals.
    Money shownTotal() const;
    bool isScriptLine() const { return scriptNo > 0; }
};

// Grid columns of the basket.
enum BasketColumn {
    ColCode, ColDescription, ColPackSize, ColQuantity, ColPrice, ColLineTotal, ColPriceExVat,
    ColCost, ColScriptNo, ColVatCode, ColShortfall, ColWarehouse, ColBatchNo, ColBatchExpiry,
    BasketColumnCount
};

// A number written plainly: no grouping, no trailing zeros ("3", "2.5").
QString plainNumber(Decimal<4> v);

}  // namespace qm::pos
