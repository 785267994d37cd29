#pragma once
// What differs between the engines a workstation may use: SQLite (one
// workstation), PostgreSQL (the shared branch server) and SQL Server (reached
// through ODBC). Everything else is plain SQL that runs unchanged on all.

#include <QList>
#include <QString>
#include <QVariantList>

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
    // The day after a date column's day, as a date: a row stamped with a
    // time on a day compares as that day ("col >= dayAfter(cutoff)" is
    // "on a later day").
    QString dayAfter(const QString& column) const;
    // Text compared without regard to letter case. Every engine folds all
    // letters, not only A-Z: PostgreSQL with lower(), SQLite with the
    // function QM_FOLD the connection registers (Unicode case folding), SQL
    // Server through its case-insensitive collation. Each comparison is served
    // by an index the owning table's schema creates with foldedIndex() (and,
    // for prefixes on PostgreSQL, foldedPrefixIndex()).

    // The folded form of a column: what such comparisons, their indexes and
    // name orders use.
    QString folded(const QString& column) const;
    // A case-insensitive equality with one bound value: "col = ?" in effect.
    QString textEquals(const QString& column) const;
    // A case-insensitive "begins with" test of a column against a text taken
    // literally (no wildcards), with the values to bind, in order.
    struct Condition {
        QString sql;
        QVariantList binds;
    };
    Condition textStartsWith(const QString& column, const QString& prefix) const;
    // The folded form of a column in code-point order, for long lists paged
    // in that order: QM_FOLD(col) on SQLite, lower(col) COLLATE "C" on
    // PostgreSQL (whose language-aware order no LIKE prefix can range-scan).
    // A prefix test on the same key reads the same index, so the first page
    // of a prefix comes straight off it. Served by foldedIndex() on SQLite
    // and sortKeyIndex() on PostgreSQL.
    QString sortKey(const QString& column) const;
    Condition sortKeyStartsWith(const QString& column, const QString& prefix) const;
    // The same, from a sort key on: a page after a line of the prefix's list
    // (`from` is that line's key) reads the index from the line on, however
    // deep in the list it is. (SQLite ranges over one lower bound; given the
    // prefix's and the line's, with their values unknown as it plans, it may
    // take the prefix's and read every earlier line again on each page.)
    Condition sortKeyStartsWith(const QString& column, const QString& prefix, const QString& from) const;
    QString sortKeyIndex(const QString& name, const QString& table, const QString& column, const QString& more = {}) const;
    // A case-insensitive LIKE of a column against a pattern a user typed:
    // its "%" and "_" are wildcards, every other character is literal.
    Condition textMatchesPattern(const QString& column, const QString& pattern) const;
    // The LIKE pattern for texts beginning with `prefix` taken literally, with
    // '!' as the one escape character: use with "LIKE ? ESCAPE '!'".
    static QString likePrefix(const QString& prefix);
    // The folding QM_FOLD applies on SQLite.
    static QString fold(const QString& text);
    // Expression for a column upper-cased (report texts; not for look-ups).
    QString upper(const QString& expr) const;
    // A text expression compared in byte order, letter case counting, the
    // same on every engine (account-number ranges): COLLATE BINARY on
    // SQLite, COLLATE "C" on PostgreSQL, a binary collation on SQL Server.
    QString byteOrder(const QString& expr) const;

    // The index serving textEquals() and textStartsWith() on SQLite, and
    // textEquals() and ordering by folded() on PostgreSQL; `more` are further
    // columns after the folded one (e.g. ", ACCOUNTID").
    QString foldedIndex(const QString& name, const QString& table, const QString& column, const QString& more = {}) const;
    // The index serving textStartsWith() on PostgreSQL (a LIKE prefix needs
    // the pattern operator class there); empty on the other engines, whose
    // foldedIndex() serves prefixes too.
    QString foldedPrefixIndex(const QString& name, const QString& table, const QString& column) const;

    // Table definitions use tokens so one text serves every engine:
    //   {MONEY} exact money (19,4)      {RATE} exact rate (24,10)
    //   {QTY}   exact quantity (19,4)   {DATE} date      {DATETIME} date and time
    //   {TEXT}  unbounded text          {BOOL} yes/no number
    //   {IDENTITY} auto-numbered integer primary key
    //   {NOCASE} after a text column type: compared without regard to case
    //   {BIGINT} 64-bit whole number    {BLOB} binary
    QString ddl(QString text) const;
    // The statement that takes a column's default away, so new rows get Null
    // there; empty on SQLite, which cannot change a column's definition
    // without building the table anew (its default then stays in older
    // files, for rows inserted without the column).
    QString dropColumnDefault(const QString& table, const QString& column) const;

    // A SELECT that locks the rows it reads until the transaction ends, so
    // another till's change to them waits (or is waited for) instead of being
    // read stale and overwritten: FOR UPDATE on PostgreSQL, the UPDLOCK hint
    // on SQL Server; SQLite's write transaction already holds the whole file.
    QString selectForUpdate(const QString& columns, const QString& table, const QString& where) const;
    // The same, passing over the rows another transaction holds instead of
    // waiting for them (a claim another workstation holds): FOR UPDATE SKIP
    // LOCKED on PostgreSQL, UPDLOCK with READPAST on SQL Server; on SQLite
    // no other transaction can hold a row while this one writes.
    QString selectForUpdateSkipLocked(const QString& columns, const QString& table, const QString& where) const;
    // The same with a shared lock: other readers that share it go on side by
    // side, a writer of the rows (or a selectForUpdate) waits for them all,
    // and they wait for it: FOR SHARE on PostgreSQL, the HOLDLOCK hint on SQL
    // Server; SQLite's write transaction already holds the whole file.
    QString selectForShare(const QString& columns, const QString& table, const QString& where) const;

    // A whole-number column as text, for a LIKE a user typed against the
    // number (a supplier code "1%"): CAST to TEXT on SQLite, to VARCHAR on
    // the servers.
    QString integerAsText(const QString& column) const;

    // Locks a SELECT's rows of one table of a join (its alias) until the
    // transaction ends, as selectForUpdate does for a single table: the
    // hint goes after the table in the FROM clause (SQL Server), the clause
    // after the statement's ORDER BY (PostgreSQL, FOR UPDATE OF the alias,
    // so the joined tables stay unlocked); SQLite's write transaction holds
    // the whole file, so both are empty there.
    QString updateLockHint() const;
    QString forUpdateOf(const QString& alias) const;

    // A statement that makes the writers of a table take turns until the
    // transaction ends, while its readers never wait: PostgreSQL's SHARE ROW
    // EXCLUSIVE lock (it conflicts with itself and with inserts, updates and
    // deletes, never with a plain SELECT), a table update lock on SQL Server;
    // empty on SQLite, whose write transaction already holds the file.
    QString lockTableAgainstWriters(const QString& table) const;

    // A transaction's setting that makes its statements give up a lock
    // wait after `ms` milliseconds (isLockWaitGivenUp tells the error):
    // PostgreSQL's lock_timeout; empty on SQLite, where a write transaction
    // waits at its start for the connection's busy timeout, and on SQL
    // Server.
    QString lockWaitLimit(int ms) const;

    // A bound value of an SQL type where the statement cannot tell the type
    // from the value's place (the select list of an INSERT ... SELECT):
    // CAST(? AS type) on the servers, a plain "?" on SQLite, whose CAST would
    // make a date's text a number.
    QString typedValue(const QString& type) const;

    // A column among the values of a subquery that selects few rows, the
    // subquery run once and the outer rows found by index: "col IN (sub)"
    // (SQLite probes from the list), "col = ANY(ARRAY(sub))" on PostgreSQL,
    // whose planner would otherwise hash every outer row of a wide range.
    QString inFewValues(const QString& column, const QString& subquery) const;

    // A table of whole numbers bound as one value, for a statement that
    // looks up any number of keys in one run: its one column is VALUE, the
    // value to bind is integerList() of the keys. `alias` names the table
    // (a join from it finds each key by index).
    QString integerTable(const QString& alias) const;
    // The keys as the one value integerTable() takes (a JSON array).
    static QString integerList(const QList<int>& keys);
    static QString integerList(const QList<qint64>& keys);

    // Whether the few distinct keys of a range of a long index are best
    // found one probe each (a recursive walk down the index) rather than by
    // reading every entry of the range: on PostgreSQL each entry read costs
    // far more than a probe's round of the executor; SQLite reads entries
    // in process, faster than it runs a walk's steps.
    bool walksIndexForKeys() const { return m_engine == Engine::PostgreSQL; }

    // Whether the many rows of a report that needs only a few sums of them
    // are best summed by the engine before they are read: a server's rows
    // cross a wire and are read one at a time; SQLite hands out its rows in
    // process, faster than it groups them.
    bool groupsBeforeReading() const { return m_engine != Engine::SQLite; }

    // Where the engine's ascending ORDER BY puts an empty value: after every
    // other on PostgreSQL, before them on SQLite and SQL Server. A list
    // sorted in the program puts its empty values where the engine would.
    bool emptySortsLast() const { return m_engine == Engine::PostgreSQL; }

    // A statement that keeps the engine from compiling the plans of the rest
    // of the transaction it runs in to machine code; empty where there is no
    // such compiling. PostgreSQL compiles a plan whose estimated cost is high
    // enough (JIT), which for a read of many plain rows costs more than the
    // compiled rows save.
    QString withoutCompiledPlans() const { return m_engine == Engine::PostgreSQL ? QStringLiteral("SET LOCAL jit = off") : QString(); }

    // A transaction's first statement that makes all its statements read one
    // snapshot of the data, which another session can join (see SideRead);
    // empty where no other session can join a transaction's snapshot.
    QString oneSnapshot() const
    {
        return m_engine == Engine::PostgreSQL ? QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY") : QString();
    }

    // A statement that keeps the engine from splitting the rest of the
    // transaction's reads over worker processes; empty where there are none.
    // For a read whose every row goes to the program: PostgreSQL's workers
    // hand each row through the one session that sends it, which cost more
    // than it spread (the month's X reading read in about two thirds of the
    // time without them).
    QString withoutParallelPlans() const
    {
        return m_engine == Engine::PostgreSQL ? QStringLiteral("SET LOCAL max_parallel_workers_per_gather = 0") : QString();
    }

    // The setting under which a kept statement keeps one plan for any bound
    // values: PostgreSQL's sessions plan each run for its own values (so a
    // report over a day and over a year each get their own plan), which for
    // a look-up by key costs more than the look-up. SQLite keeps every
    // prepared statement's plan.
    QString withOnePlan() const
    {
        return m_engine == Engine::PostgreSQL ? QStringLiteral("SET LOCAL plan_cache_mode = force_generic_plan") : QString();
    }
    // Back to the session's own planning after withOnePlan, for the rest of
    // the transaction.
    QString withSessionPlans() const
    {
        return m_engine == Engine::PostgreSQL ? QStringLiteral("SET LOCAL plan_cache_mode TO DEFAULT") : QString();
    }

    // A condition that keeps a small share of a large table's rows (a range
    // of recent days among years of lines), marked so for SQLite: without
    // histograms its planner takes any range to keep a quarter of the rows
    // and may rather walk another index whole, in the order of a GROUP BY.
    // The condition stays usable by an index. Unchanged on the other engines,
    // whose statistics see the range.
    QString fewRows(const QString& condition) const
    {
        return m_engine == Engine::SQLite ? QStringLiteral("likelihood(%1, 0.01)").arg(condition) : condition;
    }

    // A column compared many times in each row (a date in the sums of an
    // aggregate), without the column's affinity on SQLite ("+column"): a
    // DATE column has NUMERIC affinity there, under which every comparison
    // tries both texts as numbers first; a day's text is never a number, so
    // the comparison gives the same result without the tries. Unchanged on
    // the other engines. Not for a condition an index should serve.
    QString withoutAffinity(const QString& column) const
    {
        return m_engine == Engine::SQLite ? QStringLiteral("+") + column : column;
    }

    // A four-decimal number (a money amount or a quantity) the statement
    // works out from stored and bound ones, such as a balance or a stock
    // line's quantity plus the change a document makes to it ("SET col =
    // exactDecimal(...)", or a guard compared with a limit), or a total of
    // rows: the exact number, as writing the number itself would store it.
    // The servers add decimals exactly. SQLite holds a fraction in binary
    // floating point and adds in it, so that 30.90 - 10 - 5 - 15.90 there
    // comes to -0.0000000000000018, which is below 0 and not 0 to a
    // report's statement; there the result is rounded to whole
    // ten-thousandths and divided back once, which gives the value that 0,
    // or 0.3, is stored as.
    QString exactDecimal(const QString& expression) const;
    // The column's four-decimal number (none counting as 0) plus one bound
    // value, exactly: "SET col = " + addedToColumn("col"), bound with the
    // change.
    QString addedToColumn(const QString& column) const;

    // Whether UPDATE ... RETURNING is available (else OUTPUT on SQL Server).
    bool hasReturning() const { return m_engine != Engine::SqlServer; }

private:
    Engine m_engine;
};

}  // namespace qm
