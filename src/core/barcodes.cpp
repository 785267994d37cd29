#include "core/barcodes.h"

#include <QLocale>

#include <algorithm>

namespace qm {

namespace {

// The leading number of a text, as far as it reads as one (sign and digits);
// 0 when it starts with none.
qint64 leadingNumber(const QString& s)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 n = 0;
    for (; i < s.size() && s.at(i).isDigit(); ++i) n = n * 10 + s.at(i).digitValue();
    return negative ? -n : n;
}

// A whole number written with at least the given number of digits.
QString padded(qint64 n, int digits)
{
    const QString body = QString::number(n < 0 ? -n : n).rightJustified(digits, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + body : body;
}

}  // namespace

bool isRegionalNumber(const QString& text)
{
    // A scanner sends a plain run of digits. Whether the regional settings
    // read such a run as a number is asked once; asking the system's
    // settings on every scan costs more than the scan's own statement.
    static const bool readsPlainDigits = [] {
        bool ok = false;
        QLocale().toDouble(QStringLiteral("0123456789"), &ok);
        return ok;
    }();
    const bool plainDigits = !text.isEmpty() && text.size() <= 18
                             && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (plainDigits && readsPlainDigits) return true;
    bool ok = false;
    QLocale().toDouble(text, &ok);
    return ok;
}

bool IsBarcodeInput(QString& text)
{
    text = text.trimmed();
    if (text.size() <= 6) return false;
    return isRegionalNumber(text);
}

QString MakeStickerBarcode(qint32 productCode)
{
    const QString s = padded(productCode, 3);
    const QString a = padded(leadingNumber(s.left(3)), 4);
    const QString b = padded(productCode, 7);
    const QString c = padded(leadingNumber(s.mid(2, 3)), 3);
    return QLatin1Char('2') + a + b + c;
}

}  // namespace qm
