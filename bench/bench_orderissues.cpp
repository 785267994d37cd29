// Manufacturing orders handed over, on a shop of 100,000 orders of 50 lines
// each (5,000,000 order lines; QM_BENCH_ORDERISSUES sets the number of
// orders) and one order of 200 lines to hand over, beside its floor in one
// loop:
//   * a 200-line issue (IssueOrder: the order's lines locked, each raised by
//     one unit while that much is outstanding, the issue number taken, 200
//     issue rows, the completeness test; one transaction), against the same
//     counter update, 200 bare line updates and 200 bare inserts in one
//     transaction.
// The lines order far more than is ever handed over, so every round finds
// the order as open as the last.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_orderissues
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
#include "stock/orderissues.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "tillcash/tillcashschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace qm;

namespace {

const int kOrders = bench::sizeFromEnvironment("QM_BENCH_ORDERISSUES", 100'000);
constexpr int kLinesAnOrder = 50;
constexpr int kIssueLines = 200;
const QDate kDay(2026, 6, 15);

bench::KeptDatabases kept;

qint32 issuedOrder() { return kOrders + 1; }

std::shared_ptr<DbConnection> orderShop(const QString& engine)
{
    std::shared_ptr<DbConnection> db;
    if (!kept.open(engine, QStringLiteral("qm_bench_orderissues"), {reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), pos::transactionsSchemaModule(),
                          catalogue::schemaModule(), ledger::schemaModule(), catalogue::suppliers::schemaModule(), security::schemaModule(),
                          debtors::schemaModule(), stock::schemaModule(), stock::mnuOrdersSchemaModule()}, db)) return db;
    // The products of the order handed over (the fulfilment lists the lines
    // whose product is held).
    if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS")).toInt() == 0)
        db->execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, TAXCODE, MARKUP, SUPPLIERCODE) "
                                   "SELECT 10 + I * 7, CAST(6000000 + I AS VARCHAR(20)), 'Made To Order', 1, 25, 1 FROM ") +
                    bench::numbers(*db, kIssueLines));
    if (db->tableExists(QStringLiteral("BENCH_ORDERISSUES_READY"))) return db;
    fprintf(stderr, "adding %d orders of %d lines ...\n", kOrders, kLinesAnOrder);
    db->setStatementTimeout(0);
    bench::withIndexesAfter(*db, {QStringLiteral("MNU_ORDERS"), QStringLiteral("MNU_ORDERSCLOSED")}, [&] {
        Transaction tx(*db);
        const QString insert = QStringLiteral(
            "INSERT INTO MNU_ORDERS (BRANCHNO, ORDERNO, ORDERLINENO, ACCOUNTID, PRODUCTCODE, PACKSIZE, ORDERDATE, QUANTITY, COSTINFOREX, "
            "COSTPRICE, PRICEB4TAX, SELLINGPRICE, FOREXEXCHANGERATE, LINETOTAL, TAXCODE, QTYGIVEN, USERID, TIMETRANS) ");
        db->execute(insert + QStringLiteral("SELECT '1', 1 + I / %1, 1 + I % %1, 1000 + (I / %1) % 2000, 10 + I % 5000, 1, ?, 2, 0, 10, "
                                            "12.5, 14.5, 1, 20, 1, 0, 101 + I % 5, ? FROM ")
                                 .arg(kLinesAnOrder) +
                             bench::numbers(*db, qint64(kOrders) * kLinesAnOrder),
                    {kDay, QDateTime(kDay, QTime(9, 0))});
        // The order handed over in every round: far more ordered than goes.
        db->execute(insert + QStringLiteral("SELECT '1', ?, 1 + I, 1000, 10 + I * 7, 1, ?, 1000000000, 0, 10, 12.5, 14.5, 1, 20, 1, 0, 101, ? FROM ") +
                        bench::numbers(*db, kIssueLines),
                    {issuedOrder(), kDay, QDateTime(kDay, QTime(9, 0))});
        // All but the newest thousand orders closed.
        db->execute(QStringLiteral("INSERT INTO MNU_ORDERSCLOSED (ORDERNO, REASONID, USERID, TIMETRANS) SELECT 1 + I, 1, 101, ? FROM ") +
                        bench::numbers(*db, std::max(0, kOrders - 1000)),
                    {QDateTime(kDay, QTime(12, 0))});
        tx.commit();
    });
    Counters::raiseTo(*db, QStringLiteral("NEXTMNUORDERNO"), kOrders + 2);
    Counters::raiseTo(*db, QStringLiteral("NEXT_ORDERISSUEID"), 1);
    db->exec(db->engine() == Engine::PostgreSQL ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE")).finish();
    db->ddl(QStringLiteral("CREATE TABLE BENCH_ORDERISSUES_READY (N INTEGER)"));
    return db;
}

stock::OrderIssue twoHundredLines(DbConnection& db)
{
    stock::OrderIssue i;
    i.orderNo = issuedOrder();
    i.lines = stock::LoadOrderLines(db, i.orderNo);
    for (stock::OrderIssueLine& l : i.lines) l.toIssue = Quantity(1);
    i.userId = 101;
    i.branchNo = QStringLiteral("1");
    i.at = QDateTime(kDay, QTime(15, 0));
    return i;
}

// The issue's writes, bare: the counter, 200 line updates, 200 inserts.
void bareIssue(DbConnection& db, const stock::OrderIssue& issue)
{
    Transaction tx(db);
    const qint64 issueId = Counters::take(db, QStringLiteral("NEXT_ORDERISSUEID"));
    const QString raise = QStringLiteral("UPDATE MNU_ORDERS SET QTYGIVEN = QTYGIVEN + ? WHERE ORDERNO = ? AND ORDERLINENO = ?");
    for (const stock::OrderIssueLine& l : issue.lines) db.execPrepared(raise, {l.toIssue.toVariant(), issue.orderNo, l.orderLineNo});
    const QString insert = QStringLiteral(
        "INSERT INTO MNU_ORDERSISSUED (BRANCHNO, ORDERISSUEID, ORDERNO, ORDERLINENO, PRODUCTCODE, PACKSIZE, QTYGIVEN, USERID, TIMETRANS) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const stock::OrderIssueLine& l : issue.lines)
        db.execPrepared(insert, {issue.branchNo, issueId, issue.orderNo, l.orderLineNo, l.productCode, l.packSize.toVariant(),
                                 l.toIssue.toVariant(), issue.userId, issue.at});
    tx.commit();
}

void issue(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = orderShop(engine);
    const stock::OrderIssue i = twoHundredLines(*db);
    if (i.lines.size() != kIssueLines) {
        state.SkipWithError("the order to hand over is not whole");
        return;
    }
    int refused = 0;
    bench::interleaved(state, [&] { bareIssue(*db, i); }, [&] {
        if (!std::holds_alternative<stock::OrderIssued>(stock::IssueOrder(*db, i))) ++refused;
    });
    state.counters["refused"] = refused;
}

QM_ENGINES(issue, OrderIssue200Lines)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] {
        kept.release();
    });
}
