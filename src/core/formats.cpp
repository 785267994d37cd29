#include "core/formats.h"

#include <algorithm>

namespace qm::fmt {

QString grouped(Decimal<6> v, int decimals)
{
    const QString plain = v.toString(decimals, Rounding::HalfAwayFromZero);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const qsizetype from = negative ? 1 : 0;
    qsizetype point = plain.indexOf(QLatin1Char('.'), from);
    if (point < 0) point = plain.size();
    // "-0.00" reads oddly on a slip: a value that rounds to zero has no sign.
    const bool sign = negative && std::any_of(plain.cbegin() + from, plain.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    QString out;
    out.reserve(plain.size() + (point - from) / 3 + 1);
    if (sign) out += QLatin1Char('-');
    // The whole part in groups of three, then the fraction as it stands.
    for (qsizetype i = from; i < point; ++i) {
        if (i > from && (point - i) % 3 == 0) out += QLatin1Char(',');
        out += plain.at(i);
    }
    out += QStringView(plain).mid(point);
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
