#pragma once
// One row kept up to date by a key several workstations may write at once.

#include <QString>
#include <QStringList>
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

// Whether the engine has INSERT ... ON CONFLICT (PostgreSQL, SQLite 3.24
// and later): a row added or updated, or added unless its key is taken, in
// one statement.
bool hasOnConflict(const DbConnection& db);

// The clause that makes an INSERT update the row of its key instead:
// "ON CONFLICT (key) DO UPDATE SET" each of `columns` to the value the INSERT
// gave it. The key must be the table's primary key (or a unique index every
// database has).
QString onConflictUpdate(const QString& key, const QStringList& columns);

// Adds the row unless its key (`key`, the table's primary key) is taken; a
// row another workstation adds meanwhile is waited for and left as it is.
// True when the row was added. Run it inside the caller's transaction.
bool insertUnlessTaken(DbConnection& db, const QString& insert, const QVariantList& binds, const QString& key);

// insertOrUpdate() in one statement, `insert` followed by `onConflict`,
// where the engine has it; insertOrUpdate() itself elsewhere. Run it inside
// the caller's transaction.
void upsert(DbConnection& db, const QString& insert, const QVariantList& insertBinds, const QString& onConflict, const QString& update,
            const QVariantList& updateBinds);

}  // namespace qm
