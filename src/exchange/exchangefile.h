#pragma once
// The branch exchange file: its name, the text form of its lines and the
// rules by which a line's fields are read back.
//
// A line is the record type, a colon, a blank (types below 10), then the
// fields separated by single commas; each line ends with CR LF. There is no
// quoting: the writer turns a comma or a control character (CR and LF among
// them) inside a text into a blank so a line always keeps its fields. Numbers are written and read with a point
// (never the workstation's regional form) and dates as "dd-MMM-yyyy" with the
// English month abbreviations, so every branch reads what another wrote.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qm {
class RowReader;
}

namespace qm::exchange {

// The record types, by the number at the head of each line.
enum class RecordType {
    Branch = 0,
    Supplier = 1,
    Department = 2,
    Location = 3,
    Manufacturer = 4,
    DrugForm = 5,
    Product = 6,
    StockLine = 7,
    Debtor = 8,
    Transaction = 9,
    PriceChange = 10,
    // Passed over by versions that know types 0 to 10 only.
    OwnRecord = 11,  // a record a branch made, to the central branch
    CodeGiven = 12,  // the central branch's code for it, back to that branch
    // Passed over by versions that know types 0 to 12 only.
    AccountNumber = 13,  // the number of the account of the next type 8 line
    TaxCode = 14,        // a VAT code, for the records that name it
    DebtorClass = 15,    // a debtor class, for the accounts that name it
    // Passed over by versions that know types 0 to 15 only.
    Changed = 16,        // where and when the record of the next line was last changed
};
inline constexpr RecordType kLastRecordType = RecordType::Changed;

// "R001005.017": kind 'R' (written here) or 'A' (received), sender, receiver
// and file number, each at least three digits.
QString exchangeFileName(QChar kind, int sender, int receiver, int fileNo);

// ---- Value forms (the writing side) ----

// The stored text trimmed; a comma or a control character (CR, LF, a tab)
// inside it becomes a blank. Null: empty.
QString textField(const QVariant& value);
// Decimal digits with a point, no grouping, a leading minus, at most 15
// significant digits, no zero before the point of a value between -1 and 1
// (".5"). Text is read as a number first; text that is not a number throws.
QString plainNumber(const QVariant& value);
// A column of a row read for export: a Null sent empty; else the text as a
// text field, or the whole number written plainly.
QString columnText(const RowReader& r, int column);
QString columnWhole(const RowReader& r, int column);
// "dd-MMM-yyyy" (English month abbreviations); the time of day is dropped.
// Null or not a date: empty.
QString dayText(const QVariant& value);
// The workstation's own text of a value, kept the same on every branch: a
// number as plainNumber but with its zero before the point ("0.5"); a date
// as dayText, followed by " hh:mm:ss" when the time of day is not midnight;
// a time of day as "hh:mm:ss". Null: empty.
QString regionalNumber(const QVariant& value);
QString regionalDate(const QVariant& value);
QString regionalTime(const QVariant& value);

// One line of the file, CR LF included, in the file's single-byte code page:
// "N: " and the fields (type 10 and over: "NN:" with no blank).
QByteArray exchangeLine(int type, const QStringList& fields, const QByteArray& codePage);
// The code page the files are written and read in: `EXCHANGECODEPAGE` of
// Tillno.ini, "windows-1252" by default (Latin-1 where the name is unknown).
QByteArray exchangeCodePage();
// Decodes one line read from a file (without its CR LF).
QString decodeExchangeLine(const QByteArray& bytes, const QByteArray& codePage);

// ---- Reading a line ----

// The record type: the text before the first colon, read as a number and
// rounded down. No colon, or no number before it: throws.
int lineType(const QString& line);

// The fields of one line, taken one after another from the fourth character
// on. Each reading rule throws an AppError naming the field when the field
// does not read; a missing field (too few commas) throws too, and so does a
// field holding a control character (a NUL, a tab, an escape), whatever its
// rule: no column takes one.
class FieldReader {
public:
    explicit FieldReader(const QString& line);

    // The next field as text (trimmed); an empty field is empty text.
    QString text();
    // The whole rest of the line, trimmed (the last field of some types).
    QString rest();
    // The first `count` characters of the rest, trimmed (a day date at the end).
    QString restFirst(int count);

    // Reading rules of one field.
    qint32 wholeNumber();                // rounded half to even, 32-bit range
    qint16 smallWholeNumber();           // the same, 16-bit range
    double number();
    double leadingNumber();              // the number the field begins with, or 0; never fails
    QDate date();                        // "dd-MMM-yyyy", "d/M/yyyy" or "yyyy-MM-dd"
    QDate dayDate();                     // the first 11 characters, as date()
    std::optional<QDate> dateOrNull();   // a valid date, else nothing
    QVariant numberOrZero();             // a valid number, else 0

    // Conversions of a field's text (the rules above, for a text taken already).
    static std::optional<qint64> roundedWhole(const QString& text);
    static std::optional<double> parseNumber(const QString& text);
    // A number written as one (digits, a point, an exponent) that no double
    // holds: beyond the largest either way ("1e400", "-1e400").
    static bool beyondDouble(const QString& text);
    static std::optional<QDate> parseDate(const QString& text);

private:
    QString take(const char* what);
    // The field as it is, or the refusal of its control character.
    const QString& checked(const QString& field) const;
    QString m_rest;
    int m_field = 0;
};

}  // namespace qm::exchange
