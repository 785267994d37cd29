#include "testsupport.h"

#include <QThread>

#include "core/globals.h"
#include "core/startup.h"
#include "core/workstation.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qm::test {

MsgAnswer ScriptedMessages::show(const Message& m)
{
    boxes << m;
    if (onShow) onShow(m);
    if (m.buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    if (!m_answers.isEmpty()) return m_answers.dequeue();
    qWarning("ScriptedMessages: unanswered question \"%s\"", qPrintable(m.text));
    switch (m.buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgAnswer::No;
    default: return MsgAnswer::Cancel;
    }
}

QStringList ScriptedMessages::texts() const
{
    QStringList t;
    for (const auto& b : boxes) t << b.text;
    return t;
}

QStringList ScriptedMessages::titles() const
{
    QStringList t;
    for (const auto& b : boxes) t << b.title;
    return t;
}

SchemaModule stepsBefore(SchemaModule module, int version)
{
    while (version > 0 && !module.steps.isEmpty() && module.steps.last().version >= version) module.steps.removeLast();
    return module;
}

QString engineName()
{
    const QString e = qEnvironmentVariable("QM_TEST_DB").toLower();
    return e.isEmpty() ? QStringLiteral("sqlite") : e;
}

bool onPostgres() { return engineName() == QLatin1String("postgres"); }

NewSessions::NewSessions(const QString& database) : m_server(DbConnection::open(FreshDatabase::postgresServer()))
{
    m_server->scalar(QStringLiteral("SELECT set_config('qm.test_database', ?, false)"), {database});
}

NewSessions::~NewSessions()
{
    try {
        allow(true);
    } catch (const AppError&) {
    }
}

void NewSessions::allow(bool allowed)
{
    m_server
        ->exec(QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I ALLOW_CONNECTIONS %s', "
                              "current_setting('qm.test_database'), '%1'); END $$")
                   .arg(allowed ? "true" : "false"))
        .finish();
}

DatabaseGone::DatabaseGone(const TestEnv& env) : m_own(g().DbConnection)
{
    const std::shared_ptr<DbConnection> program = env.openSecond();
    if (onPostgres()) {
        m_sessions = std::make_unique<NewSessions>(env.settings().database);
        m_sessions->allow(false);
        const QVariant pid = program->scalar(QStringLiteral("SELECT pg_backend_pid()"));
        if (!m_own->scalar(QStringLiteral("SELECT pg_terminate_backend(?, 60000)"), {pid}).toBool())
            throw AppError(AppError::Unspecified, QStringLiteral("The program's session did not end"));
    } else {
        program->close();
    }
    g().DbConnection = program;
}

DatabaseGone::~DatabaseGone()
{
    m_sessions.reset();
    g().DbConnection = m_own;
}

DbSettings FreshDatabase::postgresServer(const QString& database)
{
    DbSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.database = database;
    s.server = qEnvironmentVariable("QM_TEST_PGHOST", QStringLiteral("localhost"));
    s.port = qEnvironmentVariableIntValue("QM_TEST_PGPORT");
    if (!s.port) s.port = 5432;
    s.user = qEnvironmentVariable("QM_TEST_PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("QM_TEST_PGPASSWORD");
    return s;
}

namespace {

// Session lock taken while a template is looked for and built, so parallel
// test programs build each template once.
constexpr qint64 kTemplateLock = 7724312;

std::shared_ptr<DbConnection>& adminSlot()
{
    static std::shared_ptr<DbConnection> c;
    return c;
}

QStringList& ownTemplates()
{
    static QStringList names;
    return names;
}

QSet<QString>& readyTemplates()
{
    static QSet<QString> names;
    return names;
}

void adminExec(const QString& sql);

// Drops this program's own templates and closes the maintenance connection
// while the application still exists.
void closeAdmin()
{
    for (const QString& name : std::as_const(ownTemplates())) {
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (...) {
        }
    }
    ownTemplates().clear();
    readyTemplates().clear();
    if (adminSlot()) adminSlot()->close();
    adminSlot().reset();
}

// One connection to the server's maintenance database for the whole program.
DbConnection& admin()
{
    auto& c = adminSlot();
    if (!c || !c->isOpen()) {
        const bool first = !c;
        c = DbConnection::open(FreshDatabase::postgresServer());
        if (first) qAddPostRoutine(closeAdmin);
    }
    return *c;
}

void adminExec(const QString& sql) { admin().exec(sql).finish(); }

int serverVersion()
{
    static const int version = admin().scalar(QStringLiteral("SHOW server_version_num")).toInt();
    return version;
}

bool sharedTemplates() { return qEnvironmentVariable("QM_TEST_TEMPLATES") == QLatin1String("run"); }

// What tells the run's shared databases from another run's on the same
// server: the build folder the test programs come from (the folder above
// them that holds CMakeCache.txt), as a short hash; empty outside one.
QString runTag()
{
    static const QString tag = [] {
        for (QDir dir(QCoreApplication::applicationDirPath());; ) {
            if (dir.exists(QStringLiteral("CMakeCache.txt")))
                return QString::fromLatin1(
                    QCryptographicHash::hash(dir.absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
            if (!dir.cdUp()) return QString();
        }
    }();
    return tag;
}

// The start of the names of the run's shared databases after their kind
// ("qmtpl_", "qmpool_", "qmro_").
QString runPrefix() { return runTag().isEmpty() ? QString() : runTag() + QLatin1Char('_'); }

// The folder where the programs of one PostgreSQL run note which of their
// databases are left for the next program (one per server; the run's first
// and last steps empty it with the databases): beside the server's socket
// when the tests reach it through one (it goes with the server), else in the
// temporary folder.
QString poolPath()
{
    const DbSettings s = FreshDatabase::postgresServer();
    if (QDir::isAbsolutePath(s.server) && QFileInfo(s.server).isWritable())
        return QDir(s.server).filePath(QStringLiteral("qm-pool-%1%2").arg(s.port).arg(runTag().isEmpty() ? QString() : QLatin1Char('-') + runTag()));
    const QByteArray server =
        (s.server + QLatin1Char(':') + QString::number(s.port) + QLatin1Char(':') + s.user + QLatin1Char(':') + runTag()).toUtf8();
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("qm-pgpool-") +
                  QString::fromLatin1(QCryptographicHash::hash(server, QCryptographicHash::Sha1).toHex().left(12)));
}

// The pool of this run, or empty when the program keeps its databases to
// itself (started by hand, or writing databases not reused).
//
// A program that ends hands each writing database it reused, put back as its
// template left it, to the next program of the run with the same template: a
// copy is named qmpool_<template key>_<slot>; a program owns a slot while it
// holds the lock on the slot's file (the system frees it when the program
// ends, however it ends), and the slot's ".ready" file says the database
// exists. The next owner resets the database once more before its first test
// (the last owner may have ended halfway through a test) and drops and copies
// it afresh where the reset cannot be done. So a program needs no copy of
// its own, nor the maintenance connection, for a template the run used
// before. Read-only databases are shared by all the programs of the run at
// once (qmro_<template key>): they refuse writes from any session.
// QM_TEST_PGPOOL=0 turns it off.
QString poolFolder();

// Writing tests on PostgreSQL reuse one database and session per program and
// template: a new session costs the server about a tenth of a second, a copy
// of the template half as much again. Each template keeps, in its schema
// qm_pristine, a copy of every table that has rows and the sequences'
// positions; a trigger on every table notes which ones a statement wrote (any
// session's), and DDL on the template's own objects marks the database as
// changed beyond repair, as does an ANALYZE or VACUUM (statistics the next
// test's plans would see). Between tests qm_pristine.reset() drops the
// tables a test laid out for itself (the session lets its statements of them
// go), empties the written tables, reloads their rows and puts the sequences
// back; a database with other DDL, a session still open
// besides the test's, or a test's session left inside a transaction is
// dropped instead. It needs a superuser (triggers on DDL, reloading without
// the foreign keys' checks); QM_TEST_PGREUSE=0 turns it off.
bool reuseWritingDatabases()
{
    static const bool on = [] {
        if (qEnvironmentVariable("QM_TEST_PGREUSE") == QLatin1String("0")) return false;
        // The run's first program to ask notes the answer for the others.
        const QString marks = sharedTemplates() ? poolPath() : QString();
        const QString yes = marks + QStringLiteral("/reuse.yes"), no = marks + QStringLiteral("/reuse.no");
        if (!marks.isEmpty() && QFile::exists(yes)) return true;
        if (!marks.isEmpty() && QFile::exists(no)) return false;
        const bool super =
            admin().scalar(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")).toBool();
        if (!marks.isEmpty() && QDir().mkpath(marks)) {
            QFile f(super ? yes : no);
            if (!f.open(QIODevice::WriteOnly)) qWarning("cannot write %s", qPrintable(f.fileName()));
        }
        return super;
    }();
    return on;
}

QString poolFolder()
{
    static const QString folder = [] {
        if (!sharedTemplates() || !reuseWritingDatabases() || qEnvironmentVariable("QM_TEST_PGPOOL") == QLatin1String("0"))
            return QString();
        const QString path = poolPath();
        return QDir().mkpath(path) ? path : QString();
    }();
    return folder;
}

// Adds the reset's copies, marks and functions to a freshly built template.
void preparePristine(DbConnection& db)
{
    static const char* const statements[] = {
        "CREATE SCHEMA qm_pristine",
        // Tables a statement wrote since the last reset (0: DDL ran).
        "CREATE TABLE qm_pristine.dirty (rel oid NOT NULL)",
        // The statement that reloads a table's rows, for tables that have some.
        "CREATE TABLE qm_pristine.copies (rel oid PRIMARY KEY, reload text NOT NULL)",
        "CREATE TABLE qm_pristine.seqs (seq oid PRIMARY KEY, last_value bigint NOT NULL, is_called boolean NOT NULL)",
        ("CREATE FUNCTION qm_pristine.mark() RETURNS trigger LANGUAGE plpgsql AS "
         "$$BEGIN INSERT INTO qm_pristine.dirty VALUES (TG_RELID); RETURN NULL; END$$"),
        // Tables, views and sequences a test lays out for itself (and the
        // indexes on them) are newer than the boundary and go with the
        // reset; any other change to the schema (one to the template's own
        // objects, an index on one of its tables, a temporary table, a
        // function...) cannot be put back. (a CREATE ... IF NOT EXISTS that
        // finds its table made nothing)
        R"(CREATE FUNCTION qm_pristine.ddl() RETURNS event_trigger LANGUAGE plpgsql AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_event_trigger_ddl_commands() c
              WHERE c.classid <> 'pg_class'::regclass OR c.objid <= 'qm_pristine.boundary'::regclass::oid
                 OR c.object_type NOT IN ('table', 'index', 'sequence', 'view') OR c.schema_name LIKE 'pg\_temp%'
                 OR EXISTS (SELECT 1 FROM pg_index i WHERE i.indexrelid = c.objid
                              AND i.indrelid <= 'qm_pristine.boundary'::regclass::oid)) THEN
    INSERT INTO qm_pristine.dirty VALUES (0);
  END IF;
END$$)",
        // (dropping what a test laid out for itself drops only objects newer
        // than the boundary)
        R"(CREATE FUNCTION qm_pristine.dropped() RETURNS event_trigger LANGUAGE plpgsql AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_event_trigger_dropped_objects() d
              WHERE d.objid <= 'qm_pristine.boundary'::regclass::oid OR d.is_temporary) THEN
    INSERT INTO qm_pristine.dirty VALUES (0);
  END IF;
END$$)",
        R"(DO $$
DECLARE r record; cols text; n bigint; called boolean;
BEGIN
  FOR r IN SELECT c.oid, c.oid::regclass AS name FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace
           WHERE c.relkind IN ('r', 'p') AND s.nspname NOT IN ('information_schema', 'qm_pristine')
             AND s.nspname NOT LIKE 'pg\_%' LOOP
    EXECUTE format('CREATE TRIGGER qm_pristine_mark AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %s '
                   'FOR EACH STATEMENT EXECUTE FUNCTION qm_pristine.mark()', r.name);
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s)', r.name) INTO called;
    IF called THEN
      SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum) INTO cols FROM pg_attribute
       WHERE attrelid = r.oid AND attnum > 0 AND NOT attisdropped AND attgenerated = '';
      EXECUTE format('CREATE TABLE qm_pristine.p_%s AS SELECT %s FROM %s', r.oid, cols, r.name);
      INSERT INTO qm_pristine.copies VALUES (r.oid, format(
        'INSERT INTO %s (%s) OVERRIDING SYSTEM VALUE SELECT %s FROM qm_pristine.p_%s', r.name, cols, cols, r.oid));
    END IF;
  END LOOP;
  FOR r IN SELECT c.oid, c.oid::regclass AS name FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace
           WHERE c.relkind = 'S' AND s.nspname NOT IN ('information_schema', 'qm_pristine')
             AND s.nspname NOT LIKE 'pg\_%' LOOP
    EXECUTE format('SELECT last_value, is_called FROM %s', r.name) INTO n, called;
    INSERT INTO qm_pristine.seqs VALUES (r.oid, n, called);
  END LOOP;
END$$)",
        // The written tables are emptied with DELETE under the replication
        // role, which fires neither the marks nor the foreign keys (so the
        // tables referring to a written one need no emptying: a cascade a
        // test set off marked them itself), and the ones with rows get them
        // back. DELETE leaves dead rows behind, which a small table keeps in
        // a page or two; a fresh copy's table under ten pages looks alike to
        // the planner however many it has, so a table (or one of its
        // indexes) grown past four pages is emptied with TRUNCATE instead,
        // as a fresh copy has it. A database where nothing was written has
        // only its sequences looked at. The tables, views and sequences a
        // test laid out for itself are dropped first (under the replication
        // role no event trigger fires), with all that hangs on them. 0 when
        // done, 3 when done but objects were dropped (a session that saw them
        // may keep statements of them: the caller lets them go, as the
        // connection did itself for the ones the test dropped), 2 when the
        // database cannot be put back.
        R"(CREATE FUNCTION qm_pristine.reset() RETURNS integer LANGUAGE plpgsql AS $$
DECLARE r record; rels oid[]; grown oid[]; laid boolean := false;
BEGIN
  IF EXISTS (SELECT 1 FROM qm_pristine.dirty WHERE rel = 0) THEN RETURN 2; END IF;
  -- (a template table made a partition of a test's own would go with it)
  IF EXISTS (SELECT 1 FROM pg_inherits WHERE inhparent > 'qm_pristine.boundary'::regclass::oid
               AND inhrelid <= 'qm_pristine.boundary'::regclass::oid) THEN RETURN 2; END IF;
  FOR r IN SELECT c.oid, CASE c.relkind WHEN 'v' THEN 'VIEW' WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END AS kind
             FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace
            WHERE c.oid > 'qm_pristine.boundary'::regclass::oid AND c.relkind IN ('r', 'p', 'v', 'S')
              AND s.nspname NOT IN ('information_schema', 'qm_pristine') AND s.nspname NOT LIKE 'pg\_%'
            ORDER BY c.relkind = 'S', c.relkind <> 'v' LOOP
    SET LOCAL session_replication_role = replica;
    laid := true;
    -- (one dropped before may have taken it along)
    IF EXISTS (SELECT 1 FROM pg_class WHERE oid = r.oid) THEN
      EXECUTE format('DROP %s %s CASCADE', r.kind, r.oid::regclass);
    END IF;
  END LOOP;
  -- The planner's statistics of an analysed table stay with it.
  -- (the counters read straight, without the statistics view's other columns)
  IF EXISTS (SELECT 1 FROM pg_class c WHERE c.relkind IN ('r', 'p', 'm')
               AND c.relnamespace NOT IN ('pg_catalog'::regnamespace, 'information_schema'::regnamespace)
               AND pg_stat_get_analyze_count(c.oid) + pg_stat_get_vacuum_count(c.oid)
                   + pg_stat_get_autoanalyze_count(c.oid) + pg_stat_get_autovacuum_count(c.oid) > 0) THEN RETURN 2; END IF;
  SELECT array_agg(DISTINCT rel) INTO rels FROM qm_pristine.dirty;
  IF rels IS NOT NULL THEN
    SET LOCAL session_replication_role = replica;
    SELECT array_agg(x) INTO grown FROM unnest(rels) x
     WHERE pg_relation_size(x) > 32768
        OR EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = x AND pg_relation_size(i.indexrelid) > 32768);
    IF grown IS NOT NULL THEN
      -- TRUNCATE wants every table referring to one at once: such a
      -- database is copied afresh instead.
      IF EXISTS (SELECT 1 FROM pg_constraint k WHERE k.contype = 'f' AND k.confrelid = ANY (grown)
                   AND k.conrelid <> ALL (grown)) THEN RETURN 2; END IF;
      EXECUTE 'TRUNCATE ' || (SELECT string_agg(x::regclass::text, ', ') FROM unnest(grown) x);
    END IF;
    FOR r IN SELECT x::regclass AS name FROM unnest(rels) x WHERE grown IS NULL OR x <> ALL (grown) LOOP
      EXECUTE 'DELETE FROM ' || r.name;
    END LOOP;
    FOR r IN SELECT c.reload FROM qm_pristine.copies c WHERE c.rel = ANY (rels) LOOP
      EXECUTE r.reload;
    END LOOP;
    DELETE FROM qm_pristine.dirty;
  END IF;
  PERFORM setval(s.seq, s.last_value, s.is_called) FROM qm_pristine.seqs s
    WHERE pg_sequence_last_value(s.seq) IS DISTINCT FROM CASE WHEN s.is_called THEN s.last_value END;
  RETURN CASE WHEN laid THEN 3 ELSE 0 END;
END$$)",
        // A writing test's session and database put back in one statement:
        // 2 when the session is inside a transaction its test left open or
        // the database cannot be reset, 1 while other sessions are still on
        // the database (they have just closed and take a moment to end), 0
        // when done, 3 when done but the session's kept statements are to
        // go (see reset). A session used by a test (`used`) is reset, and
        // `settings` gives it back the settings it was opened with (it may
        // have none of its own); one that was just opened needs neither.
        R"(CREATE FUNCTION qm_pristine.recycle(used boolean, settings text) RETURNS integer LANGUAGE plpgsql AS $$
BEGIN
  IF now() <> statement_timestamp() THEN RETURN 2; END IF;
  -- (the count of sessions on the database, not the activity view, which
  -- builds a row of every server process each time)
  IF (SELECT pg_stat_get_db_numbackends(oid) FROM pg_database WHERE datname = current_database()) > 1 THEN
    RETURN 1;
  END IF;
  IF used THEN
    RESET ALL;
    IF settings <> '' THEN EXECUTE settings; END IF;
    PERFORM pg_advisory_unlock_all();
    DISCARD SEQUENCES;
    UNLISTEN *;
  END IF;
  RETURN qm_pristine.reset();
END$$)",
        // Every object of the template is older than this one.
        "CREATE SEQUENCE qm_pristine.boundary",
        "CREATE EVENT TRIGGER qm_pristine_ddl ON ddl_command_end EXECUTE FUNCTION qm_pristine.ddl()",
        "CREATE EVENT TRIGGER qm_pristine_drop ON sql_drop EXECUTE FUNCTION qm_pristine.dropped()",
    };
    for (const char* sql : statements) db.exec(QString::fromUtf8(sql)).finish();
}

// Names a set of modules by their names and step versions, and the seed.
// A seed's rows are dated from the day it ran (the demo's trading day is
// today): a template seeded before midnight is not the next day's, so a run
// that goes on past midnight seeds its templates again.
QString templateKey(const QList<SchemaModule>& modules, const Seed* seed)
{
    QByteArray text;
    if (seed) text += "seed " + seed->name.toUtf8() + ' ' + Clock::today().toString(Qt::ISODate).toUtf8() + ';';
    for (const SchemaModule& m : modules) {
        text += m.name.toUtf8();
        for (const SchemaStep& step : m.steps) text += ':' + QByteArray::number(step.version);
        text += ';';
    }
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(16));
}

// The system products (codes 1 to 10) that the catalogue's schema delivers
// with every database are taken out of a test's template again: the tests'
// shops number their goods, and the system rows a test needs, as they were
// written to. A test of the delivered rows builds its database through the
// schema itself (SchemaRegistry::upgrade on its own connection), and a seed
// that builds the whole program's schema (the demo shop) keeps them.
void withoutDeliveredProducts(DbConnection& db)
{
    if (db.tableExists(QStringLiteral("PRODUCTS")))
        db.execute(QStringLiteral("DELETE FROM PRODUCTS WHERE PRODUCTCODE BETWEEN 1 AND 10"));
}

void buildSchema(const DbSettings& settings, const QList<SchemaModule>& modules, const Seed* seed)
{
    SchemaRegistry schema;
    for (const auto& m : modules) schema.add(m);
    auto db = DbConnection::open(settings);
    schema.upgrade(*db);
    withoutDeliveredProducts(*db);
    if (seed) seed->fill(*db);
    if (db->engine() == Engine::PostgreSQL && reuseWritingDatabases()) preparePristine(*db);
    db->close();
}

// The statement that copies a template into a new database.
QString createFrom(const QString& name, const QString& source)
{
    QString sql = QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, source);
    // Copying a small template's files is much faster than writing it
    // through the log (the default from version 15 on), for an empty
    // database (a copy of template1) too.
    if (serverVersion() >= 150000) sql += QStringLiteral(" STRATEGY FILE_COPY");
    return sql;
}

// The name of the PostgreSQL template database holding the modules' schema.
QString templateName(const QList<SchemaModule>& modules, const Seed* seed)
{
    QString name = QStringLiteral("qmtpl_") + (sharedTemplates() ? runPrefix() : QString()) + templateKey(modules, seed);
    if (!sharedTemplates()) name += QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
    return name;
}

// The PostgreSQL template database holding the modules' schema, built when
// this run has none yet.
QString postgresTemplate(const QList<SchemaModule>& modules, const Seed* seed)
{
    const QString name = templateName(modules, seed);
    if (readyTemplates().contains(name)) return name;
    DbConnection& a = admin();
    a.exec(QStringLiteral("SELECT pg_advisory_lock(?)"), {kTemplateLock}).finish();
    try {
        if (!a.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}).isValid()) {
            adminExec(createFrom(name, QStringLiteral("template1")));
            try {
                buildSchema(FreshDatabase::postgresServer(name), modules, seed);
            } catch (...) {
                adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
                throw;
            }
            if (!sharedTemplates()) ownTemplates() << name;
        }
    } catch (...) {
        a.exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kTemplateLock}).finish();
        throw;
    }
    a.exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kTemplateLock}).finish();
    readyTemplates().insert(name);
    return name;
}

// The SQLite file holding the modules' schema, built once per program.
QString sqliteTemplate(const QList<SchemaModule>& modules, const Seed* seed)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(templateKey(modules, seed) + QStringLiteral(".db"));
    if (!QFile::exists(path)) {
        DbSettings s;
        s.driver = QStringLiteral("QSQLITE");
        s.database = path;
        s.createIfMissing = true;
        try {
            buildSchema(s, modules, seed);
        } catch (...) {
            QFile::remove(path);
            throw;
        }
    }
    return path;
}

// The databases read-only tests share, by template key, kept until the
// program ends.
std::map<QString, std::shared_ptr<FreshDatabase>>& sharedDatabases()
{
    static std::map<QString, std::shared_ptr<FreshDatabase>> databases;
    return databases;
}

// On PostgreSQL each new session costs the server a tenth of a second or
// more, so the read-only tests of a program also take turns with one session
// per shared database; it comes back to the next test with its settings and
// session locks reset (it can hold nothing else: it writes nothing).
std::map<QString, std::shared_ptr<DbConnection>>& idleSessions()
{
    static std::map<QString, std::shared_ptr<DbConnection>> sessions;
    return sessions;
}

// A writing test's database and session, waiting for the next test of the
// same template; `settings` restores the session's own settings as it had
// them when it was opened.
struct ReusableDatabase {
    std::shared_ptr<FreshDatabase> db;
    std::shared_ptr<DbConnection> session;
    QString settings;
};

std::multimap<QString, ReusableDatabase>& reusableDatabases()
{
    static std::multimap<QString, ReusableDatabase> databases;
    return databases;
}

void dropReusableDatabases()
{
    for (auto& [name, r] : reusableDatabases()) r.session->close();
    reusableDatabases().clear();
}

// The statement that gives a session back the settings it has now. Every
// session of the program is opened alike (the same settings but the
// database), so the first one's answer serves them all: reading the settings
// view costs the server several milliseconds each time.
QString sessionSettings(DbConnection& session)
{
    static const QString statement =
        session
            .scalar(QStringLiteral("SELECT 'SELECT ' || string_agg(format('set_config(%L, %L, false)', name, setting), ', ') "
                                   "FROM pg_settings WHERE source = 'session'"))
            .toString();
    return statement;
}

// What became of a writing test's database and session (see recycle).
enum class Recycled {
    No,          // the database cannot be put back: the caller drops it
    Yes,         // both are back as they were
    DatabaseOnly // the database is back, but the objects the test laid out
                 // for itself were dropped: a session that saw them may
                 // keep statements of them, which it lets go
};

// Puts a writing test's database back as its template left it, and a
// session a test used (`used`) as it was opened, with `settings` (which may
// be empty); a session just opened needs only the database put back.
Recycled recycle(DbConnection& session, bool used, const QString& settings = {})
{
    // (a plain statement: a bound one would run as a transaction of its own
    // begun before the statement, which the open-transaction check reads as
    // a transaction the test left open)
    QString quoted = settings;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString call = used ? QStringLiteral("SELECT qm_pristine.recycle(true, '%1')").arg(quoted)
                              : QStringLiteral("SELECT qm_pristine.recycle(false, NULL)");
    try {
        for (int i = 0; i < 100; ++i) {
            const int state = session.scalar(call).toInt();
            if (state == 0) return Recycled::Yes;
            if (state == 3) return Recycled::DatabaseOnly;
            if (state != 1) return Recycled::No;
            QThread::usleep(2000);
        }
    } catch (...) {
    }
    return Recycled::No;
}

// A database of the run's pool (see poolFolder): a writing one is kept for
// the next program when its last test put it back (`clean`), and dropped
// otherwise; a read-only one is always kept.
class PooledDatabase : public FreshDatabase {
public:
    PooledDatabase(const QString& name, int lock, const QString& readyFile)
        : FreshDatabase(Existing{}, name), m_lock(lock), m_ready(readyFile)
    {
    }
    ~PooledDatabase() override
    {
        if (clean)
            release();
        else
            discard();
        if (m_lock >= 0) ::close(m_lock);  // frees the slot
    }
    bool ready() const { return QFile::exists(m_ready); }
    void markReady() const
    {
        QFile f(m_ready);
        if (!f.open(QIODevice::WriteOnly)) qWarning("cannot write %s", qPrintable(m_ready));
    }
    // Drops the database now, while the slot is still held.
    void discard()
    {
        QFile::remove(m_ready);
        drop();
    }
    bool clean = false;

private:
    int m_lock;
    QString m_ready;
};

// A writing database of the run's pool for the template, with its session:
// the first free slot whose database exists and can be reset, or a new copy
// of the template in the first free slot.
std::optional<ReusableDatabase> claimPooled(const QString& templ, const QList<SchemaModule>& modules, const Seed* seed)
{
    const QString pool = poolFolder();
    const QString key = templ.mid(templ.indexOf(QLatin1Char('_')) + 1);
    for (int slot = 0; slot < 64; ++slot) {
        const QString name = QStringLiteral("qmpool_%1_%2").arg(key).arg(slot);
        const QByteArray lockFile = QFile::encodeName(QDir(pool).filePath(name + QStringLiteral(".lock")));
        const int lock = ::open(lockFile.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (lock < 0) return std::nullopt;
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);
            continue;  // another program's
        }
        auto db = std::make_shared<PooledDatabase>(name, lock, QDir(pool).filePath(name + QStringLiteral(".ready")));
        if (db->ready()) {
            try {
                auto session = DbConnection::open(db->settings());
                // (the last owner put it back when its last test ended, unless
                // it ended halfway through one; a session just opened has
                // nothing of its own to put back)
                if (recycle(*session, false) != Recycled::No)
                    return ReusableDatabase{db, session, sessionSettings(*session)};
                session->close();
            } catch (...) {
            }
        }
        // Gone, never finished or beyond a reset: a fresh copy.
        db->discard();
        adminExec(createFrom(name, postgresTemplate(modules, seed)));
        db->markReady();
        auto session = DbConnection::open(db->settings());
        return ReusableDatabase{db, session, sessionSettings(*session)};
    }
    return std::nullopt;
}

// The run's read-only database for the template, made by the first program
// that asks for it.
std::shared_ptr<FreshDatabase> pooledReadOnly(const QString& templ, const QList<SchemaModule>& modules, const Seed* seed)
{
    const QString name = QStringLiteral("qmro_") + templ.mid(templ.indexOf(QLatin1Char('_')) + 1);
    const QString pool = poolFolder();
    const QString readyFile = QDir(pool).filePath(name + QStringLiteral(".ready"));
    if (QFile::exists(readyFile)) {
        // made by an earlier program of the run: no lock to wait for
        auto db = std::make_shared<PooledDatabase>(name, -1, readyFile);
        db->clean = true;
        return db;
    }
    const QByteArray lockFile = QFile::encodeName(QDir(pool).filePath(name + QStringLiteral(".lock")));
    const int lock = ::open(lockFile.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) qFatal("cannot lock %s", lockFile.constData());
    auto db = std::make_shared<PooledDatabase>(name, -1, readyFile);
    db->clean = true;
    try {
        if (!db->ready()) {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            adminExec(createFrom(name, postgresTemplate(modules, seed)));
            // Every session of the database starts read-only (the test's
            // own, a second till's, a helper process's).
            adminExec(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(name));
            db->markReady();
        }
    } catch (...) {
        ::close(lock);
        throw;
    }
    ::close(lock);
    return db;
}

void dropSharedDatabases()
{
    for (auto& [name, db] : idleSessions()) db->close();
    idleSessions().clear();
    sharedDatabases().clear();
}

std::shared_ptr<FreshDatabase> sharedDatabase(const QList<SchemaModule>& modules, const Seed* seed)
{
    static QTemporaryDir dir;
    const QString key = templateKey(modules, seed);
    auto& databases = sharedDatabases();
    const auto it = databases.find(key);
    if (it != databases.end()) return it->second;
    const QString folder = dir.filePath(key);
    QDir().mkpath(folder);
    std::shared_ptr<FreshDatabase> db;
    if (onPostgres() && !poolFolder().isEmpty()) {
        db = pooledReadOnly(templateName(modules, seed), modules, seed);
    } else {
        db = std::make_shared<FreshDatabase>(folder, modules, seed);
        // Every later session of the database starts read-only (the test's
        // own, a second till's, a helper process's).
        if (!db->pgDatabase().isEmpty())
            adminExec(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(db->pgDatabase()));
    }
    // Dropped before the maintenance connection closes (routines added
    // later run first).
    if (databases.empty()) qAddPostRoutine(dropSharedDatabases);
    databases.emplace(key, db);
    return db;
}

}  // namespace

bool reusesWritingDatabases() { return onPostgres() && reuseWritingDatabases(); }

Seed seedOn(const QDate& today, const QString& name, const std::function<void(DbConnection&)>& fill)
{
    return {name + QLatin1Char(' ') + today.toString(Qt::ISODate), [today, fill](DbConnection& db) {
                // (a template is built while the test's environment is made,
                // on the real clock: it goes back to that)
                const auto back = qScopeGuard([] { Clock::setFixed({}); });
                Clock::setFixed(QDateTime(today, QTime(0, 0)));
                fill(db);
            }};
}

void FreshDatabase::dropSharedTemplates()
{
    if (!onPostgres()) return;
    DbConnection& a = admin();
    QStringList names;
    // Only this run's (another run on the same server keeps its own), and
    // the untagged ones older runs left on a server that outlives its runs:
    // a run in a build folder names them with its tag, so none of today's
    // runs is using them (a program outside any build folder names them
    // untagged too; its run must not share a server with another).
    const QString own = runPrefix().replace(QLatin1Char('_'), QStringLiteral("\\_")) + QLatin1Char('%');
    QSqlQuery q = a.exec(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE 'qmtpl\\_' || ? "
                                        "OR datname LIKE 'qmpool\\_' || ? OR datname LIKE 'qmro\\_' || ? "
                                        "OR datname ~ ? OR datname ~ ?"),
                         {own, own, own, QStringLiteral("^qm(tpl|ro)_[0-9a-f]{16}$"), QStringLiteral("^qmpool_[0-9a-f]{16}_[0-9]+$")});
    while (q.next()) names << q.value(0).toString();
    q.finish();
    for (const QString& name : names) adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    QDir(poolPath()).removeRecursively();
}

FreshDatabase::FreshDatabase(const QString& folder) : FreshDatabase(folder, nullptr, nullptr) {}

FreshDatabase::FreshDatabase(const QString& folder, const QList<SchemaModule>& modules, const Seed* seed)
    : FreshDatabase(folder, &modules, seed)
{
}

FreshDatabase::FreshDatabase(Existing, const QString& pgName) : m_settings(postgresServer(pgName)), m_pgName(pgName) {}

FreshDatabase::FreshDatabase(const QString& folder, const QList<SchemaModule>* modules, const Seed* seed)
{
    if (onPostgres()) {
        const QString source = modules ? postgresTemplate(*modules, seed) : QString();
        m_pgName = QStringLiteral("qmt_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        adminExec(createFrom(m_pgName, source.isEmpty() ? QStringLiteral("template1") : source));
        m_settings = postgresServer(m_pgName);
    } else {
        m_settings.driver = QStringLiteral("QSQLITE");
        m_settings.database = QDir(folder).filePath(QStringLiteral("test.db"));
        m_settings.createIfMissing = true;
        if (modules && !QFile::copy(sqliteTemplate(*modules, seed), m_settings.database))
            qFatal("cannot copy the schema template to %s", qPrintable(m_settings.database));
    }
}

FreshDatabase::~FreshDatabase() { drop(); }

void FreshDatabase::drop()
{
    if (!m_pgName.isEmpty()) {
        try {
            // The server drops a database only when no session is left on it,
            // and checks again only every tenth of a second: a test's sessions
            // have just closed and take a moment to end, so wait for them here
            // in short steps (FORCE ends any a test left open).
            DbConnection& a = admin();
            for (int i = 0; i < 100; ++i) {
                const QVariant n = a.scalar(QStringLiteral("SELECT pg_stat_get_db_numbackends(oid) FROM pg_database WHERE datname = ?"), {m_pgName});
                if (n.toInt() == 0) break;
                QThread::usleep(2000);
            }
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        } catch (...) {
        }
        m_pgName.clear();
    }
}

TestEnv::TestEnv(const QList<SchemaModule>& modules, DbUse use) : TestEnv(modules, Seed{}, use) {}

TestEnv::TestEnv(const QList<SchemaModule>& modules, const Seed& seed, DbUse use)
    : m_readOnly(use == DbUse::SharedReadOnly)
{
    resetTestSession();
    Workstation::setProgramFolder(m_dir.path());
    Clock::setFixed({});
    m_messages = std::make_shared<ScriptedMessages>();
    setMessageService(m_messages);
    const Seed* s = seed.fill ? &seed : nullptr;
    // Whether this program confirmed the database's schema before (a reused
    // one, put back as its template left it since).
    bool confirmed = false;
    if (!m_readOnly && onPostgres() && reuseWritingDatabases()) {
        const bool pool = !poolFolder().isEmpty();
        m_reuseKey = pool ? templateName(modules, s) : postgresTemplate(modules, s);
        const auto it = reusableDatabases().find(m_reuseKey);
        std::optional<ReusableDatabase> r;
        if (it != reusableDatabases().end()) {
            r = it->second;
            reusableDatabases().erase(it);
            confirmed = true;
        } else if (pool) {
            r = claimPooled(m_reuseKey, modules, s);
        }
        if (r) {
            m_db = r->db;
            m_session = r->session;
            m_sessionSettings = r->settings;
            // dropped unless this test puts it back
            if (auto* p = dynamic_cast<PooledDatabase*>(m_db.get())) p->clean = false;
        }
    }
    if (m_readOnly)
        m_db = sharedDatabase(modules, s);
    else if (!m_db)
        m_db = std::make_shared<FreshDatabase>(m_dir.path(), modules, s);
    const auto idle = m_readOnly ? idleSessions().find(m_db->pgDatabase()) : idleSessions().end();
    if (m_session) {
        // a reused writing database's session, reset when its last test ended
        // (on the server; the connection's own switch goes back here)
        m_session->setDirectStatements(true);
    } else if (idle != idleSessions().end()) {
        m_session = idle->second;
        idleSessions().erase(idle);
        m_session->exec(QStringLiteral("RESET ALL")).finish();  // (the connection's own options stay)
        m_session->setDirectStatements(true);
        m_session->setStatementTimeout(m_session->settings().timeoutSeconds);
        m_session->exec(QStringLiteral("SELECT pg_advisory_unlock_all()")).finish();
    } else {
        m_session = openSecond();
        if (!m_reuseKey.isEmpty()) m_sessionSettings = sessionSettings(*m_session);
    }
    g().DbConnection = m_session;
    for (const auto& m : modules) m_schema.add(m);
    // The copy already holds the modules; this only confirms their versions
    // (once per database: a reused one is back as the template left it).
    if (!m_readOnly && !confirmed) m_schema.upgrade(*g().DbConnection);
}

TestEnv::~TestEnv()
{
    // A shared database's session waits for the next read-only test, unless
    // it is left inside a transaction.
    const bool keep = m_readOnly && !m_db->pgDatabase().isEmpty() && g().DbConnection == m_session && m_session->isOpen() &&
                      m_session->transactionDepth() == 0;
    bool reuse = false;
    if (!m_reuseKey.isEmpty()) {
        if (g().DbConnection && g().DbConnection != m_session) g().DbConnection->close();
        const Recycled done = m_session->isOpen() && m_session->transactionDepth() == 0
                                  ? recycle(*m_session, true, m_sessionSettings)
                                  : Recycled::No;
        reuse = done != Recycled::No;
        // After a reset that dropped a test's own objects, the session goes on
        // once it holds no statement of them (a new one would cost the server
        // a fork and a cold start): the same as a session that dropped them
        // itself.
        if (done == Recycled::DatabaseOnly) m_session->releaseKeptStatements();
        // (else the next test of the database opens a session of its own)
        if (!reuse) m_session->close();
    }
    if (keep) {
        idleSessions()[m_db->pgDatabase()] = m_session;
    } else if (reuse) {
        // Dropped before the maintenance connection closes (or kept for the
        // next program of the run).
        static const bool routine = (qAddPostRoutine(dropReusableDatabases), true);
        Q_UNUSED(routine);
        if (auto* p = dynamic_cast<PooledDatabase*>(m_db.get())) p->clean = true;
        reusableDatabases().emplace(m_reuseKey, ReusableDatabase{m_db, m_session, m_sessionSettings});
    } else if (g().DbConnection) {
        g().DbConnection->close();
    }
    m_session.reset();
    resetGlobals();
    Startup::releaseSingleInstance();
    setMessageService(nullptr);
    Clock::setFixed({});
    m_db.reset();
}

QString TestEnv::file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

void TestEnv::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(name));
    f.write(bytes);
}

QByteArray TestEnv::readFile(const QString& name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

DbConnection& TestEnv::db() const { return *g().DbConnection; }

std::shared_ptr<DbConnection> TestEnv::openSecond() const
{
    auto db = DbConnection::open(m_db->settings());
    if (m_readOnly && db->engine() == Engine::SQLite) db->exec(QStringLiteral("PRAGMA query_only = ON")).finish();
    return db;
}

QProcessEnvironment TestEnv::processEnvironment() const
{
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    const DbSettings& s = settings();
    pe.insert("QUILLOMART_DB_DRIVER", s.driver);
    pe.insert("QUILLOMART_DB_DATABASE", s.database);
    pe.insert("QUILLOMART_DB_SERVER", s.server);
    pe.insert("QUILLOMART_DB_PORT", QString::number(s.port));
    pe.insert("QUILLOMART_DB_UID", s.user);
    pe.insert("QUILLOMART_DB_PWD", s.password);
    pe.insert("QUILLOMART_HOME", folder());
    return pe;
}

void openYearPeriods(DbConnection& db, int year, int periods)
{
    db.execute(QStringLiteral("DELETE FROM ACC_ACCOUNTINGPERIODS"));
    db.execute(QStringLiteral("INSERT INTO ACC_FISCALPERIODS (FISCALSTART, FISCALEND, USERID, AUTHORIZEDBY, TIMETRANS) VALUES (?, ?, 1, 1, ?)"),
               {QDate(year, 1, 1), QDate(year, 12, 31), QDate(year, 1, 1)});
    for (int p = 1; p <= periods; ++p) {
        const QDate start = QDate(year, 1, 1).addMonths(p - 1);
        db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID) VALUES (?, ?, ?, 1)"),
                   {p, start, start.addMonths(1).addDays(-1)});
    }
}

bool waitForLockWaiters(DbConnection& db, int sessions)
{
    if (db.engine() != Engine::PostgreSQL) {
        QThread::msleep(800);
        return true;
    }
    for (int i = 0; i < 400; ++i) {
        const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                               "AND wait_event_type = 'Lock'")).toInt();
        if (n >= sessions) return true;
        QThread::msleep(50);
    }
    return false;
}

QStringList pdfTextLines(const QString& pdfFile)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    QStringList out;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString simple = l.simplified();
        if (!simple.isEmpty()) out << simple;
    }
    return out;
}

namespace {

QString unescapedXml(QString t)
{
    t.replace(QLatin1String("&lt;"), QLatin1String("<"));
    t.replace(QLatin1String("&gt;"), QLatin1String(">"));
    t.replace(QLatin1String("&quot;"), QLatin1String("\""));
    t.replace(QLatin1String("&apos;"), QLatin1String("'"));
    t.replace(QLatin1String("&#39;"), QLatin1String("'"));
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t;
}

}  // namespace

QString PdfPage::text() const
{
    QString out;
    for (const PdfWord& w : words) out += w.text + QLatin1Char(' ');
    return out;
}

QList<PdfPage> pdfPages(const QString& pdfFile)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
    if (!p.waitForFinished(120000)) return {};
    static const QRegularExpression item(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([-0-9.]+)\" "
                                                        "yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<PdfPage> pages;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = item.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages << PdfPage{QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}};
        } else if (!pages.isEmpty()) {
            const QRectF box(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()), QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
            pages.last().words << PdfWord{box, unescapedXml(m.captured(7)).normalized(QString::NormalizationForm_KC)};
        }
    }
    return pages;
}

QStringList pdfWordsOffPaper(const QList<PdfPage>& pages)
{
    QStringList faults;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QRectF paper = QRectF(QPointF(0, 0), pages.at(i).size).adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const PdfWord& w : pages.at(i).words)
            if (!paper.contains(w.box)) faults << QStringLiteral("page %1: \"%2\" off the paper at %3, %4").arg(i + 1).arg(w.text).arg(w.box.right()).arg(w.box.bottom());
    }
    return faults;
}

QStringList pdfPageFaults(const QList<PdfPage>& pages, int pageCount, bool landscape, const QStringList& words)
{
    QStringList faults;
    if (pages.size() != pageCount) faults << QStringLiteral("%1 pages of %2 laid out").arg(pages.size()).arg(pageCount);
    QString onPaper;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const PdfPage& page = pages.at(i);
        if ((page.size.width() > page.size.height()) != landscape)
            faults << QStringLiteral("page %1 is %2 x %3 points, the layout %4")
                          .arg(i + 1)
                          .arg(page.size.width())
                          .arg(page.size.height())
                          .arg(landscape ? QStringLiteral("turned") : QStringLiteral("upright"));
        const QRectF paper = QRectF(QPointF(0, 0), page.size).adjusted(-0.5, -0.5, 0.5, 0.5);
        bool numbered = false;
        for (const PdfWord& w : page.words) {
            if (!paper.contains(w.box)) {
                faults << QStringLiteral("page %1: \"%2\" off the paper at %3, %4").arg(i + 1).arg(w.text).arg(w.box.right()).arg(w.box.bottom());
                continue;
            }
            onPaper += w.text + QLatin1Char(' ');
            if (w.text == QString::number(i + 1) && w.box.top() > page.size.height() * 0.85) numbered = true;
        }
        if (!numbered) faults << QStringLiteral("page %1 has no number at its foot").arg(i + 1);
    }
    for (const QString& w : words)
        if (!onPaper.contains(w.normalized(QString::NormalizationForm_KC))) faults << QStringLiteral("\"%1\" not on the paper").arg(w);
    return faults;
}

}  // namespace qm::test
