#pragma once
// Look-ups by a set of keys (script numbers and the like) in slices: each
// slice's IN list is padded to a power of two by repeating its last key, so
// a few statement texts are kept prepared whatever the number of keys. The
// statement must not count its rows per key (a repeated key comes back once).

#include "core/dbconnection.h"

#include <QList>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QVariantList>
#include <algorithm>

namespace qm::pharmacy {

// Runs `sql`, which holds %1 where the list of placeholders goes, for every
// slice of `keys`, handing each row to `row`. `leading` holds the values of
// the placeholders before the list.
template <typename Row>
void scriptKeyLookUp(DbConnection& db, const QString& sql, const QList<int>& keys, Row&& row, const QVariantList& leading = {})
{
    constexpr int kSlice = 512;
    for (qsizetype from = 0; from < keys.size(); from += kSlice) {
        const qsizetype n = std::min<qsizetype>(kSlice, keys.size() - from);
        int width = 8;
        while (width < n) width *= 2;
        QVariantList slice = leading;
        for (int i = 0; i < width; ++i) slice << keys.at(from + std::min<qsizetype>(i, n - 1));
        QString marks = QStringLiteral("?");
        for (int i = 1; i < width; ++i) marks += QStringLiteral(", ?");
        QSqlQuery& q = db.execPrepared(sql.arg(marks), slice);
        // Finished on every way out, a handler that throws included.
        const auto finish = qScopeGuard([&q] { q.finish(); });
        while (q.next()) row(q);
    }
}

// The keys once each, in order.
inline QList<int> distinctScriptKeys(const QSet<int>& keys)
{
    QList<int> list(keys.begin(), keys.end());
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace qm::pharmacy
