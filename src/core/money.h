#pragma once
// Exact fixed-point amounts. Money keeps four decimals (like the currency type
// the tills always worked with); Rate keeps ten for exchange rates. Nothing in
// here touches binary floating point except the explicit fromDouble/toDouble
// bridges used for legacy values and charts.

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace qm {

enum class Rounding {
    HalfEven,          // banker's rounding, the default of the old Round()
    HalfAwayFromZero,  // what the display formats do
    Up,                // away from zero (price rounding steps)
    Down,              // towards zero (truncation)
};

namespace detail {
constexpr int64_t pow10(int n) { return n == 0 ? 1 : 10 * pow10(n - 1); }
// Divides with the chosen rounding; used by every scale change. A result
// outside the 64-bit range throws the "Overflow" error; a zero divisor throws
// "Division by zero".
int64_t divRound(__int128 num, __int128 den, Rounding mode);
[[noreturn]] void throwOverflow();
[[noreturn]] void throwDivisionByZero();
[[noreturn]] void throwTooManyDecimals(int scale);
inline int64_t checked(__int128 v)
{
    if (v > __int128(INT64_MAX) || v < __int128(INT64_MIN)) throwOverflow();
    return int64_t(v);
}
}

template <int Scale>
class Decimal {
public:
    static constexpr int scale = Scale;
    static constexpr int64_t factor = detail::pow10(Scale);

    constexpr Decimal() = default;
    constexpr Decimal(int whole) : m_units(int64_t(whole) * factor) {}  // NOLINT: implicit by design
    static constexpr Decimal fromUnits(int64_t units) { Decimal d; d.m_units = units; return d; }
    static Decimal fromWhole(int64_t whole) { return fromUnits(detail::checked(__int128(whole) * factor)); }

    // Parses "1234", "-12.5", "1,234.56" (group separators allowed), ".5".
    // More decimals than the scale are rounded half-even. Blank or malformed
    // text gives nullopt; a number the type cannot hold throws "Overflow"
    // (amounts never wrap round).
    static std::optional<Decimal> parse(const QString& text);
    // The same for an amount a user typed: more decimals than the type holds
    // (other than trailing zeros) are refused with an error, never rounded away.
    static std::optional<Decimal> parseExact(const QString& text);
    // Reads a database value: text and integers exactly; a double (SQLite keeps
    // non-integral NUMERIC values as REAL) is rounded to the scale.
    static Decimal fromVariant(const QVariant& v);
    // A binary number rounded to the scale. One the type cannot hold (NaN
    // and infinity among them) throws "Overflow", as parse does: an amount
    // never wraps round.
    static Decimal fromDouble(double d)
    {
        const double scaled = d * double(factor);
        // -2^63 is the lowest 64-bit value; 2^63 is one past the highest.
        if (!(scaled >= -0x1p63 && scaled < 0x1p63)) detail::throwOverflow();
        return fromUnits(int64_t(__builtin_llround(scaled)));
    }

    constexpr int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(factor); }
    // Bound into SQL as exact decimal text ("12.3400").
    QVariant toVariant() const { return toString(); }
    // Plain text with all decimals of the scale: "-1234.5000".
    QString toString() const;
    // Plain text with the given decimals, rounded as asked.
    QString toString(int decimals, Rounding mode = Rounding::HalfAwayFromZero) const;

    // Changes the number of significant decimals, keeping the type.
    Decimal rounded(int decimals, Rounding mode = Rounding::HalfEven) const {
        if (decimals >= Scale) return *this;
        const int64_t step = detail::pow10(Scale - decimals);
        return fromUnits(detail::divRound(m_units, step, mode) * step);
    }
    // Rounds to a multiple of step (for example a price rounding step).
    Decimal roundedToStep(Decimal step, Rounding mode) const {
        if (step.m_units <= 0) return *this;
        return fromUnits(detail::divRound(m_units, step.m_units, mode) * step.m_units);
    }
    template <int S2>
    Decimal<S2> convert(Rounding mode = Rounding::HalfEven) const {
        if constexpr (S2 >= Scale)
            return Decimal<S2>::fromUnits(detail::checked(__int128(m_units) * detail::pow10(S2 - Scale)));
        else
            return Decimal<S2>::fromUnits(detail::divRound(m_units, detail::pow10(Scale - S2), mode));
    }

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    Decimal abs() const { return fromUnits(m_units < 0 ? -m_units : m_units); }

    Decimal operator-() const { return fromUnits(detail::checked(-__int128(m_units))); }
    Decimal operator+(Decimal o) const { return fromUnits(detail::checked(__int128(m_units) + o.m_units)); }
    Decimal operator-(Decimal o) const { return fromUnits(detail::checked(__int128(m_units) - o.m_units)); }
    Decimal& operator+=(Decimal o) { return *this = *this + o; }
    Decimal& operator-=(Decimal o) { return *this = *this - o; }
    Decimal operator*(int64_t n) const { return fromUnits(detail::checked(__int128(m_units) * n)); }

    // Product with another decimal, rounded to this scale.
    template <int S2>
    Decimal mul(Decimal<S2> o, Rounding mode = Rounding::HalfEven) const {
        return fromUnits(detail::divRound(__int128(m_units) * o.units(), Decimal<S2>::factor, mode));
    }
    template <int S2>
    Decimal operator*(Decimal<S2> o) const { return mul(o); }
    // Quotient by another decimal, rounded to this scale. A zero divisor
    // throws "Division by zero".
    template <int S2>
    Decimal div(Decimal<S2> o, Rounding mode = Rounding::HalfEven) const {
        return fromUnits(detail::divRound(__int128(m_units) * Decimal<S2>::factor, o.units(), mode));
    }
    template <int S2>
    Decimal operator/(Decimal<S2> o) const { return div(o); }
    Decimal operator/(int64_t n) const { return fromUnits(detail::divRound(m_units, n, Rounding::HalfEven)); }

    constexpr auto operator<=>(const Decimal&) const = default;
    constexpr bool operator==(const Decimal&) const = default;

private:
    static std::optional<Decimal> parseText(const QString& text, bool exact);
    int64_t m_units = 0;
};

using Money = Decimal<4>;
using Rate = Decimal<10>;
using Quantity = Decimal<4>;

}  // namespace qm

