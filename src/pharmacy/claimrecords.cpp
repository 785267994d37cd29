#include "pharmacy/claimrecords.h"

#include "core/apperror.h"
#include "pharmacy/patientname.h"

#include <QRegularExpression>

namespace qm::pharmacy {

namespace claimrecords {

const QRegularExpression& numberPattern()
{
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    return re;
}

// Adds one to a run of decimal digits.
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

// A text cut or filled with blanks to its field's width, written onto the
// end of a record.
void appendFitted(QString& record, QStringView text, int width)
{
    const QStringView cut = text.left(width);
    record += cut;
    record.resize(record.size() + width - cut.size(), QLatin1Char(' '));
}

// A whole number in digit form of a given width, held without a string of
// its own, so a record takes it in without an allocation.
class Digits {
public:
    Digits(qint64 value, int width)
    {
        if (width > kRoom - 1)
            throw AppError(AppError::InvalidArgument, QStringLiteral("A number field of %1 digits is wider than any record's").arg(width));
        // Written from the right: the digits, zeros up to the width, the sign.
        quint64 rest = value < 0 ? 0 - quint64(value) : quint64(value);
        qsizetype at = kRoom;
        do {
            m_text[--at] = char16_t(u'0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        while (kRoom - at < width) m_text[--at] = u'0';
        if (value < 0) m_text[--at] = u'-';
        m_from = at;
    }
    QStringView view() const { return QStringView(m_text + m_from, kRoom - m_from); }

private:
    // A 64-bit number has up to 19 digits and a sign; the records' fields
    // are narrower.
    static constexpr qsizetype kRoom = 40;
    char16_t m_text[kRoom];
    qsizetype m_from = 0;
};

// A date field written onto the end of a record: a four-digit year as one
// eight-digit number, any other date as the date formatter writes it.
void appendDate(QString& record, const QDate& d)
{
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (!d.isValid() || year < 1000 || year > 9999) record += d.toString(QStringLiteral("yyyyMMdd"));
    else record += Digits(year * 10000 + month * 100 + day, 8).view();
}

QString fit(const QString& text, int width)
{
    QString field;
    appendFitted(field, text, width);
    return field;
}

void checkWidth(const QString& record, int width)
{
    if (record.size() != width)
        throw AppError(AppError::InvalidArgument, QStringLiteral("The %1 record is %2 characters wide instead of %3")
                                                      .arg(record.left(3)).arg(record.size()).arg(width));
}

}  // namespace claimrecords

using namespace claimrecords;

// The sign, whole digits and fraction digits of a number written as text
// (no blanks around it); false for a text that is no number's form. Digits
// with at most one point, the common case, are taken apart without the
// pattern.
bool splitNumber(const QString& text, QString& sign, QString& whole, QString& fraction)
{
    qsizetype point = -1;
    bool plain = true;
    for (qsizetype i = 0; i < text.size() && plain; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) continue;
        if (c == QLatin1Char('.') && point < 0) point = i;
        else plain = false;
    }
    if (plain) {
        sign.clear();
        whole = point < 0 ? text : text.left(point);
        fraction = point < 0 ? QString() : text.mid(point + 1);
        return true;
    }
    const auto m = numberPattern().match(text);
    if (!m.hasMatch()) return false;
    sign = m.captured(1);
    whole = m.captured(2);
    fraction = m.captured(3);
    return true;
}

bool isNumericText(const QString& text)
{
    QString sign, whole, fraction;
    return splitNumber(text.trimmed(), sign, whole, fraction) && (!whole.isEmpty() || !fraction.isEmpty());
}

QString digitForm(const QString& text, int width)
{
    QString sign, whole, fraction;
    if (!splitNumber(text.trimmed(), sign, whole, fraction) || (whole.isEmpty() && fraction.isEmpty())) return text;
    if (whole.isEmpty()) whole = QStringLiteral("0");
    if (!fraction.isEmpty() && fraction[0] >= QLatin1Char('5')) whole = incremented(whole);  // halves away from zero
    while (whole.size() > 1 && whole[0] == QLatin1Char('0')) whole.remove(0, 1);
    const bool negative = sign == QLatin1String("-") && whole != QLatin1String("0");
    return (negative ? QStringLiteral("-") : QString()) + whole.rightJustified(width, QLatin1Char('0'));
}

QString digitForm(qint64 value, int width) { return Digits(value, width).view().toString(); }

ProviderCode ProviderCode::from(const QString& pharmRegNo, const QString& claimCode)
{
    QString source = pharmRegNo.trimmed();
    if (source.isEmpty()) source = claimCode.trimmed();
    if (source.isEmpty()) return {QStringLiteral("00"), QStringLiteral("0000")};
    return {digitForm(source.mid(0, 2), 2), digitForm(source.mid(2, 4), 4)};
}

QString societyLetters(const QString& societyName) { return societyName.left(5).toUpper(); }

bool isPsmas(const QString& societyName) { return societyLetters(societyName) == QLatin1String("PSMAS"); }

QString claimFileStem(const QString& societyName, const ProviderCode& provider, int fileNo)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Z0-9]"));
    QString lettersAndCode = societyLetters(societyName) + provider.joined();
    lettersAndCode.remove(unsafe);
    return lettersAndCode + QLatin1Char('_') + digitForm(qint64(fileNo), 6);
}

QString claimMemberNumber(const QString& claimNumber, bool psmas)
{
    const QString zeros = QStringLiteral("00000000");
    if (claimNumber.isEmpty()) return zeros;
    const QString first12 = claimNumber.left(12);
    if (psmas) {
        QString digits;
        for (QChar c : first12)
            if (c.isDigit()) digits += c;
        if (digits.isEmpty()) return zeros;
        return digitForm(digits, 8).left(8);
    }
    QString packed = first12;
    packed.remove(QLatin1Char(' '));
    if (packed.isEmpty()) return zeros;
    if (packed.size() > 8) return packed.right(8);
    // A shorter number stands at the left, blanks after it, so the fields
    // behind it keep their places.
    return packed.leftJustified(8, QLatin1Char(' '));
}

QString claimDependantSuffix(const QString& suffix)
{
    if (!isNumericText(suffix)) return QStringLiteral("00");
    return digitForm(suffix.left(2), 2);
}

QString claimPracticeNumber(const QString& practiceNo)
{
    const QString p = practiceNo.trimmed();
    const QString none = QStringLiteral("000000");
    if (!isNumericText(p)) return none;
    switch (p.size()) {
    case 5: return digitForm(p.mid(0, 2), 2) + digitForm(p.mid(2, 3), 4);
    case 4: return digitForm(p.mid(0, 1), 2) + digitForm(p.mid(1, 3), 4);
    case 6: return digitForm(p, 6);
    default: return none;
    }
}

QString claimPatientName(const QString& firstName, const QString& dependantSurname, const QString& memberSurname)
{
    return firstName + QLatin1Char(' ') + patientSurname(dependantSurname, memberSurname);
}

QString claimAuthorisation(const QString& authCode, bool isNull)
{
    if (isNull) return QString(13, QLatin1Char(' '));
    QString packed = authCode;
    packed.remove(QLatin1Char(' '));
    return fit(packed, 13);
}

QString societyProductCode(const QString& ownCode, bool withoutZeroes)
{
    const QString code = ownCode.trimmed();
    if (withoutZeroes && isNumericText(code)) return digitForm(code, 1);
    return code;
}

QString claimDescription(bool hasProduct, const QString& name, const QString& form, const QString& strength)
{
    if (!hasProduct) return QString(25, QLatin1Char(' '));
    QString d;
    d.reserve(25);
    d += QStringView(name).left(14);
    d += QLatin1Char(' ');
    d += QStringView(form).left(3);
    d += QLatin1Char(' ');
    d += QStringView(strength).left(5);
    return d;
}

qint64 toCents(Money amount)
{
    // Halves go away from zero; four decimals are held, a cent is 100 units.
    return amount.rounded(2, Rounding::HalfAwayFromZero).units() / 100;
}

QString dateField(const QDate& d)
{
    QString field;
    appendDate(field, d);
    return field;
}

QString headerRecord(const QString& kind, const QDate& runDate, const ProviderCode& provider, int fileNo)
{
    const QString r = kind + dateField(runDate) + QString(9, QLatin1Char(' ')) + provider.part1 + provider.part2 +
                      digitForm(qint64(fileNo), 6) + QStringLiteral("Pharmacy Claims") + QStringLiteral("001");
    checkWidth(r, 50);
    return r;
}

// The records are written field by field into one string of the record's
// width: a run writes thousands of them.
QString claimRecord(const ClaimFields& f, const ProviderCode& provider, const QDate& runDate, qint64 claimCents)
{
    const QDate birth = f.dateOfBirth.isValid() ? f.dateOfBirth : runDate;
    QString r;
    r.reserve(110);
    r += QLatin1String("CLM");
    r += Digits(f.claimNo, 9).view().left(9);
    appendFitted(r, f.patientName, 20);
    r += f.memberNumber;
    r += f.dependantSuffix;
    appendDate(r, birth);
    r += provider.part1;
    r += provider.part2;
    appendDate(r, f.scriptDate);
    appendFitted(r, Digits(f.scriptNo, 1).view(), 10);
    r += f.practiceNumber;
    r += Digits(claimCents, 17).view();
    r += f.authorisation;
    checkWidth(r, 110);
    return r;
}

QString lineRecord(const LineFields& f, qint64 lineCents)
{
    QString r;
    r.reserve(73);
    r += QLatin1String("LNE");
    r += Digits(f.claimNo, 9).view().left(9);
    r += Digits(f.lineNo, 2).view().left(2);
    r += QStringView(f.productCode).left(6);
    appendFitted(r, f.description, 25);
    r += QLatin1String("00");
    r += QStringView(digitForm(f.quantity, 4)).left(4);
    appendDate(r, f.lineDate);
    r += Digits(lineCents, 14).view();
    checkWidth(r, 73);
    return r;
}

QString trailerRecord(const QString& kind, qint64 totalCents, int claims)
{
    const QString r = kind + digitForm(totalCents, 17) + QStringLiteral("00000000000000") + digitForm(qint64(claims), 6);
    checkWidth(r, 40);
    return r;
}

}  // namespace qm::pharmacy
