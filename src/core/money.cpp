#include "core/money.h"

#include "core/apperror.h"

namespace qm {
namespace detail {

void throwOverflow() { throw AppError::overflow(); }

void throwDivisionByZero() { throw AppError::divisionByZero(); }

void throwTooManyDecimals(int scale)
{
    throw AppError(AppError::InvalidArgument, QStringLiteral("An amount holds at most %1 decimals").arg(scale));
}

namespace {

// n / d (d above 0) rounded by `mode`, in the integer type given: the
// remainder is weighed against what is left of the divisor, so nothing is
// doubled past the type's range, and one step away from zero past a
// remainder stays in range (the divisor is then 2 or more).
template <typename Int>
Int roundedQuotient(Int n, Int d, Rounding mode)
{
    Int q = n / d;
    const Int r = n % d;
    if (r == 0) return q;
    const Int away = n < 0 ? -1 : 1;
    const Int absR = r < 0 ? -r : r;
    const Int rest = d - absR;
    switch (mode) {
    case Rounding::Down: break;
    case Rounding::Up: q += away; break;
    case Rounding::HalfAwayFromZero:
        if (absR >= rest) q += away;
        break;
    case Rounding::HalfEven:
        if (absR > rest || (absR == rest && q % 2 != 0)) q += away;
        break;
    }
    return q;
}

}  // namespace

int64_t divRound(__int128 num, __int128 den, Rounding mode)
{
    if (den == 0) throwDivisionByZero();
    if (den < 0) { num = -num; den = -den; }
    // Within 64 bits (nearly every amount) in the machine's own division.
    if (num >= INT64_MIN && num <= INT64_MAX && den <= INT64_MAX) return roundedQuotient<int64_t>(int64_t(num), int64_t(den), mode);
    return checked(roundedQuotient<__int128>(num, den, mode));
}

}  // namespace detail

template <int Scale>
std::optional<Decimal<Scale>> Decimal<Scale>::parse(const QString& text)
{
    return parseText(text, false);
}

template <int Scale>
std::optional<Decimal<Scale>> Decimal<Scale>::parseExact(const QString& text)
{
    return parseText(text, true);
}

template <int Scale>
std::optional<Decimal<Scale>> Decimal<Scale>::parseText(const QString& text, bool exact)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return std::nullopt;
    bool negative = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        i = 1;
    }
    // The whole part is read until it is certainly past the range; of the
    // decimals the first Scale + 1 are kept and the rest only noted as
    // "something more", which is all the rounding needs. Any length of text
    // thus stays within the arithmetic below and never wraps round.
    constexpr __int128 wholeLimit = INT64_MAX / factor;
    constexpr int keptDecimals = Scale + 1;
    __int128 intPart = 0;
    __int128 frac = 0;
    int fracDigits = 0;  // decimals kept in frac
    bool seenDigit = false, seenPoint = false, tooLarge = false, extraDecimals = false, moreBeyond = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.')) {
            if (seenPoint) return std::nullopt;
            seenPoint = true;
        } else if (c.isDigit()) {
            seenDigit = true;
            const int digit = c.digitValue();
            if (seenPoint) {
                if (fracDigits >= Scale && digit != 0) extraDecimals = true;
                if (fracDigits < keptDecimals) {
                    frac = frac * 10 + digit;
                    ++fracDigits;
                } else if (digit != 0) {
                    moreBeyond = true;
                }
            } else if (!tooLarge) {
                intPart = intPart * 10 + digit;
                if (intPart > wholeLimit) tooLarge = true;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit) return std::nullopt;
    if (tooLarge) detail::throwOverflow();
    if (exact && extraDecimals) detail::throwTooManyDecimals(Scale);
    __int128 den = 1;
    for (int k = 0; k < fracDigits; ++k) den *= 10;
    // value = num / den, at most (INT64_MAX / factor + 1) x 10^(Scale + 1) x factor: well inside 128 bits.
    __int128 num = (intPart * den + frac) * factor;
    if (moreBeyond) {
        // Digits past those kept: half a step of the last kept decimal
        // stands for them, so a tie becomes "above half" and nothing else moves.
        num = num * 2 + 1;
        den *= 2;
    }
    return fromUnits(detail::divRound(negative ? -num : num, den, Rounding::HalfEven));
}

template <int Scale>
Decimal<Scale> Decimal<Scale>::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
        return fromWhole(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default:
        break;
    }
    const QString s = v.toString();
    if (auto d = parse(s)) return *d;
    // Scientific notation and the like: fall back on the double reading.
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok ? fromDouble(d) : Decimal{};
}

template <int Scale>
QString Decimal<Scale>::toString() const
{
    return toString(Scale, Rounding::HalfEven);
}

template <int Scale>
QString Decimal<Scale>::toString(int decimals, Rounding mode) const
{
    if (decimals > Scale) decimals = Scale;
    if (decimals < 0) decimals = 0;
    const int64_t step = detail::pow10(Scale - decimals);
    const int64_t v = detail::divRound(m_units, step, mode);  // value in 10^-decimals
    const bool negative = v < 0;
    const uint64_t a = negative ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
    const uint64_t f = uint64_t(detail::pow10(decimals));
    QString out = QString::number(a / f);
    if (decimals > 0)
        out += QLatin1Char('.') + QString::number(a % f).rightJustified(decimals, QLatin1Char('0'));
    if (negative) out.prepend(QLatin1Char('-'));
    return out;
}

template class Decimal<4>;
template class Decimal<6>;
template class Decimal<10>;
template class Decimal<2>;

}  // namespace qm
