#pragma once
// The sale a return takes lines back from, read as its lines were stored:
// for each line what the sale posted for it (sale/saleposting.h), the units
// sold and its price a pack after the sale's discount, the price the refund
// basket takes it back at; and the loyalty points it was paid with and
// earned, by line. The return picker shows the refund from these figures
// and the return's writing takes them again in its transaction.

#include "core/money.h"
#include "sale/saleposting.h"

#include <QHash>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

struct SoldLineFigures {
    PostedLine posted;
    Quantity sold;   // units
    Money netPrice;  // a pack, after the sale's discount
    // Of what was paid for the line, what was paid in loyalty points, and
    // the line's part of the points the sale earned (see SalePoints).
    Money paidInPoints;
    Money pointsEarned;
};

// The customer whose points a sale used and earned, as the sale's points
// row names them (customers/loyaltypoints.h): whatever a return gives back
// or takes back of them goes to that customer under that client id.
struct PointsHolder {
    int customerId = 0;
    std::optional<int> clientId;
};

// The loyalty points of a sale, as its own points row and its tender
// records keep them. What the sale was paid in points is what both agree
// on: the points it used, as far as its loyalty tenders took them in, and
// never more than was paid for the sale. A sale on an account or a lay-by,
// or one whose points paid for nothing, was paid in points for nothing.
struct SalePoints {
    std::optional<PointsHolder> holder;  // none: the sale wrote no points row
    int tender = 0;                      // the loyalty tender the sale took its points in
    Rate rate = Rate(1);                 // its rate, as its tender record keeps it
    Money paid;                          // what was paid in points
    Money earned;                        // the points the sale earned
};

struct SaleBeingReturned {
    Money discountPercent;                 // the sale's DISCOUNTFACTOR
    QHash<int, SoldLineFigures> lines;     // by TRANSLINENO, every line of the sale
    SalePoints points;
};

// The sale's discount percent: the DISCOUNTFACTOR of its first tender
// record (0 when it has none).
Money saleDiscountPercent(DbConnection& db, qint64 saleTransNo);

// Every line of the sale, returned or not: the posted figures of a line
// follow from the lines before it. What the sale was paid in points and
// what it earned are shared out over its lines by what was paid for each,
// in line order, each line taking the cents its payment brings the running
// share to, so that the lines' parts add up to the sale's to the cent.
SaleBeingReturned readSaleBeingReturned(DbConnection& db, qint64 saleTransNo);

// A price a pack less the sale's discount percent d, to the cent (halves to
// the even digit): the price the refund basket takes a line back at.
Money afterDiscount(Money price, Money d);

// What a line coming back gives back as points and takes back of what was
// earned: the part of its figures that its refund is of what was paid for
// it (sale/saleposting.h returnedPart), at `returnPrice` a pack after the
// sale's discount.
struct ReturnedPoints {
    Money paidInPoints;
    Money earned;
};
ReturnedPoints returnedPoints(const SoldLineFigures& line, Quantity returned, Money returnPrice);

}  // namespace qm::pos
