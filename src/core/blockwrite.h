#pragma once
// Many rows written a block at a time: one statement per block of up to 500
// rows joins the block's values to the rows it changes
// (WITH V (...) AS (VALUES (...), (...)) UPDATE ... FROM V), which keeps a
// run over tens of thousands of balances to a few hundred round trips.

#include "core/dbconnection.h"

#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <span>

namespace qm {

inline constexpr qsizetype kWriteBlock = 500;

// For each block: head, then `tuple` once per row (joined by ", "), then
// tail; the binds are each row's values (values(row, binds)) followed by
// `after`.
template <class Row, class Values>
void writeInBlocks(DbConnection &db, std::span<const Row> rows,
                   const QString &tuple, const QString &head,
                   const QString &tail, const QVariantList &after,
                   Values values) {
  for (qsizetype from = 0; from < qsizetype(rows.size()); from += kWriteBlock) {
    const qsizetype n =
        std::min<qsizetype>(kWriteBlock, qsizetype(rows.size()) - from);
    QStringList tuples;
    QVariantList binds;
    for (qsizetype i = 0; i < n; ++i) {
      tuples << tuple;
      values(rows[size_t(from + i)], binds);
    }
    binds << after;
    db.execute(head + tuples.join(QLatin1String(", ")) + tail, binds);
  }
}

} // namespace qm
