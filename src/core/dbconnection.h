#pragma once
// The program's database connection. One object serves the whole program (the
// program-wide DbConnection); logic receives it and never opens its own, except
// where a second database is meant (another branch's). Every value is bound:
// statements take "?" placeholders and a list of values.

#include "core/dbsettings.h"
#include "core/dialect.h"
#include "core/statementcache.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QHash>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QSqlError;
class QSqlDriver;
struct pg_conn;
struct pg_result;

namespace qm {

class AppError;
class Rows;
AppError toAppError(const QSqlError& e);
// Whether a statement failed because a unique key (or primary key) already
// holds the value: the one error a save may answer by retrying or by saying
// the record already exists.
bool isKeyConflict(const AppError& e);
// Whether a statement gave up waiting for a lock another session holds: the
// wait limit a transaction set ran out (PostgreSQL), or the database stayed
// busy past the connection's busy timeout (SQLite).
bool isLockWaitGivenUp(const AppError& e);

class DbConnection {
public:
    // Opens a connection with the given settings. Throws AppError with the
    // database's error number and text when it cannot be opened.
    static std::shared_ptr<DbConnection> open(const DbSettings& settings);
    // "?,?,?": the placeholders of `count` bound values, for an IN list or a
    // row of values.
    static QString placeholders(qsizetype count);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Whether the program holds this connection (opened, not closed). A
    // PostgreSQL session the server ended (a restart of the server, or the
    // session terminated) while no transaction was open counts as held: the
    // next statement opens it again with the same settings, so the
    // workstation carries on without logging in again. A document being
    // written when the session ended fails whole, with a message saying the
    // connection was lost; the statement after it opens the session again.
    bool isOpen() const;
    // Throws 3704 when the connection is closed; opens a lost session again
    // (see isOpen) when no transaction is open. Every statement run here
    // does it first; code that runs a statement on database() itself calls
    // it before.
    void checkOpen();
    void close();
    const DbSettings& settings() const { return m_settings; }
    const Dialect& dialect() const { return m_dialect; }
    Engine engine() const { return m_dialect.engine(); }
    QSqlDatabase database() const;

    // Runs a statement with bound values; throws AppError on failure. The
    // returned query is positioned before the first row.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
    // The same for reading rows on a statement the connection keeps prepared
    // (see StatementCache): the statement goes back when the Rows object goes.
    Rows rows(const QString& sql, const QVariantList& binds = {});
    // The same for a fixed text that binds nothing and runs very often (a
    // list opened at the till), kept as a bound one is (rows() keeps only
    // those): on PostgreSQL it is planned once and its rows come whole
    // through libpq.
    Rows keptRows(const QString& sql);
    // The same for a statement that runs many times (the postings of every
    // document): it is prepared once per connection and kept. The query stays
    // owned by the connection; read it, then finish() it before the next use.
    QSqlQuery& execPrepared(const QString& sql, const QVariantList& binds = {});
    // Rows affected by an UPDATE, INSERT or DELETE.
    int execute(const QString& sql, const QVariantList& binds = {});
    // A text of one statement or more, nothing bound, run as it was typed
    // (the SQL console): one statement after the other, stopping at the
    // first that fails, whose own error is thrown (not what a later one, or
    // the driver, makes of it). Returns the rows the INSERT, UPDATE and
    // DELETE statements among them changed, added up; rows read are passed
    // over.
    int executeScript(const QString& text);
    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // The first row, or nothing.
    std::optional<QSqlRecord> firstRow(const QString& sql, const QVariantList& binds = {});
    bool exists(const QString& sql, const QVariantList& binds = {}) { return firstRow(sql, binds).has_value(); }
    // The first row of a statement that this connection keeps prepared, for
    // look-ups that run very often (a product by its code at the till): the
    // statement is parsed once, then only executed (on PostgreSQL each run is
    // still planned for its own values). With values it is firstRow's kept
    // statement; without, one of its own, as execPrepared keeps them.
    std::optional<QSqlRecord> firstRowPrepared(const QString& sql, const QVariantList& binds = {});
    // A table definition with the dialect's tokens ({MONEY}, {IDENTITY}, ...).
    void ddl(const QString& sql);
    bool tableExists(const QString& table) const;
    bool columnExists(const QString& table, const QString& column);

    // Whether kept statements on PostgreSQL go through libpq's own requests
    // (the default) or through Qt's driver; both give the same results, the
    // switch is there to compare them.
    void setDirectStatements(bool on) { m_direct = on; }

    // PostgreSQL: a second session of the same login beside this one, for a
    // read that runs on two sessions at once. Opened at the first call and
    // kept until the connection closes; plain libpq (no Qt), so any one
    // thread at a time may use it (and nothing else while it does). Its
    // session reads values as this one does (encoding, date style, time
    // zone, time-out). Lost or left in a transaction, it is opened afresh.
    // nullptr where it cannot be opened, or on another engine.
    pg_conn* sideSession();

    // Statement time-out in seconds; 0 for none (index rebuilds, upgrades).
    void setStatementTimeout(int seconds);

    // Lets every kept statement go, on the server too, as a statement that
    // changes a table's layout does: for tables dropped or replaced by a
    // statement the connection cannot read as such (one inside a function).
    void releaseKeptStatements();

    // Transactions nest: the outermost Transaction begins and commits, inner
    // ones join it; a failure anywhere rolls the whole one back.
    int transactionDepth() const { return m_depth; }

private:
    friend class Transaction;
    friend class Rows;
    DbConnection() = default;
    struct PgResultFree {
        void operator()(pg_result* r) const;
    };
    // A bound statement run on a statement this connection keeps prepared
    // (taken out of the cache until given back), or on a fresh one where
    // the driver keeps none. Throws AppError on failure.
    struct Taken {
        // statement.query: the rows through Qt's driver (kept or not).
        KeptStatement statement;
        // Or the rows through libpq, whole, and the one being read.
        std::unique_ptr<pg_result, PgResultFree> result;
        int row = -1;
        std::uint64_t generation = 0;
        bool kept = false;
    };
    // `keepUnbound`: keep the statement even when nothing is bound.
    Taken run(const QString& sql, const QVariantList& binds, bool keepUnbound = false);
    // run() on a statement prepared through libpq; false when the connection
    // or a value leaves it to Qt's driver.
    bool runDirect(const QString& sql, const QVariantList& binds, Taken& t, bool keepUnbound);
    void giveBack(const QString& sql, Taken taken);
    // Gives back a statement whose run failed (`stale`: the server no longer
    // takes it); says whether to run it again.
    bool giveBackFailed(const QString& sql, Taken taken, bool stale, bool reused);
    // Whether a kept statement whose run failed is prepared and run again:
    // once, when the server no longer takes it (`stale`), it had been run
    // before (`reused`) and no transaction is open (one would have failed).
    bool preparesAgain(bool stale, bool reused) const;
    // Releases the statements the cache let go, once no transaction is open
    // (a failed one would refuse their deallocation).
    void releaseRetired();
    void resumeSession();
    // Lets the session's statements and its side session go (it ended).
    void dropSession();
    // The error of a statement whose session the server ended: said plainly.
    AppError lostSessionError(const AppError& e) const;
    // Marks an open transaction failed: it rolls back at its end.
    void markFailed();
    [[noreturn]] void fail(const QSqlError& e);
    [[noreturn]] void fail(const AppError& e);
    // Opens a transaction and runs `settings` (SET LOCAL statements) in it,
    // with the BEGIN in one round trip where libpq serves the connection.
    void begin(const QStringList& settings = {});
    // End the outermost transaction (a failed commit rolls back and throws);
    // the statements let go during it are released after.
    void commitOuter();
    void rollbackOuter();

    friend class Savepoint;
    friend class RowReader;
    QString m_name;
    DbSettings m_settings;
    int m_savepointSerial = 0;
    Dialect m_dialect;
    int m_depth = 0;
    bool m_failed = false;
    QHash<QString, QSqlQuery*> m_prepared;
    // Bound statements kept prepared (PostgreSQL and SQLite; not through
    // ODBC, whose drivers vary in what a kept statement costs).
    bool m_keepsStatements = false;
    StatementCache m_kept{256};
    // PostgreSQL through Qt's driver: its connection, on which the kept
    // statements are prepared and run through libpq's own requests (bound
    // values as parameters, no statement text to parse at each run).
    pg_conn* m_pg = nullptr;
    pg_conn* m_side = nullptr;
    int m_statementTimeout = 0;
    bool m_resuming = false;
    const QSqlDriver* m_driver = nullptr;
    bool m_direct = true;
    int m_directSerial = 0;
    QList<QByteArray> m_toDeallocate;
};

// The rows of a statement run by DbConnection::rows(). Read them as from a
// forward-only QSqlQuery (on PostgreSQL a kept statement's rows come whole,
// through libpq); leaving the scope gives the statement back to the
// connection, finished. Reading the same text again while this one is open
// (a nested loop) runs on a statement of its own. Move-only; must not outlive
// its connection.
class Rows {
public:
    Rows(Rows&& other) noexcept;
    Rows& operator=(Rows&&) = delete;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows();

    bool next();
    QVariant value(int i) const;
    QSqlRecord record() const;
    int numRowsAffected() const;

private:
    friend class DbConnection;
    Rows(DbConnection& db, QString sql, DbConnection::Taken taken)
        : m_db(&db), m_sql(std::move(sql)), m_taken(std::move(taken))
    {
    }
    DbConnection* m_db;
    QString m_sql;
    DbConnection::Taken m_taken;
};

// Commits when commit() is called, rolls back when it goes out of scope
// otherwise (an exception, an early return). Inner transactions join the
// caller's: a document and the postings it makes are one unit of work.
class Transaction {
public:
    explicit Transaction(DbConnection& db);
    // An outer transaction opened with settings of its own (SET LOCAL
    // statements, see LocalSettings); an inner one ignores them.
    Transaction(DbConnection& db, const QStringList& settings);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    bool isOuter() const { return m_outer; }

private:
    DbConnection& m_db;
    bool m_outer = false;
    bool m_done = false;
};

// Statements run under settings of their own, where the engine has such
// settings (a dialect's SET LOCAL; empty: none): in a transaction of their
// own, so that the settings end with it. Where a transaction is already open,
// or the engine has none of the settings, the statements run as they stand
// (a transaction on SQLite would take the write lock for a read).
class LocalSettings {
public:
    LocalSettings(DbConnection& db, const QStringList& settings);
    LocalSettings(const LocalSettings&) = delete;
    LocalSettings& operator=(const LocalSettings&) = delete;
    // Ends the transaction (without end() it rolls back, which for a read
    // undoes nothing but the settings).
    void end();

private:
    std::optional<Transaction> m_tx;
};

// A savepoint inside a transaction, for a step that may fail and be retried
// (a key taken as "highest + 1" that another till took first). Without
// release(), leaving the scope rolls back to the savepoint and the enclosing
// transaction carries on as if the step had not run.
class Savepoint {
public:
    explicit Savepoint(DbConnection& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

private:
    DbConnection& m_db;
    QString m_name;
    bool m_failedBefore = false;
    bool m_done = false;
};

// Reads run under settings of their own (a dialect's SET LOCAL; empty: none)
// whether or not a transaction is open: without one in a transaction of
// their own, inside one in a savepoint that end() rolls back, so that the
// settings end with the reads and the caller's transaction carries on as it
// was. Only for reads: whatever ran in the scope is undone with the settings.
class ReadSettings {
public:
    ReadSettings(DbConnection& db, const QStringList& settings);
    ReadSettings(const ReadSettings&) = delete;
    ReadSettings& operator=(const ReadSettings&) = delete;
    void end();

private:
    std::optional<Transaction> m_tx;
    std::optional<Savepoint> m_savepoint;
};

// Inside the caller's transaction, statements whose plan no bound value can
// change (rows inserted from a VALUES list, updates by key) planned once for
// all their runs, until end(): the session plans every run of a kept
// statement for its own values, which for a block of hundreds of rows costs
// more than writing them. Outside a transaction, and on engines that keep
// one plan anyway, nothing changes.
class OnePlanScope {
public:
    explicit OnePlanScope(DbConnection& db);
    ~OnePlanScope();
    OnePlanScope(const OnePlanScope&) = delete;
    OnePlanScope& operator=(const OnePlanScope&) = delete;
    // Back to the session's own planning for the rest of the transaction.
    void end();

private:
    DbConnection& m_db;
    bool m_set = false;
};

// Statements that may read but never change data (a report template's own
// statement): on PostgreSQL in a read-only transaction (inside an open one, a
// savepoint made read-only), on SQLite under the connection's query_only
// switch (inside a savepoint when a transaction is open); elsewhere in a
// transaction (or savepoint) that is rolled back. A statement that would
// write fails instead, and an open transaction carries on as before. Read every row before the scope
// ends; leaving it undoes the setting (and any open transaction carries on).
class ReadOnlyScope {
public:
    explicit ReadOnlyScope(DbConnection& db);
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

private:
    DbConnection& m_db;
    std::optional<Transaction> m_tx;
    std::optional<Savepoint> m_savepoint;
    bool m_queryOnlyBefore = false;
};

// Writes a record under a number read as the highest + 1: `next` reads the
// number and `insert` writes the rows for it, under a savepoint inside the
// caller's transaction. When another workstation took the number meanwhile
// the key refuses it, the savepoint undoes the attempt and both run again, up
// to `attempts` tries in all; any other error goes to the caller. Returns the
// number written.
int insertUnderNextNumber(DbConnection& db, const std::function<int()>& next, const std::function<void(int number)>& insert,
                          int attempts);

}  // namespace qm
