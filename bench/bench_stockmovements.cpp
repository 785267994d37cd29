// A month's stock movements build on 1,200,000 stock lines and 5,000,000
// movement lines (two years of document lines, the month near the end of
// them), alternately in one loop with its floor: this workstation's rows
// replaced by a bare insert of every stock line and one grouped sum of the
// movements since the first day, read out. The build adds the prices, two
// passes over the movements (the rows that have a line, then those that
// have none), the dispensing and the label printings, merged into the rows.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_stockmovements
// QM_BENCH_STOCKLINES and QM_BENCH_MOVEMENTS change the sizes; the data is
// built once per engine and size and, with QM_BENCH_KEEP=1, kept.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "pharmacy/pharmacyschema.h"
#include "reference/referenceschema.h"
#include "reports/reportsschema.h"
#include "reports/stockmovements.h"
#include "stock/stockschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

const int kLines = bench::sizeFromEnvironment("QM_BENCH_STOCKLINES", 1200000);
const int kMovements = bench::sizeFromEnvironment("QM_BENCH_MOVEMENTS", 5000000);
constexpr int kDays = 730;  // from 1 January 2025 to 31 December 2026
const QDate kFirstDay(2025, 1, 1);
const QDate kFrom(2026, 11, 1), kTo(2026, 11, 30);

// How the engine reads the movements since the first day: by the day
// index, never the history before it.
void printPlan(DbConnection& db)
{
    const QString sums = QStringLiteral("SELECT M.PRODUCTCODE, M.PACKSIZE, M.WAREHOUSEID, SUM(M.QUANTITY) FROM VIEW_STOCKMOVEMENTOTC M "
                                        "WHERE %1 AND M.SCRIPTNO = 0 GROUP BY M.PRODUCTCODE, M.PACKSIZE, M.WAREHOUSEID")
                             .arg(db.dialect().fewRows(QStringLiteral("M.TIMETRANS >= ?")));
    auto rows = db.rows((db.engine() == Engine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sums, {kFrom});
    while (rows.next())
        std::fprintf(stderr, "plan: %s\n", qPrintable(rows.value(db.engine() == Engine::SQLite ? 3 : 0).toString()));
}

void build(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
                              pharmacy::schemaModule(), stock::schemaModule(), reports::schemaModule()});
    const bool sqlite = db.engine() == Engine::SQLite;
    const auto series = [&](int n) { return QStringLiteral(" FROM (SELECT I + 1 AS i FROM %1) s").arg(bench::numbers(db, n)); };
    // Lines are appended day after day, as documents are written.
    const QString day = sqlite ? QStringLiteral("date('2025-01-01', '+' || (i * %1 / %2) || ' days')").arg(kDays).arg(kMovements)
                               : QStringLiteral("DATE '2025-01-01' + CAST(CAST(i AS BIGINT) * %1 / %2 AS INTEGER)").arg(kDays).arg(kMovements);
    const QString priceDay = sqlite ? QStringLiteral("date('2025-01-01', '+' || (i % %1) || ' days')").arg(kDays)
                                    : QStringLiteral("DATE '2025-01-01' + (i % %1)").arg(kDays);
    bench::withIndexesAfter(db, {QStringLiteral("STOCKMAST"), QStringLiteral("TRANSACTIONS"), QStringLiteral("PRICEHISTORY")}, [&] {
        Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE) "
                                  "SELECT i, 1, 1, 500, 10, 14.38") +
                   series(kLines));
        // Mostly cash sales, with returns, receipts and write-offs among them.
        db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, SCRIPTNO, "
                                  "TIMETRANS, TRANSNO, TRANSLINENO) SELECT (CAST(i AS BIGINT) * 7919) % %1 + 1, 1, 1, "
                                  "CASE i % 20 WHEN 0 THEN 14 WHEN 1 THEN 9 WHEN 2 THEN 23 ELSE 8 END, 1 + i % 3, 0, %2, i / 20, i % 20")
                       .arg(kLines)
                       .arg(day) +
                   series(kMovements));
        // A price change for one line in fifty, spread over the two years.
        db.execute(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, NEWCOST, NEWSELLING, TIMETRANS) "
                                  "SELECT i * 50, 1, 11, 15.5, %1")
                       .arg(priceDay) +
                   series(kLines / 50));
        db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
        tx.commit();
    });
    db.execute(QStringLiteral("ANALYZE"));
    if (!sqlite) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    printPlan(db);
    std::fprintf(stderr, "%d stock lines and %d movements built on %s in %.1f s\n", kLines, kMovements, qPrintable(db.dialect().name()),
                 t.elapsed() / 1000.0);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> shop(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_movements_%1_%2").arg(kLines).arg(kMovements));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) build(*c);
        conns[engine] = c;
    }
    return conns[engine];
}

void monthBuild(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    qint64 floorRows = 0;
    bench::interleaved(
        s,
        [&] {
            Transaction tx(*db);
            db->execute(QStringLiteral("DELETE FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = 98"));
            db->execute(QStringLiteral("INSERT INTO TEMP_STOCKMOVEMENTS (TILLNO, BRANCHNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, STARTQTY, "
                                       "ENDQTY, QTYSOLD, QTYDISPENSED, COSTPRICE, SELLINGPRICE) SELECT 98, '1', PRODUCTCODE, PACKSIZE, "
                                       "WAREHOUSEID, QUANTITY, QUANTITY, 0, 0, COSTPRICE, SELLINGPRICE FROM STOCKMAST"));
            auto rows = db->rows(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, SUM(QUANTITY) FROM VIEW_STOCKMOVEMENTOTC "
                                                "WHERE %1 AND SCRIPTNO = 0 GROUP BY PRODUCTCODE, PACKSIZE, WAREHOUSEID")
                                     .arg(db->dialect().fewRows(QStringLiteral("TIMETRANS >= ?"))),
                                 {kFrom});
            floorRows = 0;
            while (rows.next()) ++floorRows;
            tx.commit();
        },
        [&] { reports::StockMovementsBuilder({kFrom, kTo, QStringLiteral("1"), 99}).build(*db); });
    s.counters["stock_lines"] = kLines;
    s.counters["movements"] = kMovements;
    s.counters["lines_moved_since"] = double(floorRows);
}

}  // namespace

QM_BOTH(monthBuild, benchmark::kMillisecond, ->Iterations(6))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
