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
// The same part of any money amount of the line (what the refund, the VAT
// and the total are): the whole amount for a line returned whole at its
// price.
Money returnedPart(Money amount, Quantity sold, Quantity returned, Money soldPrice, Money returnPrice);

// What a sale's journal posted, as its ledger rows show it. The sale posts
// its journal through the setup of its type (the type its lines carry: its
// tender's for a cash sale, the type of the tender chosen for a split one,
// the account or lay-by sale type), one row per setup row of an amount, and
// each row keeps the cost type it was posted by: the cost types posted are
// those its rows carry, whatever became of any setup since. A tender or
// type without a setup posts nothing, a setup without a cost type nothing
// under it, and a row the setup gained after the sale was not posted for it.
// A sale posted before its rows kept their cost types is read against its
// type's setup as it stands: a cost type counts as posted when the sale's
// journal holds the row that setup gives it, at that row's line (the first
// at line 2), on its account and side; a journal holding rows the setup
// gives beside rows it no longer gives (the setup changed since) counts as
// having posted every cost type, so that its return's journal stays whole.
// Whether the sale debited the debtor's own ledger account beside its
// journal ("Acc-Sale") is read from its rows too.
struct SaleLedger {
    QVector<int> costTypes;  // the cost types posted, from 1 to 6
    bool debtorDebited = false;
    bool posted(int costType) const { return costTypes.contains(costType); }
};
SaleLedger readSaleLedger(DbConnection& db, qint64 transNo);

// What a return passes by cost type for the shares it takes back (the sum
// of its lines' shares): each of the sale's own figures where the sale
// posted it, and nothing where it did not: 1 the cost, 2 the total less its
// VAT, 3 the VAT, 4 the discount (what the refund is short of the total),
// 6 the total. 5 is the money the sale's journal took in, taken back: its
// total (6), or its sales and their VAT (2 and 3) where it passed no total,
// less its discount (4) where it passed one; for a sale that posted all of
// them it is the refund. A return type without a discount row of its own
// takes the discount off with the refund, and passes that same money as its
// total (6). So a return type whose setup is its sale's swapped, or takes
// the refund off the sales, leaves every account as it was before the sale
// once the sale is returned whole, whatever its sale posted.
ledger::CostAmounts returnAmounts(const SaleLedger& sale, const ReturnedShare& taken, bool discountOnItsOwn);

}  // namespace qm::pos
