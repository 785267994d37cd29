#pragma once
// The sale a return takes lines back from, read as its lines were stored:
// for each line what the sale posted for it (sale/saleposting.h), the units
// sold and its price a pack after the sale's discount, the price the refund
// basket takes it back at. The return picker shows the refund from these
// figures and the return's writing takes them again in its transaction.

#include "core/money.h"
#include "sale/saleposting.h"

#include <QHash>

namespace qm {
class DbConnection;
}

namespace qm::pos {

struct SoldLineFigures {
    PostedLine posted;
    Quantity sold;   // units
    Money netPrice;  // a pack, after the sale's discount
};

struct SaleBeingReturned {
    Money discountPercent;                 // the sale's DISCOUNTFACTOR
    QHash<int, SoldLineFigures> lines;     // by TRANSLINENO, every line of the sale
};

// The sale's discount percent: the DISCOUNTFACTOR of its first tender
// record (0 when it has none).
Money saleDiscountPercent(DbConnection& db, qint64 saleTransNo);

// Every line of the sale, returned or not: the posted figures of a line
// follow from the lines before it.
SaleBeingReturned readSaleBeingReturned(DbConnection& db, qint64 saleTransNo);

// A price a pack less the sale's discount percent d, to the cent (halves to
// the even digit): the price the refund basket takes a line back at.
Money afterDiscount(Money price, Money d);

}  // namespace qm::pos
