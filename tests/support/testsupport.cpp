#include "testsupport.h"

#include <QThread>

#include "core/globals.h"
#include "core/startup.h"
#include "core/workstation.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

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

void adminExec(const QString& sql)
{
    const DbSettings s = FreshDatabase::postgresServer();
    auto admin = DbConnection::open(s);
    admin->exec(sql).finish();
}

}  // namespace

FreshDatabase::FreshDatabase(const QString& folder)
{
    if (onPostgres()) {
        m_pgName = QStringLiteral("qmt_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(m_pgName));
        m_settings = postgresServer(m_pgName);
    } else {
        m_settings.driver = QStringLiteral("QSQLITE");
        m_settings.database = QDir(folder).filePath(QStringLiteral("test.db"));
        m_settings.createIfMissing = true;
    }
}

FreshDatabase::~FreshDatabase()
{
    if (!m_pgName.isEmpty()) {
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        } catch (...) {
        }
    }
}

TestEnv::TestEnv(const QList<SchemaModule>& modules)
{
    resetGlobals();
    Workstation::setProgramFolder(m_dir.path());
    Clock::setFixed({});
    m_messages = std::make_shared<ScriptedMessages>();
    setMessageService(m_messages);
    m_db = std::make_unique<FreshDatabase>(m_dir.path());
    g().DbConnection = DbConnection::open(m_db->settings());
    for (const auto& m : modules) m_schema.add(m);
    m_schema.upgrade(*g().DbConnection);
}

TestEnv::~TestEnv()
{
    if (g().DbConnection) g().DbConnection->close();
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

std::shared_ptr<DbConnection> TestEnv::openSecond() const { return DbConnection::open(m_db->settings()); }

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

}  // namespace qm::test
