#include "sale/saleline.h"

#include "core/apperror.h"
#include "core/formats.h"

namespace qm::pos {

Money SaleLine::exactTotal() const
{
    if (packSize.isZero()) throw AppError::divisionByZero();
    // price x quantity first, then the division, so a pack of 30 sold 10 at a
    // time comes to a third of the price exactly to the fourth decimal.
    const __int128 num = __int128(price.units()) * quantity.units();
    return Money::fromUnits(detail::divRound(num, packSize.units(), Rounding::HalfEven));
}

Money SaleLine::shownTotal() const { return roundedLine(exactTotal()); }

Money roundedLine(Money exact) { return exact.rounded(2, Rounding::HalfAwayFromZero); }

QString plainNumber(Decimal<4> v) { return fmt::plain(v); }

std::optional<int> wholeNumberOf(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<int> wholeNumberOf(const QVariant& value)
{
    if (value.isNull()) return std::nullopt;
    return wholeNumberOf(value.toString());
}

QString textOf(std::optional<int> number) { return number ? QString::number(*number) : QString(); }

}  // namespace qm::pos
