/*
 * Recalculates the product window's prices as the user leaves a field, reading and rewriting the
 * texts in PriceFields. A forex cost can feed the cost, which can raise the price before VAT and
 * the selling price; a selling price works backwards to the price before VAT. Each result is
 * rounded to the two decimals shown before the next is worked out from it, so the fields agree
 * with each other.
 */
#include "catalogue/pricechain.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/settingsrow.h"

namespace qm::catalogue {

namespace {

// num / den (both in units of 10^-4) as an amount to two decimals, halves away
// from zero, worked out exactly.
Money twoDecimals(__int128 num, __int128 den)
{
    // Moves a negative sign to the numerator, which leaves the quotient unchanged. A zero den must
    // be ruled out by the caller, as sellingStep does.
    if (den < 0) { num = -num; den = -den; }
    return Money::fromUnits(detail::divRound(num, den * 100, Rounding::HalfAwayFromZero) * 100);
}

}  // namespace

std::optional<Money> PriceChain::number(const QString& text) { return fmt::parseMoney(text.trimmed()); }

// number() must be able to read this text back: the steps dereference that result without a test.
QString PriceChain::shown(Money m) { return fmt::money(m); }

bool PriceChain::forexStep(PriceFields& f, bool useForexFactor, DbConnection& db)
{
    const auto forex = number(f.forexCost);
    if (!forex) return false;
    f.forexCost = shown(*forex);
    if (!useForexFactor) return false;
    const QString column = QStringLiteral("EXCHANGERATE");
    const auto row = SettingsRow::controls(db, {column});
    // Without a CONTROLS row the rate is 1, so the forex cost becomes the cost unchanged.
    const Rate rate = row.exists() ? Rate::fromVariant(row.notNull(column)) : Rate(1);
    const Money shownForex = *number(f.forexCost);  // two decimals, as now shown
    f.cost = fmt::plain(shownForex.mul(rate));
    costStep(f);
    return true;
}

void PriceChain::costStep(PriceFields& f)
{
    const auto cost = number(f.cost);
    if (!cost) {
        msgBox(QStringLiteral("Enter Numeric Value for Cost"), QStringLiteral("Product Error"), MsgIcon::Warning);
        return;
    }
    if (f.productName.isEmpty() || f.vatRate.isEmpty()) {
        msgBox(QStringLiteral("First select product to receive"), QStringLiteral("Product Error"), MsgIcon::Information);
        return;
    }
    // An unreadable price counts as 0, so a cost and markup that give a minimum above 0 replace
    // it.
    if (!number(f.priceB4Tax)) f.priceB4Tax = QStringLiteral("0");
    f.cost = shown(*cost);
    const auto markup = number(f.markup);
    const auto vat = number(f.vatRate);
    if (f.productCode.isEmpty() || f.productName.isEmpty() || !markup || !vat) return;
    const Money c = *number(f.cost);  // as now shown, two decimals
    const Money price = *number(f.priceB4Tax);
    // Is price < C x (M + 100) / 100 ? Compared exactly, without rounding.
    const __int128 minimumTimes100 = __int128(c.units()) * (markup->units() + Money(100).units());
    // Both sides carry the same factor of 100. With cost 10.00, markup 25 and VAT 15, a price of
    // 12.00 is below 12.50 and is raised to it; selling becomes 14.375, shown as 14.38. A price of
    // 13.00 would leave both fields alone.
    const __int128 priceTimes100 = __int128(price.units()) * Money(100).units();
    if (priceTimes100 >= minimumTimes100) return;
    f.priceB4Tax = shown(twoDecimals(minimumTimes100, Money(100).units()));
    const Money p = *number(f.priceB4Tax);
    f.selling = shown(twoDecimals(__int128(p.units()) * (vat->units() + Money(100).units()), Money(100).units()));
}

void PriceChain::sellingStep(PriceFields& f, Money defaultMarkup)
{
    auto selling = number(f.selling);
    const auto cost = number(f.cost);
    if (!selling || !cost) return;
    if (*cost > *selling) {
        msgBox(QStringLiteral("Selling price cannot be lower than cost price"), QStringLiteral("Cost Price Change Error"),
               MsgIcon::Warning);
        // Cost 10.00 with a default markup of 20 gives 12.00. This amount keeps four decimals, and
        // the price before VAT is derived from it before the selling price is formatted.
        const Money raised = Money::fromUnits(detail::divRound(
            __int128(cost->units()) * (defaultMarkup.units() + Money(100).units()), Money(100).units(), Rounding::HalfEven));
        f.selling = fmt::plain(raised);
        selling = raised;
    }
    // The VAT rate must be on the window: an empty rate is a type mismatch.
    const auto vat = number(f.vatRate);
    if (!vat) throw AppError::typeMismatch();
    const int64_t divisor = vat->units() + Money(100).units();
    if (divisor == 0) throw AppError::divisionByZero();
    // Selling 12.00 at VAT 15 gives 12.00 x 100 / 115 = 10.4348, shown as 10.43.
    f.priceB4Tax = shown(twoDecimals(__int128(selling->units()) * Money(100).units(), divisor));
    f.selling = shown(*selling);
}

}  // namespace qm::catalogue
