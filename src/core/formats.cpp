/*
 * Turns amounts, rates and dates into display text and reads typed dates and amounts back. The
 * grouped forms all go through groupedChars, which rounds once and writes into a fixed buffer. The
 * date readers end in readDate, after the masked one has stripped its blanks and the pasted one
 * has tried the year-first form.
 */
#include "core/formats.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace qm::fmt {

GroupedChars groupedChars(Decimal<6> v, int decimals)
{
    decimals = std::clamp(decimals, 0, Decimal<6>::scale);
    // Dividing the six-decimal units leaves the wanted decimals as a whole number: 1,234.565 at
    // two decimals is 1,234,565,000 / 10,000 = 123,456.5, which rounds to 123,457 and prints as
    // 1,234.57.
    const int64_t r = detail::divRound(v.units(), detail::pow10(Decimal<6>::scale - decimals), Rounding::HalfAwayFromZero);
    // The digits of the rounded value, last first, at least one before the
    // point. Only a value that stays below zero once rounded has a sign:
    // "-0.00" reads oddly on a slip.
    uint64_t a = r < 0 ? uint64_t(-(r + 1)) + 1 : uint64_t(r);
    char digits[24];
    int n = 0;
    // Runs at least once, so 0 still yields a digit. The padding after it supplies missing places:
    // 0.05 at two decimals has the digit 5, becomes 500 and prints as 0.05.
    do {
        digits[n++] = char('0' + a % 10);
        a /= 10;
    } while (a != 0);
    while (n < decimals + 1) digits[n++] = '0';
    GroupedChars out;
    char* p = out.text;
    if (r < 0) *p++ = '-';
    // The whole part in groups of three, then the fraction.
    for (int i = n - 1; i >= decimals; --i) {
        *p++ = digits[i];
        // Counts the whole digits still to come: in 1,234.57 three are left after the 1, so the
        // comma goes there.
        const int wholeLeft = i - decimals;
        if (wholeLeft > 0 && wholeLeft % 3 == 0) *p++ = ',';
    }
    if (decimals > 0) {
        *p++ = '.';
        for (int i = decimals - 1; i >= 0; --i) *p++ = digits[i];
    }
    out.size = int(p - out.text);
    return out;
}

// view() points into the temporary, which lives just long enough for the QString to copy its
// characters.
QString grouped(Decimal<6> v, int decimals) { return groupedChars(v, decimals).view(); }

GroupedChars moneyChars(Money m) { return groupedChars(m.convert<6>(), 2); }
QString money(Money m) { return moneyChars(m).view(); }
QString cost(Money m) { return grouped(m.convert<6>(), 4); }
QString rate(Rate r) { return r.toString(6, Rounding::HalfAwayFromZero); }
QString printedRate(Rate r)
{
    // Starts from six decimals and drops zeros while more than two remain: 3,650.125000 ends as
    // 3,650.125 and 1.000000 as 1.00.
    QString t = grouped(r.convert<6>(Rounding::HalfAwayFromZero), 6);
    while (t.endsWith(QLatin1Char('0')) && t.indexOf(QLatin1Char('.')) < t.size() - 3) t.chop(1);
    return t;
}
QString dateFormat() { return QStringLiteral("dd/MM/yyyy"); }
QString date(const QDate& d) { return d.toString(dateFormat()); }

std::optional<QDate> readDate(const QString& text)
{
    const QString t = text.trimmed();
    QStringList parts;
    if (!t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) {
        // Digits alone: two for the day, two for the month, the rest the year.
        if (t.size() != 8 && t.size() != 6) return std::nullopt;
        parts = {t.left(2), t.mid(2, 2), t.mid(4)};
    } else {
        static const QRegularExpression separator(QStringLiteral("[/.\\- ]"));
        // Empty parts are kept, so "31/ 12/2026" splits into four and is refused here, while
        // "31//2026" gives three and fails the patterns below.
        parts = t.split(separator);
        if (parts.size() != 3) return std::nullopt;
    }
    static const QRegularExpression oneOrTwo(QStringLiteral("^[0-9]{1,2}$"));
    static const QRegularExpression year(QStringLiteral("^([0-9]{2}|[0-9]{4})$"));
    if (!oneOrTwo.match(parts[0]).hasMatch() || !oneOrTwo.match(parts[1]).hasMatch() || !year.match(parts[2]).hasMatch())
        return std::nullopt;
    int y = parts[2].toInt();
    if (parts[2].size() == 2) y += 2000;
    const QDate d(y, parts[1].toInt(), parts[0].toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}
std::optional<QDate> readMaskedDate(const QString& text)
{
    // Blanks are removed, not read as separators: "1_/2_/27__" becomes "1/2/27", and the empty
    // mask becomes "//", whose empty parts readDate refuses.
    QString typed = text;
    typed.remove(QLatin1Char('_'));
    typed.remove(QLatin1Char(' '));
    return readDate(typed);
}
std::optional<QDate> readPastedDate(const QString& text)
{
    // Tried first because readDate takes the day first and would refuse a four-digit opening part.
    static const QRegularExpression yearFirst(QStringLiteral("^\\s*([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})\\s*$"));
    if (const auto m = yearFirst.match(text); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid()) return std::nullopt;
        return d;
    }
    return readDate(text);
}
std::optional<Money> parseMoney(const QString& text) { return Money::parseExact(text); }

QString plainText(const QString& number)
{
    QString t = number;
    // Without a point the zeros count: "100" must not become "1". With an exponent, "1.5e10" would
    // lose its last zero.
    if (!t.contains(QLatin1Char('.')) || t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return t;
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

}  // namespace qm::fmt
