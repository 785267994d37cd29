#pragma once
// The fixed-width records of a society's two claim files and the rules that
// turn script, patient and prescriber values into their fields. Every record
// writer checks the width of what it built: a field that outgrew its place
// (a file number of seven digits, a negative amount) is an error, never a
// record that shifts the fields behind it.
//
// Header file: HHR, one CLM per claim (script), HTL.
// Detail file: DHR, one LNE per claim line, DTL.

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace qm::pharmacy {

// A text or value "in digit form of width n": a number is rounded to a whole
// number and written with at least n digits, zeros on the left (a longer
// number keeps every digit); a text that is no number stays as it is.
QString digitForm(const QString& text, int width);
QString digitForm(qint64 value, int width);
// Whether a text reads as a number (blanks around it allowed).
bool isNumericText(const QString& text);

// The pharmacy's code in claims, in two parts: from the registration number,
// else the claim code; "00" and "0000" without either.
struct ProviderCode {
    QString part1;
    QString part2;
    static ProviderCode from(const QString& pharmRegNo, const QString& claimCode);
    QString joined() const { return part1 + part2; }
};

// The society's letters: the first five characters of its name in capitals.
QString societyLetters(const QString& societyName);
// Whether the society follows PSMAS's own claim rules.
bool isPsmas(const QString& societyName);

// The claim files' common name without folder: letters, provider code, "_"
// and the file number; only A-Z and 0-9 of the letters and code are kept, so
// no name can reach outside the claim folder.
QString claimFileStem(const QString& societyName, const ProviderCode& provider, int fileNo);

// Field rules.
QString claimMemberNumber(const QString& claimNumber, bool psmas);
QString claimDependantSuffix(const QString& suffix);
QString claimPracticeNumber(const QString& practiceNo);
QString claimPatientName(const QString& firstName, const QString& dependantSurname, const QString& memberSurname);
QString claimAuthorisation(const QString& authCode, bool isNull);
// The society's own product code as its switch wants it: without leading
// zeros when the society says so and the code is a number.
QString societyProductCode(const QString& ownCode, bool withoutZeroes);
// A line's description: name, form and strength cut to 14, 3 and 5
// characters; blanks when the product has no row.
QString claimDescription(bool hasProduct, const QString& name, const QString& form, const QString& strength);
// Amount in cents, rounded to a whole cent.
qint64 toCents(Money amount);

QString dateField(const QDate& d);

// Record writers; each returns the record without its line end.
QString headerRecord(const QString& kind, const QDate& runDate, const ProviderCode& provider, int fileNo);

struct ClaimFields {
    int claimNo = 0;
    QString patientName;
    QString memberNumber;
    QString dependantSuffix;
    QDate dateOfBirth;
    QDate scriptDate;
    int scriptNo = 0;
    QString practiceNumber;
    QString authorisation;
};
QString claimRecord(const ClaimFields& f, const ProviderCode& provider, const QDate& runDate, qint64 claimCents);

struct LineFields {
    int claimNo = 0;
    int lineNo = 0;
    QString productCode;  // six characters or more, cut to six
    QString description;
    QString quantity;     // as stored; written in digit form of width 4
    QDate lineDate;
};
QString lineRecord(const LineFields& f, qint64 lineCents);

QString trailerRecord(const QString& kind, qint64 totalCents, int claims);

}  // namespace qm::pharmacy
