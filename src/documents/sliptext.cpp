/*
 * Builds the fixed-width fields, number patterns, dates and bytes from which the slip writers put
 * their lines together. The text helpers are pure functions that lean on one another: cut() and
 * blanks() turn a zero or negative count into an empty text, so the field functions need no range
 * checks of their own. SlipText gathers finished lines as bytes, and slipFileLines() takes such
 * bytes apart again.
 */
#include "documents/sliptext.h"

#include "core/formats.h"

#include <QLocale>
#include <charconv>

namespace qm::documents {

// The length is given because the code holds a zero byte, at which a plain C string would end.
QByteArray codes::drawerKick() { return QByteArray("\x1b\x70\x00\x19\xfa", 5); }
QByteArray codes::paperCut() { return QByteArray("\x1d\x56\x31", 3); }

namespace slip {

QString cut(const QString& text, int n) { return n <= 0 ? QString() : text.left(n); }
QString blanks(int n) { return n > 0 ? QString(n, QLatin1Char(' ')) : QString(); }
QString dashes(int n) { return QString(n, QLatin1Char('-')); }

QString left(const QString& text, int n)
{
    const QString t = cut(text, n);
    return t + blanks(n - t.size());
}

QString right(const QString& text, int n) { return blanks(n - text.size()) + text; }

QString leftWhole(const QString& text, int n) { return text + blanks(n - text.size()); }

int signedNumberChars(qint64 n, char* out)
{
    // (a negative number brings its own sign; a blank stands for a positive one's)
    out[0] = ' ';
    // For a negative number the output starts at out[0] and the minus overwrites the blank. The
    // longest value, 19 digits and a sign, fills the 20 characters exactly; no terminator is
    // written.
    return int(std::to_chars(out + (n < 0 ? 0 : 1), out + 20, n).ptr - out);
}
QString signedNumber(qint64 n)
{
    char chars[20];
    return QString::fromLatin1(chars, signedNumberChars(n, chars));
}

QString rightCut(const QString& text, int n) { return right(cut(text, n), n); }

QString centredEven(const QString& text, int width)
{
    const int spare = width - int(text.size());
    // A text one character too wide is not cut here: its count of -0.5 rounds to 0.
    if (spare < -1) return cut(text, width);
    int n = spare / 2;  // towards zero: -0.5 gives 0
    // An odd spare leaves a half, and an odd n then moves up to the even count: a spare of 27
    // gives 13 and becomes 14, one of 29 gives 14 and stays.
    if (spare > 0 && spare % 2 != 0 && n % 2 != 0) ++n;
    return blanks(n) + text;
}

QString centred(const QString& text, int width)
{
    const QString t = cut(text, width);
    return blanks((width - t.size()) / 2) + t;
}

QString money(Money m) { return fmt::money(m); }
QString longMoney(Money m) { return fmt::money(m); }
QString plain2(Money m) { return m.toString(2, Rounding::HalfAwayFromZero); }

QString percent2(Money m)
{
    QString t = plain2(m);
    if (t.startsWith(QLatin1String("0."))) t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0."))) t.remove(1, 1);
    return t;
}

Money rated2(Money amount, Rate rate)
{
    // units x rate units / (rate factor x 100): whole cents, then back to units.
    const __int128 num = __int128(amount.units()) * rate.units();
    const __int128 den = __int128(Rate::factor) * (Money::factor / 100);
    return Money::fromUnits(detail::divRound(num, den, Rounding::HalfAwayFromZero) * (Money::factor / 100));
}

QString rate00(Money percent)
{
    QString t = percent.abs().toString(1, Rounding::HalfAwayFromZero);
    // A point at index 1 means a single whole digit: 5.0 becomes 05.0. The sign was taken off
    // first, so the zero goes behind it: -05.0.
    if (t.indexOf(QLatin1Char('.')) < 2) t.prepend(QLatin1Char('0'));
    return percent.isNegative() ? QLatin1Char('-') + t : t;
}

QString plainNumber(Money number)
{
    QString t = number.toString();
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    // The zeros go first and the point after them, so 10.0000 ends as 10 and not as 1.
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

Money round2Even(Money m) { return m.rounded(2, Rounding::HalfEven); }

QStringList refundParts(Money offDelivery, Money pointsBack, Money paidBack, int width)
{
    QStringList out;
    // The caption's own length is taken off the width, so amounts behind captions of different
    // length end in the same column.
    const auto part = [&](const QString& caption, Money amount) { out << caption + right(money(amount), width - int(caption.size())); };
    if (!offDelivery.isZero()) part(QStringLiteral("Off COD delivery:"), offDelivery);
    if (!pointsBack.isZero()) part(QStringLiteral("Points back:"), pointsBack);
    if (!out.isEmpty()) part(QStringLiteral("Paid back:"), paidBack);
    return out;
}

QStringList commaPieces(const QString& message) { return message.split(QLatin1Char(',')); }

QString slipDate(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
// (written out digit by digit: a slip of many lines would read the format
// string once a line)
int slipTimeChars(const QTime& t, char* out)
{
    if (!t.isValid()) return 0;
    const int parts[] = {t.hour(), t.minute(), t.second()};
    // Hour, minute and second start at positions 0, 3 and 6, with a colon after the first two.
    for (int k = 0; k < 3; ++k) {
        out[3 * k] = char('0' + parts[k] / 10);
        out[3 * k + 1] = char('0' + parts[k] % 10);
        if (k < 2) out[3 * k + 2] = ':';
    }
    return 8;
}
QString slipTime(const QTime& t)
{
    if (!t.isValid()) return {};
    char chars[8];
    return QString::fromLatin1(chars, slipTimeChars(t, chars));
}
QString slipDateTime(const QDateTime& t) { return slipDate(t.date()) + QLatin1Char(' ') + slipTime(t.time()); }
QString slipDateMonthName(const QDate& d) { return QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy")); }
QString slipTime12(const QTime& t) { return QLocale::c().toString(t, QStringLiteral("hh:mm AP")); }

QByteArray toSlipBytes(const QString& text) { return text.toLatin1(); }

void SlipText::line(const QString& text)
{
    m_bytes += toSlipBytes(text);
    m_bytes += "\r\n";
}

void SlipText::raw(const QString& text) { m_bytes += toSlipBytes(text); }

QList<QByteArray> slipFileLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    QByteArray current;
    bool pending = false;  // characters (or an ended line) since the last break
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            lines << current;
            current.clear();
            pending = false;
            // The LF of a CR LF pair is stepped over, so the pair ends one line; CR CR would end
            // two.
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') ++i;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending) lines << current;
    return lines;
}

}  // namespace slip
}  // namespace qm::documents
