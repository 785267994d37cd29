// The mass selling price change and the promotion price look-up on the large
// shop (shopcatalogue.h: 1,000,000 products, 1,200,000 stock lines by
// default), each path alternately with its floor in one loop:
//   * a run over the lines of the suppliers whose code holds a 0 (29 of 200,
//     about 116,000 lines outside the dispensary), +10% and -10% in turn,
//     beside the same bare updates and history inserts in one transaction;
//     meanwhile a till on a session of its own sells one of the run's lines
//     again and again, and the longest a sale waited is reported
//     (till_wait_max_us);
//   * GetPromotionPrice with 5,000,000 promotion rows (four to five periods
//     a stock line), beside a bare select of one promotion row by its key.
// It prints the plans of the run's selection and of the look-up.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_massprices
#include "benchsupport.h"
#include "shopcatalogue.h"

#include "catalogue/departments.h"
#include "catalogue/lookups.h"
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "stock/massprices.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <atomic>
#include <benchmark/benchmark.h>
#include <random>
#include <thread>

using namespace qm;
using namespace qm::bench::shop;
namespace shop = qm::bench::shop;

namespace {

const QString kSuppliers = QStringLiteral("%0%");
const int kPromotionRows = bench::dataSize(5'000'000, 2000);

std::shared_ptr<DbConnection> pricedShop(const QString& engine)
{
    auto c = shop::connection(engine);
    bench::upgradeSchema(*c, {ledger::schemaModule(), debtors::schemaModule()});
    test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
    return c;
}

// The plan with the values written in (PostgreSQL plans no bound values).
void printPlan(DbConnection& db, const QString& sql, const QVariantList& binds)
{
    QString text;
    int next = 0;
    for (const QChar c : sql) {
        if (c != QLatin1Char('?') || next >= binds.size()) {
            text += c;
            continue;
        }
        const QVariant& v = binds.at(next++);
        if (v.typeId() == QMetaType::QDateTime) text += QStringLiteral("'%1'").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        else if (v.typeId() == QMetaType::QString) text += QStringLiteral("'%1'").arg(v.toString().replace(QLatin1Char('\''), QStringLiteral("''")));
        else text += v.toString();
    }
    const QString explain = db.engine() == Engine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ");
    QSqlQuery q = db.exec(explain + text);
    fprintf(stderr, "plan on %s:\n", qPrintable(db.dialect().name()));
    while (q.next()) fprintf(stderr, "  %s\n", qPrintable(q.value(db.engine() == Engine::SQLite ? 3 : 0).toString()));
}

// The chosen lines' keys, in key order, as the run takes them.
QList<catalogue::StockLineKey> chosenLines(DbConnection& db)
{
    const Dialect& d = db.dialect();
    const Dialect::Condition c = d.textMatchesPattern(d.integerAsText(QStringLiteral("P.SUPPLIERCODE")), kSuppliers);
    const QString sql = QStringLiteral("SELECT S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID FROM STOCKMAST S INNER JOIN PRODUCTS P ON "
                                       "P.PRODUCTCODE = S.PRODUCTCODE INNER JOIN DEPARTMENTS D ON D.DEPTID = P.DEPTID WHERE "
                                       "S.PRODUCTCODE >= 10 AND P.DISCONTINUEDON IS NULL AND ") +
                        c.sql + QStringLiteral(" AND ") + catalogue::outsideSection(QStringLiteral("D.SECTIONID")) +
                        QStringLiteral(" ORDER BY S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID");
    QVariantList binds = c.binds;
    binds << kDispensarySection;
    printPlan(db, sql, binds);
    QList<catalogue::StockLineKey> keys;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next()) keys.append({q.value(0).toInt(), Quantity::fromVariant(q.value(1)), q.value(2).toInt()});
    return keys;
}

// A till selling one unit of a line again and again on its own session
// until told to stop; the longest sale, in microseconds.
class Till {
public:
    Till(const DbSettings& settings, catalogue::StockLineKey line) : m_thread([this, settings, line] { run(settings, line); }) {}
    double stop()
    {
        m_stop = true;
        m_thread.join();
        return m_longest;
    }

private:
    void run(const DbSettings& settings, catalogue::StockLineKey line)
    {
        auto db = DbConnection::open(settings);
        db->setStatementTimeout(0);
        while (!m_stop) {
            catalogue::StockMovement m;
            m.line = line;
            m.units = Quantity(-1);
            m.kind = catalogue::MovementKind::Sale;
            const auto t0 = std::chrono::steady_clock::now();
            try {
                Transaction tx(*db);
                catalogue::postStock(*db, std::span(&m, 1));
                tx.commit();
            } catch (const AppError& e) {
                fprintf(stderr, "till: %s\n", e.what());
            }
            m_longest = std::max(m_longest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::atomic<bool> m_stop{false};
    double m_longest = 0;
    std::thread m_thread;
};

void massRun(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = pricedShop(engine);
    db->setStatementTimeout(0);
    const QList<catalogue::StockLineKey> keys = chosenLines(*db);
    fprintf(stderr, "%s: %lld of the shop's stock lines chosen\n", qPrintable(engine), qlonglong(keys.size()));
    const QDateTime when(QDate(2026, 3, 9), QTime(10, 0));
    int round = 0;
    double tillWait = 0;
    int tillRuns = 0;
    bench::interleaved(
        state,
        [&] {
            // The same writes, bare: a history row and the line's new prices.
            Transaction tx(*db);
            for (const auto& k : keys) {
                db->execPrepared(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, OLDCOST, NEWCOST, OLDSELLING, NEWSELLING, "
                                                "USERID, AUTHORIZEDBY, AUTHORIZERTWO, TIMETRANS, TTIME) VALUES (?, ?, NULL, NULL, 1, 1, 1, 0, 0, ?, ?)"),
                                 {k.productCode, k.packSize.toVariant(), when.date(), when.time()})
                    .finish();
                db->execPrepared(QStringLiteral("UPDATE STOCKMAST SET PRICEB4TAX = ?, SELLINGPRICE = ?, USERID = 1, TIMETRANS = ?, TTIME = ? "
                                                "WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?"),
                                 {QStringLiteral("13.125"), QStringLiteral("15.09"), when.date(), when.time(), k.productCode,
                                  k.packSize.toVariant(), k.warehouse})
                    .finish();
            }
            tx.commit();
        },
        [&] {
            // The till sells the run's last line while the run goes.
            Till till(db->settings(), keys.last());
            stock::MassRun r;
            r.choice.supplierCode = kSuppliers;
            r.choice.dispensarySection = kDispensarySection;
            r.percent = Money(round++ % 2 ? -10 : 10);
            r.priceStep = Money(1) / 20;
            r.userId = 1;
            r.when = when;
            const stock::MassRunOutcome out = stock::runMassChange(*db, r);
            tillWait = std::max(tillWait, till.stop());
            ++tillRuns;
            if (out.lines != keys.size()) state.SkipWithError("not every line changed");
        });
    state.counters["lines"] = double(keys.size());
    state.counters["till_wait_max_us"] = tillWait;
}

// Promotion rows for every fifth product's lines... and more: row i names
// stock line i % lines, a period of a week ending up to a year ago, or (one
// row in five) this week's.
void fillPromotions(DbConnection& db)
{
    const qint64 have = db.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUCTPROMOTIONPRICES")).toLongLong();
    if (have >= kPromotionRows) return;
    fprintf(stderr, "adding %lld promotion rows ...\n", qlonglong(kPromotionRows - have));
    const QDate today = Clock::today();
    const int lines = kProducts + kProducts / 5;
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, ORIGINALSELLINGPRICE, PROMOSELLINGPRICE, "
                                     "STARTDATE, ENDDATE, USERID, TIMETRANS, AUTHORIZEDBY) VALUES "),
                      9, int(kPromotionRows - have), [&](int i, QVariantList& b) {
                          const int n = i % lines;
                          const bool box = n >= kProducts;
                          const int code = box ? kFirstCode + (n - kProducts) * 5 : kFirstCode + n;
                          const QDate start = i % 5 == 0 ? today.addDays(-2) : today.addDays(-9 - int(mix(quint64(i)) % 360));
                          b << code << (box ? 10 : 1) << QStringLiteral("15.09") << QStringLiteral("13.58") << QDateTime(start, QTime(0, 0))
                            << QDateTime(start.addDays(6), QTime(0, 0)) << 1 << QDateTime(start, QTime(8, 0)) << 1;
                      });
    db.setStatementTimeout(0);
    db.exec(QStringLiteral("ANALYZE")).finish();
}

void promotionPrice(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = pricedShop(engine);
    fillPromotions(*db);
    const qint64 maxId = db->scalar(QStringLiteral("SELECT MAX(PROMOROWID) FROM PRODUCTPROMOTIONPRICES")).toLongLong();
    const QDate today = Clock::today();
    printPlan(*db,
              db->dialect().limit(QStringLiteral("SELECT PROMOSELLINGPRICE FROM PRODUCTPROMOTIONPRICES WHERE PRODUCTCODE = ? AND "
                                                 "PACKSIZE = ? AND STARTDATE < ? AND ENDDATE >= ? ORDER BY PROMOROWID DESC"),
                                  1),
              {kFirstCode + 5, QStringLiteral("1"), QDateTime(today.addDays(1), QTime(0, 0)), QDateTime(today, QTime(0, 0))});
    std::mt19937 floorRng(1), pathRng(2);
    int found = 0;
    bench::interleaved(
        state,
        [&] {
            benchmark::DoNotOptimize(db->firstRowPrepared(
                QStringLiteral("SELECT PROMOSELLINGPRICE FROM PRODUCTPROMOTIONPRICES WHERE PROMOROWID = ?"), {qlonglong(1 + floorRng() % maxId)}));
        },
        [&] {
            const int code = kFirstCode + int(pathRng() % kProducts);
            if (!GetPromotionPrice(code, 1).isZero()) ++found;
        });
    state.counters["found"] = found;
}

void BM_MassSellingPriceRun_SQLite(benchmark::State& s) { massRun(s, QStringLiteral("sqlite")); }
void BM_MassSellingPriceRun_PostgreSQL(benchmark::State& s) { massRun(s, QStringLiteral("postgres")); }
BENCHMARK(BM_MassSellingPriceRun_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4) QM_SMOKE;
BENCHMARK(BM_MassSellingPriceRun_PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4) QM_SMOKE;
QM_ENGINES(promotionPrice, GetPromotionPrice)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] { shop::release(); });
}
