/*
 * Decides whether a typed discount percent may be given and what it is worth in money, using
 * fixed-point arithmetic.
 */
#include "sale/discountrules.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/valueconv.h"
#include "core/settingsrow.h"

namespace qm::pos {

int discountCap(DbConnection& db)
{
    const SettingsRow row = SettingsRow::controls(db, {QStringLiteral("MAXDISCOUNT")});
    if (!row.exists()) return 10;
    const Decimal<6> cap = Decimal<6>::fromVariant(row.value(QStringLiteral("MAXDISCOUNT")));
    // A setting of 12.5 becomes 12, and 13.5 becomes 14.
    return int(detail::divRound(cap.units(), Decimal<6>::factor, Rounding::HalfEven));
}

DiscountVerdict judgeDiscount(const QString& typed, int cap)
{
    if (!isNumeric(typed)) throw AppError::typeMismatch();
    DiscountVerdict v;
    v.typed = typed;
    v.percent = *Decimal<4>::parse(typed.trimmed());
    // With a cap of 10, a typed 10.5 rounds to 10 and applies as 10.5, while 10.6 rounds to 11 and
    // is over. The conversion precedes the sign test, so -40000 throws instead of removing the
    // discount.
    const int whole = toInt16(typed);
    if (v.percent <= Decimal<4>(0)) v.kind = DiscountVerdict::Remove;
    else if (whole > cap) v.kind = DiscountVerdict::OverCap;
    else v.kind = DiscountVerdict::Apply;
    return v;
}

Money discountAmount(Money sum, Decimal<4> percent)
{
    // The divisor takes out the percent's four decimals and the hundred: 10 per cent is 100000
    // units over 1000000, so 33.35 gives 3.335, shown as 3.34. The product can outgrow 64 bits,
    // hence the wider type.
    const __int128 num = __int128(sum.units()) * percent.units();
    const Money exact = Money::fromUnits(detail::divRound(num, __int128(Decimal<4>::factor) * 100, Rounding::HalfEven));
    return exact.rounded(2, Rounding::HalfAwayFromZero);
}

QString overCapText(int cap) { return QStringLiteral("Maximum discount allowed is %1%").arg(cap); }

}  // namespace qm::pos
