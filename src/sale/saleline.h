#pragma once
// One line of the sale's basket, kept as typed values. The basket grid shows
// these values as text; nothing reads a value back out of a grid cell.

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm::pos {

struct SaleLine {
    qint32 productCode = 0;
    QString description;
    Quantity packSize = 1;     // the divisor of the quantity when the line is priced
    Quantity quantity = 1;     // in units
    Money price;               // per pack
    Money priceExVat;          // per pack, without VAT
    Money cost;
    int scriptNo = 0;          // 0 for a shop item
    std::optional<int> vatCode;     // the line's TAXCODES row; none when the product names none
    std::optional<bool> shortfall;  // set on script lines only
    std::optional<int> warehouse;   // none: the main warehouse (1) when the line is written
    QString batchNo;
    QDate batchExpiry;              // null when the line has none
    int returnOfLine = 0;      // a return line: TRANSLINENO of the sale line it takes back
    // A return line: what it refunds, its share to the cent of what was paid
    // for the sale line, which its price and quantity need not give exactly.
    std::optional<Money> refund;
    // The product as the line was picked from it (core/pickedrecord.h); none
    // when the line was not picked so.
    std::optional<QString> picked;

    // The line total as added to the basket total: price x (quantity / pack
    // size), not rounded to the shown two decimals. Throws AppError 11 on a
    // pack size of 0.
    Money exactTotal() const;
    // The line total as the grid shows it, rounded to two decimals.
    Money shownTotal() const;
    bool isScriptLine() const { return scriptNo > 0; }
    int warehouseOrMain() const { return warehouse.value_or(1); }
};

// A whole number as a box or a cell holds it ("12", " 3 "); none when the
// text is empty or not a whole number.
std::optional<int> wholeNumberOf(const QString& text);
// A whole-number column as read (NULL: none).
std::optional<int> wholeNumberOf(const QVariant& value);
// The number written plainly, empty for none.
QString textOf(std::optional<int> number);

// An amount as a line of a sale keeps it: to the cent, a half cent away
// from zero. A script line's part is taken to the cent by this too, whether
// the till sells it, the day end charges it or a script list shows it.
Money roundedLine(Money exact);

// Grid columns of the basket.
enum BasketColumn {
    ColCode, ColDescription, ColPackSize, ColQuantity, ColPrice, ColLineTotal, ColPriceExVat,
    ColCost, ColScriptNo, ColVatCode, ColShortfall, ColWarehouse, ColBatchNo, ColBatchExpiry,
    BasketColumnCount
};

// A number written plainly: no grouping, no trailing zeros ("3", "2.5").
QString plainNumber(Decimal<4> v);

}  // namespace qm::pos
