#pragma once
// What a sale posts on the ledger, line by line, and the share of a line
// that a return takes back. The sale's journal is the sum of its lines'
// figures; a return works the same figures out again from the lines as the
// sale stored them and takes back its lines' shares, so that a sale returned
// whole leaves every account as it found it, refunds exactly what was paid
// and puts the goods back at the cost they left at, and a part returned
// moves each by that part's share. Each line is taken back once, so several
// returns of a sale's lines add up to the whole to the cent.

#include "core/money.h"
#include "ledger/postingengine.h"
#include "sale/saleline.h"

#include <QVector>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// One line of a sale as it is stored: its price, quantity, pack size and
// cost per pack, its total and its share of the sale's discount to the cent
// (LINETOTAL, DISCOUNTAMOUNT), and the VAT rate of its tax code.
struct StoredSaleLine {
    SaleLine line;
    Money storedTotal;
    Money storedDiscount;
    Money vatRate;  // percent
};

// What the sale posted for one of its lines.
struct PostedLine {
    Money total;     // the line's total before the discount (cost type 6)
    Money discount;  // its share of the sale's discount (cost type 4)
    Money vat;       // the VAT contained in its value, as the sale took it (cost type 3)
    Money cost;      // the cost of its goods (cost type 1), to the cent
    // What was paid for the line: its total less its share of the discount.
    Money paid() const { return total - discount; }
};

// The figures of each line, in the sale's line order. The VAT of a line is
// the VAT contained in its value before rounding; the costs are rounded as
// they add up (each line takes the cents its cost brings the running total
// to), so that they add up to the sale's cost to the cent.
QVector<PostedLine> postedLines(const QVector<StoredSaleLine>& lines);

// The figures of a whole sale: its lines' added up.
PostedLine postedTotal(const QVector<PostedLine>& lines);

// What a sale's journal passes by cost type for these figures: 1 the cost,
// 2 the total less its VAT, 3 the VAT, 4 the discount, 6 the total; 5 is 0.
ledger::CostAmounts saleAmounts(const PostedLine& sale);

// A sale's lines as its rows keep them, in line order, each with its
// TRANSLINENO; the VAT rate is its tax code's. Whatever takes a sale back
// or posts it again (a return, a delivery put on an account) works the
// sale's figures out from these, as the sale did.
struct StoredSaleRow {
    int lineNo = 0;
    StoredSaleLine stored;
};
QVector<StoredSaleRow> readStoredSaleLines(DbConnection& db, qint64 transNo);

// The share of a line that a return takes back.
struct ReturnedShare {
    Money refund;  // what the line gives back: its share of what was paid
    Money vat;     // the VAT the sale posted on that money
    Money cost;    // the goods' cost as they left
    Money total;   // the same share of the line's total before the discount;
                   // what the refund is short of it is the discount's share
};

// `returned` of the `sold` units, refunded at `returnPrice` a pack where
// the line was sold at `soldPrice` (both after the sale's discount, as the
// refund basket prices them). The money (refund, VAT and total) is the part
// of the units returned, and of that the part the price returned is of the
// price sold (a price above the price sold counts as the price sold); the
// cost is the part of the units. Each is rounded to the cent, halves to the
// even digit; a line returned whole at its price takes back exactly what it
// posted.
ReturnedShare returnedShare(const PostedLine& posted, Quantity sold, Quantity returned, Money soldPrice, Money returnPrice);

}  // namespace qm::pos
