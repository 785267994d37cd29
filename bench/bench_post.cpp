// Posting a 20-line stock document on 1,000,000 stock lines through the
// stock-line writer (catalogue::postStock: lines summed and sorted, one
// relative update each that returns the quantity after, in the document's
// transaction), alternately in one loop with its floor: the same 20 rows
// changed by bare relative updates in the order given, in a transaction of
// their own. Each round takes 20 lines spread over the table: in `post` the
// path changes the same ones as the floor before it (which has just read
// them in), in `postOwnLines` each takes 20 of its own, so both read cold
// rows alike.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_post
// QM_BENCH_STOCKLINES changes the table's size; it is built once per engine
// and size (database "qmb_post_<lines>") and, with QM_BENCH_KEEP=1, kept.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

const int kLines = bench::sizeFromEnvironment("QM_BENCH_STOCKLINES", 1000000);
constexpr int kDocumentLines = 20;

void buildLines(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule()});
    const bool sqlite = db.engine() == Engine::SQLite;
    const QString head = QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, "
                                        "SELLINGPRICE) ");
    const QString columns = QStringLiteral("SELECT i, 1, 1, 1000000, 10, 12.5, 14.38");
    Transaction tx(db);
    if (sqlite)
        db.execute(head + QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(kLines)
                   + columns + QStringLiteral(" FROM n"));
    else
        db.execute(head + columns + QStringLiteral(" FROM generate_series(1, %1) AS n(i)").arg(kLines));
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    tx.commit();
    db.execute(QStringLiteral("ANALYZE"));
    if (!sqlite) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    std::fprintf(stderr, "%d stock lines built on %s in %.1f s\n", kLines, qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> lines(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_post_%1").arg(kLines));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) buildLines(*c);
        conns[engine] = c;
    }
    return conns[engine];
}

void run(benchmark::State& s, const QString& engine, bool ownLines)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = lines(engine);
    quint64 seed = ownLines ? 58 : 57;
    QList<catalogue::StockMovement> document(kDocumentLines);
    // A new document: 20 lines anywhere in the table, in no order.
    const auto newDocument = [&] {
        for (catalogue::StockMovement& m : document) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            m.line = {int((seed >> 33) % quint64(kLines)) + 1, Quantity(1), 1};
            m.units = Quantity(-1);
            m.kind = catalogue::MovementKind::Sale;
        }
    };
    const QString bare = QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY + ? WHERE PRODUCTCODE = ? AND PACKSIZE = ? "
                                        "AND WAREHOUSEID = ?");
    bench::interleaved(
        s,
        [&] {
            newDocument();
            Transaction tx(*db);
            for (const catalogue::StockMovement& m : document)
                db->execPrepared(bare, {m.units.toVariant(), m.line.productCode, m.line.packSize.toVariant(), m.line.warehouse}).finish();
            tx.commit();
        },
        [&] {
            if (ownLines) newDocument();
            Transaction tx(*db);
            benchmark::DoNotOptimize(catalogue::postStock(*db, document));
            tx.commit();
        });
    s.counters["lines"] = kDocumentLines;
}

void post(benchmark::State& s, const QString& engine) { run(s, engine, false); }
void postOwnLines(benchmark::State& s, const QString& engine) { run(s, engine, true); }

}  // namespace

QM_BOTH(post, benchmark::kMicrosecond, ->MinTime(3.0))
QM_BOTH(postOwnLines, benchmark::kMicrosecond, ->MinTime(3.0))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
