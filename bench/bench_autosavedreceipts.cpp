// The receiving window's auto-saved receipts and the reprint look-up, each
// path beside its floor in one loop (median and 99th percentile in
// microseconds, their ratio and the load average):
//   * Fetch's list among 2,000 parked receipts in 200,000 TEMPTRANS rows:
//     the first page of temporary numbers (200, the highest first) and the
//     lines of the newest receipt as the list shows them (joined to their
//     supplier and product), against the same rows read bare;
//   * the reload of a 200-line receipt: the claim (a new temporary number,
//     the rows moved under it, read back joined to their products; one
//     transaction), against the same statements bare in one transaction;
//   * the reprint prompt's look-up of a goods received note among 5,000,000
//     document lines by its number, against a bare select of its first line.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_autosavedreceipts
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/schema.h"
#include "pos/productlists.h"
#include "reference/referenceschema.h"
#include "stock/autosavedreceipts.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>
#include <random>

using namespace qm;

namespace {

// fetchList insists on a full page of 200 receipt numbers, so a store with fewer receipts ends it
// with "list short" instead of a timing.
const int kReceipts = bench::sizeFromEnvironment("QM_BENCH_RECEIPTS", 2000, 200);
// Lines of each receipt except the newest, which has kBigReceiptLines. With the defaults TEMPTRANS
// gets 1,999 * 100 + 200 = 200,100 rows.
const int kLinesPerReceipt = bench::sizeFromEnvironment("QM_BENCH_RECEIPT_LINES", 100);
// At 20 lines a document the default makes 250,000 documents, of which 62,500 are goods received
// notes.
const int kDocumentLines = bench::sizeFromEnvironment("QM_BENCH_DOCUMENT_LINES", 5000000);
constexpr int kBigReceiptLines = 200;
constexpr int kProducts = 1000;
constexpr int kSuppliers = 10;
constexpr int kLinesPerDocument = 20;

// Both maps are keyed by engine and filled by store(). A connection in conns belongs to the
// database object in dbs under the same key, so conns has to be emptied first.
std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

// Returns the engine's one connection, opening the database on the first call and filling it if it
// is new. The three benchmarks share it, so rows that one of them moves stay moved for the next.
std::shared_ptr<DbConnection> store(const QString& engine)
{
    // A reference into the map: assigning c further down is what caches the connection, also on
    // the early return for a database that is already there.
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    // The three sizes are part of the name, so changed sizes get a database of their own and never
    // meet rows built for others.
    d = std::make_unique<bench::BenchDatabase>(
        engine, QStringLiteral("qmb_autosaved_%1_%2_%3").arg(kReceipts).arg(kLinesPerReceipt).arg(kDocumentLines));
    c = d->open();
    if (d->existedBefore()) return c;
    bench::upgradeSchema(*c, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
                              stock::schemaModule(), catalogue::suppliers::schemaModule()});
    // The number after each INSERT is the count of values a row appends. It must match both the
    // column list and the lambda, so a new column means changing all three.
    bench::bulkInsert(*c, QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, USERID) VALUES "), 3, kSuppliers,
                      [](int i, QVariantList& v) { v << 1 + i << QStringLiteral("Supplier %1").arg(1 + i) << 1; });
    // Codes run from 10 to 1009. The parked lines and the document lines below draw theirs as 10 +
    // x % kProducts, so each finds its product.
    bench::bulkInsert(*c, QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, SUPPLIERCODE, TAXCODE, STRENGTH, FORMCODE) VALUES "), 6,
                      kProducts, [](int i, QVariantList& v) {
                          v << 10 + i << QStringLiteral("Product %1").arg(10 + i) << 1 + i % kSuppliers << 1 << QStringLiteral("500mg")
                            << QStringLiteral("TAB");
                      });
    // 2,000 receipts: the newest of 200 lines, the others of 100.
    const int rows = (kReceipts - 1) * kLinesPerReceipt + kBigReceiptLines;
    fprintf(stderr, "parking %d lines ...\n", rows);
    bench::bulkInsert(*c,
                      QStringLiteral("INSERT INTO TEMPTRANS (BRANCHNO, TEMPTRANSNO, LINENO, SUPPLIERCODE, INVOICENO, INVOICEDATE, GRNO, "
                                     "PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, BATCHNO, TAXCODE, "
                                     "TRANTYPE, USERID, TIMETRANS) VALUES "),
                      19, rows, [](int i, QVariantList& v) {
                          const bool big = i >= (kReceipts - 1) * kLinesPerReceipt;
                          const int receipt = big ? kReceipts : 1 + i / kLinesPerReceipt;
                          const int line = big ? 1 + i - (kReceipts - 1) * kLinesPerReceipt : 1 + i % kLinesPerReceipt;
                          // The supplier stays within 1 to 10, so it exists in SUPPLIERS: receipt
                          // 2000 gets 1 + 2000 % 10 = 1. Stepping the product by 7, which shares
                          // no factor with 1,000, keeps the products within a receipt of up to
                          // 1,000 lines distinct.
                          v << QStringLiteral("1") << receipt << line << 1 + receipt % kSuppliers << QStringLiteral("INV-%1").arg(receipt)
                            << QDate(2026, 6, 1) << 0 << 10 + (i * 7) % kProducts << 1 << 1 << 3 << QStringLiteral("10.5")
                            << QStringLiteral("12") << QStringLiteral("13.8") << QStringLiteral("B1") << 1 << 3 << 1
                            << QDateTime(QDate(2026, 6, 1), QTime(9, 0));
                      });
    // The receipts above were inserted without taking numbers from the counter. Left behind, it
    // would hand out numbers that parked rows already carry, and a claim would mix two receipts.
    Counters::set(*c, QStringLiteral("NEXTTEMPTRANSNO"), kReceipts + 1);
    // No TRANTYPE rows are inserted here; they come with the schema. The lowest type of category 3
    // marks the goods received notes below.
    const int receiving = c->scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE CATEGORYID = 3 ORDER BY TRANTYPE")).toInt();
    fprintf(stderr, "writing %d document lines ...\n", kDocumentLines);
    bench::withIndexesAfter(*c, {QStringLiteral("TRANSACTIONS")}, [&] {
        bench::bulkInsert(*c,
                          QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, "
                                         "TRANTYPE, QUANTITY, COSTPRICE, LINETOTAL, TIMETRANS) VALUES "),
                          11, kDocumentLines, [receiving](int i, QVariantList& v) {
                              const int doc = 1 + i / kLinesPerDocument;
                              // Every fourth document a goods received note, the others sales.
                              v << QStringLiteral("1") << doc << 1 + i % kLinesPerDocument << 10 + i % kProducts << 1 << 1
                                << (doc % 4 == 0 ? receiving : 1) << 2 << 5 << 10 << QDate(2026, 1, 1).addDays(doc % 150);
                          });
    });
    // The planner needs statistics that reflect the bulk loads; without them it could choose plans
    // for both floor and path that do not suit tables of this size.
    c->exec(QStringLiteral("ANALYZE")).finish();
    return c;
}

// Times the receipt list together with the newest receipt's lines, as one figure for the path and
// one for the floor. Only the path's result is checked for completeness.
void fetchList(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = store(engine);
    // The build gives the 200-line receipt the highest number, kReceipts, so the floor can name it
    // without a look-up.
    const qint64 newest = kReceipts;
    bench::interleaved(
        s,
        [&] {
            QSqlQuery q = db->exec(db->dialect().limit(QStringLiteral("SELECT DISTINCT TEMPTRANSNO FROM TEMPTRANS ORDER BY TEMPTRANSNO DESC"), 200));
            while (q.next()) benchmark::DoNotOptimize(q.value(0));
            QSqlQuery l = db->exec(QStringLiteral("SELECT LINENO, SUPPLIERCODE, PRODUCTCODE, PACKSIZE, QUANTITY FROM TEMPTRANS "
                                                  "WHERE TEMPTRANSNO = ? ORDER BY LINENO"),
                                   {newest});
            while (l.next()) benchmark::DoNotOptimize(l.value(4));
        },
        [&] {
            // The highest number comes first, so numbers.value(0) is the newest receipt. On an
            // empty list value(0) gives 0 rather than failing, and the size check below then
            // reports it.
            const QList<qint64> numbers = stock::parkedReceipts(*db, std::nullopt, 200);
            const auto lines = stock::parkedReceiptLines(*db, numbers.value(0), std::nullopt, 200);
            if (numbers.size() != 200 || lines.size() != kBigReceiptLines) s.SkipWithError("list short");
        });
}

// Each side keeps the number its own receipt currently has and updates it after every move. Both
// draw on the same counter, so neither can land on the other's rows.
void reload(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = store(engine);
    // The 200-line receipt moves under a new number on every claim; the
    // floor moves another copy the same way.
    qint64 pathReceipt = db->scalar(QStringLiteral("SELECT MAX(TEMPTRANSNO) FROM TEMPTRANS")).toLongLong();
    qint64 floorReceipt = 0;
    {
        // The floor's copy is made once, before the timed loop. Taking the number and inserting
        // the rows commit together.
        Transaction tx(*db);
        floorReceipt = Counters::take(*db, QStringLiteral("NEXTTEMPTRANSNO"));
        // The first placeholder stands in the select list, so the new number is bound before the
        // number of the receipt copied.
        db->execute(QStringLiteral("INSERT INTO TEMPTRANS (BRANCHNO, TEMPTRANSNO, LINENO, SUPPLIERCODE, INVOICENO, INVOICEDATE, GRNO, "
                                   "PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, BATCHNO, TAXCODE, "
                                   "TRANTYPE, USERID, TIMETRANS) SELECT BRANCHNO, ?, LINENO, SUPPLIERCODE, INVOICENO, INVOICEDATE, GRNO, "
                                   "PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, BATCHNO, TAXCODE, "
                                   "TRANTYPE, USERID, TIMETRANS FROM TEMPTRANS WHERE TEMPTRANSNO = ?"),
                    {floorReceipt, pathReceipt});
        tx.commit();
    }
    bench::interleaved(
        s,
        [&] {
            Transaction tx(*db);
            // RETURNING sees the raised counter, so subtracting 1 gives the number taken: 2002
            // becomes 2003 and 2002 is returned. Without RETURNING no row comes back, and the next
            // number is the floor's last one plus 1,000,000.
            QSqlQuery& n = db->execPrepared(db->dialect().hasReturning()
                                                ? QStringLiteral("UPDATE CONTROLS SET NEXTTEMPTRANSNO = NEXTTEMPTRANSNO + 1 RETURNING NEXTTEMPTRANSNO - 1")
                                                : QStringLiteral("UPDATE CONTROLS SET NEXTTEMPTRANSNO = NEXTTEMPTRANSNO + 1"));
            const qint64 next = n.next() ? n.value(0).toLongLong() : floorReceipt + 1000000;
            // n refers to a query that outlives this block, so its result is released here, before
            // the next statements and the commit.
            n.finish();
            db->execute(QStringLiteral("UPDATE TEMPTRANS SET TEMPTRANSNO = ? WHERE TEMPTRANSNO = ?"), {next, floorReceipt});
            QSqlQuery q = db->exec(QStringLiteral("SELECT T.LINENO, T.INVOICENO, T.INVOICEDATE, T.GRNO, T.PRODUCTCODE, T.PACKSIZE, "
                                                  "T.WAREHOUSEID, T.SUPPLIERCODE, T.QUANTITY, T.COSTPRICE, T.PRICEB4TAX, T.SELLINGPRICE, "
                                                  "T.BATCHNO, T.BATCHEXPIRY, T.TAXCODE FROM TEMPTRANS T WHERE T.TEMPTRANSNO = ? ORDER BY T.LINENO"),
                                   {next});
            while (q.next()) benchmark::DoNotOptimize(q.value(11));
            q.finish();
            tx.commit();
            // The next round must look for the rows under their new number. With the old one the
            // UPDATE would match nothing and the floor would time an empty read without complaint.
            floorReceipt = next;
        },
        [&] {
            const auto c = stock::claimParkedReceipt(*db, pathReceipt);
            // Leaves before pathReceipt is changed, since a failed claim has no new number to
            // carry on with.
            if (!c || c->lines.size() != kBigReceiptLines) {
                s.SkipWithError("not reloaded");
                return;
            }
            // The claim has moved the rows, so the old number finds nothing any more; the next
            // round claims this one.
            pathReceipt = c->tempTransNo;
        });
}

// Looks up a different random note on every call. Both sides treat a miss as an error, because a
// look-up that finds nothing would otherwise count as a fast one.
void reprintLookUp(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = store(engine);
    // The size must leave at least four documents, that is 80 lines, because documents / 4 is used
    // as a divisor below.
    const int documents = kDocumentLines / kLinesPerDocument;
    // Fixed seeds repeat the same notes in every run, while separate ones keep the floor from
    // reading just the note the path asks for. With 250,000 documents the picks run from 4 to
    // 250,000 in steps of four.
    std::mt19937 floorRng(1), pathRng(2);
    // A goods received note (every fourth document) at random.
    const auto note = [documents](std::mt19937& rng) { return 4 * (1 + int(rng() % (documents / 4))); };
    bench::interleaved(
        s,
        [&] {
            // There is no ORDER BY, so whichever of the document's 20 lines the engine meets first
            // will do.
            const auto row = db->firstRowPrepared(db->dialect().limit(QStringLiteral("SELECT IBT_BRANCH, TRANSNO FROM TRANSACTIONS WHERE TRANSNO = ?"), 1),
                                                  {note(floorRng)});
            if (!row) s.SkipWithError("no line");
        },
        [&] {
            if (!pos::lookUpReprint(*db, 3, QString::number(note(pathRng)))) s.SkipWithError("not found");
        });
}

}  // namespace

// fetchList has to run ahead of reload on a store: its floor reads receipt kReceipts by number,
// and the first claim moves those rows to another.
QM_BOTH(fetchList, benchmark::kMicrosecond, ->MinTime(2.0))
QM_BOTH(reload, benchmark::kMicrosecond, ->MinTime(2.0))
QM_BOTH(reprintLookUp, benchmark::kMicrosecond, ->MinTime(2.0))

int main(int argc, char** argv)
{
    // Qt's SQL drivers are plugins and need the application object to exist before a database is
    // opened.
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    // The program at the shop's branch: its rows are branch 1's.
    test::editSession([](Session& s) { s.branch.branchNo = QStringLiteral("1"); });
    return bench::runBenchmarks(argc, argv, [] {
        // The cached connections are let go before the database objects they were opened from are
        // destroyed.
        conns.clear();
        dbs.clear();
    });
}
