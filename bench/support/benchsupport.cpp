#include "benchsupport.h"

#include "core/messages.h"
#include "core/startup.h"
#include "core/workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <map>
#include <string>
#include <cstdio>
#include <cstdlib>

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

bool smokeRun()
{
    static const bool smoke = qEnvironmentVariableIntValue("QM_BENCH_SMOKE") != 0;
    return smoke;
}

namespace {
// Google Benchmark keeps whether a case has its own iteration count to
// itself, and refuses an iteration count beside a minimum time (and the
// other way round); the smoke step has to know which of the two the case
// set. An explicit instantiation may name a private member: this one hands
// out a pointer to Benchmark::iterations_.
template <auto Member, class Tag>
struct Expose {
    friend constexpr auto member(Tag) { return Member; }
};
struct IterationsOf {
    friend constexpr auto member(IterationsOf);
};
template struct Expose<&benchmark::internal::Benchmark::iterations_, IterationsOf>;
}  // namespace

void smokeCase(benchmark::internal::Benchmark* b)
{
    if (!smokeRun()) return;
    // One iteration: a case with its own count gets a count of one, any
    // other a minimum time that its first iteration always passes.
    if (b->*member(IterationsOf{}))
        b->Iterations(1);
    else
        b->MinTime(1e-9);
    b->Repetitions(1);
}

int dataSize(int full, int smoke) { return smokeRun() ? smoke : full; }

int sizeFromEnvironment(const char* name, int fallback, int smoke)
{
    const int n = qEnvironmentVariableIntValue(name);
    if (n > 0) return n;
    if (smoke < 0) smoke = std::min(fallback, std::max(20, fallback / 1000));
    return dataSize(fallback, smoke);
}

bool postgresConfigured() { return qEnvironmentVariableIsSet("QM_BENCH_PGPORT"); }

namespace {
// What the engine runs with, read once per program: on PostgreSQL the
// server's fsync, synchronous_commit and autovacuum (1 = on); on SQLite the
// journal mode (1 = WAL) and the synchronous level of a connection as the
// program opens it (2 = FULL, 1 = NORMAL, 0 = OFF).
const std::map<std::string, double>& engineSettings(const QString& engine)
{
    static std::map<QString, std::map<std::string, double>> read;
    auto it = read.find(engine);
    if (it != read.end()) return it->second;
    std::map<std::string, double>& out = read[engine];
    try {
        if (engine == QLatin1String("postgres")) {
            auto c = DbConnection::open(server(QStringLiteral("postgres")));
            for (const char* name : {"fsync", "synchronous_commit", "autovacuum"}) {
                const auto row = c->firstRow(QStringLiteral("SELECT current_setting(?)"), {QString::fromLatin1(name)});
                out[std::string("pg_") + name] = row && row->value(0).toString() == QLatin1String("on") ? 1 : 0;
            }
        } else {
            QTemporaryDir dir;
            DbSettings s;
            s.driver = QStringLiteral("QSQLITE");
            s.database = dir.filePath(QStringLiteral("settings.db"));
            s.createIfMissing = true;
            auto c = DbConnection::open(s);
            const auto mode = c->firstRow(QStringLiteral("PRAGMA journal_mode"));
            out["sqlite_wal"] = mode && mode->value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0 ? 1 : 0;
            const auto sync = c->firstRow(QStringLiteral("PRAGMA synchronous"));
            out["sqlite_synchronous"] = sync ? sync->value(0).toInt() : -1;
        }
    } catch (const std::exception&) {
        out.clear();
    }
    return out;
}
}  // namespace

bool skipUnavailable(benchmark::State& state, const QString& engine)
{
    if (engine == QLatin1String("postgres") && !postgresConfigured()) {
        state.SkipWithError("QM_BENCH_PGPORT not set");
        return true;
    }
    for (const auto& [name, value] : engineSettings(engine)) state.counters[name] = value;
    return false;
}

bool keepDatabases() { return qEnvironmentVariableIntValue("QM_BENCH_KEEP") != 0; }

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

namespace {
// The reporter the command line chose, keeping the cases that failed: those
// skipped with an error (a server missing, a path that went wrong) and, in a
// smoke run, those that ran more than one iteration.
class FailureWatch : public benchmark::BenchmarkReporter {
public:
    explicit FailureWatch(benchmark::BenchmarkReporter* shown) : m_shown(shown) {}
    bool ReportContext(const Context& context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            ++ran;
            if (r.error_occurred)
                failed.push_back(r.benchmark_name() + ": " + r.error_message);
            else if (smokeRun() && r.iterations > r.threads)
                failed.push_back(r.benchmark_name() + ": ran " + std::to_string(r.iterations) +
                                 " iterations in a smoke run (its registration lacks QM_SMOKE)");
        }
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }

    int ran = 0;
    std::vector<std::string> failed;

private:
    benchmark::BenchmarkReporter* m_shown;
};
}  // namespace

int runBenchmarks(int& argc, char** argv, const std::function<void()>& release)
{
    // A program folder of the run's own: what a measured path writes there
    // (a backup's run files, a slip) stays out of the user's own.
    QTemporaryDir programFolder;
    if (!programFolder.isValid()) {
        fprintf(stderr, "FAILED: no temporary program folder\n");
        return 1;
    }
    Workstation::setProgramFolder(programFolder.path());
    // As the program does at its start.
    Startup::readTimeZoneOnce();
    Startup::keepFreedHeap();
    benchmark::AddCustomContext("load_average_at_start", QByteArray::number(loadAverage(), 'f', 2).toStdString());
    if (smokeRun()) benchmark::AddCustomContext("smoke_run", "one iteration per case on the smallest data set: no figures");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FailureWatch watch(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&watch);
    benchmark::Shutdown();
    fprintf(stderr, "load average at the end: %.2f\n", loadAverage());
    if (release) release();
    for (const std::string& f : watch.failed) fprintf(stderr, "FAILED %s\n", f.c_str());
    if (smokeRun() && watch.ran == 0) {
        fprintf(stderr, "FAILED: no case ran\n");
        return 1;
    }
    return watch.failed.empty() ? 0 : 1;
}

void interleaved(benchmark::State& state, const std::function<void()>& floor, const std::function<void()>& path)
{
    interleaved(state, floor, path, {});
}

void interleaved(benchmark::State& state, const std::function<void()>& floor, const std::function<void()>& path,
                 const std::function<void()>& between)
{
    std::vector<double> f, p;
    for (auto _ : state) {
        if (between) between();
        const auto t0 = std::chrono::steady_clock::now();
        floor();
        const auto t1 = std::chrono::steady_clock::now();
        path();
        const auto t2 = std::chrono::steady_clock::now();
        f.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        p.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    if (f.empty()) return;
    std::sort(f.begin(), f.end());
    std::sort(p.begin(), p.end());
    const auto at = [](const std::vector<double>& v, double q) { return v[std::min(v.size() - 1, size_t(double(v.size()) * q))]; };
    state.counters["floor_med_us"] = at(f, 0.5);
    state.counters["floor_p99_us"] = at(f, 0.99);
    state.counters["path_med_us"] = at(p, 0.5);
    state.counters["path_p99_us"] = at(p, 0.99);
    state.counters["ratio"] = at(p, 0.5) / std::max(at(f, 0.5), 1e-9);
    state.counters["load1"] = loadAverage();
}

void bulkInsert(DbConnection& db, const QString& head, int columns, int total, const std::function<void(int, QVariantList&)>& row)
{
    constexpr int rowsPerInsert = 500;
    constexpr int rowsPerTransaction = 100'000;
    const QString one = QStringLiteral("(") + QStringLiteral("?, ").repeated(columns - 1) + QStringLiteral("?)");
    for (int done = 0; done < total;) {
        Transaction tx(db);
        const int txEnd = std::min(total, done + rowsPerTransaction);
        while (done < txEnd) {
            const int n = std::min(rowsPerInsert, txEnd - done);
            QStringList tuples;
            QVariantList binds;
            for (int i = 0; i < n; ++i) {
                tuples << one;
                row(done + i, binds);
            }
            db.execute(head + tuples.join(QLatin1String(", ")), binds);
            done += n;
        }
        tx.commit();
    }
}

QString numbers(DbConnection& db, qint64 count)
{
    if (db.engine() == Engine::PostgreSQL) return QStringLiteral("generate_series(0, %1) AS S(I)").arg(count - 1);
    return QStringLiteral("(WITH RECURSIVE R(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM R WHERE I < %1) SELECT I FROM R) S")
        .arg(count - 1);
}

void withIndexesAfter(DbConnection& db, const QStringList& tables, const std::function<void()>& load)
{
    QList<QPair<QString, QString>> indexes;  // name, definition
    for (const QString& table : tables) {
        QSqlQuery q = db.engine() == Engine::PostgreSQL
                          ? db.exec(QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                                   "AND tablename = ? AND indexname NOT IN (SELECT conname FROM pg_constraint)"),
                                    {table.toLower()})
                          : db.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                                   "AND sql IS NOT NULL"),
                                    {table});
        while (q.next()) indexes << qMakePair(q.value(0).toString(), q.value(1).toString());
    }
    for (const auto& i : indexes) db.exec(QStringLiteral("DROP INDEX %1").arg(i.first)).finish();
    load();
    for (const auto& i : indexes) db.exec(i.second).finish();
}

BenchDatabase::BenchDatabase(const QString& engine, const QString& keptName)
{
    // A smoke run keeps nothing: the benchmarks run side by side on one
    // server, and a data set named for reuse would be shared between them.
    // With QM_BENCH_KEEP=1 it keeps its small data sets too, so that a
    // second smoke run tries each benchmark on the data the first kept.
    const QString keepName = smokeRun() && !keepDatabases() ? QString() : keptName;
    if (engine == QLatin1String("postgres")) {
        auto admin = DbConnection::open(server(QStringLiteral("postgres")));
        QString name = keepName;
        if (name.isEmpty()) name = QStringLiteral("qmb_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        if (keepName.isEmpty() || !keepDatabases()) m_dropName = name;
        m_existed = admin->exists(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name});
        if (!m_existed) admin->exec(QStringLiteral("CREATE DATABASE %1").arg(name)).finish();
        m_settings = server(name);
    } else {
        m_settings.driver = QStringLiteral("QSQLITE");
        const QString folder = qEnvironmentVariable("QM_BENCH_SQLITE_DIR", m_dir.path());
        // A fresh database is a file of its own, removed at the end, also in
        // a folder that outlives the run (as the server drops its database).
        QString file = keepName + QStringLiteral(".db");
        if (keepName.isEmpty()) {
            file = QStringLiteral("bench_%1.db").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
            m_removeFile = QDir(folder).filePath(file);
        }
        m_settings.database = QDir(folder).filePath(file);
        m_existed = !keepName.isEmpty() && QFile::exists(m_settings.database);
        m_settings.timeoutSeconds = 60;
        m_settings.createIfMissing = true;
    }
}

BenchDatabase::~BenchDatabase()
{
    if (!m_removeFile.isEmpty())
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(m_removeFile + QLatin1String(suffix));
    if (m_dropName.isEmpty()) return;
    try {
        auto admin = DbConnection::open(server(QStringLiteral("postgres")));
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_dropName)).finish();
    } catch (const std::exception& e) {
        fprintf(stderr, "could not drop the bench database %s: %s\n", qPrintable(m_dropName), e.what());
    } catch (...) {
        fprintf(stderr, "could not drop the bench database %s\n", qPrintable(m_dropName));
    }
}

void printMessageBoxes()
{
    class PrintedMessages : public MessageService {
    public:
        MsgAnswer show(const Message& m) override
        {
            std::fprintf(stderr, "box: %s\n", qPrintable(m.text));
            return MsgAnswer::Ok;
        }
    };
    setMessageService(std::make_shared<PrintedMessages>());
}

void printPlan(DbConnection& db, const QString& title, const QString& sql, const QVariantList& binds)
{
    const bool sqlite = db.engine() == Engine::SQLite;
    QString shown = sqlite ? sql : QString();
    if (!sqlite) {
        qsizetype from = 0;
        for (const QVariant& v : binds) {
            const qsizetype at = sql.indexOf(QLatin1Char('?'), from);
            if (at < 0) break;
            QString literal;
            switch (v.metaType().id()) {
            case QMetaType::QDate: literal = QStringLiteral("DATE '%1'").arg(v.toDate().toString(Qt::ISODate)); break;
            case QMetaType::QDateTime:
                literal = QStringLiteral("TIMESTAMP '%1'").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
                break;
            case QMetaType::QString: literal = QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); break;
            default: literal = v.isNull() ? QStringLiteral("NULL") : v.toString();
            }
            shown += sql.mid(from, at - from) + literal;
            from = at + 1;
        }
        shown += sql.mid(from);
    }
    QSqlQuery q = db.exec((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + shown, sqlite ? binds : QVariantList());
    std::fprintf(stderr, "plan of %s:\n", qPrintable(title));
    while (q.next()) std::fprintf(stderr, "  %s\n", qPrintable(q.value(sqlite ? 3 : 0).toString()));
}

void openDebtorsYear(DbConnection& db, int year)
{
    const QDate yearStart(year, 1, 1);
    Transaction tx(db);
    if (!db.exists(QStringLiteral("SELECT 1 FROM ACC_ACCOUNTINGPERIODS WHERE ACCPERIODID = 1 AND STARTDATE = ?"), {yearStart})) {
        db.execute(QStringLiteral("DELETE FROM ACC_ACCOUNTINGPERIODS"));
        for (int p = 1; p <= 13; ++p) {
            const QDate start = yearStart.addMonths(p - 1);
            db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID) VALUES (?, ?, ?, 1)"),
                       {p, start, start.addMonths(1).addDays(-1)});
        }
    }
    db.execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {yearStart.addDays(-1)});
    tx.commit();
}

void upgradeSchema(DbConnection& db, const QList<SchemaModule>& modules)
{
    SchemaRegistry r;
    for (const SchemaModule& m : modules) r.add(m);
    // The benchmarks' shops number their own products from 1 or 10: the
    // system products (codes 1 to 10) the catalogue delivers as it is laid
    // out make way for them, as in the tests' templates.
    const bool catalogueNew = r.contains(QStringLiteral("catalogue")) && SchemaRegistry::installedVersion(db, QStringLiteral("catalogue")) == 0;
    r.upgrade(db);
    if (catalogueNew) db.execute(QStringLiteral("DELETE FROM PRODUCTS WHERE PRODUCTCODE BETWEEN 1 AND 10"));
}

bool KeptDatabases::open(const QString& engine, const QString& keepName, const QList<SchemaModule>& modules,
                         std::shared_ptr<DbConnection>& db)
{
    if ((db = m_connections[engine])) return false;
    auto& d = m_databases[engine];
    d = std::make_unique<BenchDatabase>(engine, keepName);
    db = d->open();
    m_connections[engine] = db;
    upgradeSchema(*db, modules);
    return true;
}

void KeptDatabases::release()
{
    m_connections.clear();
    m_databases.clear();
}

}  // namespace qm::bench
