// A 200-line purchase return on the large shop (shopcatalogue.h, 1,000,000
// products by default), against its floor in one loop (median and 99th
// percentile in microseconds, and the load average):
//   * the save through its own code: the supplier read, every stock line
//     taken down through the stock ledger (in key order, by relative
//     update), what the supplier is owed lowered, the two numbers, the rows
//     through the document writer, the tender record, the type's journal of
//     the value and its VAT and the debit on the supplier's own account, one
//     transaction;
//   * the floor: the same updates and inserts as bare statements, one by
//     one, in one transaction.
// And the line entry's product look-up by code and by barcode (the stock
// line, the product and its supplier, the picked warehouse's line first)
// against a bare primary-key select of the product (the plans are printed).
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_purchasereturns
#include "stockdocbench.h"

#include "stock/purchasereturns.h"
#include "suppliers/suppliersschema.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace qm;
using namespace qm::bench::shop;
using namespace qm::bench::stockdocs;
namespace shop = qm::bench::shop;

namespace {

constexpr int kReturnLines = 200;

// The shop with the 'Returns' type's journal setup; the supplier returned to
// has its own ledger account and a balance row.
std::shared_ptr<DbConnection> returnShop(const QString& engine, int& tranType)
{
    auto db = documentShop(engine, QStringLiteral("Returns"), {{500, 1, "CR"}, {510, 3, "CR"}, {500, 3, "DR"}}, tranType,
                           {catalogue::suppliers::schemaModule()});
    db->execute(QStringLiteral("UPDATE SUPPLIERS SET GLACCOUNTID = 700 WHERE SUPPLIERCODE = 1"));
    if (!db->exists(QStringLiteral("SELECT 1 FROM CREDITOR_BALS WHERE SUPPLIERCODE = 1")))
        db->execute(QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (1, 0, 0)"));
    return db;
}

QList<int> pickReturned(std::mt19937& rng) { return pickProducts(rng, kReturnLines); }

void purchaseReturn(benchmark::State& state, const QString& engine)
{
    documentLoop(
        state, engine, returnShop,
        [](DbConnection& db, int tranType, std::mt19937& rng, const QDateTime& when) {
            QList<int> codes = pickReturned(rng);
            std::sort(codes.begin(), codes.end());
            Transaction tx(db);
            db.execPrepared(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = 1")).finish();
            for (int code : codes)
                db.execPrepared(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY - 1, USERID = 1, TIMETRANS = ? "
                                               "WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1"),
                                {when.date(), code})
                    .finish();
            db.execPrepared(QStringLiteral("UPDATE CREDITOR_BALS SET CURRENT_BALANCE = CURRENT_BALANCE - 2100 WHERE SUPPLIERCODE = 1")).finish();
            db.execPrepared(
                  QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = NEXTTRANSACTIONNO + 1, NEXTPURCHASERETURNNO = NEXTPURCHASERETURNNO + 1"))
                .finish();
            int line = 0;
            for (int code : codes)
                db.execPrepared(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, SUPPLIERCODE, PRODUCTCODE, "
                                               "PACKSIZE, WAREHOUSEID, INVOICENO, INVOICEDATE, GRNO, TRANTYPE, QUANTITY, QTYLEFT, ORIGINALQTY, "
                                               "COSTPRICE, SELLINGPRICE, LINETOTAL, ACC_PAYMENT, TAXCODE, BASECURRENCYRATE, AUTHORIZEDBY, "
                                               "AUTHORIZERTWO, USERID, TILLNO, TIMETRANS, TTIME, CONFIRMEDBY, DISCONFIRMEDBY) "
                                               "VALUES ('1', 0, ?, 0, 1, ?, 1, 1, 'INV-1', ?, 1, ?, 1, 0, 0, 10.5, 15.09, 0, 10.5, 1, 1, 0, 0, 1, "
                                               "1, ?, ?, 1, 0)"),
                                {++line, code, when.date(), tranType, when.date(), when.time()})
                    .finish();
            db.execPrepared(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL, AUTHORIZEDBY, USERID) "
                                           "VALUES (0, ?, 2100, 0, 1)"),
                            {tranType})
                .finish();
            db.execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID + 1")).finish();
            db.execPrepared(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                                           "VALUES (0, 2, 0, 500, 0, 2100), (0, 3, 0, 510, 0, 274), (0, 4, 0, 500, 274, 0)"))
                .finish();
            db.execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID + 1")).finish();
            db.execPrepared(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                                           "VALUES (0, 1, 0, 700, 2100, 0)"))
                .finish();
            tx.commit();
        },
        [&state](DbConnection& db, int tranType, std::mt19937& rng, const QDateTime& when) {
            auto d = documentAt<stock::PurchaseReturnDocument>(tranType, when);
            d.supplierCode = 1;
            d.invoice = {QStringLiteral("INV-1"), when.date(), 1};
            for (int code : pickReturned(rng)) {
                stock::ReturnLine l;
                static_cast<stock::ExitLine&>(l) = {code, QStringLiteral("Product"), Quantity(1), Quantity(1), 1, 1};
                l.cost = Money::fromUnits(105000);
                l.selling = Money::fromUnits(150900);
                l.supplierCode = 1;
                d.lines.append(l);
            }
            if (!std::holds_alternative<stock::SavedPurchaseReturn>(stock::postPurchaseReturn(db, d))) state.SkipWithError("refused");
        });
}

QM_ENGINES(purchaseReturn, PurchaseReturn200Lines)

// The look-up as the line entry makes it, by code (byBarcode false) or by
// barcode, against a bare primary-key select of the product.
void productLookUp(benchmark::State& state, const QString& engine, bool byBarcode)
{
    if (bench::skipUnavailable(state, engine)) return;
    int tranType = 0;
    auto db = returnShop(engine, tranType);
    const QString lookUpSql = QStringLiteral(
        "SELECT M.PRODUCTCODE, P.PRODUCTNAME, P.TAXCODE, M.COSTPRICE, P.SUPPLIERCODE, M.SELLINGPRICE, S.SUPPLIERNAME, M.PACKSIZE, "
        "M.QUANTITY, M.WAREHOUSEID FROM STOCKMAST M INNER JOIN PRODUCTS P ON M.PRODUCTCODE = P.PRODUCTCODE "
        "INNER JOIN SUPPLIERS S ON S.SUPPLIERCODE = P.SUPPLIERCODE "
        "WHERE (P.PRODUCTCODE = ? OR P.BARCODE = ?) AND P.PRODUCTCODE >= 10 AND P.DISCONTINUEDON IS NULL "
        "ORDER BY CASE WHEN M.WAREHOUSEID = ? THEN 0 ELSE 1 END, M.WAREHOUSEID, M.PACKSIZE");
    const int sample = kFirstCode + kProducts / 2;
    // Once per engine and kind, not once per repetition.
    static QSet<QString> planned;
    if (!planned.contains(engine + QString::number(byBarcode)))
        printPlan(*db, lookUpSql, byBarcode ? QVariantList{-1, barcodeOf(sample), 1} : QVariantList{sample, QString::number(sample), 1});
    planned.insert(engine + QString::number(byBarcode));
    std::mt19937 floorRng(3), pathRng(4);
    int found = 0;
    bench::interleaved(
        state,
        [&] {
            const int code = kFirstCode + int(floorRng() % kProducts);
            auto rows = db->rows(QStringLiteral("SELECT PRODUCTCODE, PRODUCTNAME, TAXCODE FROM PRODUCTS WHERE PRODUCTCODE = ?"), {code});
            while (rows.next()) {
            }
        },
        [&] {
            const int code = kFirstCode + int(pathRng() % kProducts);
            if (stock::lookUpReturnProduct(*db, byBarcode ? barcodeOf(code) : QString::number(code), std::nullopt, 1)) ++found;
        });
    state.counters["found"] = found;
}

void lookUpByCode(benchmark::State& state, const QString& engine) { productLookUp(state, engine, false); }
void lookUpByBarcode(benchmark::State& state, const QString& engine) { productLookUp(state, engine, true); }

QM_ENGINES(lookUpByCode, ReturnLookUpByCode)
QM_ENGINES(lookUpByBarcode, ReturnLookUpByBarcode)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] { shop::release(); });
}
