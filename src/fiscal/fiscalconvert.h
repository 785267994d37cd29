#pragma once
// The conversions the drivers make where a library takes numbers: a text
// that is no number is a run-time error ("Type mismatch"), as it would be
// when the library is called.

#include <QString>

namespace qm::fiscal::convert {

double number(const QString& text);
int whole(const QString& text);

}  // namespace qm::fiscal::convert
