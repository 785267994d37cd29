#pragma once
// Look-ups by a set of keys (script numbers and the like): the keys go to the
// statement bound as one value (Dialect::integerTable), so one statement text
// serves any number of them. The statement must not count its rows per key
// (a repeated key comes back once).

#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/rowreader.h"

#include <QList>
#include <QSet>
#include <QVariantList>
#include <algorithm>

namespace qm::pharmacy {

// Runs `sql`, which holds %1 where the keys' IN list goes (`X IN (%1)`),
// handing each row to `row` as a RowReader, on a statement the connection
// keeps. `leading` holds the values of the placeholders before the list.
template <typename Row>
void scriptKeyRows(DbConnection& db, const QString& sql, const QList<int>& keys, Row&& row, const QVariantList& leading = {})
{
    if (keys.isEmpty()) return;
    QVariantList binds = leading;
    binds << Dialect::integerList(keys);
    RowReader r(db, sql.arg(QStringLiteral("SELECT K.VALUE FROM ") + db.dialect().integerTable(QStringLiteral("K"))), binds, RowReader::Kept);
    while (r.next()) row(r);
}

// The keys (a QSet, a list or a vector of them) once each, in order.
template <typename Keys>
QList<int> distinctScriptKeys(const Keys& keys)
{
    QList<int> list(keys.begin(), keys.end());
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

}  // namespace qm::pharmacy
