// Manufacturing orders on a shop of 100,000 orders of 50 lines each
// (5,000,000 order lines; QM_BENCH_MNUORDERS sets the number of orders), of
// which 300 are open (one in ten of the newest 3,000; the rest closed), each
// path beside its floor in one loop:
//   * the order control list's first page (openMnuOrders: 200 open orders
//     from the view, closed ones left out with NOT EXISTS, read down the
//     order numbers a widening window at a time, each order's amount summed
//     from its lines), against a bare indexed select of the
//     newest 200 orders' first lines, read out;
//   * a 200-line order saved (SaveMnuOrder: the trading day, the counter
//     taken, 200 rows; one transaction), against the same counter update and
//     200 bare inserts in one transaction.
// The plans of the list and its floor are printed before the runs.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_mnuorders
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
#include "stock/mnuorders.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "tillcash/tillcashschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace qm;

namespace {

const int kOrders = bench::sizeFromEnvironment("QM_BENCH_MNUORDERS", 100'000);
constexpr int kLinesAnOrder = 50;
constexpr int kOpen = 300;
constexpr int kDebtors = 2000;
const QDate kDay(2026, 6, 15);

bench::KeptDatabases kept;

std::shared_ptr<DbConnection> mnuOrderShop(const QString& engine)
{
    std::shared_ptr<DbConnection> db;
    if (!kept.open(engine, QStringLiteral("qm_bench_mnuorders"), {reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), pos::transactionsSchemaModule(),
                          catalogue::schemaModule(), ledger::schemaModule(), catalogue::suppliers::schemaModule(), security::schemaModule(),
                          debtors::schemaModule(), stock::schemaModule(), stock::mnuOrdersSchemaModule()}, db)) return db;
    if (db->tableExists(QStringLiteral("BENCH_MNUORDERS_READY"))) return db;
    fprintf(stderr, "adding %d orders of %d lines ...\n", kOrders, kLinesAnOrder);
    db->setStatementTimeout(0);
    {
        Transaction tx(*db);
        bench::bulkInsert(*db, QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, FIRSTNAME, TEL) VALUES "), 5, kDebtors,
                          [](int i, QVariantList& b) {
                              b << 1000 + i << QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0')) << QStringLiteral("Customer %1").arg(i)
                                << QStringLiteral("Pat") << QStringLiteral("0772 %1").arg(i);
                          });
        for (int u = 1; u <= 5; ++u)
            db->execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (?, ?, ?)"),
                        {100 + u, QStringLiteral("user%1").arg(u), QStringLiteral("Operator %1").arg(u)});
        db->execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)"), {kDay, kDay});
        tx.commit();
    }
    bench::withIndexesAfter(*db, {QStringLiteral("MNU_ORDERS"), QStringLiteral("MNU_ORDERSCLOSED")}, [&] {
        Transaction tx(*db);
        db->execute(QStringLiteral("INSERT INTO MNU_ORDERS (BRANCHNO, ORDERNO, ORDERLINENO, ACCOUNTID, PRODUCTCODE, PACKSIZE, ORDERDATE, "
                                   "QUANTITY, COSTINFOREX, COSTPRICE, PRICEB4TAX, SELLINGPRICE, FOREXEXCHANGERATE, LINETOTAL, TAXCODE, "
                                   "QTYGIVEN, USERID, TIMETRANS) SELECT '1', 1 + I / %1, 1 + I % %1, 1000 + (I / %1) % %2, 10 + I % 5000, 1, ?, "
                                   "2, 0, 10, 12.5, 14.5, 1, 20, 1, 0, 101 + I % 5, ? FROM ")
                            .arg(kLinesAnOrder)
                            .arg(kDebtors) +
                        bench::numbers(*db, qint64(kOrders) * kLinesAnOrder),
                    {kDay, QDateTime(kDay, QTime(9, 0))});
        // Every order closed but one in ten of the newest 3,000.
        const int firstRecent = kOrders - 10 * kOpen + 1;
        db->execute(QStringLiteral("INSERT INTO MNU_ORDERSCLOSED (ORDERNO, REASONID, USERID, TIMETRANS) SELECT 1 + I, 1, 101, ? FROM ") +
                        bench::numbers(*db, kOrders) + QStringLiteral(" WHERE 1 + I < ? OR (1 + I - ?) % 10 <> 0"),
                    {QDateTime(kDay, QTime(12, 0)), firstRecent, firstRecent});
        tx.commit();
    });
    Counters::raiseTo(*db, QStringLiteral("NEXTMNUORDERNO"), kOrders + 1);
    // As the server's autovacuum leaves a loaded table: its visibility map
    // set, so the amounts are summed off the index alone.
    db->exec(db->engine() == Engine::PostgreSQL ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE")).finish();
    db->ddl(QStringLiteral("CREATE TABLE BENCH_MNUORDERS_READY (N INTEGER)"));
    return db;
}

int readOut(DbConnection& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery& q = db.execPrepared(sql, binds);
    int n = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    q.finish();
    return n;
}

void printPlan(DbConnection& db, const QString& sql)
{
    const QString explain = db.engine() == Engine::PostgreSQL ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
    QSqlQuery q = db.exec(explain + sql);
    fprintf(stderr, "plan of: %s\n", qPrintable(sql.left(120)));
    while (q.next()) fprintf(stderr, "  %s\n", qPrintable(q.value(q.record().count() - 1).toString()));
}

void list(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = mnuOrderShop(engine);
    const QString bare = db->dialect().limit(
        QStringLiteral("SELECT ORDERNO, ACCOUNTID, TIMETRANS, USERID FROM MNU_ORDERS WHERE ORDERLINENO = 1 ORDER BY ORDERNO DESC"), 200);
    static bool printed = false;
    if (!printed) {
        printed = true;
        printPlan(*db, bare);
        printPlan(*db, db->dialect().limit(QStringLiteral("SELECT V.ORDERNO, V.CUSTOMERNAME, V.TEL, V.ORDERAMOUNT, V.TIMETRANS, V.FULLNAME "
                                                          "FROM VIEW_MNU_ORDERS V WHERE V.ORDERNO BETWEEN %1 AND %2 AND NOT EXISTS "
                                                          "(SELECT 1 FROM MNU_ORDERSCLOSED C WHERE C.ORDERNO = V.ORDERNO) ORDER BY V.ORDERNO DESC")
                                               .arg(kOrders - 999)
                                               .arg(kOrders),
                                           200));
    }
    int rows = 0;
    bench::interleaved(state, [&] { benchmark::DoNotOptimize(readOut(*db, bare)); },
                       [&] { rows = int(stock::openMnuOrders(*db, std::nullopt, 200).size()); });
    state.counters["rows"] = rows;
}

stock::MnuOrderDocument twoHundredLines()
{
    stock::MnuOrderDocument d;
    d.accountId = QStringLiteral("1000");
    d.userId = 101;
    d.branchNo = QStringLiteral("1");
    d.at = QDateTime(kDay, QTime(10, 0));
    d.orderDate = d.at;
    for (int i = 0; i < 200; ++i) {
        stock::MnuOrderLine l;
        l.productCode = 10 + i * 7;
        l.description = QStringLiteral("Line %1").arg(i);
        l.quantity = Quantity(2);
        l.packSize = Quantity(1);
        l.cost = Money(10);
        l.selling = *Money::parse(QStringLiteral("14.50"));
        l.priceB4Tax = *Money::parse(QStringLiteral("12.50"));
        l.taxCode = 1;
        d.lines << l;
    }
    return d;
}

// The save's writes, bare: the counter, then 200 inserts of the same values.
void bareSave(DbConnection& db, const stock::MnuOrderDocument& d)
{
    Transaction tx(db);
    const qint64 orderNo = Counters::take(db, QStringLiteral("NEXTMNUORDERNO"));
    const QString insert = QStringLiteral(
        "INSERT INTO MNU_ORDERS (BRANCHNO, ORDERNO, ORDERLINENO, ACCOUNTID, PRODUCTCODE, PACKSIZE, ORDERDATE, QUANTITY, COSTINFOREX, "
        "COSTPRICE, PRICEB4TAX, SELLINGPRICE, FOREXEXCHANGERATE, LINETOTAL, TAXCODE, USERID, TIMETRANS) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int n = 0;
    for (const stock::MnuOrderLine& l : d.lines)
        db.execPrepared(insert, {d.branchNo, orderNo, ++n, 1000, l.productCode, l.packSize.toVariant(), d.orderDate, l.quantity.toVariant(),
                                 QStringLiteral("0"), l.cost.toVariant(), l.priceB4Tax.toVariant(), l.selling.toVariant(), QStringLiteral("1"),
                                 QStringLiteral("20"), l.taxCode, d.userId, d.at});
    tx.commit();
}

void save(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = mnuOrderShop(engine);
    const stock::MnuOrderDocument d = twoHundredLines();
    int refused = 0;
    bench::interleaved(state, [&] { bareSave(*db, d); }, [&] {
        if (!std::holds_alternative<qint32>(stock::SaveMnuOrder(*db, d))) ++refused;
    });
    state.counters["refused"] = refused;
}

QM_ENGINES(list, MnuOrderList)
QM_ENGINES(save, MnuOrderSave200Lines)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] {
        kept.release();
    });
}
