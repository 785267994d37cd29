// The stocktake without its windows: the preparation's snapshot and bin
// logs, the captured counts, and the close's stock, documents, numbers and
// switches, as a table of stocktakes.
#include "core/counters.h"
#include "core/settingsrow.h"
#include "stocktakefixture.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_stocktake {

using namespace qm;
using namespace qm::stock;
using namespace stocktakefixture;

// The environment is a member, so the connection that db() returns lives only as long as the Shop.
// A test keeps its Shop in a local variable for its whole length, and starts with a freshly seeded
// shop.
struct Shop {
    test::TestEnv env{modules(), shopSeed()};
    DbConnection& db() { return env.db(); }
};

// Puts the four switches into one string so that a single comparison covers them, in the order
// running, current id, POS id, POS running. For example, "1 7 7 0" is stocktake 7 running, with
// the same id in CURRENTPOSSTOCKTAKEID and STOCKTAKEPOSRUNNING off.
QString setupState(DbConnection& db)
{
    const SettingsRow s = SettingsRow::setup(db, {QStringLiteral("STOCKTAKERUNNING"), QStringLiteral("CURRENTSTOCKTAKEID"),
                                                  QStringLiteral("CURRENTPOSSTOCKTAKEID"), QStringLiteral("STOCKTAKEPOSRUNNING")});
    return QStringLiteral("%1 %2 %3 %4")
        .arg(int(s.yesNo(QStringLiteral("STOCKTAKERUNNING"))))
        .arg(s.integer(QStringLiteral("CURRENTSTOCKTAKEID")))
        .arg(s.integer(QStringLiteral("CURRENTPOSSTOCKTAKEID")))
        .arg(int(s.yesNo(QStringLiteral("STOCKTAKEPOSRUNNING"))));
}

// The bin log rows as "stocktake/warehouse/bin closedby returns receipt".
QStringList logRows(DbConnection& db)
{
    // A row without a document shows 0, through COALESCE. So "1/1/1 4 500 0" is stocktake 1,
    // warehouse 1, bin 1, closed by user 4 with returns document 500 and no receipt. The ORDER BY
    // keeps the list independent of the order in which bins were opened.
    QStringList out;
    QSqlQuery q = db.exec("SELECT STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY, COALESCE(RETURNSTRANSNO, 0), COALESCE(RECEIPTTRANSNO, 0) "
                          "FROM STOCKTAKELOGS ORDER BY STOCKTAKEID, WAREHOUSEID, LOCATIONID");
    while (q.next())
        out << QStringLiteral("%1/%2/%3 %4 %5 %6")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                        q.value(5).toString());
    return out;
}

class TstStocktake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sets up one product for each reason a stock line is taken or left out, prepares two bins,
    // and compares the snapshot, the log and the switches; then adds a third bin to the same
    // stocktake.
    void preparationSnapshotsTheBins()
    {
        Shop s;
        DbConnection& db = s.db();
        // The arguments are product, bin, pack size and quantity in units: 50 units in packs of
        // 10, as the snapshot below shows.
        stocked(db, 20, kBinX, 10, "50");
        line(db, 20, 1, "3");            // a second pack size of the product
        line(db, 20, 10, "8", 2);        // the other warehouse is not counted here
        stocked(db, 21, kBinX, 1, "-3");
        stocked(db, 22, kBinX, 1, "4");  // discontinued
        db.execute("UPDATE PRODUCTS SET DISCONTINUEDON = ? WHERE PRODUCTCODE = 22", {QDateTime(QDate(2025, 1, 1), QTime())});
        stocked(db, 9, kBinX, 1, "4");   // a system row's code
        stocked(db, 30, kBinY, 1, "7");  // a bin not chosen
        // Starting at 7 keeps the stocktake id apart from the bin and warehouse numbers in the
        // strings compared below.
        Counters::set(db, "NEXTSTOCKTAKEID", 7);
        db.execute("UPDATE SETUP SET STOCKTAKEPOSRUNNING = 0");

        QCOMPARE(freeBins(db, 1), (QList<Bin>{{1, "Bin X"}, {2, "Bin Y"}, {3, "Bin Z"}}));
        // Taking the id moves the counter on at once, from 7 to 8. The preparation is then handed
        // the id and does not touch the counter.
        const std::optional<int> id = takeStocktakeId(db);
        QCOMPARE(id, std::optional<int>(7));
        QCOMPARE(Counters::peek(db, "NEXTSTOCKTAKEID"), 8);
        // With true the preparation starts the stocktake and sets the switches; with false,
        // further down, it adds bins to one that is running. The bins are given as Z, X and come
        // back opened in that same order.
        const Prepared p = prepare(db, 7, true, {kBinZ, kBinX});
        QCOMPARE(p.opened, (QList<int>{kBinZ, kBinX}));
        QVERIFY(p.skipped.isEmpty());
        // Three lines: product 20 in packs of 10 and of 1, and product 21. Left out are the line
        // in warehouse 2, the discontinued 22, the system code 9, and 30 in a bin not chosen.
        QCOMPARE(p.countLines, 3);
        QSqlQuery q = db.exec("SELECT BRANCHNO, STOCKTAKEID, WAREHOUSEID, LOCATIONID, PRODUCTCODE, PACKSIZE, PRIORQTY, ACTUALQTY, "
                              "SUPPLIERCOST, COSTPRICE, PRICEB4TAX, SELLINGPRICE, USERID FROM STOCKTAKES ORDER BY PRODUCTCODE, PACKSIZE");
        QStringList lines;
        while (q.next()) {
            QStringList cells;
            // Columns 5 to 11, pack size to selling price, are brought to two decimals so that the
            // comparison does not hang on how the database writes a number. The ids before them
            // and the user after them are compared as text.
            for (int c = 0; c < 13; ++c)
                cells << (c >= 5 && c <= 11 ? Money::fromVariant(q.value(c)).toString(2) : q.value(c).toString());
            lines << cells.join(' ');
        }
        // The quantity before the count is copied as it stands, even at -3, while the counted
        // quantity starts at 0. A line nobody counts is therefore taken as a count of nothing when
        // its bin is closed.
        QCOMPARE(lines, (QStringList{"1 7 1 1 20 1.00 3.00 0.00 9.00 10.00 12.00 13.80 4", "1 7 1 1 20 10.00 50.00 0.00 9.00 10.00 12.00 13.80 4",
                                     "1 7 1 1 21 1.00 -3.00 0.00 9.00 10.00 12.00 13.80 4"}));
        // Bin Z holds nothing and is open all the same.
        QCOMPARE(logRows(db), (QStringList{"7/1/1 0 0 0", "7/1/3 0 0 0"}));
        QCOMPARE(setupState(db), QStringLiteral("1 7 7 0"));
        QCOMPARE(freeBins(db, 1), (QList<Bin>{{2, "Bin Y"}}));
        QCOMPARE(openBins(db, 1), (QList<Bin>{{1, "Bin X"}, {3, "Bin Z"}}));
        QCOMPARE(freeBins(db, 2).size(), 3);  // another warehouse's bins are its own

        // Bins added to the running stocktake: its id, no counter, no switch.
        db.execute("UPDATE SETUP SET CURRENTPOSSTOCKTAKEID = 99");
        // CURRENTPOSSTOCKTAKEID was just set to 99, a value no preparation would write, so that
        // the check two lines on can tell an untouched setting from one written again with 7.
        const Prepared added = prepare(db, 7, false, {kBinY});
        QCOMPARE(added.opened, QList<int>{kBinY});
        QCOMPARE(Counters::peek(db, "NEXTSTOCKTAKEID"), 8);
        QCOMPARE(setupState(db), QStringLiteral("1 7 99 0"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKTAKES WHERE STOCKTAKEID = 7 AND PRODUCTCODE = 30").toInt(), 1);
    }

    // Follows one bin through the ways it can be refused: open in another stocktake, refused by
    // the index, and already closed in this one. It also shows that another warehouse may open the
    // same bin number.
    void aBinOpenOnceAtATime()
    {
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, kBinX, 1, "5");
        stocked(db, 21, kBinY, 1, "6");
        // Bin X is open in another stocktake of this warehouse (another
        // workstation prepared it after this one listed it as free).
        prepare(db, 3, true, {kBinX});
        // Stocktake 4 asks for X and Y. X is held by stocktake 3 and is skipped with a reason, and
        // Y is still opened: one refused bin does not undo the others.
        const Prepared p = prepare(db, 4, true, {kBinX, kBinY});
        QCOMPARE(p.opened, QList<int>{kBinY});
        QCOMPARE(p.skipped.size(), 1);
        QCOMPARE(p.skipped.first().reason, SkipReason::OpenElsewhere);
        QCOMPARE(skippedBinsText(db, p.skipped),
                 QStringLiteral("These bins were not taken into the stocktake:\nBin X: another preparation has opened it"));
        // The one line is product 21 from bin Y. Product 20 must not be copied for stocktake 4
        // too, or the same stock would be up for counting in two stocktakes.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKTAKES WHERE STOCKTAKEID = 4").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKTAKELOGS WHERE LOCATIONID = 1 AND CLOSEDBY = 0").toInt(), 1);
        // The index refuses a second open row whoever writes it.
        QVERIFY_THROWS_EXCEPTION(AppError, db.execute("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY) "
                                                      "VALUES (5, 1, 1, 0)"));
        // In another warehouse the same bin is free.
        QCOMPARE(prepare(db, 5, true, {kBinX}, 2).opened, QList<int>{kBinX});

        // A bin this stocktake closed is not taken in again: its lines
        // were posted once.
        close(db, {kBinY}, false);
        // Bin Y has no open row any more, so the index alone would let it in. The preparation has
        // to look at the closed row of this same stocktake, and gives a reason other than
        // OpenElsewhere.
        const Prepared again = prepare(db, 4, false, {kBinY});
        QVERIFY(again.opened.isEmpty());
        QCOMPARE(again.skipped.first().reason, SkipReason::AlreadyCounted);
        // A preparation that takes no bin in leaves the switches alone.
        db.execute("UPDATE SETUP SET STOCKTAKERUNNING = 0, CURRENTSTOCKTAKEID = 0, CURRENTPOSSTOCKTAKEID = 0");
        QVERIFY(prepare(db, 6, true, {}).opened.isEmpty());
        QCOMPARE(setupState(db), QStringLiteral("0 0 0 0"));
    }

    // The pack size is 10 throughout. Full packs are turned into units and loose units added: 3 x
    // 10 + 4 = 34, 0.5 x 10 = 5, -1 x 10 = -10. With whole packs only, the 3 is added as typed and
    // the 4 loose units are ignored.
    void captureAddsCounts_data()
    {
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("loose");
        QTest::addColumn<bool>("wholePacks");
        QTest::addColumn<QString>("added");
        QTest::newRow("full packs and loose units") << "3" << "4" << false << "34";
        QTest::newRow("whole packs only: the packs as typed") << "3" << "4" << true << "3";
        QTest::newRow("a fraction") << "0.5" << "0" << false << "5";
        QTest::newRow("a negative count lowers it") << "-1" << "0" << false << "-10";
        QTest::newRow("nothing counted still stamps the line") << "0" << "0" << false << "0";
    }
    void captureAddsCounts()
    {
        QFETCH(QString, full);
        QFETCH(QString, loose);
        QFETCH(bool, wholePacks);
        QFETCH(QString, added);
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, kBinX, 10, "50");
        const int id = prepareNew(db, {kBinX});
        // One pack of 10 and 2 loose units put the line at 12 first. Starting from something other
        // than 0 is what tells adding from replacing: the first data row must end at 12 + 34 = 46,
        // not 34.
        QVERIFY(capture(db, id, 20, 10, "1", "2").isEmpty());  // 12 before
        QVERIFY(capture(db, id, 20, 10, full, loose, wholePacks).isEmpty());
        const auto row = db.firstRow("SELECT ACTUALQTY, USERID, TIMETRANS FROM STOCKTAKES WHERE PRODUCTCODE = 20");
        QCOMPARE(Quantity::fromVariant(row->value(0)), Quantity(12) + *Quantity::parse(added));
        // User 6 is the one capturing; the preparation stamped the line with user 4. The row that
        // counts nothing must change the user and time as well.
        QCOMPARE(row->value(1).toInt(), 6);
        QCOMPARE(row->value(2).toDateTime(), QDateTime(QDate(2026, 3, 9), QTime(11, 30)));
    }

    // Saves one batch that mixes good and bad lines, to show that the good ones are kept and the
    // others come back with a reason.
    void captureListsWhatItCouldNotSave()
    {
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, kBinX, 10, "50");
        stocked(db, 21, kBinY, 1, "5");
        stocked(db, 22, kBinZ, 1, "5");  // a bin not taken in
        const int id = prepareNew(db, {kBinX, kBinY});
        // Closing bin Y without ending the stocktake leaves bin X open for counting, so the batch
        // meets both an open and a closed bin.
        close(db, {kBinY}, false);
        CaptureBatch b;
        b.stocktakeId = id;
        b.warehouse = 1;
        b.userId = 6;
        b.when = QDateTime(QDate(2026, 3, 9), QTime(12, 0));
        // The fields are the row on the screen, product code, name, pack size, full packs and
        // loose units. The row number comes back with a refused line, which matters because
        // product 20 is here three times.
        b.lines = {{0, 20, "A", Quantity(10), Quantity(1), Quantity(0)},
                   {1, 21, "B", Quantity(1), Quantity(2), Quantity(0)},
                   {2, 22, "C", Quantity(1), Quantity(3), Quantity(0)},
                   {3, 20, "A", Quantity(5), Quantity(1), Quantity(0)},  // a pack size not taken in
                   {4, 20, "A", Quantity(10), Quantity(2), Quantity(1)}};
        const QList<UnsavedLine> unsaved = saveCaptureBatch(db, b);
        QCOMPARE(unsaved.size(), 3);
        QCOMPARE(unsaved[0].line.row, 1);
        QCOMPARE(unsaved[0].reason, NotSaved::BinClosed);
        // A product in a bin that was never taken in and a pack size that was never taken in give
        // the same reason: in both cases the stocktake has no count line for that product and pack
        // size.
        QCOMPARE(unsaved[1].line.row, 2);
        QCOMPARE(unsaved[1].reason, NotSaved::NoCountLine);
        QCOMPARE(unsaved[2].line.row, 3);
        QCOMPARE(unsavedLinesText(unsaved), QStringLiteral("These lines were not saved:\n21 B (pack size 1.0000): its bin has been closed\n"
                                                           "22 C (pack size 1.0000): no line of it in this stocktake's warehouse\n"
                                                           "20 A (pack size 5.0000): no line of it in this stocktake's warehouse"));
        // Both rows of product 20 counted: 10 + 21.
        QCOMPARE(Quantity::fromVariant(db.scalar("SELECT ACTUALQTY FROM STOCKTAKES WHERE PRODUCTCODE = 20")), Quantity(31));
        // The line refused for its closed bin must leave the count as it was, at 0, because the
        // bin has been posted.
        QCOMPARE(Quantity::fromVariant(db.scalar("SELECT ACTUALQTY FROM STOCKTAKES WHERE PRODUCTCODE = 21")), Quantity(0));
        // The warehouses taking part; another warehouse's capture finds no line.
        QCOMPARE(stocktakeWarehouses(db, id).size(), 1);
        // The last argument is the warehouse. Stocktake 1 has product 20 only in warehouse 1, so
        // the same capture in warehouse 2 finds nothing.
        QCOMPARE(capture(db, id, 20, 10, "1", "0", false, 2).first().reason, NotSaved::NoCountLine);
    }

    void captureFindsTheProduct()
    {
        Shop s;
        DbConnection& db = s.db();
        product(db, 20, kBinX, "6001");
        line(db, 20, 10, "5");
        line(db, 20, 1, "5");
        product(db, 21, kBinX, "6001");  // the same barcode: the lowest code wins
        line(db, 21, 1, "5");
        product(db, 10, kBinX, "10");    // codes of 10 and below are never found
        line(db, 10, 1, "5");
        // The text may be a code or a barcode. "6001" belongs to products 20 and 21 and gives 20,
        // "10" is both code and barcode of a product that is never offered, and "abc" must come
        // back as not found and not as an error.
        const QList<std::pair<QString, std::optional<int>>> cases{{"20", 20}, {"6001", 20}, {"21", 21}, {"10", std::nullopt},
                                                                  {"99", std::nullopt}, {"abc", std::nullopt}};
        for (const auto& [text, code] : cases) {
            const std::optional<CaptureProduct> p = findCaptureProduct(db, text);
            // The result is reduced to an optional code, so that found and not found go through
            // the same comparison.
            QCOMPARE(p ? std::optional<int>(p->productCode) : std::nullopt, code);
        }
        // Product 20 got its line in packs of 10 before the one in packs of 1, yet pack size 1 is
        // expected: the choice does not follow the order of writing.
        const CaptureProduct p = *findCaptureProduct(db, "20");
        QCOMPARE(p.name, QStringLiteral("Product 20"));
        QCOMPARE(p.strength, QStringLiteral("5mg"));
        QCOMPARE(p.formCode, QStringLiteral("TAB"));
        QCOMPARE(p.packSize, Quantity(1));  // the first stock line
    }

    // Each row: the lines (code:bin:prior:counted, "-" for a stock line gone
    // after the preparation), the units every stock line moved between the
    // preparation and the close (a sale takes them out, a receipt brings them
    // in), the closes (bins, "+" ending the stocktake), counts captured
    // between the closes, and what is left.
    void closes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("moved");
        QTest::addColumn<QStringList>("closes");
        QTest::addColumn<QStringList>("variance");  // transno/docno/line: code qty
        QTest::addColumn<QStringList>("stock");     // code:units after
        QTest::addColumn<QStringList>("logs");
        QTest::addColumn<int>("nextTransNo");
        QTest::addColumn<QString>("setup");

        // Product 20 is counted 54 against 50, a gain of 4; product 21 is never counted, so all 12
        // are lost. Returns take their number before receipts, 500 and then 501, which leaves 502
        // as the next one. CURRENTPOSSTOCKTAKEID stays at 1 although the stocktake has ended.
        QTest::newRow("losses and gains") << QStringList{"20:1:50:54", "21:1:12:"} << 0 << QStringList{"1,+"}
                                          << QStringList{"500/1/1: 21 12", "501/1/1: 20 4"} << QStringList{"20:54", "21:0"}
                                          << QStringList{"1/1/1 4 500 501"} << 502 << "0 0 1 0";
        // Only documents that are needed take a number: there is no gain, so the receipt column
        // stays 0 and the next number is 501.
        QTest::newRow("losses only") << QStringList{"20:1:50:45"} << 0 << QStringList{"1,+"} << QStringList{"500/1/1: 20 5"}
                                     << QStringList{"20:45"} << QStringList{"1/1/1 4 500 0"} << 501 << "0 0 1 0";
        QTest::newRow("gains only") << QStringList{"20:1:50:52", "21:1:-3:"} << 0 << QStringList{"1,+"}
                                    << QStringList{"500/1/1: 20 2", "500/1/2: 21 3"} << QStringList{"20:52", "21:0"}
                                    << QStringList{"1/1/1 4 0 500"} << 501 << "0 0 1 0";
        QTest::newRow("no variance: no number, the stock still set to the count")
            << QStringList{"20:1:50:50"} << 0 << QStringList{"1,+"} << QStringList{} << QStringList{"20:50"} << QStringList{"1/1/1 4 0 0"} << 500
            << "0 0 1 0";
        // With no stock line left to compare with, the variance comes from the snapshot: 9 counted
        // less 7 before is 2. The document is written, and only product 21 has stock to check.
        QTest::newRow("a count line whose stock line is gone") << QStringList{"20:1:7:9-", "21:1:5:5"} << 0 << QStringList{"1,+"}
                                                               << QStringList{"500/1/1: 20 2"} << QStringList{"21:5"}
                                                               << QStringList{"1/1/1 4 0 500"} << 501 << "0 0 1 0";
        QTest::newRow("a partial close, then the rest continues its documents")
            << QStringList{"20:1:50:54", "21:2:12:", "22:2:5:6"} << 0 << QStringList{"1", "2,+"}
            << QStringList{"500/1/1: 21 12", "501/1/1: 20 4", "501/1/2: 22 1"} << QStringList{"20:54", "21:0", "22:6"}
            << QStringList{"1/1/1 4 500 501", "1/1/2 4 500 501"} << 502 << "0 0 1 0";
        // At the first close bin 2 matches its snapshot, so only the receipt 500 is numbered. The
        // capture of -2 between the closes brings the count from 5 to 3, and the second close
        // takes 501 for that loss. Bin 1's log row keeps 0 for returns, while bin 2's row names
        // both documents.
        QTest::newRow("a later close meets a loss the first did not: a new document")
            << QStringList{"20:1:50:54", "21:2:5:5"} << 0 << QStringList{"1", "21:-2", "2,+"}
            << QStringList{"500/1/1: 20 4", "501/1/1: 21 2"} << QStringList{"20:54", "21:3"}
            << QStringList{"1/1/1 4 0 500", "1/1/2 4 501 500"} << 502 << "0 0 1 0";
        // One unit leaves each stock line, so product 20 stands at 49 and a count of 54 is a gain
        // of 5. Bin 2 is not closed: product 21 stays at 11 and its row open, though 500 is
        // already set aside for its loss. The stocktake goes on running.
        QTest::newRow("some bins stay on the stocktake, one sold from each bin")
            << QStringList{"20:1:50:54", "21:2:12:"} << -1 << QStringList{"1"} << QStringList{"501/1/1: 20 5"} << QStringList{"20:54", "21:11"}
                                                         << QStringList{"1/1/1 4 500 501", "1/1/2 0 0 0"} << 502 << "1 1 1 0";
        // The count replaces the stock on hand, and the documents record what
        // that moves: a count equal to the snapshot after 12 were sold is a
        // gain of the 12, not a silent return of them to the shelf.
        QTest::newRow("sold after the preparation: the gain is what was sold")
            << QStringList{"20:1:100:100"} << -12 << QStringList{"1,+"} << QStringList{"500/1/1: 20 12"} << QStringList{"20:100"}
            << QStringList{"1/1/1 4 0 500"} << 501 << "0 0 1 0";
        // The 5 received bring the stock to 105, and the count of 100 takes them off again, so the
        // loss is 5.
        QTest::newRow("received after the preparation: the loss is what came in")
            << QStringList{"20:1:100:100"} << 5 << QStringList{"1,+"} << QStringList{"500/1/1: 20 5"} << QStringList{"20:100"}
            << QStringList{"1/1/1 4 500 0"} << 501 << "0 0 1 0";
        // After 3 are sold from each line, product 20 stands at 47 and is counted 45, a loss of 2.
        // Product 21 stands at 9 and is counted 14, a gain of 5, where the snapshot alone would
        // have given 2.
        QTest::newRow("a loss counted, then some sold: the loss less what was sold")
            << QStringList{"20:1:50:45", "21:1:12:14"} << -3 << QStringList{"1,+"} << QStringList{"500/1/1: 20 2", "501/1/1: 21 5"}
            << QStringList{"20:45", "21:14"} << QStringList{"1/1/1 4 500 501"} << 502 << "0 0 1 0";
    }
    // Plays one data row in a fixed order: stock, counters, preparation, counts, movements,
    // closes. Movements must come after the preparation, or the snapshot would already contain
    // them, and before the closes, which compare with the stock on hand.
    void closes()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, moved);
        QFETCH(QStringList, closes);
        QFETCH(QStringList, variance);
        QFETCH(QStringList, stock);
        QFETCH(QStringList, logs);
        QFETCH(int, nextTransNo);
        QFETCH(QString, setup);
        Shop s;
        DbConnection& db = s.db();
        QList<int> bins;
        for (const QString& l : lines) {
            // The split keeps empty parts, so "21:1:12:" still has a fourth field, an empty one,
            // and f[3] below can be read for it.
            const QStringList f = l.split(':');
            const int bin = f[1].toInt();
            stocked(db, f[0].toInt(), bin, 1, f[2]);
            // Several products can share a bin, and the preparation is to be given each bin once.
            if (!bins.contains(bin)) bins << bin;
        }
        // Known starting points let the data rows name their documents. The script number is set
        // as well, to see it reach the controls unchanged at the end.
        Counters::set(db, "NEXTTRANSACTIONNO", 500);
        Counters::set(db, "NEXTSCRIPTNO", 70);
        const int id = prepareNew(db, bins);
        QCOMPARE(id, 1);
        for (const QString& l : lines) {
            const QStringList f = l.split(':');
            QString counted = f[3];
            // The mark is cut off to leave the count, and the stock line is deleted only now,
            // after the preparation has copied it; earlier there would be no count line at all.
            if (counted.endsWith('-')) {
                counted.chop(1);
                db.execute("DELETE FROM STOCKMAST WHERE PRODUCTCODE = ?", {f[0].toInt()});
            }
            // An empty field means that nothing is captured, which leaves the counted quantity at
            // the 0 the preparation wrote. The pack size is 1, so the count is both packs and
            // units.
            if (!counted.isEmpty()) QVERIFY(capture(db, id, f[0].toInt(), 1, counted).isEmpty());
        }
        db.execute("UPDATE STOCKMAST SET QUANTITY = QUANTITY + ?", {moved});
        for (const QString& step : closes) {
            // A colon tells a capture from a close: "21:-2" adds -2 to product 21.
            if (step.contains(':')) {  // a count captured between two closes
                const QStringList f = step.split(':');
                QVERIFY(capture(db, id, f[0].toInt(), 1, f[1]).isEmpty());
                continue;
            }
            const bool ends = step.endsWith('+');
            QList<int> chosen;
            // "1,+" becomes "1," once the plus is gone, and skipping empty parts leaves bin 1
            // alone. The step is copied first because remove() changes the string it works on.
            for (const QString& b : QString(step).remove('+').split(',', Qt::SkipEmptyParts)) chosen << b.toInt();
            const Closed c = close(db, chosen, ends);
            QCOMPARE(c.outcome, ends ? CloseOutcome::StocktakeEnded : CloseOutcome::BinsClosed);
            // The close must report exactly the bins asked for, in the same order.
            QCOMPARE(c.posted, chosen);
        }
        QCOMPARE(varianceLines(db), variance);
        for (const QString& st : stock) {
            const QStringList f = st.split(':');
            QCOMPARE(stockOf(db, f[0].toInt()), Quantity(f[1].toInt()));
        }
        QCOMPARE(logRows(db), logs);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), nextTransNo);
        QCOMPARE(setupState(db), setup);
        // The points after the stocktake follow the counters when numbers were taken.
        const SettingsRow points = SettingsRow::controls(db, {QStringLiteral("TRANSNOAFTERSTOCKTAKE"), QStringLiteral("SCRIPTNOAFTERSTOCKTAKE")});
        // With no variance no number is taken, and the points keep their 0. Otherwise the
        // transaction point equals the next free number, such as 502 after documents 500 and 501,
        // and the script point is the 70 set above, as a stocktake uses no script number.
        QCOMPARE(points.integer(QStringLiteral("TRANSNOAFTERSTOCKTAKE")), variance.isEmpty() ? 0 : nextTransNo);
        QCOMPARE(points.integer(QStringLiteral("SCRIPTNOAFTERSTOCKTAKE")), variance.isEmpty() ? 0 : 70);
    }

    // Closes one bin with a gain and a loss and reads the two transaction rows column by column,
    // where closes() looks only at numbers and quantities.
    void varianceLinesAsWritten()
    {
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, kBinX, 10, "50");
        stocked(db, 21, kBinX, 1, "12");
        // The three counters start far apart, so a document number taken from the wrong one shows
        // up at once.
        Counters::set(db, "NEXTTRANSACTIONNO", 500);
        Counters::set(db, "NEXTSTKTAKERETURNDOCNO", 40);
        Counters::set(db, "NEXTSTKTAKERECEIVEDOCNO", 60);
        const int id = prepareNew(db, {kBinX});
        // 5 packs of 10 and 4 loose units make 54 against 50, a gain of 4. Product 21 is left
        // uncounted, a loss of 12.
        QVERIFY(capture(db, id, 20, 10, "5", "4").isEmpty());
        const Closed c = close(db, {kBinX}, true);
        QCOMPARE(c.returnsTransNo, 500);
        QCOMPARE(c.receiptTransNo, 501);
        QCOMPARE(c.returnsDocNo, 40);
        QCOMPARE(c.receiptDocNo, 60);
        // The types are looked up by their module name, as the close depends on those names too:
        // closeEndsTheStocktakeEverywhere() renames one and the close stops.
        const int returns = db.scalar("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'StocktakeReturns'").toInt();
        const int receiving = db.scalar("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'StocktakeReceiving'").toInt();
        // Ordering by transaction number puts the returns row, 500, before the receipt row, 501;
        // the checks below rely on that.
        QSqlQuery q = db.exec("SELECT TRANSNO, DOCNO, TRANTYPE, TENDER_TYPE, ACCOUNTID, QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, "
                              "COSTINFOREX, BASECURRENCYRATE, USERID, CONFIRMEDBY, DISCONFIRMEDBY, BRANCHNO, WAREHOUSEID, PACKSIZE, "
                              "TIMETRANS, TTIME FROM TRANSACTIONS ORDER BY TRANSNO");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 500);
        QCOMPARE(q.value(1).toInt(), 40);
        QCOMPARE(q.value(2).toInt(), returns);
        QCOMPARE(q.value(3).toInt(), returns);
        QCOMPARE(q.value(4).toInt(), 0);
        // A loss is written as a positive quantity; the transaction type is what says that the
        // stock went out.
        QCOMPARE(Quantity::fromVariant(q.value(5)), Quantity(12));
        QCOMPARE(Money::fromVariant(q.value(6)), Money(10));
        QCOMPARE(Money::fromVariant(q.value(7)), *Money::parse("13.80"));
        QCOMPARE(Money::fromVariant(q.value(8)), Money(12));
        QVERIFY(Money::fromVariant(q.value(9)).isZero());  // the count line's, which nothing fills
        QCOMPARE(Rate::fromVariant(q.value(10)), Rate(1));
        QCOMPARE(q.value(11).toInt(), kUser);
        // Posted as it is written: the exit confirmation never lists it.
        QCOMPARE(q.value(12).toInt(), kUser);
        QCOMPARE(q.value(13).toInt(), 0);
        QCOMPARE(q.value(14).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(15).toInt(), 1);
        QCOMPARE(q.value(17).toDate(), QDate(2026, 3, 10));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 501);
        QCOMPARE(q.value(1).toInt(), 60);
        QCOMPARE(q.value(2).toInt(), receiving);
        QCOMPARE(q.value(3).toInt(), returns);  // the returns type here too
        // The quantity is in units, 4, even though the pack size is 10. It is not turned into a
        // fraction of a pack.
        QCOMPARE(Quantity::fromVariant(q.value(5)), Quantity(4));
        QCOMPARE(Quantity::fromVariant(q.value(16)), Quantity(10));
        QCOMPARE(stockOf(db, 20, 10), Quantity(54));
        QCOMPARE(stockOf(db, 21), Quantity(0));
        QCOMPARE(db.scalar("SELECT CLOSEDON FROM STOCKTAKELOGS").toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(17, 45, 10)));
        // A document takes one number from its own series: 40 went to the returns and 60 to the
        // receipt, so each counter has moved on by one.
        QCOMPARE(Counters::peek(db, "NEXTSTKTAKERETURNDOCNO"), 41);
        QCOMPARE(Counters::peek(db, "NEXTSTKTAKERECEIVEDOCNO"), 61);
    }

    void closeEndsTheStocktakeEverywhere()
    {
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, kBinX, 1, "5");
        Counters::set(db, "NEXTTRANSACTIONNO", 500);
        const int id = prepareNew(db, {kBinX});
        // The same stocktake now has bins in two warehouses, while the close below is asked only
        // for bin X of the first one.
        prepare(db, id, false, {kBinY}, 2);  // a bin of another warehouse
        prepare(db, 9, true, {kBinZ});       // another stocktake's bin
        // Preparing stocktake 9 has just made it the current one. The setting is put back to the
        // first stocktake, so that ending that one is what clears the switches.
        db.execute("UPDATE SETUP SET CURRENTSTOCKTAKEID = ?, STOCKTAKEPOSRUNNING = 1", {id});
        const Closed c = close(db, {kBinX}, true);
        QCOMPARE(c.outcome, CloseOutcome::StocktakeEnded);
        // Ending the stocktake also closes bin 2 of warehouse 2, which was not chosen and had
        // nothing to post, so its documents are 0. The bin of stocktake 9 stays open.
        QCOMPARE(logRows(db), (QStringList{"1/1/1 4 500 0", "1/2/2 4 0 0", "9/1/3 0 0 0"}));
        // STOCKTAKEPOSRUNNING was on here, and both it and CURRENTPOSSTOCKTAKEID are cleared; in
        // closes(), where the switch reads 0, the id is left standing.
        QCOMPARE(setupState(db), QStringLiteral("0 0 0 0"));
        // Without the stocktake types nothing is written.
        db.execute("UPDATE TRANTYPE SET MODULE = 'Gone' WHERE MODULE = 'StocktakeReturns'");
        // The missing type is reported as an outcome, not thrown. Bin Z must still be open
        // afterwards, so that the close can be repeated once the type is back.
        QCOMPARE(close(db, {kBinZ}, true).outcome, CloseOutcome::TranTypeMissing);
        QCOMPARE(logRows(db).last(), QStringLiteral("9/1/3 0 0 0"));
    }
};

}  // namespace tst_stocktake

QM_TEST_GUILESS_MAIN(tst_stocktake::TstStocktake)
#include "tst_stocktake.moc"
