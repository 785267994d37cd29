#pragma once
// One row kept up to date by a key several workstations may write at once.

#include <QString>
#include <QVariantList>

namespace qm {

class DbConnection;

// Runs `update`; when it changed no row, adds the row with `insert` under a
// savepoint. When another workstation added the same row first (a unique
// key, or a partial unique index, refuses the insert), updates that row
// instead; when that update finds no row either, the key conflict goes to
// the caller, as does any other error. Run it inside the caller's
// transaction.
void insertOrUpdate(DbConnection& db, const QString& insert, const QVariantList& insertBinds, const QString& update,
                    const QVariantList& updateBinds);

}  // namespace qm
