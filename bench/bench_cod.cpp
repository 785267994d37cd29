// The COD IN list over a delivery book that is never trimmed: 1,000,000
// deliveries of which 300 are open (the rest paid, some written off), run
// alternately in one loop with its floor, a bare select of the open rows
// (every column, no order, nothing read into values). The data set is made
// by the database itself in one statement. The plans of both go to stderr.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_cod
// QM_BENCH_DELIVERIES changes the book's size (one open in every 3,333);
// the book is built once per engine and size (database
// "qmb_cod_<rows>") and, with QM_BENCH_KEEP=1, kept for later runs.
#include "benchsupport.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "transactions/cashondelivery.h"
#include "transactions/cashondeliveryschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {


const int kDeliveries = bench::sizeFromEnvironment("QM_BENCH_DELIVERIES", 1000000);
constexpr int kOpenEvery = 3333;

QString bareOpen() { return QStringLiteral("SELECT * FROM CODTRANS WHERE ") + pos::codOpenCondition(); }

void buildBook(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {pos::cashOnDeliverySchemaModule()});
    const bool sqlite = db.engine() == Engine::SQLite;
    // Row i: open (40.00 paid) when i is a multiple of 3,333, else paid in
    // full, and every seventh of those written off.
    const QString columns = QStringLiteral(
        "SELECT i, 3, 'Surname ' || (i % 997), 'First', '0772 ' || i, 'Street', 'Area', 'City', 100 + (i % 50), "
        "CASE WHEN i % %1 = 0 THEN 40 ELSE 100 + (i % 50) END, %2, CASE WHEN i % %1 <> 0 AND i % 7 = 0 THEN 2 ELSE 0 END, 0")
                                .arg(kOpenEvery)
                                .arg(sqlite ? QStringLiteral("'2026-01-01'") : QStringLiteral("DATE '2026-01-01'"));
    const QString head = QStringLiteral("INSERT INTO CODTRANS (TRANSNO, TRANSLINENO, SURNAME, FIRSTNAME, CELLPHONENO, STREET, AREA, CITY, "
                                        "TRANSTOTAL, AMOUNTPAID, TIMETRANS, UNPAIDBY, ZYMPAYREQUESTID) ");
    {
        Transaction tx(db);
        if (sqlite)
            db.execute(head + QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(kDeliveries)
                       + columns + QStringLiteral(" FROM n"));
        else
            db.execute(head + columns + QStringLiteral(" FROM generate_series(1, %1) AS n(i)").arg(kDeliveries));
        db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
        tx.commit();
    }
    db.execute(QStringLiteral("ANALYZE"));
    if (!sqlite) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    std::fprintf(stderr, "delivery book of %d built on %s in %.1f s\n", kDeliveries, qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

void printPlan(DbConnection& db, const QString& sql)
{
    QSqlQuery q = db.exec((db.engine() == Engine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql);
    std::fprintf(stderr, "plan of %s\n", qPrintable(sql));
    while (q.next()) {
        const QSqlRecord r = q.record();
        std::fprintf(stderr, "   %s\n", qPrintable(r.value(r.count() - 1).toString()));
    }
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> book(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_cod_%1").arg(kDeliveries));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) buildBook(*c);
        conns[engine] = c;
        const QString list = QStringLiteral("SELECT TRANSNO, SURNAME, FIRSTNAME, CELLPHONENO, TRANSTOTAL - AMOUNTPAID, TIMETRANS, ZYMPAYREQUESTID "
                                            "FROM CODTRANS WHERE ") + pos::codOpenCondition() + QStringLiteral(" ORDER BY ")
                             + c->dialect().folded(QStringLiteral("SURNAME")) + QStringLiteral(", TRANSNO");
        printPlan(*c, list);
        printPlan(*c, bareOpen());
    }
    g().DbConnection = conns[engine];
    return conns[engine];
}

void codInList(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = book(engine);
    std::size_t rows = 0;
    int runs = 0;
    bench::interleaved(
        s,
        [&] {
            QSqlQuery& q = db->execPrepared(bareOpen());
            int n = 0;
            while (q.next()) ++n;
            q.finish();
            benchmark::DoNotOptimize(n);
        },
        [&] {
            rows += pos::CashOnDelivery::openDeliveries(*db).size();
            ++runs;
        });
    s.counters["rows"] = double(rows) / double(std::max(1, runs));
}

}  // namespace

BENCHMARK_CAPTURE(codInList, SQLite, QStringLiteral("sqlite"))->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0) QM_SMOKE;
BENCHMARK_CAPTURE(codInList, PostgreSQL, QStringLiteral("postgres"))->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0) QM_SMOKE;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        g().DbConnection.reset();
        conns.clear();
        dbs.clear();
    });
}
