/*
 * Reduces a document's tender rows to what its slip says about change.
 */
#include "documents/tilldocument.h"

namespace qm::documents {

SlipChange slipChangeOf(const QVector<TenderRow>& tenders, Money due, bool cashSale)
{
    SlipChange c;
    Money base;
    for (const TenderRow& t : tenders) {
        if (t.change > Money()) {
            c.given = true;
            c.tender = t.name;
            c.amount = t.change;
        }
        // A zero rate counts as 1, avoiding a division by zero; 50.00 at rate 2.5 adds 20.00 to
        // base.
        const Rate rate = t.rate.isZero() ? Rate(1) : t.rate;
        base += t.amount.div(rate, Rounding::HalfAwayFromZero).rounded(2, Rounding::HalfAwayFromZero);
    }
    c.paidShort = !c.given && cashSale && base < due;
    return c;
}

}  // namespace qm::documents
