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
// records keep them. What the sale was paid in points is what its loyalty
// tenders took, never more than was paid for the sale: no money went in for
// it, and none goes out for it. The points behind it are those the sale's
// points row used, as far as the loyalty tenders took them in: a sale
// without a points row (saved before a claim went with its customer) had
// none. A sale on an account or a lay-by was paid in points for nothing.
struct SalePoints {
    std::optional<PointsHolder> holder;  // none: the sale wrote no points row
    int tender = 0;                      // the loyalty tender the sale took its points in
    Rate rate = Rate(1);                 // its rate, as its tender record keeps it
    Money paid;                          // what was paid in points
    Money used;                          // of it, the points the customer gave up
    Money earned;                        // the points the sale earned
};

// Of what a return gives back of what was paid in points (`back`), the
// points that go back to the customer: its part of the points behind it
// (all of it when the customer gave up the points the tenders took, none
// for a sale without a points row).
Money pointsGivenBack(const SalePoints& sale, Money back);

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
