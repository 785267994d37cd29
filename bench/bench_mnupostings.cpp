// The posting of a manufacturing order's materials on a shop of 100,000
// orders of 50 lines each (5,000,000 order lines; QM_BENCH_MNUORDERS sets
// the number of orders), 5,000,000 document rows (QM_BENCH_MNUROWS; one in
// a hundred an earlier order's material) and 20,000 stock lines:
//   * a 1,000-material Manu of one order (ManufacturingPostings::manufacture:
//     the types, 1,000 stock lines moved through the stock ledger in key
//     order, the order's lines locked, its earlier postings read, the
//     number, 1,000 rows through the document writer, the order closed as
//     every line has materials; one transaction), each round on the next
//     open order;
//   * the floor: the same stock updates, the counter, 1,000 bare inserts of
//     the rows (every value bound) and the closing row, one by one, in one
//     transaction.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_mnupostings
#include "benchsupport.h"
#include "shopcatalogue.h"

#include "catalogue/catalogueschema.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "stock/mnupostings.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "tillcash/tillcashschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace qm;

namespace {

const int kOrders = bench::sizeFromEnvironment("QM_BENCH_MNUORDERS", 100'000);
const int kRows = bench::sizeFromEnvironment("QM_BENCH_MNUROWS", 5'000'000);
constexpr int kLinesAnOrder = 50;
constexpr int kStockLines = 20'000;
constexpr int kMaterials = 1000;
constexpr int kFirstStockCode = 10;
const QDate kDay(2026, 6, 15);

bench::KeptDatabases kept;

std::shared_ptr<DbConnection> postingShop(const QString& engine)
{
    std::shared_ptr<DbConnection> db;
    if (!kept.open(engine, QStringLiteral("qm_bench_mnupostings"), {reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), pos::transactionsSchemaModule(),
                          catalogue::schemaModule(), ledger::schemaModule(), catalogue::suppliers::schemaModule(), security::schemaModule(),
                          debtors::schemaModule(), stock::schemaModule(), stock::mnuOrdersSchemaModule()}, db)) return db;
    if (db->tableExists(QStringLiteral("BENCH_MNUPOSTINGS_READY"))) return db;
    fprintf(stderr, "adding %d orders of %d lines, %d document rows, %d stock lines ...\n", kOrders, kLinesAnOrder, kRows, kStockLines);
    db->setStatementTimeout(0);
    const int manuType = stock::manufactureTypes(*db)->returns;
    bench::withIndexesAfter(*db, {QStringLiteral("MNU_ORDERS"), QStringLiteral("TRANSACTIONS"), QStringLiteral("STOCKMAST")}, [&] {
        Transaction tx(*db);
        db->execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE) "
                                   "SELECT %1 + I, 1, 1, 1000000, 2.5, 4 FROM ")
                            .arg(kFirstStockCode) +
                        bench::numbers(*db, kStockLines));
        db->execute(QStringLiteral("INSERT INTO MNU_ORDERS (BRANCHNO, ORDERNO, ORDERLINENO, ACCOUNTID, PRODUCTCODE, PACKSIZE, ORDERDATE, "
                                   "QUANTITY, COSTPRICE, SELLINGPRICE, LINETOTAL, TAXCODE, QTYGIVEN, USERID, TIMETRANS) "
                                   "SELECT '1', 1 + I / %1, 1 + I % %1, 1000, 10 + I % 5000, 1, ?, 2, 10, 14.5, 20, 1, 0, 101, ? FROM ")
                            .arg(kLinesAnOrder) +
                        bench::numbers(*db, qint64(kOrders) * kLinesAnOrder),
                    {kDay, QDateTime(kDay, QTime(9, 0))});
        // Sales lines, and one row in a hundred an earlier order's material.
        db->execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, "
                                   "TRANTYPE, QUANTITY, COSTPRICE, SELLINGPRICE, LINETOTAL, USERID, TIMETRANS, REFERENCE) "
                                   "SELECT '1', 1 + I / 20, 1 + I % 20, 1 + I / 20, %1 + I % %2, 1, 1, "
                                   "CASE WHEN I % 100 = 0 THEN ? ELSE 1 END, 1, 2.5, 4, 4, 101, ?, "
                                   "CASE WHEN I % 100 = 0 THEN '1' ELSE NULL END FROM ")
                            .arg(kFirstStockCode)
                            .arg(kStockLines) +
                        bench::numbers(*db, kRows),
                    {manuType, kDay});
        tx.commit();
    });
    Counters::raiseTo(*db, QStringLiteral("NEXTTRANSACTIONNO"), kRows / 20 + 10);
    db->exec(db->engine() == Engine::PostgreSQL ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE")).finish();
    db->ddl(QStringLiteral("CREATE TABLE BENCH_MNUPOSTINGS_READY (N INTEGER)"));
    return db;
}

// (EXPLAIN takes no bound values on PostgreSQL: the plan's numbers are
// written into it.)
void printPlan(DbConnection& db, const QString& sql)
{
    const bool pg = db.engine() == Engine::PostgreSQL;
    QSqlQuery q = db.exec((pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql);
    fprintf(stderr, "plan of: %s\n", qPrintable(sql.left(120)));
    while (q.next()) fprintf(stderr, "  %s\n", qPrintable(q.value(q.record().count() - 1).toString()));
}

// Orders not posted for yet, from the newest down (the benchmark runs the
// case more than once).
int nextOrder = kOrders;

// The materials of one round: 1,000 stock lines in a row from an offset,
// spread over the order's 50 lines.
QList<int> roundCodes(int round)
{
    QList<int> codes;
    const int from = (round * 997) % kStockLines;
    for (int i = 0; i < kMaterials; ++i) codes << kFirstStockCode + (from + i) % kStockLines;
    return codes;
}

void manufacture(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = postingShop(engine);
    const stock::ManufactureTypes types = *stock::manufactureTypes(*db);
    const QTime at(11, 0);
    // Each round posts for an order of its own.
    int floorRound = 0, pathRound = 0, refused = 0;
    static bool printed = false;
    if (!printed) {
        printed = true;
        // A kept database's orders closed by an earlier run are left alone.
        const QVariant lowest = db->scalar(QStringLiteral("SELECT MIN(ORDERNO) FROM MNU_ORDERSCLOSED"));
        if (!lowest.isNull()) nextOrder = std::min(nextOrder, lowest.toInt() - 1);
        printPlan(*db, QStringLiteral("SELECT REFERENCE, PRODUCTCODE, PACKSIZE, TRANTYPE, SUM(QUANTITY) FROM TRANSACTIONS "
                                      "WHERE DOCNO = %1 AND REFERENCE IS NOT NULL AND TRANTYPE IN (%2, %3) "
                                      "GROUP BY REFERENCE, PRODUCTCODE, PACKSIZE, TRANTYPE")
                               .arg(nextOrder)
                               .arg(types.returns)
                               .arg(types.receiving));
    }
    // The floor binds every value, as every write of the program does.
    const QString insert = QStringLiteral(
        "INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, REFERENCE, PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, "
        "TENDER_TYPE, ACCOUNTID, QUANTITY, COSTPRICE, SELLINGPRICE, LINETOTAL, USERID, TILLNO, TIMETRANS, TTIME, AUTHORIZEDBY, "
        "CONFIRMEDBY, DISCONFIRMEDBY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant one = Quantity(1).toVariant(), cost = Money::parse(QStringLiteral("2.5"))->toVariant(), four = Money(4).toVariant();
    bench::interleaved(
        state,
        [&] {
            QList<int> codes = roundCodes(floorRound++);
            const qint32 order = nextOrder--;
            std::sort(codes.begin(), codes.end());
            Transaction tx(*db);
            for (const int code : codes)
                db->execPrepared(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY - ?, USERID = ?, TIMETRANS = ? "
                                                "WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?"),
                                 {one, 101, kDay, code, one, 1})
                    .finish();
            const qint64 transNo = Counters::take(*db, QStringLiteral("NEXTTRANSACTIONNO"));
            for (int i = 0; i < codes.size(); ++i)
                db->execPrepared(insert, {QStringLiteral("1"), transNo, i + 1, order, QString::number(1 + i % kLinesAnOrder), codes[i], one, 1,
                                          types.returns, types.returns, 0, one, cost, four, four, 101, 0, kDay, at, 0, 101, 0})
                    .finish();
            db->execPrepared(QStringLiteral("INSERT INTO MNU_ORDERSCLOSED (ORDERNO, REASONID, USERID, TIMETRANS) VALUES (?, ?, ?, ?)"),
                             {order, 1, 101, QDateTime(kDay, at)})
                .finish();
            tx.commit();
        },
        [&] {
            stock::ManufacturingPosting p;
            p.orderNo = nextOrder--;
            p.branchNo = QStringLiteral("1");
            p.userId = 101;
            p.today = kDay;
            p.time = at;
            const QList<int> codes = roundCodes(pathRound++);
            for (int i = 0; i < codes.size(); ++i) {
                stock::ManufacturingMaterial m;
                m.productCode = codes[i];
                m.name = QStringLiteral("Material");
                m.packSize = Quantity(1);
                m.units = Quantity(1);
                m.cost = *Money::parse(QStringLiteral("2.5"));
                m.unitPrice = Money(4);
                m.lineTotal = Money(4);
                m.orderLineNo = 1 + i % kLinesAnOrder;
                p.materials << m;
            }
            const auto out = stock::ManufacturingPostings::manufacture(*db, p);
            if (!std::holds_alternative<stock::PostedMaterials>(out) || !std::get<stock::PostedMaterials>(out).orderClosed) ++refused;
        });
    state.counters["refused"] = refused;
}

QM_ENGINES(manufacture, MnuPosting1000Materials)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] {
        kept.release();
    });
}
