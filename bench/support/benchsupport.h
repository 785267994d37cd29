#pragma once
// Databases for benchmarks: an SQLite file in a temporary folder, or a
// database on the PostgreSQL server named by QM_BENCH_PGHOST / QM_BENCH_PGPORT
// (user QM_BENCH_PGUSER, default postgres). QM_BENCH_DB=sqlite|postgres picks
// the engine; a benchmark can also ask for both.
//
// A smoke run (QM_BENCH_SMOKE=1, as the test command runs every benchmark):
// each case runs once on its smallest data set, to show that it still runs;
// its figures mean nothing. Every case's registration ends with QM_SMOKE and
// every data-set size comes from dataSize or sizeFromEnvironment.

#include "core/dbconnection.h"
#include "core/schema.h"
#include "testsession.h"

#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The last step of every case's registration: in a smoke run the case runs
// one iteration, once, whatever its own minimum time, iterations or
// repetitions, e.g. BENCHMARK(BM_x)->MinTime(2.0) QM_SMOKE;
#define QM_SMOKE ->Apply(::qm::bench::smokeCase)

// Registers a benchmark function (State&, engine name) once per engine, e.g.
// QM_BOTH(list, benchmark::kMillisecond, ->MinTime(2.0)).
#define QM_BOTH(fn, unit, ...)                                                                               \
    BENCHMARK_CAPTURE(fn, SQLite, QStringLiteral("sqlite"))->Unit(unit)->UseRealTime() __VA_ARGS__ QM_SMOKE; \
    BENCHMARK_CAPTURE(fn, PostgreSQL, QStringLiteral("postgres"))->Unit(unit)->UseRealTime() __VA_ARGS__ QM_SMOKE;

// One benchmark case per engine in microseconds over two seconds:
// BM_<name>_SQLite and BM_<name>_PostgreSQL run fn(state, "sqlite") and
// fn(state, "postgres").
#define QM_ENGINES(fn, name)                                                                                  \
    void BM_##name##_SQLite(benchmark::State& s) { fn(s, QStringLiteral("sqlite")); }                        \
    void BM_##name##_PostgreSQL(benchmark::State& s) { fn(s, QStringLiteral("postgres")); }                   \
    BENCHMARK(BM_##name##_SQLite)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0) QM_SMOKE; \
    BENCHMARK(BM_##name##_PostgreSQL)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0) QM_SMOKE;

namespace qm::bench {

// Whether this is a smoke run (QM_BENCH_SMOKE=1).
bool smokeRun();
// See QM_SMOKE.
void smokeCase(benchmark::internal::Benchmark* b);
// A data set's size: `full`, or `smoke` in a smoke run.
int dataSize(int full, int smoke);

bool postgresConfigured();
// Marks the case skipped when its engine is PostgreSQL and no server is set.
bool skipUnavailable(benchmark::State& state, const QString& engine);

// A data-set size from the environment (QM_BENCH_...), else `fallback`; in a
// smoke run without that variable, `smoke` (by default a thousandth of
// `fallback`, at least 20 or `fallback` when smaller).
int sizeFromEnvironment(const char* name, int fallback, int smoke = -1);

// The machine's one-minute load average (the machine is shared: figures are
// read beside it).
double loadAverage();

// Runs the benchmarks the command line selects, with the load average in the
// context and after the run; then `release` lets every connection and bench
// database go while the application (and its SQL drivers) still exists, so
// that PostgreSQL databases are dropped and nothing is torn down after main.
// Answers non-zero when a case failed (skipped with an error, its server
// missing), and in a smoke run also when no case ran or a case ran more than
// once (registered without QM_SMOKE).
int runBenchmarks(int& argc, char** argv, const std::function<void()>& release);

// Message boxes a benchmarked path shows go to stderr ("box: " and the
// text) and are answered OK, so a run never waits on a dialog.
void printMessageBoxes();

// Prints the engine's plan of a statement with its bound values to stderr
// under "plan of <title>:". PostgreSQL plans EXPLAIN with the values written
// in (a date, a date and time, a text quoted, a number as it stands), run as
// it stands rather than kept: a kept EXPLAIN is refused on some of the
// driver's paths.
void printPlan(DbConnection& db, const QString& title, const QString& sql, const QVariantList& binds = {});

// The measured path and its floor in one loop, alternately, each timed on
// its own, so both see the same machine: reports the median and 99th
// percentile of each (microseconds), the ratio of the medians and the load
// average as counters.
void interleaved(benchmark::State& state, const std::function<void()>& floor, const std::function<void()>& path);
// The same, with `between` run before each round outside both timings (e.g.
// to undo what the path changed, so that every round finds the same data).
void interleaved(benchmark::State& state, const std::function<void()>& floor, const std::function<void()>& path,
                 const std::function<void()>& between);

// Fills a table quickly: `head` ("INSERT INTO T (A, B) VALUES ") followed by
// many rows of `columns` bound values per statement, 100,000 rows per
// transaction; `row` appends the values of row i.
void bulkInsert(DbConnection& db, const QString& head, int columns, int total, const std::function<void(int, QVariantList&)>& row);

// A row source of the numbers 0 .. count - 1 in the column I, for building
// large tables set-based: "INSERT INTO T (A) SELECT I * 2 FROM " + numbers(db, n).
QString numbers(DbConnection& db, qint64 count);

// Runs `load` with the tables' indexes dropped and creates them again from
// their own definitions after it (a large load is much quicker so). Indexes
// that back a constraint stay.
void withIndexesAfter(DbConnection& db, const QStringList& tables, const std::function<void()>& load);

// Whether a PostgreSQL bench database named for reuse is kept after the run
// (QM_BENCH_KEEP=1); by default it is dropped like every other.
bool keepDatabases();

class BenchDatabase {
public:
    // A fresh, empty database on the engine ("sqlite" or "postgres"); with
    // keepName, a database of that name is reused when it exists (large data
    // sets are built once) and, with QM_BENCH_KEEP=1, kept afterwards.
    BenchDatabase(const QString& engine, const QString& keepName = {});
    ~BenchDatabase();
    const DbSettings& settings() const { return m_settings; }
    std::shared_ptr<DbConnection> open() const { return DbConnection::open(m_settings); }
    bool existedBefore() const { return m_existed; }

private:
    QTemporaryDir m_dir;
    DbSettings m_settings;
    QString m_dropName;
    QString m_removeFile;  // a fresh SQLite file
    bool m_existed = false;
};

// Brings the database's schema up to the given modules.
void upgradeSchema(DbConnection& db, const QList<SchemaModule>& modules);

// What a shop that writes debtor documents dated in `year` holds (the
// debtors' tables laid out): that year's thirteen accounting periods from
// 1 January (written in place of the others when they are missing; every
// debtor document holds the first of them) and the debtors' period open
// from its first day (the last ageing day the day before).
void openDebtorsYear(DbConnection& db, int year);

// The bench databases a run keeps, one per engine: the first open makes the
// database under keepName (reused when it exists, see BenchDatabase) with
// the modules' schema and answers true, so that the caller fills it; later
// opens hand back the same connection and answer false. release() lets the
// connections go, then the databases (runBenchmarks' release step).
class KeptDatabases {
public:
    bool open(const QString& engine, const QString& keepName, const QList<SchemaModule>& modules, std::shared_ptr<DbConnection>& db);
    void release();

private:
    std::map<QString, std::unique_ptr<BenchDatabase>> m_databases;
    std::map<QString, std::shared_ptr<DbConnection>> m_connections;
};

}  // namespace qm::bench
