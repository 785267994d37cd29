#include "core/upsert.h"

#include "core/apperror.h"
#include "core/dbconnection.h"

namespace qm {

void insertOrUpdate(DbConnection& db, const QString& insert, const QVariantList& insertBinds, const QString& update,
                    const QVariantList& updateBinds)
{
    if (db.execute(update, updateBinds) > 0) return;
    try {
        Savepoint sp(db);
        db.execute(insert, insertBinds);
        sp.release();
    } catch (const AppError& e) {
        if (!isKeyConflict(e)) throw;
        // The row that took the key must be the one the update finds.
        if (db.execute(update, updateBinds) < 1) throw;
    }
}

}  // namespace qm
