#pragma once
// Conversions of typed text as the settings files and windows have always
// done them: whole numbers round half-even and must fit their width, yes/no
// is True/False in any case or a number. Failures throw AppError 13 (or 6 when
// the number does not fit), which the callers' traps show as the standard box.

#include <QString>
#include <QDate>
#include <QVariant>
#include <cstdint>

namespace qm {

// True when the text (blanks trimmed) is a plain decimal number.
bool isNumeric(const QString& text);
int16_t toInt16(const QString& text);
int32_t toInt32(const QString& text);
bool toYesNo(const QString& text);

// A yes/no column: any non-zero value is true, Null is false.
bool yesNo(const QVariant& v);
// The day of a date or date-and-time value, whatever the engine hands back
// (a date, a date and time, or text that begins with an ISO date); none for
// a null.
QDate dayOf(const QVariant& v);

}  // namespace qm
