#pragma once
// The one-month periods on which statements, ageing and balance messages
// rest. None of these touches the database.

#include <QDate>
#include <QString>
#include <array>

namespace qm::debtors {

// Start of the one-month period that ends on the given day: the 1st of the
// month for a month's last day, otherwise the day after the same day of the
// previous month, clamped to that month's last day. A day whose next day
// cannot be formed shows the standard error box and gives 30/12/1899.
QDate GetPeriodStartDate(const QDate& day);
QDate CalcPeriodStartDate(const QDate& day);

// Reads the date texts these routines deal in: "dd/MM/yyyy" (day first) and
// "dd-MMM-yyyy"; invalid QDate when the text is neither.
QDate readDateText(const QString& text);
// "dd-MMM-yyyy" with English month abbreviations (01-Jun-2024).
QString sqlDateText(const QDate& d);

// Five one-month periods counted back from a day: row r holds start (first)
// and end (second) texts. Row 1's end is the caller's text as passed; every
// other text is "dd/MM/yyyy".
using AgeingPeriods = std::array<std::array<QString, 2>, 5>;
void BuildAgeingPeriods(const QString& dateText, AgeingPeriods& table);

// The zero date the date routines return on failure.
QDate zeroDate();

}  // namespace qm::debtors
