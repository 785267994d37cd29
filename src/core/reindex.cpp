/*
 * Rebuilds a fixed list of indexes one after another, with each statement worded for the engine of
 * the connection. rebuildIndexes lifts the statement time-out, then has rebuildIndexStatement
 * write the SQL of each step and runs it before the next. A guard object puts the time-out back
 * however the loop ends.
 */
#include "core/reindex.h"

#include "core/dbconnection.h"

namespace qm {

const QList<IndexStep>& rebuildIndexSteps()
{
    // The percentages rise down the list and reach 100 on the last step, so a step added or moved
    // needs them set again.
    static const QList<IndexStep> steps{
        {QStringLiteral("PATIENTS"), QStringLiteral("INDX_MEMMEMCODE"), QStringLiteral("MEMBERCODE"), 20},
        {QStringLiteral("PATIENTDEPENDENTS"), QStringLiteral("INDX_DEPMEMCODE"), QStringLiteral("MEMBERCODE"), 40},
        {QStringLiteral("SCRIPT"), QStringLiteral("INDX_SCRIPTNO"), QStringLiteral("SCRIPTNO"), 50},
        {QStringLiteral("TRANSACTIONS"), QStringLiteral("INDX_TRANSNO"), QStringLiteral("TRANSNO"), 60},
        {QStringLiteral("DOCTORS"), QStringLiteral("INDX_DOCNO"), QStringLiteral("DOCTORCODE"), 70},
        {QStringLiteral("PRODUCTS"), QStringLiteral("INDX_PRODCODE"), QStringLiteral("PRODUCTCODE"), 80, true},
        {QStringLiteral("STOCKMAST"), QStringLiteral("INDX_PRODSTKCODE"), QStringLiteral("PRODUCTCODE"), 100},
    };
    return steps;
}

QString rebuildIndexStatement(const DbConnection& db, const IndexStep& step)
{
    // Names come from the fixed list above, never from input.
    if (step.wholeTable) {
        switch (db.engine()) {
        case Engine::PostgreSQL: return QStringLiteral("REINDEX TABLE %1").arg(step.table);
        case Engine::SqlServer: return QStringLiteral("ALTER INDEX ALL ON %1 REBUILD").arg(step.table);
        case Engine::SQLite: return QStringLiteral("REINDEX %1").arg(step.table);
        }
    }
    switch (db.engine()) {
    case Engine::PostgreSQL:
        return QStringLiteral("REINDEX INDEX %1").arg(step.index);
    case Engine::SqlServer:
        // SQL Server keeps index names unique only within a table, so the table is named too.
        return QStringLiteral("ALTER INDEX %1 ON %2 REBUILD").arg(step.index, step.table);
    case Engine::SQLite:
        break;
    }
    return QStringLiteral("REINDEX %1").arg(step.index);
}

void rebuildIndexes(DbConnection& db, const std::function<void(int)>& progress)
{
    // Declared before the time-out is lifted, so its destructor also runs when that call throws.
    struct TimeoutBack {
        DbConnection& db;
        ~TimeoutBack()
        {
            // The destructor may run while a failed step's exception is on its way out; a second
            // one leaving it would end the program.
            try {
                if (db.isOpen()) db.setStatementTimeout(db.settings().timeoutSeconds);
            } catch (...) {
            }
        }
    } back{db};
    db.setStatementTimeout(0);
    for (const IndexStep& step : rebuildIndexSteps()) {
        db.exec(rebuildIndexStatement(db, step)).finish();
        if (progress) progress(step.progressAfter);
    }
}

}  // namespace qm
