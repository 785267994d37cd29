#include "testsupport.h"

#include <QThread>

#include "core/globals.h"
#include "core/startup.h"
#include "core/workstation.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QSet>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <map>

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

QString engineName()
{
    const QString e = qEnvironmentVariable("QM_TEST_DB").toLower();
    return e.isEmpty() ? QStringLiteral("sqlite") : e;
}

bool onPostgres() { return engineName() == QLatin1String("postgres"); }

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

// Names a set of modules by their names and step versions, and the seed.
QString templateKey(const QList<SchemaModule>& modules, const Seed* seed)
{
    QByteArray text;
    if (seed) text += "seed " + seed->name.toUtf8() + ';';
    for (const SchemaModule& m : modules) {
        text += m.name.toUtf8();
        for (const SchemaStep& step : m.steps) text += ':' + QByteArray::number(step.version);
        text += ';';
    }
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(16));
}

void buildSchema(const DbSettings& settings, const QList<SchemaModule>& modules, const Seed* seed)
{
    SchemaRegistry schema;
    for (const auto& m : modules) schema.add(m);
    auto db = DbConnection::open(settings);
    schema.upgrade(*db);
    if (seed) seed->fill(*db);
    db->close();
}

// The PostgreSQL template database holding the modules' schema, built when
// this run has none yet.
QString postgresTemplate(const QList<SchemaModule>& modules, const Seed* seed)
{
    QString name = QStringLiteral("qmtpl_") + templateKey(modules, seed);
    if (!sharedTemplates()) name += QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
    if (readyTemplates().contains(name)) return name;
    DbConnection& a = admin();
    a.exec(QStringLiteral("SELECT pg_advisory_lock(?)"), {kTemplateLock}).finish();
    try {
        if (!a.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}).isValid()) {
            adminExec(QStringLiteral("CREATE DATABASE %1").arg(name));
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
    auto db = std::make_shared<FreshDatabase>(folder, modules, seed);
    // Every later session of the database starts read-only (the test's own,
    // a second till's, a helper process's).
    if (!db->pgDatabase().isEmpty())
        adminExec(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(db->pgDatabase()));
    // Dropped before the maintenance connection closes (routines added
    // later run first).
    if (databases.empty()) qAddPostRoutine(dropSharedDatabases);
    databases.emplace(key, db);
    return db;
}

}  // namespace

void FreshDatabase::dropSharedTemplates()
{
    if (!onPostgres()) return;
    DbConnection& a = admin();
    QStringList names;
    QSqlQuery q = a.exec(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE 'qmtpl%'"));
    while (q.next()) names << q.value(0).toString();
    q.finish();
    for (const QString& name : names) adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

FreshDatabase::FreshDatabase(const QString& folder) : FreshDatabase(folder, nullptr, nullptr) {}

FreshDatabase::FreshDatabase(const QString& folder, const QList<SchemaModule>& modules, const Seed* seed)
    : FreshDatabase(folder, &modules, seed)
{
}

FreshDatabase::FreshDatabase(const QString& folder, const QList<SchemaModule>* modules, const Seed* seed)
{
    if (onPostgres()) {
        const QString source = modules ? postgresTemplate(*modules, seed) : QString();
        m_pgName = QStringLiteral("qmt_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        QString sql = QStringLiteral("CREATE DATABASE %1").arg(m_pgName);
        if (!source.isEmpty()) {
            sql += QStringLiteral(" TEMPLATE %1").arg(source);
            // Copying the small template's files is about twice as fast as
            // writing it through the log (the default from version 15 on).
            if (serverVersion() >= 150000)
                sql += QStringLiteral(" STRATEGY FILE_COPY");
        }
        adminExec(sql);
        m_settings = postgresServer(m_pgName);
    } else {
        m_settings.driver = QStringLiteral("QSQLITE");
        m_settings.database = QDir(folder).filePath(QStringLiteral("test.db"));
        m_settings.createIfMissing = true;
        if (modules && !QFile::copy(sqliteTemplate(*modules, seed), m_settings.database))
            qFatal("cannot copy the schema template to %s", qPrintable(m_settings.database));
    }
}

FreshDatabase::~FreshDatabase()
{
    if (!m_pgName.isEmpty()) {
        try {
            // The server drops a database only when no session is left on it,
            // and checks again only every tenth of a second: a test's sessions
            // have just closed and take a moment to end, so wait for them here
            // in short steps (FORCE ends any a test left open).
            DbConnection& a = admin();
            for (int i = 0; i < 100; ++i) {
                const QVariant n = a.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ?"), {m_pgName});
                if (n.toInt() == 0) break;
                QThread::usleep(2000);
            }
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        } catch (...) {
        }
    }
}

TestEnv::TestEnv(const QList<SchemaModule>& modules, DbUse use) : TestEnv(modules, Seed{}, use) {}

TestEnv::TestEnv(const QList<SchemaModule>& modules, const Seed& seed, DbUse use)
    : m_readOnly(use == DbUse::SharedReadOnly)
{
    resetGlobals();
    Workstation::setProgramFolder(m_dir.path());
    Clock::setFixed({});
    m_messages = std::make_shared<ScriptedMessages>();
    setMessageService(m_messages);
    const Seed* s = seed.fill ? &seed : nullptr;
    if (m_readOnly)
        m_db = sharedDatabase(modules, s);
    else
        m_db = std::make_shared<FreshDatabase>(m_dir.path(), modules, s);
    const auto idle = m_readOnly ? idleSessions().find(m_db->pgDatabase()) : idleSessions().end();
    if (idle != idleSessions().end()) {
        m_session = idle->second;
        idleSessions().erase(idle);
        m_session->exec(QStringLiteral("RESET ALL")).finish();
        m_session->exec(QStringLiteral("SET client_min_messages TO WARNING")).finish();
        m_session->setStatementTimeout(m_session->settings().timeoutSeconds);
        m_session->exec(QStringLiteral("SELECT pg_advisory_unlock_all()")).finish();
    } else {
        m_session = openSecond();
    }
    g().DbConnection = m_session;
    for (const auto& m : modules) m_schema.add(m);
    // The copy already holds the modules; this only confirms their versions.
    if (!m_readOnly) m_schema.upgrade(*g().DbConnection);
}

TestEnv::~TestEnv()
{
    // A shared database's session waits for the next read-only test, unless
    // it is left inside a transaction.
    const bool keep = m_readOnly && !m_db->pgDatabase().isEmpty() && g().DbConnection == m_session && m_session->isOpen() &&
                      m_session->transactionDepth() == 0;
    if (keep)
        idleSessions()[m_db->pgDatabase()] = m_session;
    else if (g().DbConnection)
        g().DbConnection->close();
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

}  // namespace qm::test
