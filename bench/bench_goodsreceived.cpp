// A goods received note of 200 lines on the large shop (shopcatalogue.h,
// 1,000,000 products by default), each product stocked in two more
// warehouses, against its floor in one loop (median and 99th percentile in
// microseconds, and the load average):
//   * the posting through the poster: the product's stock lines locked, the
//     average cost, price history, the other warehouses repriced, the usual
//     supplier, the supplier's balance, the rows, the tender record, the
//     type's journal and the supplier's credit, one transaction;
//   * the floor: the same reads and writes as bare statements, one by one,
//     in one transaction.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_goodsreceived
#include "stockdocbench.h"

#include "stock/goodsreceived.h"
#include "suppliers/suppliersschema.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace qm;
using namespace qm::bench::stockdocs;
namespace shop = qm::bench::shop;

namespace {

const int kLines = bench::dataSize(200, 20);
const int kPool = bench::dataSize(20000, 100);  // products stocked in warehouses 2 and 3 as well
constexpr int kSupplier = 7;

// The shop with the supplier tables besides, the receiving type's journal
// setup, and a pool of products stocked in three warehouses.
std::shared_ptr<DbConnection> receivingShop(const QString& engine, int& tranType)
{
    auto c = documentShop(engine, QStringLiteral("Receiving"), {{500, 1, "DR"}, {510, 3, "DR"}, {500, 3, "CR"}}, tranType,
                          {catalogue::suppliers::schemaModule()});
    stockTwoMoreWarehouses(*c, kPool);
    if (!c->exists(QStringLiteral("SELECT 1 FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {kSupplier}))
        c->execute(QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 0)"), {kSupplier});
    return c;
}

QList<int> pick(std::mt19937& rng) { return pickProducts(rng, kLines, kPool, kReceiptStride); }

void post(benchmark::State& state, const QString& engine)
{
    documentLoop(
        state, engine, receivingShop,
        [](DbConnection& db, int tranType, std::mt19937& rng, const QDateTime& when) {
            const QList<int> codes = pick(rng);
            Transaction tx(db);
            db.firstRowPrepared(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {kSupplier});
            lockReceivedLines(db, codes, false);
            db.execPrepared(QStringLiteral("UPDATE CREDITOR_BALS SET CURRENT_BALANCE = CURRENT_BALANCE + 1 WHERE SUPPLIERCODE = ?"), {kSupplier})
                .finish();
            db.execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = NEXTTRANSACTIONNO + 1, NEXTPURCHASENO = NEXTPURCHASENO + 1"))
                .finish();
            floorReceivedLines(
                db, codes, when,
                QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, SUPPLIERCODE, PRODUCTCODE, PACKSIZE, "
                               "WAREHOUSEID, INVOICENO, GRNO, TRANTYPE, QUANTITY, QTYLEFT, ORIGINALQTY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, "
                               "LINETOTAL, TAXCODE, USERID, TIMETRANS, TTIME) "
                               "VALUES ('1', 0, ?, 0, ?, ?, 1, 1, 'INV', 0, ?, 10, 20, 10, 5, 8, 7, 50, 1, 1, ?, ?)"),
                [&](int line, int code) { return QVariantList{line, kSupplier, code, tranType, when.date(), when.time()}; },
                [&](int code) {
                    db.execPrepared(QStringLiteral("UPDATE PRODUCTS SET SUPPLIERCODE = ? WHERE PRODUCTCODE = ?"), {kSupplier, code}).finish();
                });
            db.execPrepared(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL) VALUES (0, ?, 1)"), {tranType})
                .finish();
            db.execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID + 2")).finish();
            db.execPrepared(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                                           "VALUES (0, 2, 0, 500, 1, 0), (0, 3, 0, 510, 1, 0), (0, 4, 0, 500, 0, 1), (0, 1, 0, 700, 0, 1)"))
                .finish();
            tx.commit();
        },
        [&state](DbConnection& db, int tranType, std::mt19937& rng, const QDateTime& when) {
            auto n = documentAt<stock::GoodsReceivedNote>(tranType, when);
            n.supplierCode = kSupplier;
            n.currencyId = 8;
            n.invoice.number = QStringLiteral("INV");
            n.lines = receivedLines(rng, pick(rng));
            if (!std::holds_alternative<stock::GoodsReceived>(stock::postGoodsReceived(db, n))) state.SkipWithError("refused");
        });
}

QM_ENGINES(post, GoodsReceived200Lines)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] { shop::release(); });
}
