#pragma once
// Rebuilding the shared database's seven look-up indexes. Each index is
// rebuilt in place (REINDEX on SQLite and PostgreSQL, ALTER INDEX ... REBUILD
// on SQL Server), so a failure never leaves a table without its index; no
// statement time-out applies while they run.

#include <QList>
#include <QString>
#include <functional>

namespace qm {

class DbConnection;

struct IndexStep {
    QString table;
    QString index;
    QString column;
    int progressAfter;  // percent shown once the step is done
    // The index duplicated the table's primary key and is gone from upgraded
    // databases: the step rebuilds the table's indexes, the key's among them.
    bool wholeTable = false;
};

// The indexes in the order they are rebuilt.
const QList<IndexStep>& rebuildIndexSteps();

// The statement that rebuilds one index on the connection's engine.
QString rebuildIndexStatement(const DbConnection& db, const IndexStep& step);

// Rebuilds every index in order, calling progress after each step. Stops at
// the first failure (AppError with the database's message); the steps done
// stay done and the later indexes stay as they were. The connection's
// statement time-out is back to its setting afterwards, also on failure.
void rebuildIndexes(DbConnection& db, const std::function<void(int percent)>& progress = {});

}  // namespace qm
