/*
 * Brings a database from the versions stored in QM_SCHEMA to those the registered modules define.
 * upgrade() first asks upToDate() and, when something is missing, walks the modules in the order
 * they were added and runs the steps above each stored version, in one transaction. The free
 * functions work on single columns and are meant to be called from steps. The two that check data
 * look at the existing rows before they change anything, and an AppError from them leaves
 * upgrade() before its commit.
 */
#include "core/schema.h"

#include "core/apperror.h"
#include "core/dbconnection.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

namespace qm {

void createFoldedIndex(DbConnection& db, const QString& name, const QString& table, const QString& column, bool prefix,
                       const QString& more)
{
    db.exec(db.dialect().foldedIndex(name, table, column, more)).finish();
    // An empty statement means this dialect needs no separate prefix index.
    const QString pattern = prefix ? db.dialect().foldedPrefixIndex(name + QStringLiteral("_P"), table, column) : QString();
    if (!pattern.isEmpty()) db.exec(pattern).finish();
}

void SchemaRegistry::add(SchemaModule module)
{
    // The first module registered under a name stays; a later one is dropped with its steps, even
    // if they differ.
    if (contains(module.name)) return;
    m_modules << std::move(module);
}

bool SchemaRegistry::contains(const QString& name) const
{
    for (const auto& m : m_modules)
        if (m.name == name) return true;
    return false;
}

int SchemaRegistry::installedVersion(DbConnection& db, const QString& module)
{
    // Asking for the table first lets a new database answer 0 instead of failing on the SELECT.
    if (!db.tableExists(QStringLiteral("QM_SCHEMA"))) return 0;
    return db.scalar(QStringLiteral("SELECT VERSION FROM QM_SCHEMA WHERE MODULE = ?"), {module}).toInt();
}

bool SchemaRegistry::upToDate(DbConnection& db) const
{
    if (!db.tableExists(QStringLiteral("QM_SCHEMA"))) return false;
    QHash<QString, int> installed;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT MODULE, VERSION FROM QM_SCHEMA"));
        while (q.next()) installed.insert(q.value(0).toString(), q.value(1).toInt());
    }
    for (const SchemaModule& m : m_modules) {
        const auto it = installed.constFind(m.name);
        // A module without a row counts as missing even when it has no steps; upgrade() adds the
        // row.
        if (it == installed.constEnd()) return false;
        // Looks at the last step only, so steps must be in ascending order. Stored 3 with a last
        // step 4 is behind; stored 5 is not, so a database ahead of this program is left as it is.
        if (!m.steps.isEmpty() && m.steps.last().version > *it) return false;
    }
    return true;
}

void SchemaRegistry::upgrade(DbConnection& db) const
{
    // The usual start: every module is there already. Versions only grow,
    // so a look without the lock is enough to know nothing is left to do.
    if (upToDate(db)) return;
    db.setStatementTimeout(0);
    Transaction tx(db);
    // The lock belongs to the transaction and PostgreSQL frees it when that ends, so there is no
    // unlock call.
    if (db.engine() == Engine::PostgreSQL) {
        // Two workstations starting on a new server at once: the second waits.
        db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7724311)")).finish();
    }
    db.ddl(QStringLiteral("CREATE TABLE IF NOT EXISTS QM_SCHEMA (MODULE VARCHAR(64) NOT NULL PRIMARY KEY, VERSION INTEGER NOT NULL)"));
    for (const SchemaModule& m : m_modules) {
        // Versions are read again here, after the lock: a workstation that waited must see what
        // the first one has done and not repeat its steps.
        const QVariant v = db.scalar(QStringLiteral("SELECT VERSION FROM QM_SCHEMA WHERE MODULE = ?"), {m.name});
        int current = v.isValid() ? v.toInt() : 0;
        if (!v.isValid()) db.execute(QStringLiteral("INSERT INTO QM_SCHEMA (MODULE, VERSION) VALUES (?, 0)"), {m.name});
        for (const SchemaStep& step : m.steps) {
            // With 2 stored and steps 1, 2 and 3, only step 3 runs and 3 is stored.
            if (step.version <= current) continue;
            step.apply(db);
            current = step.version;
            // Stored in the same transaction as the step's own changes, so the version and the
            // tables are committed together.
            db.execute(QStringLiteral("UPDATE QM_SCHEMA SET VERSION = ? WHERE MODULE = ?"), {current, m.name});
        }
    }
    tx.commit();
    db.setStatementTimeout(db.settings().timeoutSeconds);
}

void addCaseInsensitiveUnique(DbConnection& db, const QString& index, const QString& table, const QString& column,
                              const QString& what)
{
    QStringList twice;
    {
        // One row for each group of values that fold alike: "Ann" and "ANN" make a group of two,
        // and MIN picks one spelling for the message. Nulls are not compared.
        QSqlQuery q = db.exec(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %1 IS NOT NULL GROUP BY %3 HAVING COUNT(*) > 1 ORDER BY 1")
                                  .arg(column, table, db.dialect().folded(column)));
        while (q.next()) twice << q.value(0).toString();
    }
    // Both texts go in through one arg call, so a stored value containing "%1" is not taken for a
    // placeholder.
    if (!twice.isEmpty())
        throw AppError(-2147217900, QStringLiteral("The database cannot be brought up to date: these %1 are used more than once "
                                                   "(letters in any case): %2. Give each its own, then start again")
                                        .arg(what, twice.join(QStringLiteral(", "))));
    // The same folding as every look-up, so "Ölaf" and "ölaf" are one name on both engines.
    db.execute(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)").arg(index, table, db.dialect().folded(column)));
}

}  // namespace qm

namespace qm {

void ensureIntegerColumn(DbConnection& db, const QString& table, const QString& column)
{
    // Identifiers cannot be bound, so both names go into the SQL text and must be plain ones.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(table).hasMatch() || !plainName.match(column).hasMatch()) throw AppError::invalidArgument();
    const QString notNumbers = table + QLatin1Char('.') + column + QStringLiteral(" holds values that are not whole numbers");
    switch (db.engine()) {
    case Engine::SQLite:
        // SQLite keeps a type with each value, not just the column, so the rows themselves are
        // asked. A real such as 2.5 fails as text does.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE typeof(%2) NOT IN ('integer', 'null')").arg(table, column)).toInt() > 0)
            throw AppError(AppError::TypeMismatch, notNumbers);
        break;
    case Engine::PostgreSQL: {
        // PostgreSQL stores unquoted names in lower case, hence the lowered names in the look-up.
        const QString type = db.scalar(QStringLiteral("SELECT data_type FROM information_schema.columns WHERE table_schema = current_schema() "
                                                      "AND table_name = ? AND column_name = ?"),
                                       {table.toLower(), column.toLower()})
                                 .toString();
        if (type == QLatin1String("integer") || type == QLatin1String("smallint") || type == QLatin1String("bigint")) break;
        // " 42 " and "-7" pass; "4.2" and an empty text fail. Null makes the condition Null, so it
        // is not counted and stays Null through the CAST.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOT (TRIM(%2) ~ '^-?[0-9]+$')").arg(table, column)).toInt() > 0)
            throw AppError(AppError::TypeMismatch, notNumbers);
        db.ddl(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE INTEGER USING CAST(TRIM(%2) AS INTEGER)").arg(table, column));
        break;
    }
    case Engine::SqlServer:
        // TRY_CAST gives Null instead of an error for text like "abc", so stored Nulls are
        // excluded first.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL AND TRY_CAST(%2 AS INTEGER) IS NULL").arg(table, column)).toInt() > 0)
            throw AppError(AppError::TypeMismatch, notNumbers);
        db.ddl(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 INTEGER").arg(table, column));
        break;
    }
}

}  // namespace qm
