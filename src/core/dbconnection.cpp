#include "core/dbconnection.h"

#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/pgclient.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QDebug>
#include <QSqlError>
#include <QScopeGuard>

#include <sqlite3.h>
#include <memory>
#include <vector>

namespace qm {

AppError toAppError(const QSqlError& e)
{
    QString number = e.nativeErrorCode();
    if (number.isEmpty()) number = QString::number(AppError::Unspecified);
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.driverText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    return AppError(number, text);
}

bool isKeyConflict(const AppError& e)
{
    const QString& n = e.number();
    // PostgreSQL's unique_violation; SQL Server's duplicate key (constraint or index).
    if (n == QLatin1String("23505") || n == QLatin1String("2627") || n == QLatin1String("2601")) return true;
    // SQLite: the constraint code, and the text tells unique from other constraints.
    if (n == QLatin1String("19") || n == QLatin1String("1555") || n == QLatin1String("2067"))
        return e.description().contains(QLatin1String("UNIQUE constraint failed"));
    return false;
}

bool isLockWaitGivenUp(const AppError& e)
{
    const QString& n = e.number();
    // PostgreSQL's lock_not_available; SQLite's SQLITE_BUSY and SQLITE_LOCKED.
    return n == QLatin1String("55P03") || n == QLatin1String("5") || n == QLatin1String("6");
}

namespace {

QAtomicInt connectionSerial;

Engine engineFor(const QSqlDatabase& db)
{
    switch (db.driver()->dbmsType()) {
    case QSqlDriver::PostgreSQL: return Engine::PostgreSQL;
    case QSqlDriver::MSSqlServer:
    case QSqlDriver::Sybase: return Engine::SqlServer;
    case QSqlDriver::SQLite: return Engine::SQLite;
    default: break;
    }
    if (db.driverName() == QLatin1String("QPSQL")) return Engine::PostgreSQL;
    if (db.driverName() == QLatin1String("QODBC")) return Engine::SqlServer;
    return Engine::SQLite;
}

// A workstation's database file must be there: a wrong path or a folder not
// mounted would otherwise give a new, empty database without a word. Only
// when asked is a new one made, and then for this account only.
void prepareSqliteFile(const QString& path, bool create)
{
    const QFileInfo fi(path);
    if (fi.exists() && fi.size() > 0) return;
    if (!create) {
        if (!fi.exists()) throw AppError(AppError::FileNotFound, QStringLiteral("Database file not found: %1").arg(QDir::toNativeSeparators(path)));
        throw AppError(AppError::FileNotFound, QStringLiteral("Database file is empty: %1").arg(QDir::toNativeSeparators(path)));
    }
    QDir().mkpath(fi.absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)
        || !keepToOwner(f))
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(QDir::toNativeSeparators(path)));
}

// QM_FOLD(text): the text with every letter's case folded (not only A-Z, as
// SQLite's own NOCASE and LIKE do). Deterministic, so indexes may be built on
// it; every connection to a database with such an index must register it.
void foldText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    if (!text) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString folded = Dialect::fold(QString(reinterpret_cast<const QChar*>(text), bytes / 2));
    sqlite3_result_text16(ctx, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

void registerSqliteFunctions(const QSqlDatabase& db)
{
    sqlite3* h = driverHandle<sqlite3*>(db, "sqlite3*");
    if (!h) throw AppError(AppError::Unspecified, QStringLiteral("The SQLite connection gives no handle"));
    if (sqlite3_create_function_v2(h, "QM_FOLD", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                         foldText, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw AppError(AppError::Unspecified, QStringLiteral("The text folding function could not be registered"));
}

}  // namespace

QString DbConnection::placeholders(qsizetype count) { return QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')); }

std::shared_ptr<DbConnection> DbConnection::open(const DbSettings& s)
{
    std::shared_ptr<DbConnection> c(new DbConnection);
    c->m_settings = s;
    c->m_name = QStringLiteral("qm-%1").arg(connectionSerial.fetchAndAddRelaxed(1));
    if (!QSqlDatabase::isDriverAvailable(s.driver))
        throw AppError(AppError::Unspecified, QStringLiteral("The database driver %1 is not installed").arg(s.driver));
    QSqlDatabase db = QSqlDatabase::addDatabase(s.driver, c->m_name);
    QStringList options;
    if (s.driver == QLatin1String("QSQLITE")) {
        const QString path = s.sqlitePath();
        if (path != QLatin1String(":memory:")) prepareSqliteFile(path, s.createIfMissing);
        db.setDatabaseName(path);
        options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(1, s.timeoutSeconds) * 1000);
    } else if (s.driver == QLatin1String("QPSQL")) {
        db.setDatabaseName(s.database);
        if (!s.server.isEmpty()) db.setHostName(s.server);
        if (s.port) db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        if (s.timeoutSeconds > 0) options << QStringLiteral("connect_timeout=%1").arg(s.timeoutSeconds);
        if (!s.sslMode.isEmpty()) options << QStringLiteral("sslmode=%1").arg(s.sslMode);
        // The session's own defaults (kept by RESET ALL). Statements are kept
        // prepared for their round trips, not their plans: each run is
        // planned for its own values, as a statement prepared afresh was (a
        // plan made once for any date range would serve a day and a year
        // alike).
        options << QStringLiteral("options='-c client_min_messages=warning -c plan_cache_mode=force_custom_plan'");
    } else if (s.driver == QLatin1String("QODBC")) {
        db.setDatabaseName(s.dsn);
        db.setUserName(s.user);
        db.setPassword(s.password);
        if (s.timeoutSeconds > 0) options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(s.timeoutSeconds);
    } else {
        db.setDatabaseName(s.database);
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    // Exact numbers come back as text, so money never passes through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const AppError err = toAppError(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(c->m_name);
        c->m_name.clear();
        throw err;
    }
    c->m_dialect = Dialect(engineFor(db));
    c->m_keepsStatements = c->engine() != Engine::SqlServer && db.driver()->hasFeature(QSqlDriver::PreparedQueries);
    switch (c->engine()) {
    case Engine::SQLite:
        registerSqliteFunctions(db);
        c->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        c->exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        break;
    case Engine::PostgreSQL:
        c->m_pg = pg::connection(db);
        c->m_driver = db.driver();
        c->setStatementTimeout(s.timeoutSeconds);
        break;
    case Engine::SqlServer:
        break;
    }
    return c;
}

DbConnection::~DbConnection() { close(); }

bool DbConnection::isOpen() const
{
    if (m_name.isEmpty()) return false;
    return engine() == Engine::PostgreSQL || QSqlDatabase::database(m_name, false).isOpen();
}

void DbConnection::dropSession()
{
    // The session ends: its statements go with it.
    qDeleteAll(m_prepared);
    m_prepared.clear();
    m_kept.drop();
    m_toDeallocate.clear();
    if (m_side) PQfinish(m_side);
    m_side = nullptr;
    m_pg = nullptr;
    m_driver = nullptr;
}

void DbConnection::close()
{
    dropSession();
    if (m_name.isEmpty()) return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_depth = 0;
}

QSqlDatabase DbConnection::database() const { return QSqlDatabase::database(m_name, false); }

namespace {

// Whether a statement may change the layout of a table or view a kept
// statement reads: the kept statements are let go (PostgreSQL refuses to run
// a kept statement whose result columns changed). A new table or index
// changes no kept statement's result.
bool changesLayout(const QString& sql)
{
    const QStringView text = QStringView(sql).trimmed();
    auto startsWithWord = [&](QStringView t, QLatin1String w) {
        return t.startsWith(w, Qt::CaseInsensitive) && (t.size() == w.size() || !t.at(w.size()).isLetterOrNumber());
    };
    for (const char* w : {"ALTER", "DROP", "RENAME"})
        if (startsWithWord(text, QLatin1String(w))) return true;
    return startsWithWord(text, QLatin1String("CREATE")) && text.mid(6).trimmed().startsWith(QLatin1String("OR"), Qt::CaseInsensitive);
}

// PostgreSQL's answer to a kept statement whose result columns changed under
// it (a table altered by another connection): "feature not supported", told
// apart by its code alone, as the text follows the server's language (a
// statement that truly asks for something unsupported fails again on the
// one retry, and that error is the one raised).
bool isStalePlan(const QString& code) { return code == QLatin1String("0A000"); }

}  // namespace

void DbConnection::checkOpen()
{
    if (m_name.isEmpty()) throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    resumeSession();
}

void DbConnection::resumeSession()
{
    if (engine() != Engine::PostgreSQL || m_depth > 0 || m_resuming) return;
    if (m_pg && !pg::sessionEnded(m_pg)) return;
    m_resuming = true;
    const auto done = qScopeGuard([this] { m_resuming = false; });
    dropSession();
    QSqlDatabase db = database();
    db.close();
    if (!db.open()) {
        const AppError e = toAppError(db.lastError());
        throw AppError(e.number(), QStringLiteral("The connection to the database server was lost, and it cannot be made "
                                                  "again now (%1). Try again once the server answers.")
                                       .arg(e.description()));
    }
    m_pg = pg::connection(db);
    m_driver = db.driver();
    setStatementTimeout(m_statementTimeout);
}

AppError DbConnection::lostSessionError(const AppError& e) const
{
    if (engine() != Engine::PostgreSQL) return e;
    // The socket closed, or the server's word that it ends the session
    // (class 57P: shut down, terminated, database gone) read before that.
    const bool lost = !m_pg || PQstatus(m_pg) != CONNECTION_OK || e.number().startsWith(QLatin1String("57P"));
    if (!lost) return e;
    return AppError(e.number(), QStringLiteral("The connection to the database server was lost (%1). %2The next command "
                                               "connects again.")
                                    .arg(e.description(), m_depth > 0 ? QStringLiteral("Nothing of this was saved. ") : QString()));
}

void DbConnection::markFailed()
{
    if (m_depth > 0) m_failed = true;
}

void DbConnection::fail(const QSqlError& e) { fail(toAppError(e)); }

void DbConnection::fail(const AppError& e)
{
    markFailed();
    throw lostSessionError(e);
}

void DbConnection::PgResultFree::operator()(pg_result* r) const { PQclear(r); }

void DbConnection::releaseRetired()
{
    if (m_depth > 0 || m_name.isEmpty()) return;
    for (KeptStatement& s : m_kept.takeRetired()) {
        s.query.reset();  // Qt's driver deallocates its own
        if (!s.name.isEmpty()) m_toDeallocate << s.name;
    }
    if (m_toDeallocate.isEmpty() || !pg::ready(m_pg)) return;
    QByteArray sql;
    for (const QByteArray& name : std::as_const(m_toDeallocate)) sql += "DEALLOCATE " + name + ";";
    m_toDeallocate.clear();
    // Nothing a caller waits for: a failure only leaves a statement on the
    // server until the session ends.
    pg::Result r(PQexec(m_pg, sql.constData()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        qWarning().noquote() << "[db] deallocation failed:" << QString::fromUtf8(PQerrorMessage(m_pg)).trimmed();
}

void DbConnection::releaseKeptStatements()
{
    // Both kinds of kept statement: a changed layout would make the server
    // refuse a kept SELECT * with "cached plan must not change result type".
    m_kept.clear();
    qDeleteAll(m_prepared);
    m_prepared.clear();
    releaseRetired();
}

QSqlQuery DbConnection::exec(const QString& sql, const QVariantList& binds)
{
    checkOpen();
    if (changesLayout(sql)) releaseKeptStatements();
    QSqlQuery q(database());
    q.setForwardOnly(true);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds.at(i));
            ok = q.exec();
        }
    }
    if (!ok) fail(q.lastError());
    return q;
}

// Only bound statements are kept unless the caller asks (keptRows): one
// without values goes to the server as a single request already, and a text
// with values written into it would only fill the cache.
DbConnection::Taken DbConnection::run(const QString& sql, const QVariantList& binds, bool keepUnbound)
{
    checkOpen();
    Taken t;
    t.kept = m_keepsStatements && (keepUnbound || !binds.isEmpty());
    if (!t.kept) {
        t.statement.query = std::make_unique<QSqlQuery>(exec(sql, binds));
        return t;
    }
    releaseRetired();
    t.generation = m_kept.generation();
    t.statement = m_kept.take(sql);
    if (runDirect(sql, binds, t, keepUnbound)) return t;
    const bool reused = t.statement.query != nullptr;
    if (!reused) {
        t.statement.query = std::make_unique<QSqlQuery>(database());
        t.statement.query->setForwardOnly(true);
        if (!t.statement.query->prepare(sql)) {
            const QSqlError e = t.statement.query->lastError();
            t.statement.query.reset();
            giveBack(sql, std::move(t));
            fail(e);
        }
    }
    for (int i = 0; i < binds.size(); ++i) t.statement.query->bindValue(i, binds.at(i));
    if (!t.statement.query->exec()) {
        const QSqlError e = t.statement.query->lastError();
        if (giveBackFailed(sql, std::move(t), isStalePlan(e.nativeErrorCode()), reused)) return run(sql, binds, keepUnbound);
        fail(e);
    }
    return t;
}

bool DbConnection::runDirect(const QString& sql, const QVariantList& binds, Taken& t, bool keepUnbound)
{
    if (!m_direct || !pg::ready(m_pg)) return false;
    std::optional<std::vector<pg::Param>> params = pg::params(m_driver, binds);
    if (!params) return false;
    // A value Qt's driver sends as a typed literal (a date and time) is
    // converted by the server to the type the statement gives it; a
    // parameter takes its type from the statement alone.
    for (const pg::Param& p : *params)
        if (p.type != 0) return false;
    const std::vector<const char*> values = pg::values(*params);
    const bool reused = !t.statement.name.isEmpty();
    if (!reused) {
        const QByteArray name = "qm_k" + QByteArray::number(++m_directSerial);
        pg::Result r(PQprepare(m_pg, name.constData(), pg::numberedPlaceholders(sql).constData(), 0, nullptr));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            const AppError e = pg::error(m_pg, r.get());
            giveBack(sql, std::move(t));
            fail(e);
        }
        t.statement.name = name;
    }
    pg::Result r(PQexecPrepared(m_pg, t.statement.name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(r.get());
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        t.result.reset(r.release());
        return true;
    }
    const AppError e = pg::error(m_pg, r.get());
    r.reset();
    if (giveBackFailed(sql, std::move(t), isStalePlan(e.number()), reused)) {
        t = run(sql, binds, keepUnbound);
        return true;
    }
    fail(e);
}

bool DbConnection::giveBackFailed(const QString& sql, Taken taken, bool stale, bool reused)
{
    // A run that failed otherwise (a key taken, a failed transaction) leaves
    // the statement as it was: it stays kept. Letting it go inside a failed
    // transaction would not even reach the server.
    // Outside a transaction a kept statement the server no longer takes is
    // prepared again once; inside one the transaction has failed already.
    // The statements let go are deallocated once the transaction is over.
    if (stale) m_kept.clear();
    giveBack(sql, std::move(taken));
    return preparesAgain(stale, reused);
}

bool DbConnection::preparesAgain(bool stale, bool reused) const { return stale && reused && m_depth == 0; }

void DbConnection::giveBack(const QString& sql, Taken taken)
{
    if (!taken.statement) return;
    if (taken.kept && !m_name.isEmpty())
        m_kept.giveBack(sql, std::move(taken.statement), taken.generation);
    else if (taken.statement.query)
        taken.statement.query->finish();
}

Rows DbConnection::rows(const QString& sql, const QVariantList& binds) { return Rows(*this, sql, run(sql, binds)); }

Rows DbConnection::keptRows(const QString& sql) { return Rows(*this, sql, run(sql, {}, true)); }

Rows::Rows(Rows&& other) noexcept : m_db(other.m_db), m_sql(std::move(other.m_sql)), m_taken(std::move(other.m_taken))
{
    other.m_db = nullptr;
}

Rows::~Rows()
{
    if (m_db) m_db->giveBack(m_sql, std::move(m_taken));
}

bool Rows::next()
{
    if (!m_taken.result) return m_taken.statement.query->next();
    if (m_taken.row < PQntuples(m_taken.result.get())) ++m_taken.row;
    return m_taken.row < PQntuples(m_taken.result.get());
}

QVariant Rows::value(int i) const
{
    if (!m_taken.result) return m_taken.statement.query->value(i);
    const PGresult* r = m_taken.result.get();
    if (m_taken.row < 0 || m_taken.row >= PQntuples(r) || i < 0 || i >= PQnfields(r)) return {};
    return pg::value(r, m_taken.row, i);
}

QSqlRecord Rows::record() const
{
    if (!m_taken.result) return m_taken.statement.query->record();
    const PGresult* r = m_taken.result.get();
    return pg::record(r, m_taken.row >= 0 && m_taken.row < PQntuples(r) ? m_taken.row : -1);
}

int Rows::numRowsAffected() const
{
    if (!m_taken.result) return m_taken.statement.query->numRowsAffected();
    return pg::rowsAffected(m_taken.result.get());
}

QSqlQuery& DbConnection::execPrepared(const QString& sql, const QVariantList& binds)
{
    checkOpen();
    QSqlQuery* q = m_prepared.value(sql);
    const bool reused = q != nullptr;
    if (!q) {
        q = new QSqlQuery(database());
        q->setForwardOnly(true);
        if (!q->prepare(sql)) {
            const QSqlError e = q->lastError();
            delete q;
            fail(e);
        }
        m_prepared.insert(sql, q);
    }
    q->finish();
    for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds.at(i));
    if (!q->exec()) {
        const QSqlError e = q->lastError();
        q->finish();
        // As run() does: outside a transaction, a statement another
        // connection's layout change made stale is prepared again once.
        if (preparesAgain(isStalePlan(e.nativeErrorCode()), reused)) {
            delete m_prepared.take(sql);
            return execPrepared(sql, binds);
        }
        fail(e);
    }
    return *q;
}

int DbConnection::execute(const QString& sql, const QVariantList& binds)
{
    Rows q = rows(sql, binds);
    return q.numRowsAffected();
}

int DbConnection::executeScript(const QString& text)
{
    checkOpen();
    // Any statement of the text may change a layout a kept statement reads.
    releaseKeptStatements();
    if (engine() == Engine::PostgreSQL && m_pg) {
        // The simple protocol runs the statements in turn and stops at the
        // first error.
        if (!PQsendQuery(m_pg, text.toUtf8().constData())) fail(pg::error(m_pg, nullptr));
        try {
            return pg::takeResults(m_pg);
        } catch (const AppError& e) {
            fail(e);
        }
    }
    if (engine() == Engine::SQLite) {
        sqlite3* handle = driverHandle<sqlite3*>(database(), "sqlite3*");
        if (!handle) fail(AppError(AppError::Unspecified, QStringLiteral("The SQLite connection gives no handle")));
        // Inside a transaction, a statement of the text that ends or opens
        // one would take the rest out of it: the engine refuses it.
        struct Guard {
            sqlite3* handle;
            explicit Guard(sqlite3* h, bool inTransaction) : handle(inTransaction ? h : nullptr)
            {
                if (handle) sqlite3_set_authorizer(handle, &Guard::authorise, nullptr);
            }
            ~Guard()
            {
                if (handle) sqlite3_set_authorizer(handle, nullptr, nullptr);
            }
            static int authorise(void*, int action, const char*, const char*, const char*, const char*)
            {
                return action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT ? SQLITE_DENY : SQLITE_OK;
            }
        } guard(handle, m_depth > 0);
        const QByteArray utf8 = text.toUtf8();
        const char* at = utf8.constData();
        const char* const end = at + utf8.size();
        int rows = 0;
        while (at < end) {
            sqlite3_stmt* statement = nullptr;
            const char* tail = nullptr;
            int rc = sqlite3_prepare_v2(handle, at, int(end - at), &statement, &tail);
            if (rc == SQLITE_OK && statement) {
                const int changesBefore = sqlite3_total_changes(handle);
                while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                }
                if (rc == SQLITE_DONE) {
                    rc = SQLITE_OK;
                    if (sqlite3_total_changes(handle) != changesBefore) rows += sqlite3_changes(handle);
                }
            }
            if (rc != SQLITE_OK) {
                const AppError e(QString::number(rc), QString::fromUtf8(sqlite3_errmsg(handle)));
                sqlite3_finalize(statement);
                fail(e);
            }
            sqlite3_finalize(statement);
            if (!tail || tail <= at) break;
            at = tail;
        }
        return rows;
    }
    return exec(text).numRowsAffected();
}

QVariant DbConnection::scalar(const QString& sql, const QVariantList& binds)
{
    Rows q = rows(sql, binds);
    QVariant v;
    if (q.next()) v = q.value(0);
    return v;
}

std::optional<QSqlRecord> DbConnection::firstRow(const QString& sql, const QVariantList& binds)
{
    Rows q = rows(sql, binds);
    std::optional<QSqlRecord> r;
    if (q.next()) r = q.record();
    return r;
}

std::optional<QSqlRecord> DbConnection::firstRowPrepared(const QString& sql, const QVariantList& binds)
{
    // A bound look-up runs on the connection's kept statements, as firstRow
    // does (on PostgreSQL through libpq: one request a run, its values as
    // parameters). A text without values, or a driver that keeps none, gets
    // a statement of Qt's kept beside them.
    if (m_keepsStatements && !binds.isEmpty()) return firstRow(sql, binds);
    QSqlQuery& q = execPrepared(sql, binds);
    std::optional<QSqlRecord> r;
    if (q.next()) r = q.record();
    q.finish();
    return r;
}

void DbConnection::ddl(const QString& sql) { exec(m_dialect.ddl(sql)).finish(); }

bool DbConnection::tableExists(const QString& table) const
{
    if (engine() == Engine::PostgreSQL) {
        // One name looked up instead of the driver listing every table: the
        // tables and views it lists without a schema (those of "public"), on
        // a kept statement (nothing a caller sees changes). A failed look-up
        // (a transaction that failed already) falls back to the driver's
        // list; inside a transaction the failure stays marked, as the
        // server has failed the transaction.
        // Our tables are made with unquoted names, which the server keeps in
        // lower case: that name is looked up on the catalogue's name index
        // first; only a name not found that way is compared without regard
        // to case over the whole catalogue. Both are one statement (one
        // round trip): the limit stops it at the first branch's row, so the
        // second branch runs only for a name the first did not find.
        auto& self = const_cast<DbConnection&>(*this);
        const QString inPublic = QStringLiteral("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                "WHERE c.relkind IN ('r', 'v') AND n.nspname = 'public' AND ");
        try {
            return self.exists(inPublic + QStringLiteral("c.relname = ? UNION ALL ") + inPublic +
                                   QStringLiteral("lower(c.relname) = lower(?) LIMIT 1"),
                               {table.toLower(), table});
        } catch (const AppError&) {
        }
    }
    const QStringList tables = database().tables(QSql::AllTables);
    for (const QString& t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool DbConnection::columnExists(const QString& table, const QString& column)
{
    checkOpen();
    QString name = table;
    if (engine() == Engine::PostgreSQL) name = table.toLower();
    const QSqlRecord r = database().record(name);
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

pg_conn* DbConnection::sideSession()
{
    if (engine() != Engine::PostgreSQL || !m_pg || PQstatus(m_pg) != CONNECTION_OK) return nullptr;
    if (m_side) {
        if (PQstatus(m_side) == CONNECTION_OK && PQtransactionStatus(m_side) == PQTRANS_IDLE) return m_side;
        // Lost, or left in a transaction it could not end: opened afresh.
        PQfinish(m_side);
        m_side = nullptr;
    }
    // The parameters libpq took for this session (the password among them:
    // it goes to libpq alone).
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> info(PQconninfo(m_pg), PQconninfoFree);
    if (!info) return nullptr;
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const PQconninfoOption* o = info.get(); o->keyword; ++o)
        if (o->val && *o->val) {
            keys.push_back(o->keyword);
            values.push_back(o->val);
        }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* side = PQconnectdbParams(keys.data(), values.data(), 0);
    auto settingOf = [this](const char* name) {
        const char* v = PQparameterStatus(m_pg, name);
        return v ? v : "";
    };
    bool ok = PQstatus(side) == CONNECTION_OK && PQsetClientEncoding(side, settingOf("client_encoding")) == 0;
    if (ok) {
        const QByteArray timeout = QByteArray::number(qMax(0, m_settings.timeoutSeconds) * 1000);
        const char* params[] = {settingOf("DateStyle"), settingOf("TimeZone"), timeout.constData()};
        pg::Result r(PQexecParams(side,
                                  "SELECT set_config('DateStyle', $1, false), set_config('TimeZone', $2, false), "
                                  "set_config('statement_timeout', $3, false)",
                                  3, nullptr, params, nullptr, nullptr, 0));
        ok = PQresultStatus(r.get()) == PGRES_TUPLES_OK;
    }
    if (!ok) {
        PQfinish(side);
        return nullptr;
    }
    m_side = side;
    return m_side;
}

void DbConnection::setStatementTimeout(int seconds)
{
    m_statementTimeout = seconds;
    if (engine() == Engine::PostgreSQL)
        exec(QStringLiteral("SET statement_timeout = %1").arg(qMax(0, seconds) * 1000)).finish();
}

void DbConnection::begin(const QStringList& settings)
{
    checkOpen();
    if (engine() == Engine::SQLite) {
        // Take the write lock at once: a deferred transaction that reads first
        // and writes later can fail instead of waiting for another till.
        QSqlQuery q(database());
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) throw toAppError(q.lastError());
    } else if (!settings.isEmpty() && pg::ready(m_pg)) {
        // One round trip: the server runs BEGIN, then the settings, and
        // stops at the first that fails.
        pg::Result r(PQexec(m_pg, (QStringLiteral("BEGIN; ") + settings.join(QStringLiteral("; "))).toUtf8().constData()));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            const AppError e = pg::error(m_pg, r.get());
            pg::Result(PQexec(m_pg, "ROLLBACK"));  // the BEGIN may have run
            throw e;
        }
    } else {
        QSqlDatabase db = database();
        if (!db.transaction()) throw toAppError(db.lastError());
        for (const QString& setting : settings) {
            QSqlQuery q(db);
            if (!q.exec(setting)) {
                const AppError e = toAppError(q.lastError());
                db.rollback();
                throw e;
            }
        }
    }
    m_failed = false;
}

void DbConnection::commitOuter()
{
    if (engine() == Engine::SQLite) {
        QSqlQuery q(database());
        if (!q.exec(QStringLiteral("COMMIT"))) {
            const AppError e = toAppError(q.lastError());
            rollbackOuter();
            throw e;
        }
    } else {
        QSqlDatabase db = database();
        if (!db.commit()) {
            const AppError e = toAppError(db.lastError());
            rollbackOuter();
            throw e;
        }
    }
    releaseRetired();
}

void DbConnection::rollbackOuter()
{
    m_failed = false;
    if (m_name.isEmpty()) return;
    if (engine() == Engine::SQLite) {
        QSqlQuery q(database());
        if (!q.exec(QStringLiteral("ROLLBACK"))) qWarning().noquote() << "[db] rollback failed:" << q.lastError().text();
    } else {
        database().rollback();
    }
    releaseRetired();
}

Transaction::Transaction(DbConnection& db) : Transaction(db, QStringList()) {}

Transaction::Transaction(DbConnection& db, const QStringList& settings) : m_db(db)
{
    if (db.m_depth == 0) {
        db.begin(settings);
        m_outer = true;
    }
    ++db.m_depth;
}

LocalSettings::LocalSettings(DbConnection& db, const QStringList& settings)
{
    QStringList set;
    for (const QString& s : settings)
        if (!s.isEmpty()) set << s;
    if (set.isEmpty() || db.transactionDepth() != 0) return;
    m_tx.emplace(db, set);
}

void LocalSettings::end()
{
    if (m_tx) m_tx->commit();
}

Transaction::~Transaction()
{
    if (m_done) return;
    --m_db.m_depth;
    if (m_outer) m_db.rollbackOuter();
    else m_db.markFailed();
}

void Transaction::commit()
{
    if (m_done) return;
    m_done = true;
    --m_db.m_depth;
    if (!m_outer) return;
    if (m_db.m_failed) {
        m_db.rollbackOuter();
        throw AppError(-2147168242, QStringLiteral("The transaction was rolled back because a part of it failed"));
    }
    m_db.commitOuter();
}

Savepoint::Savepoint(DbConnection& db) : m_db(db)
{
    if (db.m_depth == 0) throw AppError(-2147168242, QStringLiteral("A savepoint needs an open transaction"));
    m_failedBefore = db.m_failed;
    m_name = QStringLiteral("qm_sp%1").arg(++db.m_savepointSerial);
    db.exec(QStringLiteral("SAVEPOINT ") + m_name).finish();
}

Savepoint::~Savepoint()
{
    if (m_done) return;
    QSqlQuery q(m_db.database());
    q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    q.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_db.m_failed = m_failedBefore;
}

void Savepoint::release()
{
    if (m_done) return;
    m_done = true;
    m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_name).finish();
}

ReadSettings::ReadSettings(DbConnection& db, const QStringList& settings)
{
    QStringList set;
    for (const QString& s : settings)
        if (!s.isEmpty()) set << s;
    if (set.isEmpty()) return;
    if (db.transactionDepth() == 0) {
        m_tx.emplace(db, set);
        return;
    }
    m_savepoint.emplace(db);
    for (const QString& s : set) db.exec(s).finish();
}

void ReadSettings::end()
{
    if (m_tx) m_tx->commit();
    m_savepoint.reset();  // rolled back: the settings end here
}

OnePlanScope::OnePlanScope(DbConnection& db) : m_db(db)
{
    const QString setting = db.dialect().withOnePlan();
    if (setting.isEmpty() || db.transactionDepth() == 0) return;
    db.exec(setting).finish();
    m_set = true;
}

OnePlanScope::~OnePlanScope()
{
    // Left by an error: the transaction is failing or rolled back to a
    // savepoint; the setting is put back where the server still takes it.
    if (!m_set) return;
    QSqlQuery q(m_db.database());
    q.exec(m_db.dialect().withSessionPlans());
}

void OnePlanScope::end()
{
    if (!m_set) return;
    m_set = false;
    m_db.exec(m_db.dialect().withSessionPlans()).finish();
}

ReadOnlyScope::ReadOnlyScope(DbConnection& db) : m_db(db)
{
    switch (db.engine()) {
    case Engine::SQLite:
        // Inside an open transaction a savepoint keeps a failed read from
        // failing the caller's work.
        if (db.transactionDepth() != 0) m_savepoint.emplace(db);
        m_queryOnlyBefore = db.scalar(QStringLiteral("PRAGMA query_only")).toInt() != 0;
        db.exec(QStringLiteral("PRAGMA query_only = 1")).finish();
        return;
    case Engine::PostgreSQL:
        if (db.transactionDepth() == 0) {
            m_tx.emplace(db, QStringList{QStringLiteral("SET TRANSACTION READ ONLY")});
        } else {
            m_savepoint.emplace(db);
            db.exec(QStringLiteral("SET LOCAL transaction_read_only = on")).finish();
        }
        return;
    case Engine::SqlServer:
        if (db.transactionDepth() == 0) m_tx.emplace(db);
        else m_savepoint.emplace(db);
        return;
    }
}

ReadOnlyScope::~ReadOnlyScope()
{
    // The transaction or savepoint rolls back as it goes (after the switch
    // below): it only read.
    if (m_db.engine() == Engine::SQLite && !m_queryOnlyBefore) {
        QSqlQuery q(m_db.database());
        q.exec(QStringLiteral("PRAGMA query_only = 0"));
    }
}

int insertUnderNextNumber(DbConnection& db, const std::function<int()>& next, const std::function<void(int number)>& insert,
                          int attempts)
{
    for (int attempt = 1;; ++attempt) {
        Savepoint sp(db);
        try {
            const int number = next();
            insert(number);
            sp.release();
            return number;
        } catch (const AppError& e) {
            // Only a number another workstation took first is worth another try.
            if (!isKeyConflict(e) || attempt >= attempts) throw;
        }
    }
}

}  // namespace qm
