#pragma once
// Display formats used all over the program, in one place.

#include "core/money.h"

#include <QDate>
#include <QString>

namespace qm::fmt {

// "###,###,###,##0.00": groups of three, at least one digit before the point,
// two decimals, rounded half away from zero.
QString money(Money m);
// "###,###,###,##0.0000": costs on stock documents.
QString cost(Money m);
// "##0.000000": exchange rates on the tender screen.
QString rate(Rate r);
// An exchange rate on a printed document: grouped, with the decimals it
// needs, at least two and at most six ("1.00", "3,650.125").
QString printedRate(Rate r);
// Grouped with the given decimals.
QString grouped(Decimal<6> v, int decimals);
// The characters of grouped() and money() without a string, for a line put
// together in place (a slip that prints a line per document).
struct GroupedChars {
    char text[40];  // a sign, 19 digits, 6 commas and a point at most
    int size = 0;
    QLatin1String view() const { return QLatin1String(text, size); }
};
GroupedChars groupedChars(Decimal<6> v, int decimals);
GroupedChars moneyChars(Money m);
// "dd/MM/yyyy": how every date is shown, in a list, on a slip or in a date box.
QString dateFormat();
QString date(const QDate& d);
// A date as the operator types it, day first: the day, the month and the
// year, with separators ("31/12/2026", "1/2/2027"; "-", "." or a blank serve
// as well as "/") or as digits alone ("31122026"). A year of two digits is of
// this century ("31/12/26", "311226"). Nothing for a text that is no date: a
// part missing or left over, a day the month does not have (31/11/2026,
// 29/02/2027), a month past 12.
std::optional<QDate> readDate(const QString& text);
// The text of a masked date box ("99/99/9999"), its blanks shown as "_" or
// left out ("15/12/26__", "1_/2_/27__"), read as readDate reads a date;
// nothing for the empty mask or a text that is no date.
std::optional<QDate> readMaskedDate(const QString& text);
// A text pasted or dropped on a date box as a whole date: day first, as
// readDate reads it, or year first with dashes ("2027-01-20", as many
// programs write a date). Nothing for any other text.
std::optional<QDate> readPastedDate(const QString& text);
// A number written plainly, without trailing zeros after the point and
// without a point when nothing follows it: "12.5", "3", "-0.25" ("-0" reads
// "0"). Text that is not a plain decimal (no point, an exponent) stays as is.
QString plainText(const QString& number);
template <int Scale>
QString plain(Decimal<Scale> v)
{
    return plainText(v.toString());
}
// Reads a shown or typed amount back: group separators allowed. An amount
// past the money range or with more than four decimals throws (the standard
// error box), never wraps or rounds away.
std::optional<Money> parseMoney(const QString& text);

}  // namespace qm::fmt
