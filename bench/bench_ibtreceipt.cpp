// A transfer receipt of 200 lines on the large shop (shopcatalogue.h,
// 1,000,000 products by default), each product stocked in two more
// warehouses, against its floor in one loop (median and 99th percentile in
// microseconds, and the load average):
//   * the posting through the poster: each product's row and stock lines
//     locked, the average cost, price history, the other warehouses
//     repriced, the rows, the tender record and the type's journal, one
//     transaction;
//   * the floor: the same reads and writes as bare statements, one by one,
//     in one transaction.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_ibtreceipt
#include "stockdocbench.h"

#include "stock/ibtreceipt.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace qm;
using namespace qm::bench::stockdocs;
namespace shop = qm::bench::shop;

namespace {

const int kLines = bench::dataSize(200, 20);
const int kPool = bench::dataSize(20000, 100);  // products stocked in warehouses 2 and 3 as well

// The shop with the transfer receipt type's journal setup, and a pool of
// products stocked in three warehouses.
std::shared_ptr<DbConnection> transferShop(const QString& engine, int& tranType)
{
    auto c = documentShop(engine, QStringLiteral("IBT Receipt"), {{500, 1, "DR"}, {510, 3, "DR"}, {500, 3, "CR"}}, tranType);
    stockTwoMoreWarehouses(*c, kPool);
    return c;
}

QList<int> pick(std::mt19937& rng) { return pickProducts(rng, kLines, kPool, kReceiptStride); }

void post(benchmark::State& state, const QString& engine)
{
    documentLoop(
        state, engine, transferShop,
        [](DbConnection& db, int tranType, std::mt19937& rng, const QDateTime& when) {
            const QList<int> codes = pick(rng);
            Transaction tx(db);
            lockReceivedLines(db, codes, true);
            db.firstRowPrepared(QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = ?"), {1});
            db.execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = NEXTTRANSACTIONNO + 1, NEXTPURCHASENO = NEXTPURCHASENO + 1"))
                .finish();
            floorReceivedLines(
                db, codes, when,
                QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, IBT_BRANCH, SUPPLIERCODE, PRODUCTCODE, "
                               "PACKSIZE, WAREHOUSEID, INVOICENO, GRNO, TRANTYPE, QUANTITY, QTYLEFT, ORIGINALQTY, COSTPRICE, SELLINGPRICE, "
                               "PRICEB4TAX, LINETOTAL, TAXCODE, USERID, TIMETRANS, TTIME) "
                               "VALUES ('1', 0, ?, 0, 2, 0, ?, 1, 1, '3051', 0, ?, 10, 20, 10, 5, 8, 7, 50, 1, 1, ?, ?)"),
                [&](int line, int code) { return QVariantList{line, code, tranType, when.date(), when.time()}; });
            db.execPrepared(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL) VALUES (0, ?, 1)"), {tranType})
                .finish();
            db.execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID + 1")).finish();
            db.execPrepared(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                                           "VALUES (0, 2, 0, 500, 1, 0), (0, 3, 0, 510, 1, 0), (0, 4, 0, 500, 0, 1)"))
                .finish();
            tx.commit();
        },
        [&state](DbConnection& db, int tranType, std::mt19937& rng, const QDateTime& when) {
            auto n = documentAt<stock::TransferReceipt>(tranType, when);
            n.fromBranch = 2;
            n.invoice.number = QStringLiteral("3051");
            n.lines = receivedLines(rng, pick(rng));
            if (!std::holds_alternative<stock::TransferReceived>(stock::postTransferReceipt(db, n))) state.SkipWithError("refused");
        });
}

QM_ENGINES(post, TransferReceipt200Lines)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] { shop::release(); });
}
