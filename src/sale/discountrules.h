#pragma once
// The whole-sale discount: the cap from the settings and the verdict on a
// typed percent.

#include "core/money.h"
#include "core/windowref.h"

#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// CONTROLS.MAXDISCOUNT rounded to a whole number (halves to the even
// number); 10 when there is no settings row.
int discountCap(DbConnection& db);

struct DiscountVerdict {
    enum Kind {
        Apply,     // a percent above 0 within the cap
        Remove,    // 0 or below: the discount goes
        OverCap,   // "Maximum discount allowed is <cap>%"
    } kind = Remove;
    Decimal<4> percent;   // the typed percent as a number
    QString typed;        // the typed text, as typed
};
// The whole-sale discount prompt: its verdict on the typed percent.
inline constexpr WindowRef<DiscountVerdict> kDiscount{"frmDiscount"};

// Judges the typed percent against the cap: the percent itself decides
// whether a discount is given, its whole number (halves to even) whether it
// is within the cap. Throws AppError 13 for a text that is not a number and
// 6 for a whole number outside -32768..32767.
DiscountVerdict judgeDiscount(const QString& typed, int cap);

// The discount amount of a percent on a total, rounded as shown.
Money discountAmount(Money sum, Decimal<4> percent);

// The refusal text for a percent over the cap.
QString overCapText(int cap);

}  // namespace qm::pos
