// The price change of one stock line on the large shop (shopcatalogue.h,
// 1,000,000 products by default), each path alternately with its floor in
// one loop, with median and 99th percentile in microseconds and the load
// average:
//   * finding a line by its code, and by its barcode (the window's look-up:
//     the product, its first stock line and its tax rate), against a bare
//     select of one stock line by its key;
//   * saving a change of the cost with stock on hand (the line locked, the
//     history row, the line's prices, the revaluation's own number and its
//     two ledger rows, one transaction), against the same reads and writes
//     as bare statements in one transaction.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_pricechange
#include "benchsupport.h"
#include "shopcatalogue.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "stock/pricechange.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <random>

using namespace qm;
using namespace qm::bench::shop;
namespace shop = qm::bench::shop;

namespace {

// The shop with the ledger's tables and the price-change journal setups.
std::shared_ptr<DbConnection> pricedShop(const QString& engine)
{
    auto c = shop::connection(engine);
    bench::upgradeSchema(*c, {ledger::schemaModule(), debtors::schemaModule()});
    for (const char* type : {"PRICECHANGEUP", "PRICECHANGEDOWN"}) {
        const int t = c->scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = ?"), {QLatin1String(type)}).toInt();
        if (c->exists(QStringLiteral("SELECT 1 FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {t})) continue;
        c->execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES "
                                  "(?, 500, 1, 'DR', 1), (?, 600, 1, 'CR', 1)"),
                   {t, t});
    }
    test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
    return c;
}

const QString kKeySelect = QStringLiteral(
    "SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, COSTINFOREX FROM STOCKMAST "
    "WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1");

int randomCode(std::mt19937& rng) { return kFirstCode + int(rng() % kProducts); }

void find(benchmark::State& state, const QString& engine, bool byBarcode)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = pricedShop(engine);
    std::mt19937 floorRng(1), pathRng(2);
    bench::interleaved(
        state, [&] { benchmark::DoNotOptimize(db->firstRowPrepared(kKeySelect, {randomCode(floorRng)})); },
        [&] {
            const int code = randomCode(pathRng);
            const auto line = stock::findLine(*db, byBarcode ? barcodeOf(code) : QString::number(code));
            if (!line) state.SkipWithError("line not found");
        });
}
void findByCode(benchmark::State& s, const QString& e) { find(s, e, false); }
void findByBarcode(benchmark::State& s, const QString& e) { find(s, e, true); }

void save(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = pricedShop(engine);
    // Lines with stock on hand (so each change is revalued), taken in turn.
    std::mt19937 rng(3);
    const auto stocked = [&] {
        for (;;) {
            const int code = randomCode(rng);
            const auto r = db->firstRowPrepared(kKeySelect, {code});
            if (r && Quantity::fromVariant(r->value(3)) > Quantity()) return std::make_pair(code, Money::fromVariant(r->value(4)));
        }
    };
    const QDateTime when(QDate(2026, 3, 9), QTime(10, 0));
    int round = 0;
    const auto newCost = [&](Money old) { return old + Money(round++ % 2 ? -1 : 1); };
    bench::interleaved(
        state,
        [&] {
            const auto [code, old] = stocked();
            const Money cost = newCost(old);
            Transaction tx(*db);
            db->firstRowPrepared(db->dialect().selectForUpdate(QStringLiteral("QUANTITY, COSTPRICE, SELLINGPRICE"), QStringLiteral("STOCKMAST"),
                                                               QStringLiteral("PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1")),
                                 {code});
            db->firstRowPrepared(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = ?"), {QStringLiteral("PRICECHANGEUP")});
            db->execPrepared(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, OLDCOST, NEWCOST, OLDSELLING, NEWSELLING, USERID, "
                                            "AUTHORIZEDBY, AUTHORIZERTWO, TIMETRANS, TTIME) VALUES (?, 1, ?, ?, 1, 1, 1, 0, 0, ?, ?)"),
                             {code, old.toVariant(), cost.toVariant(), when.date(), when.time()})
                .finish();
            db->execPrepared(QStringLiteral("UPDATE STOCKMAST SET COSTINFOREX = 0, SUPPLIERCOST = ?, COSTPRICE = ?, PRICEB4TAX = 20, "
                                            "SELLINGPRICE = 23, USERID = 1, TIMETRANS = ?, TTIME = ? "
                                            "WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1"),
                             {cost.toVariant(), cost.toVariant(), when.date(), when.time(), code})
                .finish();
            db->firstRowPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = NEXTTRANSACTIONNO + 1 RETURNING NEXTTRANSACTIONNO"));
            db->firstRowPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID + 1 RETURNING NEXTJOURNALID"));
            db->execPrepared(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                                            "VALUES (0, 2, 0, 500, 1, 0), (0, 3, 0, 600, 0, 1)"))
                .finish();
            tx.commit();
        },
        [&] {
            const auto [code, old] = stocked();
            stock::PriceChangeSave c;
            c.line = {code, Quantity(1), 1};
            c.prices = {newCost(old), Money(20), Money(23)};
            c.userId = 1;
            c.when = when;
            if (!stock::saveLinePriceChange(*db, c)) state.SkipWithError("not saved");
        });
}

QM_ENGINES(findByCode, PriceChangeFindByCode)
QM_ENGINES(findByBarcode, PriceChangeFindByBarcode)
QM_ENGINES(save, PriceChangeSave)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] { shop::release(); });
}
