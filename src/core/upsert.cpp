/*
 * Writes a row by key along one of two routes that hasOnConflict() picks: one INSERT carrying an
 * ON CONFLICT clause, or separate statements where a key conflict arrives as an AppError. Errors
 * other than a key conflict pass through on both routes.
 */
#include "core/upsert.h"

#include "core/apperror.h"
#include "core/dbconnection.h"

namespace qm {

void insertOrUpdate(DbConnection& db, const QString& insert, const QVariantList& insertBinds, const QString& update,
                    const QVariantList& updateBinds)
{
    if (db.execute(update, updateBinds) > 0) return;
    try {
        // sp is destroyed before the handler runs, so the second update executes outside the
        // savepoint.
        Savepoint sp(db);
        db.execute(insert, insertBinds);
        sp.release();
    } catch (const AppError& e) {
        if (!isKeyConflict(e)) throw;
        // The row that took the key must be the one the update finds.
        if (db.execute(update, updateBinds) < 1) throw;
    }
}

bool hasOnConflict(const DbConnection& db) { return db.dialect().engine() != Engine::SqlServer; }

bool insertUnlessTaken(DbConnection& db, const QString& insert, const QVariantList& binds, const QString& key)
{
    // The key goes into the SQL as text, not as a bind. No changed row means the key was taken.
    if (hasOnConflict(db)) return db.execute(insert + QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(key), binds) > 0;
    try {
        Savepoint sp(db);
        db.execute(insert, binds);
        sp.release();
        return true;
    } catch (const AppError& e) {
        if (!isKeyConflict(e)) throw;
        return false;
    }
}

QString onConflictUpdate(const QString& key, const QStringList& columns)
{
    QStringList sets;
    // Columns a and b give "a = excluded.a, b = excluded.b". An empty list would leave SET without
    // assignments.
    for (const QString& c : columns) sets << QStringLiteral("%1 = excluded.%1").arg(c);
    return QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2").arg(key, sets.join(QStringLiteral(", ")));
}

void upsert(DbConnection& db, const QString& insert, const QVariantList& insertBinds, const QString& onConflict, const QString& update,
            const QVariantList& updateBinds)
{
    if (hasOnConflict(db))
        db.execute(insert + onConflict, insertBinds);
    else
        insertOrUpdate(db, insert, insertBinds, update, updateBinds);
}

}  // namespace qm
