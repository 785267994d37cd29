#include "core/formats.h"

#include <algorithm>

namespace qm::fmt {

QString grouped(Decimal<6> v, int decimals)
{
    QString plain = v.toString(decimals, Rounding::HalfAwayFromZero);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative) plain.remove(0, 1);
    const int point = plain.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? plain : plain.left(point);
    const QString fracPart = point < 0 ? QString() : plain.mid(point);
    for (int i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, QLatin1Char(','));
    QString out = intPart + fracPart;
    // "-0.00" reads oddly on a slip: a value that rounds to zero has no sign.
    if (negative && std::any_of(out.cbegin(), out.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; })) out.prepend(QLatin1Char('-'));
    return out;
}

QString money(Money m) { return grouped(m.convert<6>(), 2); }
QString cost(Money m) { return grouped(m.convert<6>(), 4); }
QString rate(Rate r) { return r.toString(6, Rounding::HalfAwayFromZero); }
QString date(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
std::optional<Money> parseMoney(const QString& text) { return Money::parseExact(text); }

QString plainText(const QString& number)
{
    QString t = number;
    if (!t.contains(QLatin1Char('.')) || t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return t;
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

}  // namespace qm::fmt
