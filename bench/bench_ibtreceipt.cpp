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
#include "benchsupport.h"
#include "shopcatalogue.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "stock/ibtreceipt.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <random>

using namespace qm;
using namespace qm::bench::shop;
namespace shop = qm::bench::shop;

namespace {

const int kLines = bench::dataSize(200, 20);
const int kPool = bench::dataSize(20000, 100);  // products stocked in warehouses 2 and 3 as well

// The shop with the ledger and tender-record tables, the transfer receipt
// type's journal setup, and a pool of products stocked in three warehouses.
std::shared_ptr<DbConnection> transferShop(const QString& engine, int& tranType)
{
    auto c = shop::connection(engine);
    SchemaRegistry r;
    r.add(ledger::schemaModule());
    r.add(debtors::schemaModule());  // the accounting periods
    r.add(documents::schemaModule());
    r.upgrade(*c);
    tranType = shop::journalledType(*c, QStringLiteral("IBT Receipt"), {{500, 1, "DR"}, {510, 3, "DR"}, {500, 3, "CR"}});
    if (!c->exists(QStringLiteral("SELECT 1 FROM STOCKMAST WHERE WAREHOUSEID = 3"))) {
        fprintf(stderr, "stocking %d products in two more warehouses ...\n", kPool);
        for (int w : {2, 3})
            bench::bulkInsert(*c, QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, "
                                                "SELLINGPRICE) VALUES "),
                             7, kPool, [w](int i, QVariantList& v) { v << kFirstCode + i * 7 << 1 << w << 5 << 4 << 6 << 7; });
    }
    test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
    return c;
}

// 200 products of the pool (each once), at random.
QList<int> pick(std::mt19937& rng)
{
    QList<int> codes;
    while (codes.size() < kLines) {
        const int code = kFirstCode + int(rng() % kPool) * 7;
        if (code < kFirstCode + kProducts && !codes.contains(code)) codes.append(code);
    }
    return codes;
}

void post(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    int tranType = 0;
    auto db = transferShop(engine, tranType);
    std::mt19937 floorRng(1), pathRng(2);
    const QDateTime when(QDate(2026, 6, 15), QTime(10, 0));
    const QString lockProduct =
        db->dialect().selectForUpdate(QStringLiteral("PRODUCTCODE"), QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE = ?"));
    const QString lock = db->dialect().selectForUpdate(
        QStringLiteral("PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX"),
        QStringLiteral("STOCKMAST"), QStringLiteral("PRODUCTCODE = ? ORDER BY PACKSIZE, WAREHOUSEID"));
    bench::interleaved(
        state,
        [&] {
            const QList<int> codes = pick(floorRng);
            Transaction tx(*db);
            for (int code : codes) {
                db->execPrepared(lockProduct, {code}).finish();
                QSqlQuery& q = db->execPrepared(lock, {code});
                while (q.next()) {
                }
                q.finish();
            }
            db->firstRowPrepared(QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = ?"), {1});
            db->execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = NEXTTRANSACTIONNO + 1, NEXTPURCHASENO = NEXTPURCHASENO + 1"))
                .finish();
            int line = 0;
            for (int code : codes) {
                ++line;
                for (int h = 0; h < 3; ++h)
                    db->execPrepared(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, OLDCOST, NEWCOST, OLDSELLING, NEWSELLING, "
                                                    "USERID, TIMETRANS, TTIME) VALUES (?, 1, 4, 5, 7, 8, 1, ?, ?)"),
                                     {code, when.date(), when.time()})
                        .finish();
                db->execPrepared(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, IBT_BRANCH, SUPPLIERCODE, "
                                                "PRODUCTCODE, PACKSIZE, WAREHOUSEID, INVOICENO, GRNO, TRANTYPE, QUANTITY, QTYLEFT, ORIGINALQTY, "
                                                "COSTPRICE, SELLINGPRICE, PRICEB4TAX, LINETOTAL, TAXCODE, USERID, TIMETRANS, TTIME) "
                                                "VALUES ('1', 0, ?, 0, 2, 0, ?, 1, 1, '3051', 0, ?, 10, 20, 10, 5, 8, 7, 50, 1, 1, ?, ?)"),
                                 {line, code, tranType, when.date(), when.time()})
                    .finish();
                db->execPrepared(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY + 10, COSTPRICE = 5, SELLINGPRICE = 8, PRICEB4TAX = 7, "
                                                "BATCHNO = 'B', USERID = 1, TIMETRANS = ?, TTIME = ? "
                                                "WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1"),
                                 {when.date(), when.time(), code})
                    .finish();
                for (int w : {2, 3})
                    db->execPrepared(QStringLiteral("UPDATE STOCKMAST SET COSTPRICE = 5, SELLINGPRICE = 8, PRICEB4TAX = 7 "
                                                    "WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = ?"),
                                     {code, w})
                        .finish();
            }
            db->execPrepared(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL) VALUES (0, ?, 1)"), {tranType})
                .finish();
            db->execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID + 1")).finish();
            db->execPrepared(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                                            "VALUES (0, 2, 0, 500, 1, 0), (0, 3, 0, 510, 1, 0), (0, 4, 0, 500, 0, 1)"))
                .finish();
            tx.commit();
        },
        [&] {
            stock::TransferReceipt n;
            n.tranType = tranType;
            n.fromBranch = 2;
            n.userId = 1;
            n.tillNo = 1;
            n.branchNo = QStringLiteral("1");
            n.at = when;
            for (int code : pick(pathRng)) {
                stock::ReceiptLine l;
                l.productCode = code;
                l.invoiceNo = QStringLiteral("3051");
                l.units = Quantity(10);
                l.packSize = Quantity(1);
                l.cost = Money(5);
                l.selling = Money(8) + Money::fromUnits(int(pathRng() % 100) * 100);  // up now and then: history and prices
                l.priceB4Tax = Money(7);
                l.taxCode = 1;
                l.taxPercent = Money(15);
                l.batchNo = QStringLiteral("B");
                n.lines.append(l);
            }
            if (!std::holds_alternative<stock::TransferReceived>(stock::postTransferReceipt(*db, n))) state.SkipWithError("refused");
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
