#pragma once
// Money handed back in a tender's own currency: one rule for the screens that
// show it while the cashier hands it over and for the saves that record it
// and print it on the slip. A cash sale's change, and a return's refund.

#include "core/formats.h"
#include "core/money.h"

#include <QString>

namespace qm::pos {

// An amount of the base currency in a tender's currency: at the tender's
// rate, taken to the cent (halves to even), as the tender's cash book takes it.
inline Money amountInTender(Money base, Rate rate)
{
    return base.mul(rate).rounded(2, Rounding::HalfEven);
}

// The amount tendered less the sale's net total in the tender's currency.
inline Money saleChangeInTender(Money tendered, Rate rate, Money netTotal)
{
    return tendered - amountInTender(netTotal, rate);
}

// Money handed back in a tender's own currency, named by the tender.
struct InTender {
    QString tender;
    Money amount;
};

// How the sale screen names money in a tender's currency beside its totals:
// the tender's name, " : " and the amount ("US Dollar : 9.02").
inline QString inTenderLabel(const QString& tender, Money amount)
{
    return tender + QStringLiteral(" : ") + fmt::money(amount);
}

}  // namespace qm::pos
