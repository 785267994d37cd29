/*
 * Holds one upper limit for each kind of figure and builds every refusal from it, so the test and
 * the words cannot disagree. Typed text is parsed and then weighed by beyondLimit; a worked-out
 * figure goes through workedOutWithin, which also turns an overflow into a refusal.
 * firstBeyondLimit runs a whole document's checks that way and stops at the first failure.
 */
#include "core/figures.h"

#include "core/apperror.h"
#include "core/formats.h"

#include <QRegularExpression>

namespace qm {

// fromUnits counts ten-thousandths: 99'999'999'999 units are 9,999,999.9999.
Money figureLimit(Figure kind)
{
    switch (kind) {
    case Figure::Amount: return Money::fromUnits(9'999'999'999'900);   // 999,999,999.99
    case Figure::Quantity: return Money::fromUnits(99'999'990'000);    // 9,999,999
    case Figure::Cost: return Money::fromUnits(99'999'999'999);        // 9,999,999.9999
    case Figure::Count: return Money::fromUnits(9'999'990'000);        // 999,999
    case Figure::Percent: return Money(100);
    case Figure::MarkUp: return Money::fromUnits(9'999'900);           // 999.99
    case Figure::Rate: return Money(100'000);
    case Figure::PackSize: return Money(99'999);
    case Figure::DocumentNo: return Money::fromUnits(9'999'999'990'000);  // 999,999,999
    case Figure::TypeNo: return Money(32'767);
    case Figure::Days: return Money(9'999);
    }
    // A value outside the enum gets a limit of 0, so every figure but 0 is beyond it.
    return Money();
}

QString figureLimitText(Figure kind)
{
    const Money limit = figureLimit(kind);
    switch (kind) {
    case Figure::Amount:
    case Figure::MarkUp: return fmt::money(limit);
    case Figure::Cost: return fmt::cost(limit);
    case Figure::Quantity:
    case Figure::Count:
    case Figure::Percent:
    case Figure::Rate:
    case Figure::PackSize:
    case Figure::DocumentNo:
    case Figure::TypeNo:
    case Figure::Days: return fmt::grouped(limit.convert<6>(), 0);
    }
    return {};
}

bool beyondLimit(Figure kind, Money value) { return value.abs() > figureLimit(kind); }
// The limit is widened to the rate's decimals instead of rounding the rate, so 100,000.00001 is
// still beyond 100,000.
bool beyondLimit(Figure kind, Rate value) { return value.abs() > figureLimit(kind).convert<10>(); }

QString beyondLimitText(const QString& words, Figure kind)
{
    return words.trimmed() + QStringLiteral(" must not be above ") + figureLimitText(kind);
}

bool typedBeyondLimit(Figure kind, const QString& text)
{
    try {
        const std::optional<Money> value = Money::parse(text.trimmed());
        return value && beyondLimit(kind, *value);
    } catch (const AppError&) {
        // A number the money type cannot hold at all.
        return true;
    }
}

std::optional<QString> wholeNumberRefusal(const QString& words, Figure kind, const QString& text)
{
    // Signs pass but group separators do not: "1,000" is refused as no whole number, although
    // typedBeyondLimit could read it. The limit is weighed after this test, so "12.5" never
    // reaches it.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch()) return words.trimmed() + QStringLiteral(" must be a whole number");
    if (typedBeyondLimit(kind, t)) return beyondLimitText(words, kind);
    return std::nullopt;
}

std::optional<Money> workedOutWithin(Figure kind, const std::function<Money()>& workOut)
{
    try {
        const Money value = workOut();
        if (beyondLimit(kind, value)) return std::nullopt;
        return value;
    } catch (const AppError& e) {
        // Only an overflow means "too large"; another error from workOut goes on to the caller.
        if (e.number() != QString::number(AppError::Overflow)) throw;
        return std::nullopt;
    }
}

FigureCheck typedFigure(const QString& words, Figure kind, const QString& text)
{
    // The text is captured by copy and parsed only when the check runs, so the check does not
    // depend on the caller's string staying alive.
    return {words, kind, [text] { return Money::parse(text.trimmed()).value_or(Money()); }};
}

std::optional<QString> firstBeyondLimit(const std::vector<FigureCheck>& figures)
{
    // The order of the list decides which refusal the operator sees; an empty list passes.
    for (const FigureCheck& f : figures)
        if (!workedOutWithin(f.kind, f.value)) return beyondLimitText(f.words, f.kind);
    return std::nullopt;
}

}  // namespace qm
