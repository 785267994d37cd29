#pragma once
// Look-ups by a set of keys (script numbers and the like) in slices: each
// slice's IN list is padded to a power of two by repeating its last key, so
// a few statement texts are kept prepared whatever the number of keys. The
// statement must not count its rows per key (a repeated key comes back once).

#include "core/dbconnection.h"
#include "core/rowreader.h"

#include <QList>
#include <QSet>
#include <QVariantList>
#include <algorithm>

namespace qm::pharmacy {

// Runs `sql`, which holds %1 where the list of placeholders goes, for every
// slice of `keys`, handing each row to `row` as a RowReader (values read
// without a QVariant each), on the statements the connection keeps.
// `leading` holds the values of the placeholders before the list. A slice is
// padded to a power of two with its last key, so few texts are kept.
template <typename Row>
void scriptKeyRows(DbConnection& db, const QString& sql, const QList<int>& keys, Row&& row, const QVariantList& leading = {})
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
        RowReader r(db, sql.arg(marks), slice, RowReader::Kept);
        while (r.next()) row(r);
    }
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
