#pragma once
// Building blocks of every text slip the tills print (sale invoices, payment
// receipts, and later the reprints, readings and cash-up slips): fixed-width
// fields padded with blanks, the amount patterns, the printer control codes
// and the slip file's bytes.
//
// Field rules, the same on every slip:
//   - left(t, n):   the text, then blanks up to n characters. A longer text is
//                   cut to n, so a field never pushes the rest of its line out.
//   - right(t, n):  blanks, then the text, n characters in all. Used for
//                   amounts and quantities, which are never cut: a wider
//                   amount simply has no blanks in front of it.
//   - centred(t, w): int((w - length) / 2) blanks, then the text; a text
//                   longer than the line is cut to the line. An empty text
//                   gives w / 2 blanks.
//   - cut(t, n):    the first n characters.
// Widths count characters. Amounts use the workstation-independent forms
// below (point as decimal separator, comma between groups of three).

#include "core/money.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qm::documents {

// Printer control codes, as the receipt printers take them.
namespace codes {
// ESC G: emphasised (double-strike) printing on.
inline const QString EmphasisOn = QStringLiteral("\x1b" "G");
// ESC H: emphasised printing off.
inline const QString EmphasisOff = QStringLiteral("\x1b" "H");
// GS V 1: partial cut of the paper.
inline const QString PaperCut = QStringLiteral("\x1d" "V1");
// ESC p 0 25 250: pulse on drawer pin 2 (its third byte is a zero byte).
QByteArray drawerKick();
QByteArray paperCut();
}  // namespace codes

namespace slip {

QString cut(const QString& text, int n);
QString left(const QString& text, int n);
QString right(const QString& text, int n);
QString centred(const QString& text, int width);
// Centred with the blank count (w - length) / 2 rounded half to even (13.5
// gives 14, 14.5 gives 14, -0.5 gives 0). A text for which even that count
// would be negative is cut to the line.
QString centredEven(const QString& text, int width);
// right(), but a text wider than the field is cut to its first n characters.
QString rightCut(const QString& text, int n);
QString blanks(int n);
QString dashes(int n);
// The text, then blanks up to n characters; a longer text is written whole
// (a number is never cut to its field).
QString leftWhole(const QString& text, int n);
// A whole number as signed text: a blank before a positive number or 0, a
// minus before a negative one (" 10452", "-7").
QString signedNumber(qint64 n);
// signedNumber()'s characters put into out (room for 20); returns how many.
int signedNumberChars(qint64 n, char* out);

// "###,###,###,##0.00"
QString money(Money m);
// "###,###,###,###,##0.00": the same digits with one more group allowed.
QString longMoney(Money m);
// "0.00": two decimals, no groups, halves away from zero.
QString plain2(Money m);
// "00.0": at least two whole digits and one decimal (VAT rates).
QString rate00(Money percent);
// "###.00": two decimals, no digit before the point below 1 (".50").
QString percent2(Money m);
// An amount times a rate, exact, to two decimals with halves away from zero.
Money rated2(Money amount, Rate rate);
// A number as typed: no trailing zeros ("10", "12.5"); percents, quantities.
QString plainNumber(Money number);
// A value rounded to two decimals, halves to the even digit (closing balances,
// change on payment receipts).
Money round2Even(Money m);

// The lines under a cash refund's "REFUND" that say how it goes back, each
// amount to the end of a line `width` characters wide: what came off a
// cash-on-delivery sale's delivery ("Off COD delivery:"), what went back as
// the customer's loyalty points ("Points back:"), then the money handed back
// ("Paid back:", in the amount given); none when all of it is money.
QStringList refundParts(Money offDelivery, Money pointsBack, Money paidBack, int width);

// The foot message cut at its commas: every piece keeps its blanks; an empty
// message gives one empty piece, a trailing comma an empty last piece.
QStringList commaPieces(const QString& message);

// Date and time forms of the slips.
QString slipDate(const QDate& d);         // dd/MM/yyyy
QString slipTime(const QTime& t);         // HH:mm:ss
// slipTime()'s characters put into out (8 of them, none for no time);
// returns how many.
int slipTimeChars(const QTime& t, char* out);
QString slipDateTime(const QDateTime& t); // dd/MM/yyyy HH:mm:ss
QString slipDateMonthName(const QDate& d);  // dd-MMM-yyyy, English month
QString slipTime12(const QTime& t);         // hh:mm AM/PM

// A slip under construction: lines joined by CR LF in the single-byte code
// page. Control codes travel inside the text as their characters.
class SlipText {
public:
    void line(const QString& text = QString());
    // A piece written as it stands, with no line end added.
    void raw(const QString& text);
    void dashLine(int width) { line(slip::dashes(width)); }
    void blankLines(int n) { for (int i = 0; i < n; ++i) line(); }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Text to the slip's single-byte code page (ISO 8859-1; what it cannot
// represent becomes "?").
QByteArray toSlipBytes(const QString& text);

// A slip file read back line by line as the print routines do: CR LF, a lone
// CR or a lone LF each end a line; a last line end adds no empty line.
QList<QByteArray> slipFileLines(const QByteArray& bytes);

}  // namespace slip
}  // namespace qm::documents
