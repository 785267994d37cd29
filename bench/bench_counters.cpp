// Counter takes per second: each take is one transaction, as a document's
// numbers are, with 1 and with 8 tills taking the same counter at once.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_counters
#include "benchsupport.h"

#include "core/counters.h"
#include "core/schema.h"
#include "reference/referenceschema.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace qm;

namespace {

std::unique_ptr<bench::BenchDatabase>& database(const QString& engine)
{
    static std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine);
        auto c = d->open();
        SchemaRegistry r;
        r.add(reference::schemaModule());
        r.upgrade(*c);
    }
    return d;
}

void takeCounter(benchmark::State& state, const QString& engine)
{
    static std::mutex setup;
    std::shared_ptr<DbConnection> conn;
    {
        std::lock_guard lock(setup);
        conn = database(engine)->open();
    }
    for (auto _ : state) {
        Transaction tx(*conn);
        benchmark::DoNotOptimize(Counters::take(*conn, QStringLiteral("NEXTTRANSACTIONNO")));
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations());
    conn->close();
}

void BM_CounterTake_SQLite(benchmark::State& s) { takeCounter(s, QStringLiteral("sqlite")); }
void BM_CounterTake_PostgreSQL(benchmark::State& s)
{
    if (!bench::postgresConfigured()) {
        s.SkipWithError("QM_BENCH_PGPORT not set");
        return;
    }
    takeCounter(s, QStringLiteral("postgres"));
}

}  // namespace

BENCHMARK(BM_CounterTake_SQLite)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CounterTake_PostgreSQL)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
