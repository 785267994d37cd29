#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace qm::bench {

namespace {
DbSettings server(const QString& database)
{
    DbSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.database = database;
    s.server = qEnvironmentVariable("QM_BENCH_PGHOST", QStringLiteral("localhost"));
    s.port = qEnvironmentVariableIntValue("QM_BENCH_PGPORT");
    if (!s.port) s.port = 5432;
    s.user = qEnvironmentVariable("QM_BENCH_PGUSER", QStringLiteral("postgres"));
    s.timeoutSeconds = 0;
    return s;
}
}  // namespace

bool postgresConfigured() { return qEnvironmentVariableIsSet("QM_BENCH_PGPORT"); }

BenchDatabase::BenchDatabase(const QString& engine, const QString& keepName)
{
    if (engine == QLatin1String("postgres")) {
        auto admin = DbConnection::open(server(QStringLiteral("postgres")));
        QString name = keepName;
        if (name.isEmpty()) {
            name = QStringLiteral("qmb_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
            m_dropName = name;
        }
        m_existed = admin->exists(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name});
        if (!m_existed) admin->exec(QStringLiteral("CREATE DATABASE %1").arg(name)).finish();
        m_settings = server(name);
    } else {
        m_settings.driver = QStringLiteral("QSQLITE");
        const QString folder = qEnvironmentVariable("QM_BENCH_SQLITE_DIR", m_dir.path());
        const QString file = keepName.isEmpty() ? QStringLiteral("bench.db") : keepName + QStringLiteral(".db");
        m_settings.database = QDir(folder).filePath(file);
        m_existed = !keepName.isEmpty() && QFile::exists(m_settings.database);
        m_settings.timeoutSeconds = 60;
        m_settings.createIfMissing = true;
    }
}

BenchDatabase::~BenchDatabase()
{
    if (m_dropName.isEmpty()) return;
    try {
        auto admin = DbConnection::open(server(QStringLiteral("postgres")));
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_dropName)).finish();
    } catch (...) {
    }
}

}  // namespace qm::bench
