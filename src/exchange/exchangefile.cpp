/*
 * Turns column values into the comma-separated text lines of an exchange file and reads such lines
 * back. On the way out, textField, plainNumber and dayText make the fields, and exchangeLine joins
 * them behind the record type and encodes them. On the way in, decodeExchangeLine gives the text,
 * lineType its type, and a FieldReader its fields. The reader goes from left to right, keeping
 * what is left in m_rest and the position in m_field, so fields must be read in the order they
 * were written. Its strict readers throw an AppError naming the position; the lenient ones give
 * zero or no value.
 */
#include "exchange/exchangefile.h"

#include "core/apperror.h"
#include "core/rowreader.h"
#include "core/textcheck.h"
#include "core/workstation.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cfenv>
#include <cmath>
#include <limits>

namespace qm::exchange {

namespace {

// English names fixed here, so a day reads the same whatever the language of the machine; the
// index is the month less 1.
const char* const kExchangeMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A field that does not read: "Type mismatch", or "Overflow" for a number
// out of its column's range, as the boxes have always named them.
[[noreturn]] void failField(int code, int field, const QString& text, const char* what)
{
    // The last two values go in through one arg call, so a "%4" inside the field's own text is not
    // taken for a placeholder.
    throw AppError(code, QStringLiteral("%1 (field %2, \"%3\", is not %4)")
                             .arg(code == AppError::Overflow ? QStringLiteral("Overflow") : QStringLiteral("Type mismatch"))
                             .arg(field)
                             .arg(text, QString::fromLatin1(what)));
}

// "-0012.500" -> "-12.5"; "0.5" -> ".5"; "-0.25" -> "-.25"; "0.000" -> "0".
QString normaliseDecimal(QString digits)
{
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-'))) {
        negative = true;
        digits.remove(0, 1);
    } else if (digits.startsWith(QLatin1Char('+'))) {
        digits.remove(0, 1);
    }
    QString whole = digits;
    QString fraction;
    if (const int point = digits.indexOf(QLatin1Char('.')); point >= 0) {
        whole = digits.left(point);
        fraction = digits.mid(point + 1);
    }
    while (whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    // Only zeros were there, so the sign goes too: "-0.00" gives "0".
    if (whole.isEmpty() && fraction.isEmpty()) return QStringLiteral("0");
    QString out = whole;
    if (!fraction.isEmpty()) out += QLatin1Char('.') + fraction;
    return negative ? QLatin1Char('-') + out : out;
}

QString numberFromDouble(double d)
{
    if (!std::isfinite(d)) throw AppError::typeMismatch();
    QString s = QString::number(d, 'g', 15);
    if (s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('E'))) {
        // Written out in full: at most 15 significant digits.
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(d))));
        // Places are counted from the first significant digit: 1.5e-7 has exponent -7, so 21
        // decimals are written and the result becomes ".00000015". From 1e15 up none are. Zero
        // does not get here, as it prints without an exponent, so the logarithm is defined.
        const int decimals = std::max(0, 14 - exponent);
        s = QString::number(d, 'f', decimals);
    }
    return normaliseDecimal(s);
}

const QRegularExpression& plainDecimalPattern()
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return re;
}

}  // namespace

QString exchangeFileName(QChar kind, int sender, int receiver, int fileNo)
{
    // Kind Q from branch 1 to branch 2, file 7, gives "Q001002.007"; a number above 999 is not cut
    // and makes the name longer.
    const auto three = [](int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); };
    return QString(kind) + three(sender) + three(receiver) + QLatin1Char('.') + three(fileNo);
}

// Fields are split at commas with no quoting, so a comma inside a value would shift the fields
// after it; "Moyo, Alice" goes out with two spaces between the names.
QString textField(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return {};
    QString s = value.toString();
    // (a control character too: the receiving branch refuses a field holding one)
    for (QChar& c : s)
        if (c == QLatin1Char(',') || c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    return s.trimmed();
}

QString plainNumber(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return {};
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return numberFromDouble(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // Worked on as text, so a long decimal keeps digits that a double would round off. Other
    // forms, such as "1e3", go through a double below, and an empty text is a type mismatch.
    if (plainDecimalPattern().match(text).hasMatch()) return normaliseDecimal(text);
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok) throw AppError(AppError::TypeMismatch, QStringLiteral("Type mismatch (\"%1\" is not a number)").arg(text));
    return numberFromDouble(d);
}

// Null or an unreadable day gives an empty field. A text value is tried by its first 10
// characters, so "2024-03-05 10:15" gives "05-Mar-2024".
QString dayText(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return {};
    QDate d;
    if (value.metaType().id() == QMetaType::QDateTime) d = value.toDateTime().date();
    else if (value.metaType().id() == QMetaType::QDate) d = value.toDate();
    else if (const auto parsed = FieldReader::parseDate(value.toString().left(10))) d = *parsed;
    else d = value.toDateTime().date();
    if (!d.isValid()) return {};
    return QStringLiteral("%1-%2-%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(kExchangeMonths[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString regionalNumber(const QVariant& value)
{
    QString s = plainNumber(value);
    // plainNumber drops the zero before the point, and it is put back here: ".5" gives "0.5" and
    // "-.25" gives "-0.25".
    if (s.startsWith(QLatin1Char('.'))) s.prepend(QLatin1Char('0'));
    else if (s.startsWith(QLatin1String("-."))) s.insert(1, QLatin1Char('0'));
    return s;
}

QString regionalDate(const QVariant& value)
{
    const QString day = dayText(value);
    if (day.isEmpty()) return day;
    QTime time;
    if (value.metaType().id() == QMetaType::QDateTime) time = value.toDateTime().time();
    else if (value.metaType().id() == QMetaType::QString) time = QDateTime::fromString(value.toString(), Qt::ISODate).time();
    // Midnight counts as a day without a time, so a value stamped exactly 00:00:00 gives its day
    // only.
    if (!time.isValid() || time == QTime(0, 0)) return day;
    return day + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

QString regionalTime(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return {};
    QTime t;
    if (value.metaType().id() == QMetaType::QTime) t = value.toTime();
    else if (value.metaType().id() == QMetaType::QDateTime) t = value.toDateTime().time();
    else {
        const QString text = value.toString().trimmed();
        // Eight characters drop fractions of a second, "08:30:15.250" giving "08:30:15"; a short
        // "08:30" fails this format and is read by the ISO form after it.
        t = QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss"));
        if (!t.isValid()) t = QTime::fromString(text, Qt::ISODate);
    }
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : textField(value);
}

// Both ends must use the same code page, or letters outside ASCII can change on the way.
QByteArray exchangeCodePage()
{
    const QString configured = Workstation::tillSetting(QStringLiteral("EXCHANGECODEPAGE")).trimmed();
    return configured.isEmpty() ? QByteArrayLiteral("windows-1252") : configured.toLatin1();
}

QByteArray exchangeLine(int type, const QStringList& fields, const QByteArray& codePage)
{
    // The prefix is three characters wide for types 0 to 99, "8: " or "13:", because FieldReader
    // cuts off exactly three.
    const QString text = (type < 10 ? QStringLiteral("%1: ").arg(type) : QStringLiteral("%1:").arg(type)) + fields.join(QLatin1Char(','));
    QStringEncoder encoder(codePage.constData());
    // A code page Qt does not know falls back to Latin-1, and decodeExchangeLine does the same, so
    // both directions agree.
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
    bytes.append("\r\n");
    return bytes;
}

QString decodeExchangeLine(const QByteArray& bytes, const QByteArray& codePage)
{
    QStringDecoder decoder(codePage.constData());
    return decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes);
}

int lineType(const QString& line)
{
    // Only the first colon ends the type, so the fields themselves may hold colons.
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) throw AppError(AppError::InvalidArgument, QStringLiteral("Invalid procedure call or argument (the line has no record type: \"%1\")").arg(line.left(40)));
    const auto n = FieldReader::parseNumber(line.left(colon));
    if (!n) throw AppError(AppError::TypeMismatch, QStringLiteral("Type mismatch (the record type \"%1\" is not a number)").arg(line.left(colon)));
    return static_cast<int>(std::floor(*n));
}

FieldReader::FieldReader(const QString& line) : m_rest(line.mid(3).trimmed()) {}

// Called after m_field has moved on, so the error names the field in hand. It returns its own
// argument, so a caller passing a temporary must copy the result in the same statement, as rest
// does by returning it by value.
const QString& FieldReader::checked(const QString& field) const
{
    if (holdsControlCharacter(field))
        throw AppError(AppError::InvalidArgument,
                       QStringLiteral("Invalid procedure call or argument (field %1, which holds a control character such as a NUL "
                                      "or a line break, cannot be stored)")
                           .arg(m_field));
    return field;
}

// A field read here must have a comma after it, even when empty, so the last field of a line goes
// through rest, restFirst or dayDate instead. From "12, Main St,x" the first call returns "12" and
// leaves "Main St,x".
QString FieldReader::take(const char* what)
{
    ++m_field;
    const int comma = m_rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        throw AppError(AppError::InvalidArgument,
                       QStringLiteral("Invalid procedure call or argument (field %1, %2, is missing)").arg(m_field).arg(QString::fromLatin1(what)));
    const QString field = m_rest.left(comma).trimmed();
    m_rest = m_rest.mid(comma + 1).trimmed();
    return checked(field);
}

QString FieldReader::text() { return take("text"); }

// Returns what is left, commas included, without consuming it, so it belongs last.
QString FieldReader::rest()
{
    ++m_field;
    return checked(m_rest.trimmed());
}

QString FieldReader::restFirst(int count)
{
    ++m_field;
    return checked(m_rest.left(count).trimmed());
}

namespace {

// Digits with a point as decimal separator, an exponent allowed.
bool hasNumberForm(const QString& t)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re.match(t).hasMatch();
}

}  // namespace

std::optional<double> FieldReader::parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (!hasNumberForm(t)) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

bool FieldReader::beyondDouble(const QString& text)
{
    const QString t = text.trimmed();
    if (!hasNumberForm(t)) return false;
    // Beyond the largest the conversion gives an infinity; below the
    // smallest (an underflow) it gives 0, which is no overflow.
    return std::isinf(t.toDouble());
}

std::optional<qint64> FieldReader::roundedWhole(const QString& text)
{
    const auto d = parseNumber(text);
    if (!d) return std::nullopt;
    // Ties go to the even number, 2.5 to 2 and 3.5 to 4, whatever rounding mode was set; that mode
    // is put back at once.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(*d);
    std::fesetround(mode);
    // Kept just under the qint64 limit of about 9.22e18, since casting a double outside it is
    // undefined.
    if (r < -9.2e18 || r > 9.2e18) return std::nullopt;
    return static_cast<qint64>(r);
}

// Numeric dates are read day first, so "03/04/2024" is 3 April, unless a four-digit year leads. A
// month name counts by its first three letters in either case.
std::optional<QDate> FieldReader::parseDate(const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression dayMonthName(QStringLiteral("^(\\d{1,2})[- /]([A-Za-z]{3})[A-Za-z]*[- /](\\d{4})$"));
    static const QRegularExpression dayMonth(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    QDate d;
    if (const auto m = dayMonthName.match(t); m.hasMatch()) {
        const QString month = m.captured(2).toLower();
        for (int i = 0; i < 12; ++i)
            if (month == QString::fromLatin1(kExchangeMonths[i]).toLower()) d = QDate(m.captured(3).toInt(), i + 1, m.captured(1).toInt());
    } else if (const auto m2 = dayMonth.match(t); m2.hasMatch()) {
        d = QDate(m2.captured(3).toInt(), m2.captured(2).toInt(), m2.captured(1).toInt());
    } else if (const auto m3 = iso.match(t); m3.hasMatch()) {
        d = QDate(m3.captured(1).toInt(), m3.captured(2).toInt(), m3.captured(3).toInt());
    }
    // Catches an unknown month name as well as a day that does not exist, such as 31/02/2024.
    if (!d.isValid()) return std::nullopt;
    return d;
}

qint32 FieldReader::wholeNumber()
{
    const QString t = take("whole number");
    const auto n = roundedWhole(t);
    if (!n) failField(AppError::TypeMismatch, m_field, t, "a whole number");
    if (*n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max()) failField(AppError::Overflow, m_field, t, "in range");
    return static_cast<qint32>(*n);
}

// The range is tested after rounding, so "32767.4" passes as 32767 while "32767.5" becomes 32768
// and overflows.
qint16 FieldReader::smallWholeNumber()
{
    const QString t = take("small whole number");
    const auto n = roundedWhole(t);
    if (!n) failField(AppError::TypeMismatch, m_field, t, "a whole number");
    if (*n < std::numeric_limits<qint16>::min() || *n > std::numeric_limits<qint16>::max()) failField(AppError::Overflow, m_field, t, "in range");
    return static_cast<qint16>(*n);
}

double FieldReader::number()
{
    const QString t = take("number");
    const auto n = parseNumber(t);
    if (!n) failField(AppError::TypeMismatch, m_field, t, "a number");
    return *n;
}

// Takes the number a text starts with and ignores what follows: "1 250.5kg" gives 1250.5, since
// spaces go first, and "abc" gives 0. A missing field still throws.
double FieldReader::leadingNumber()
{
    QString t = take("number");
    t.remove(QLatin1Char(' '));
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const auto m = re.match(t);
    if (!m.hasMatch()) return 0;
    return m.captured(0).toDouble();
}

QDate FieldReader::date()
{
    const QString t = take("date");
    const auto d = parseDate(t);
    if (!d) failField(AppError::TypeMismatch, m_field, t, "a date");
    return *d;
}

QDate FieldReader::dayDate()
{
    // The first 11 characters of what follows the comma before it: a day
    // text at the end of a line with nothing after it reads the same.
    const int comma = m_rest.indexOf(QLatin1Char(','));
    const QString t = (comma < 0 ? m_rest : m_rest.left(comma)).left(11).trimmed();
    ++m_field;
    // The whole field is checked, not only the 11 characters read.
    checked(comma < 0 ? m_rest : m_rest.left(comma));
    m_rest = comma < 0 ? QString() : m_rest.mid(comma + 1).trimmed();
    const auto d = parseDate(t);
    if (!d) failField(AppError::TypeMismatch, m_field, t, "a date");
    return *d;
}

// Text that is no date gives no value, but a missing field still throws in take.
std::optional<QDate> FieldReader::dateOrNull() { return parseDate(take("date")); }

QVariant FieldReader::numberOrZero()
{
    const auto n = parseNumber(take("number"));
    return n ? QVariant(*n) : QVariant(0);
}

// A null column becomes an empty field, which keeps the fields after it in their places.
QString columnText(const RowReader& r, int column) { return r.isNull(column) ? QString() : textField(r.text(column)); }

QString columnWhole(const RowReader& r, int column) { return r.isNull(column) ? QString() : QString::number(r.int64(column)); }

}  // namespace qm::exchange
