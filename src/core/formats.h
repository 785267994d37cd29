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
// Grouped with the given decimals.
QString grouped(Decimal<6> v, int decimals);
// "dd/MM/yyyy".
QString date(const QDate& d);
// Reads a shown or typed amount back: group separators allowed. An amount
// past the money range or with more than four decimals throws (the standard
// error box), never wraps or rounds away.
std::optional<Money> parseMoney(const QString& text);

}  // namespace qm::fmt
