/*
 * Turns text and database values into whole numbers, booleans and days. The text conversions go
 * through Decimal<6>, so fractions are read exactly before any rounding, and they refuse a comma
 * anywhere in the text. The QVariant readers instead look at the stored type first and treat null
 * as false or as no date.
 */
#include "core/valueconv.h"

#include "core/apperror.h"
#include "core/money.h"

#include <limits>

namespace qm {

namespace {

// Rounds before checking the range, both ends included. With the 16-bit limits "32767.4" becomes
// 32767 and fits, while "32767.5" ties to the even 32768 and overflows. "2.5" gives 2.
int64_t toWhole(const QString& text, int64_t lo, int64_t hi)
{
    const auto d = Decimal<6>::parse(text.trimmed());
    if (!d || text.trimmed().contains(QLatin1Char(','))) throw AppError::typeMismatch();
    const int64_t v = detail::divRound(d->units(), Decimal<6>::factor, Rounding::HalfEven);
    if (v < lo || v > hi) throw AppError::overflow();
    return v;
}

}  // namespace

bool isNumeric(const QString& text)
{
    const QString t = text.trimmed();
    if (t.contains(QLatin1Char(','))) return false;
    try {
        return Decimal<6>::parse(t).has_value();
    } catch (const AppError&) {
        return true;  // a number, only too large for the type: converting it says "Overflow"
    }
}

int16_t toInt16(const QString& text)
{
    // The cast cannot lose digits, because toWhole() has already held the value to these limits.
    return int16_t(toWhole(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int32_t toInt32(const QString& text)
{
    return int32_t(toWhole(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool toYesNo(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    const auto d = Decimal<6>::parse(t);
    if (!d || t.contains(QLatin1Char(','))) throw AppError::typeMismatch();
    return !d->isZero();
}

bool yesNo(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // The one-letter forms match in lower case only, unlike the full words, and must be tested
        // before the text is read as a number.
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("t")) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("f")) return false;
        return !Decimal<6>::fromVariant(v).isZero();
    }
    return !Decimal<6>::fromVariant(v).isZero();
}

QDate dayOf(const QVariant& v)
{
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate();
    case QMetaType::QDateTime: return v.toDateTime().date();
    default: break;
    }
    // Ten characters cover the ISO day: "2024-03-05 14:30" is cut to "2024-03-05". Text that does
    // not start with such a day gives an invalid date.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

}  // namespace qm
