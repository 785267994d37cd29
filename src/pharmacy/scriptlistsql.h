#pragma once
// The script lists' own statement pieces (scriptlist.cpp builds and runs
// them; the benchmark times each step of them beside the engine alone).

#include "pharmacy/scriptlist.h"

#include <QString>

namespace qm {
class Dialect;
}

namespace qm::pharmacy::listsql {

// The condition of a line the kind's list shows; `alias` is SCRIPT's alias
// with its dot.
QString dueLine(ScriptMoney kind, const QString& alias = QStringLiteral("S."));
// A due line's part on the kind's side; `alias` as above.
QString duePart(ScriptMoney kind, const QString& alias = QStringLiteral("S."));
// Whether that part may differ from the expression: a column it is made of
// is not a whole number of cents (SQL condition); `alias` as above.
QString finerThanACent(ScriptMoney kind, const QString& alias = QStringLiteral("S."));
// SQLite's first statement: the due lines with their product found.
QString dueLinesSql(ScriptMoney kind);
// SQLite's second statement: the names of the bound members and societies,
// and the register's scripts.
QString keysSql(const Dialect& d, ScriptMoney kind);

}  // namespace qm::pharmacy::listsql
