#pragma once
// The script lists' own statements, for the benchmark that times each step
// of them beside the engine alone (scriptlist.cpp builds and runs them).

#include "pharmacy/scriptlist.h"

#include <QString>

namespace qm {
class Dialect;
}

namespace qm::pharmacy::listsql {

// The condition of a line the kind's list shows (SCRIPT as S).
QString dueLine(ScriptMoney kind);
// A due line's part on the kind's side.
QString duePart(ScriptMoney kind);
// SQLite's first statement: the due lines with their product found.
QString dueLinesSql(ScriptMoney kind);
// SQLite's second statement: the names of the bound members and societies,
// and the register's scripts.
QString keysSql(const Dialect& d, ScriptMoney kind);

}  // namespace qm::pharmacy::listsql
