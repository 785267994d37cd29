#pragma once
// What differs between the engines a workstation may use: SQLite (one
// workstation), PostgreSQL (the shared branch server) and SQL Server (reached
// through ODBC). Everything else is plain SQL that runs unchanged on all.

#include <QString>

namespace qm {

enum class Engine { SQLite, PostgreSQL, SqlServer };

class Dialect {
public:
    explicit Dialect(Engine e = Engine::SQLite) : m_engine(e) {}
    Engine engine() const { return m_engine; }
    QString name() const;

    // Adds a row limit to a SELECT (LIMIT n, or TOP n on SQL Server).
    QString limit(const QString& select, int rows) const;
    // The server's clock as the workstation's local time, to the second.
    QString serverNow() const;
    // Today's date on the server.
    QString serverToday() const;
    // A case-insensitive equality with a bound value, "col = ?" in effect:
    // the branch databases have always compared text without regard to case.
    QString textEquals(const QString& column) const;
    // The same with a LIKE pattern (only for patterns the program builds).
    QString textLike(const QString& column) const;
    // Expression for a column upper-cased, for ordering and indexes.
    QString upper(const QString& expr) const;

    // Table definitions use tokens so one text serves every engine:
    //   {MONEY} exact money (19,4)      {RATE} exact rate (24,10)
    //   {QTY}   exact quantity (19,4)   {DATE} date      {DATETIME} date and time
    //   {TEXT}  unbounded text          {BOOL} yes/no number
    //   {IDENTITY} auto-numbered integer primary key
    //   {NOCASE} after a text column type: compared without regard to case
    //   {BIGINT} 64-bit whole number    {BLOB} binary
    QString ddl(QString text) const;

    // A SELECT that locks the rows it reads until the transaction ends, so
    // another till's change to them waits (or is waited for) instead of being
    // read stale and overwritten: FOR UPDATE on PostgreSQL, the UPDLOCK hint
    // on SQL Server; SQLite's write transaction already holds the whole file.
    QString selectForUpdate(const QString& columns, const QString& table, const QString& where) const;

    // Whether UPDATE ... RETURNING is available (else OUTPUT on SQL Server).
    bool hasReturning() const { return m_engine != Engine::SqlServer; }

private:
    Engine m_engine;
};

}  // namespace qm
