// The label sheet preview: a 1,000-line document among 5,000,000 document
// lines, and a 300-line label batch, each drawn (settings read, lines read by
// index, barcodes drawn) alternately in one loop with its floor, a bare
// select of the same rows by the same index; and a repaint of the preview's
// box with the sheet drawn (offscreen).
//   QT_QPA_PLATFORM=offscreen QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_labels
// QM_BENCH_LINES changes the number of document lines; the data is built once
// per engine and size and, with QM_BENCH_KEEP=1, kept.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "reference/labelsettings.h"
#include "reference/referenceschema.h"
#include "stock/labelprint.h"
#include "stock/labels.h"
#include "stock/labeltext.h"
#include "stock/labelsheet.h"
#include "stock/stockschema.h"
#include "stock/ui/frmbarcodepreview.h"
#include "transactions/transactionsschema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

// Has to reach past the sticker document for both documents to be full. With documents 2500 and
// 2501 that means at least 2,501,999 lines; a smaller count leaves them short or empty.
const int kLines = bench::sizeFromEnvironment("QM_BENCH_LINES", 5000000);
const int kProducts = bench::dataSize(200000, 2000);
constexpr int kDocumentLines = 1000;
const qint32 kDocument = bench::dataSize(2500, 2);  // lines kDocument * 1000 .. + 999
const qint32 kStickerDocument = kDocument + 1;  // its lines' quantities make 10,000 stickers
constexpr double kPageHeight = 280;  // 8 rows of 35 mm
constexpr double kBoxHeight = 127;

// Puts the plan of the document's select on stderr, so a reader can check that the lines are
// reached by index and not by a scan of the whole table.
void printPlan(DbConnection& db)
{
    auto rows = db.rows((db.engine() == Engine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) +
                            QStringLiteral("SELECT TRANSACTIONS.PRODUCTCODE, PRODUCTS.BARCODE, PRODUCTS.PRODUCTNAME, TRANSACTIONS.QUANTITY, "
                                           "TRANSACTIONS.SELLINGPRICE FROM TRANSACTIONS INNER JOIN PRODUCTS ON TRANSACTIONS.PRODUCTCODE = "
                                           "PRODUCTS.PRODUCTCODE WHERE TRANSACTIONS.TRANSNO = ? ORDER BY TRANSACTIONS.TRANSLINENO"),
                        {kDocument});
    // SQLite's plan rows hold three number columns before the text, hence column 3; PostgreSQL
    // returns the text alone in column 0.
    while (rows.next())
        std::fprintf(stderr, "plan: %s\n", qPrintable(rows.value(db.engine() == Engine::SQLite ? 3 : 0).toString()));
}

// Fills an empty database: schema first, then the rows in one transaction, then statistics and the
// label settings. Runs when shop() finds no BENCH_READY table.
void build(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
                              stock::schemaModule()});
    // Tail for an INSERT ... SELECT that has no FROM of its own; the select sees i running from 1
    // to n. The inner select does the shift, so the outer expressions can use i without adding one
    // each time.
    const auto series = [&](int n) { return QStringLiteral(" FROM (SELECT I + 1 AS i FROM %1) s").arg(bench::numbers(db, n)); };
    bench::withIndexesAfter(db, {QStringLiteral("PRODUCTS"), QStringLiteral("STOCKMAST"), QStringLiteral("TRANSACTIONS")}, [&] {
        Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (1, 'Supplier')"));
        db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, DEPTID, SUPPLIERCODE) "
                                  "SELECT i + 100, '600' || CAST(1000000 + i AS VARCHAR(10)), 'Product ' || CAST(i AS VARCHAR(10)), 1, 1") +
                   series(kProducts));
        // One stock line a product, under the same codes from 101 upwards. The selects below that
        // join STOCKMAST on the product code alone rely on this to get one row a product.
        db.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE) "
                                  "SELECT i + 100, 1, 1, 50, 12.5") +
                   series(kProducts));
        // Documents of 1,000 lines, one after the other.
        db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, SELLINGPRICE, "
                                  "TRANSNO, TRANSLINENO) SELECT (CAST(i AS BIGINT) * 7919) % %1 + 101, 1, 1, 4, 1 + i % 3, 12.5, "
                                  "i / %2, i % %2")
                       .arg(kProducts)
                       .arg(kDocumentLines) +
                   series(kLines));
        // The insert gave quantities of 1 to 3; ten on each of the 1,000 lines makes the 10,000
        // stickers.
        db.execute(QStringLiteral("UPDATE TRANSACTIONS SET QUANTITY = 10 WHERE TRANSNO = ?"), {kStickerDocument});
        // The marker commits together with the rows, so a build broken off before the commit
        // leaves no marker and the next run builds again.
        db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
        tx.commit();
    });
    db.execute(QStringLiteral("ANALYZE"));
    // PostgreSQL refuses VACUUM inside a transaction block, so this has to stay after the commit
    // above.
    if (db.engine() != Engine::SQLite) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    reference::LabelSettings s;
    s.barcodeHeight = Quantity(10);
    s.barcodeWidth = Quantity(40);
    s.labelHeight = Quantity(8);
    s.labelWidth = Quantity(64);
    s.barcodesPerRow = 3;
    s.showBarcode = true;
    s.showPrice = true;
    s.barcodeOnBarcode = true;
    reference::saveLabelSettings(db, s);
    std::fprintf(stderr, "%d document lines built on %s in %.1f s\n", kLines, qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

// Opens and, if needed, builds the engine's database on the first call; later cases get the same
// connection. Whatever a case changes in the database is therefore seen by the cases after it,
// unless it puts it back.
std::shared_ptr<DbConnection> shop(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_labels_%1").arg(kLines));
        auto c = d->open();
        // The line count is part of the database name, so a data set kept from a run with another
        // count is not taken for this one.
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) build(*c);
        printPlan(*c);
        conns[engine] = c;
    }
    return conns[engine];
}

// The batch: 300 products spread over the catalogue, one label each.
stock::LabelState batchState()
{
    stock::LabelState s;
    // Steps of 613 give codes 101, 714, 1327 and so on up to 183,388 for the last of 300, without
    // wrapping round at 200,000 products.
    for (int i = 0; i < stock::LabelState::kMaxLines; ++i)
        s.batch.append({QString::number(101 + (i * 613) % kProducts), QStringLiteral("1"), QStringLiteral("1")});
    return s;
}

void documentPreview(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    stock::LabelState state;
    // The batch stays empty; the document number alone tells the drawing what to show.
    state.previewTransNo = kDocument;
    int items = 0;
    bench::interleaved(
        s,
        [&] {
            // The path's join without its ORDER BY, so sorting the lines counts towards the path
            // and not the floor.
            auto rows = db->rows(QStringLiteral("SELECT TRANSACTIONS.PRODUCTCODE, PRODUCTS.BARCODE, PRODUCTS.PRODUCTNAME, TRANSACTIONS.QUANTITY, "
                                                "TRANSACTIONS.SELLINGPRICE FROM TRANSACTIONS INNER JOIN PRODUCTS ON TRANSACTIONS.PRODUCTCODE = "
                                                "PRODUCTS.PRODUCTCODE WHERE TRANSACTIONS.TRANSNO = ?"),
                                 {kDocument});
            int n = 0;
            while (rows.next()) ++n;
            benchmark::DoNotOptimize(n);
        },
        [&] { items = int(stock::drawLabelSheet(*db, state, kPageHeight, kBoxHeight).items.size()); });
    s.counters["document_lines"] = kLines;
    s.counters["items_drawn"] = items;
}

void batchPreview(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    const stock::LabelState state = batchState();
    int items = 0;
    bench::interleaved(
        s,
        [&] {
            // One prepared select a batch line, so a floor round is 300 look-ups by key rather
            // than one larger query.
            for (const stock::LabelBatchLine& l : state.batch) {
                const auto row = db->firstRowPrepared(
                    QStringLiteral("SELECT STOCKMAST.PRODUCTCODE, PRODUCTS.PRODUCTNAME, STOCKMAST.SELLINGPRICE, PRODUCTS.BARCODE "
                                   "FROM STOCKMAST INNER JOIN PRODUCTS ON STOCKMAST.PRODUCTCODE = PRODUCTS.PRODUCTCODE WHERE STOCKMAST.PRODUCTCODE = ?"),
                    {l.code.toInt()});
                benchmark::DoNotOptimize(row);
            }
        },
        [&] { items = int(stock::drawLabelSheet(*db, state, kPageHeight, kBoxHeight).items.size()); });
    s.counters["batch_lines"] = state.batchCount();
    s.counters["items_drawn"] = items;
}

// The document's raw stickers (10,000, as text rows for the label printer, to
// a file sink) beside a bare select of the same lines by the same index.
void rawStickers(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    // Switches the shared database to text labels for this case; the update after the loop
    // switches it back, or later cases would run with it.
    db->execute(QStringLiteral("UPDATE SETUP SET ISTEXTLABEL = 1, LABELWIDTH = 20, LABELHEIGHT = 4"));
    QTemporaryDir dir;
    const QString sink = QStringLiteral("file:") + dir.filePath(QStringLiteral("labels.prn"));
    qint64 bytes = 0;
    bench::interleaved(
        s,
        [&] {
            // Reads 1,000 rows where the path writes 10,000 stickers: the quantity is read here
            // but not multiplied out.
            auto rows = db->rows(QStringLiteral("SELECT STOCKMAST.PRODUCTCODE, PRODUCTS.PRODUCTNAME, STOCKMAST.SELLINGPRICE, PRODUCTS.DEPTID, "
                                                "TRANSACTIONS.QUANTITY FROM (TRANSACTIONS INNER JOIN STOCKMAST ON TRANSACTIONS.PRODUCTCODE = "
                                                "STOCKMAST.PRODUCTCODE) INNER JOIN PRODUCTS ON TRANSACTIONS.PRODUCTCODE = PRODUCTS.PRODUCTCODE "
                                                "WHERE TRANSACTIONS.TRANSNO = ?"),
                                 {kStickerDocument});
            int n = 0;
            while (rows.next()) ++n;
            benchmark::DoNotOptimize(n);
            // Clears the sink between two printing rounds, so the size taken below is that of one
            // job.
            QFile::remove(dir.filePath(QStringLiteral("labels.prn")));
        },
        [&] {
            stock::printDocumentTextLabels(*db, sink, kStickerDocument, true);
            bytes = QFileInfo(dir.filePath(QStringLiteral("labels.prn"))).size();
        });
    db->execute(QStringLiteral("UPDATE SETUP SET ISTEXTLABEL = 0"));
    s.counters["bytes"] = double(bytes);
}

// The batch's 300 drawn stickers as one PDF job on the barcode printer.
void drawnStickers(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    QTemporaryDir dir;
    for (auto _ : s) {
        // A fresh state each round, so nothing a job may leave in it carries over to the next;
        // building it is part of the measured time.
        stock::LabelState state = batchState();
        state.barcodePrinter = QStringLiteral("file:") + dir.filePath(QStringLiteral("stickers.prn"));
        stock::PrintBatchStickers(*db, state);
        s.PauseTiming();
        // Deletes whatever files the job left, under any name, with the clock stopped.
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(f));
        s.ResumeTiming();
    }
    s.counters["stickers"] = stock::LabelState::kMaxLines;
    // The inverted rate is elapsed seconds divided by this value. Five rounds of 300 stickers give
    // 1.5, so 3 seconds in all would show as 2, the milliseconds a sticker.
    s.counters["per_sticker_ms"] = benchmark::Counter(double(stock::LabelState::kMaxLines) * s.iterations() / 1000.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The box painted with a drawn sheet, as a repaint of the preview does.
void repaint(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    stock::LabelSheetView view;
    view.resize(753, 481);  // 199.2 by 127.3 mm at 96 dpi
    // Drawn once ahead of the loop, so the rounds time the painting alone, without database reads
    // or layout.
    view.setSheet(stock::drawLabelSheet(*db, batchState(), kPageHeight, kBoxHeight));
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : s) {
        // Paints into the image without the view ever being shown.
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    s.counters["items"] = view.sheet().items.size();
}

}  // namespace

// A fixed count stops the library from calling a case several times to find one, which would
// repeat the set-up around each loop.
QM_BOTH(documentPreview, benchmark::kMillisecond, ->Iterations(200))
QM_BOTH(batchPreview, benchmark::kMillisecond, ->Iterations(100))
QM_BOTH(repaint, benchmark::kMillisecond, ->Iterations(100))
QM_BOTH(rawStickers, benchmark::kMillisecond, ->Iterations(30))
QM_BOTH(drawnStickers, benchmark::kMillisecond, ->Iterations(5))

int main(int argc, char** argv)
{
    // The repaint case creates a widget, which needs a QApplication to exist first; a
    // QCoreApplication would not do.
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        // Connections are dropped before the databases they are open on, and not left to static
        // destruction, which comes after app is gone.
        conns.clear();
        dbs.clear();
    });
}
