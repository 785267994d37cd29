// Counter takes per second: each take is one transaction, as a document's
// numbers are, with 1 and with 8 tills taking the same counter at once; and a
// take beside its floor, a bare committed single-row update of the same kind
// of row, run alternately in one loop.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_counters
#include "benchsupport.h"

#include "core/counters.h"
#include "core/schema.h"
#include "reference/referenceschema.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <mutex>

using namespace qm;

namespace {

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;

bench::BenchDatabase& database(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine);
        auto c = d->open();
        bench::upgradeSchema(*c, {reference::schemaModule()});
        // The floor's row: one number in a one-row table, nothing else.
        c->ddl(QStringLiteral("CREATE TABLE BENCH_COUNTER (ID INTEGER NOT NULL PRIMARY KEY, N {BIGINT} NOT NULL)"));
        c->execute(QStringLiteral("INSERT INTO BENCH_COUNTER (ID, N) VALUES (1, 0)"));
    }
    return *d;
}

std::shared_ptr<DbConnection> connect(const QString& engine)
{
    static std::mutex setup;
    std::lock_guard lock(setup);
    return database(engine).open();
}

void take(DbConnection& conn)
{
    Transaction tx(conn);
    benchmark::DoNotOptimize(Counters::take(conn, QStringLiteral("NEXTTRANSACTIONNO")));
    tx.commit();
}

void bareUpdate(DbConnection& conn)
{
    Transaction tx(conn);
    conn.execPrepared(QStringLiteral("UPDATE BENCH_COUNTER SET N = N + 1 WHERE ID = 1")).finish();
    tx.commit();
}

void takeCounter(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto conn = connect(engine);
    for (auto _ : state) take(*conn);
    state.SetItemsProcessed(state.iterations());
    state.counters["load1"] = bench::loadAverage();
    conn->close();
}

void takeAgainstFloor(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto conn = connect(engine);
    bench::interleaved(state, [&] { bareUpdate(*conn); }, [&] { take(*conn); });
    conn->close();
}

void BM_CounterTake_SQLite(benchmark::State& s) { takeCounter(s, QStringLiteral("sqlite")); }
void BM_CounterTake_PostgreSQL(benchmark::State& s) { takeCounter(s, QStringLiteral("postgres")); }
void BM_CounterTakeVsFloor_SQLite(benchmark::State& s) { takeAgainstFloor(s, QStringLiteral("sqlite")); }
void BM_CounterTakeVsFloor_PostgreSQL(benchmark::State& s) { takeAgainstFloor(s, QStringLiteral("postgres")); }

}  // namespace

BENCHMARK(BM_CounterTake_SQLite)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0) QM_SMOKE;
BENCHMARK(BM_CounterTake_PostgreSQL)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0) QM_SMOKE;
BENCHMARK(BM_CounterTakeVsFloor_SQLite)->UseRealTime()->MinTime(2.0) QM_SMOKE;
BENCHMARK(BM_CounterTakeVsFloor_PostgreSQL)->UseRealTime()->MinTime(2.0) QM_SMOKE;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] { dbs.clear(); });
}
