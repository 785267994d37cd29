#pragma once
// The largest figure of each kind a shop's documents reach: one limit per
// kind. A box that takes a figure refuses one beyond its kind's limit (the
// window kit's limitFigure), each document's own checks refuse it in the
// same words, and every save refuses a document carrying one; so a barcode
// scanned into the wrong box (a 13-digit scan is a figure of thousands of
// millions) is never taken as a quantity, a cost or an amount.
//
// The limits are generous for any shop yet far inside the money type's
// range: the largest quantity at the largest cost, a line's value, and the
// total of a document's most lines are all held exactly.

#include "core/money.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace qm {

enum class Figure {
    Amount,    // an amount of money: a payment, a tender, a float, a pick-up,
               // a journal's or the cash book's line, a stock line's value:
               // at most 999,999,999.99
    Quantity,  // a quantity of stock: units or packs on a document's line,
               // units counted at a stocktake or a cycle count, units made:
               // at most 9,999,999
    Cost,      // a price of one pack or unit: a cost, a selling price: at
               // most 9,999,999.9999
    Count,     // a number of things: notes or coins of a denomination,
               // labels or copies to print: at most 999,999
    Percent,   // a share of a whole: a discount, an interest charge, a
               // tender's discount, a VAT rate: at most 100
    MarkUp,    // a mark-up on cost, in percent: at most 999.99 (a price ten
               // times its cost)
    Rate,      // an exchange rate (units of a currency for one of the base
               // currency): at most 100,000, so an amount at the rate is
               // still held exactly
    PackSize,  // the units in one pack: at most 99,999
    DocumentNo,  // the number of a document or a record: at most 999,999,999
    TypeNo,      // a number held in 16 bits: a transaction, tender or
                 // account type's, a branch's: at most 32,767
    Days,        // a number of days: an account's period: at most 9,999
};

// The kind's limit, and the limit as the refusal writes it
// ("999,999,999.99", "9,999,999", "9,999,999.9999", "999,999", "100",
// "999.99", "100,000", "99,999", "999,999,999", "32,767", "9,999").
Money figureLimit(Figure kind);
QString figureLimitText(Figure kind);
// Whether a figure is beyond its kind's limit, either side of 0 (a rate
// with all its decimals).
bool beyondLimit(Figure kind, Money value);
bool beyondLimit(Figure kind, Rate value);
// The refusal in the box's words: "<words> must not be above <limit>"
// ("Qty -Loose must not be above 9,999,999").
QString beyondLimitText(const QString& words, Figure kind);
// Whether a box's text is a number beyond its kind's limit (group
// separators allowed); a number too large for the money type at all counts
// too. Any other text (blank, no number) is not: the box's own checks judge
// it.
bool typedBeyondLimit(Figure kind, const QString& text);
// The refusal of a box that holds a whole number (a record's code, a type's
// number, a number of days), in the box's words: "<words> must be a whole
// number" for a text that is none (a letter, a fraction, blank), "<words>
// must not be above <limit>" for one beyond its kind's limit; nothing for a
// whole number within it.
std::optional<QString> wholeNumberRefusal(const QString& words, Figure kind, const QString& text);
// A figure worked out from others (a line's value, its units): nothing when
// the arithmetic overflows or the result is beyond the kind's limit, so the
// caller refuses it in words before anything takes it.
std::optional<Money> workedOutWithin(Figure kind, const std::function<Money()>& workOut);

// A figure of a document as its check names it: the words, the kind, and
// how it is worked out.
struct FigureCheck {
    QString words;  // "Quantity", "Line Cost"
    Figure kind = Figure::Amount;
    std::function<Money()> value;
};
// A figure as a box's text holds it: a text that is no number is 0 here
// (the box's own checks judge it).
FigureCheck typedFigure(const QString& words, Figure kind, const QString& text);
// The refusal of the first figure beyond its limit (worked out: an overflow
// on the way is beyond it too), in its words; nothing when every one is
// within.
std::optional<QString> firstBeyondLimit(const std::vector<FigureCheck>& figures);

}  // namespace qm
