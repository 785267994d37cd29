// The till's product finder without its window: what a search lists (names by
// their beginning, numbers as name, barcode or code), what is never listed,
// paging through the name index, the price and reorder mark of a line; and
// the remote-branch stock request, answered by another connection standing in
// for the outside service, or never answered (Retry and Cancel after the
// polls).
#include "core/branchsettings.h"
#include "finderfixture.h"
#include "sale/branchstock.h"
#include "sale/productfinder.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace tst_finder {

using namespace qm;
using namespace qm::pos;
using qm::test::FinderFixture;

// Keeps the order and any repeats of the rows, so a comparison with an expected list checks the
// sort order and a doubled line as well as which products were found.
QList<int> codesOf(const QList<FinderRow>& rows)
{
    QList<int> out;
    for (const FinderRow& r : rows) out << r.productCode;
    return out;
}

// Loads the settings afresh on each call, so a change the test has just made to them counts. A
// null start row means the first page, and 1000 rows is more than the tests using it stock, so
// that page is the whole result. It reads through db() and not through a fixture argument, so a
// FinderFixture must be alive when it is called.
QList<FinderRow> search(const QString& text, int rows = 1000)
{
    const FinderSettings s = loadFinderSettings(db());
    return ProductFinder(db(), s, FinderSearch::parse(text)).page(nullptr, rows);
}

// Builds a line by hand for the price rules. An empty cost and an invalid markup leave their
// fields unset, which the price rules treat differently from a figure: no markup counts as 50,
// while a markup of -1 keeps the stored price of 12.50.
FinderRow priced(const QString& cost, const QVariant& markup, bool forexRated, const QString& promotion = "0")
{
    FinderRow r;
    r.productCode = 20;
    r.sellingPrice = *Money::parse("12.50");
    if (!cost.isEmpty()) r.costInForex = *Money::parse(cost);
    if (markup.isValid()) r.markup = *Money::parse(markup.toString());
    r.forexRated = forexRated;
    r.taxRate = 15;
    r.promotionPrice = *Money::parse(promotion);
    return r;
}

// Tests that touch the database build a FinderFixture of their own, so no rows carry over from one
// to the next. The price and reorder mark tests need none, since they work on rows and settings
// filled in by hand.
class TstFinder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected codes stand in name order without regard to case, not in code order: product 22
    // (Extra Panado) comes before 20, and 31, named 1000, comes before the letters.
    void whatASearchLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("a name's beginning, any case, in name order") << "pan" << QList<int>{20, 21, 42};
        QTest::newRow("a name holding the text further in is not found") << "nado" << QList<int>{};
        QTest::newRow("% at the start searches inside names") << "%nado" << QList<int>{22, 20, 21, 42};
        QTest::newRow("_ stands for one letter") << "P_nado" << QList<int>{20, 21, 42};
        QTest::newRow("a quote is a value") << "o'brien" << QList<int>{23};
        // Product 12345 is stocked to catch a match on the beginning of a code, and product 30's
        // barcode, which holds 1234 further in, to catch a match inside a barcode. Neither may
        // appear.
        QTest::newRow("a code is a number, not the beginning of a text") << "1234" << QList<int>{1234};
        // The text finds product 30 by its whole barcode and also product 6001234, whose code is
        // the first seven of the 13 digits. Candles sorts before Dove Soap, so the code match is
        // listed first.
        QTest::newRow("a barcode by equality, and the code of its first seven digits")
            << "6001234567890" << QList<int>{6001234, 30};
        // These are the last ten digits of product 30's barcode. Their own first seven, 1234567,
        // are no product's code either, so the list stays empty.
        QTest::newRow("the end of a barcode finds nothing") << "1234567890" << QList<int>{};
        QTest::newRow("a name that is a number") << "1000" << QList<int>{31};
        // Ten of the fifteen products remain. The five missing ones are 5, 40, 41, 43 and 44, each
        // left out for a different reason.
        QTest::newRow("the empty text lists every sellable line") << ""
            << QList<int>{31, 6001234, 1234, 12345, 30, 22, 23, 20, 21, 42};
    }
    // All products are stocked for every data row, so each search must also pass over the lines it
    // should not find. The unlisted ones have names beginning with Panado, so the searches for
    // pan, %nado and P_nado would show them if a filter were lost.
    void whatASearchLists()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, codes);
        FinderFixture f;
        f.stocked(20, "Panado 10s");
        f.stocked(21, "PANADO 20s");
        f.stocked(22, "Extra Panado");
        f.stocked(23, "O'Brien Soap");
        f.stocked(1234, "Cotton Buds");
        f.stocked(12345, "Cotton Wool");  // its code begins with 1234
        f.stocked(6001234, "Candles");
        f.stocked(30, "Dove Soap", 1, "6001234567890");
        f.stocked(31, "1000");
        // Listed like any other: a department without a section (42). Never
        // listed: a system code, a discontinued product, the dispensary's, no
        // department at all, a line in a warehouse that does not exist.
        f.stocked(5, "Panado system");
        f.stocked(40, "Panado old");
        f.env.db().execute("UPDATE PRODUCTS SET DISCONTINUEDON = ? WHERE PRODUCTCODE = 40", {QDateTime(QDate(2025, 1, 1), QTime(0, 0))});
        // The third argument is the department: 2 belongs to the dispensary's section, 4 has no
        // section, and 99 is a department that does not exist.
        f.stocked(41, "Panado script", 2);
        f.stocked(42, "Panado loose", 4);
        f.stocked(43, "Panado lost", 99);
        f.product(44, "Panado far");
        // The product itself is an ordinary one; only warehouse 7 of its stock line is unknown.
        // That is why product and line are made separately here.
        f.line(44, "1", 7);
        QCOMPARE(codesOf(search(text)), codes);
    }

    // While the current stock-take has an open bin, the products of that bin are not listed, and
    // neither is a product without a bin. A closed bin's products are back on the list.
    void openBinsOfTheTillsStocktakeFreezeTheirProducts()
    {
        FinderFixture f;
        f.product(20, "Soap in bin 1", 1, {}, 1);
        f.product(21, "Soap in bin 2", 1, {}, 2);
        // A typed null, so the product is stored with no bin at all, which is not the same as bin
        // 0.
        f.product(22, "Soap without bin", 1, {}, QVariant(QMetaType(QMetaType::Int)));
        for (int c : {20, 21, 22}) f.line(c);
        QCOMPARE(codesOf(search("soap")), (QList<int>{20, 21, 22}));
        // In stock-take 7, bin 1 is open (CLOSEDBY 0) and bin 2 was closed by user 3. Bin 2 is
        // open again in stock-take 8, which must not count while 7 is the current one.
        f.env.db().execute("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, LOCATIONID, CLOSEDBY) VALUES (7, 1, 0), (7, 2, 3), (8, 2, 0)");
        // The stock-take at the tills as the sale screen reads it when it opens.
        f.env.db().execute("UPDATE SETUP SET CURRENTPOSSTOCKTAKEID = 7");
        // Has to follow each UPDATE of SETUP, so that the next search works with the stock-take
        // number just written.
        refreshBranchSettings(f.env.db());
        QCOMPARE(codesOf(search("soap")), QList<int>{21});
        // Stock-take 9 has no bins in the log, so nothing is frozen and product 22, without a bin,
        // is listed again.
        f.env.db().execute("UPDATE SETUP SET CURRENTPOSSTOCKTAKEID = 9");
        refreshBranchSettings(f.env.db());
        QCOMPARE(codesOf(search("soap")), (QList<int>{20, 21, 22}));
    }

    // Pages follow each other through the name index without losing or
    // repeating a line: one product's pack sizes and warehouses are lines of
    // their own, and names that differ only in case interleave.
    void pagesWalkTheWholeList()
    {
        FinderFixture f;
        auto& db = f.env.db();
        for (int i = 0; i < 120; ++i) {
            const int code = 100 + i;
            // The number repeats after 40 products and the case goes by odd and even, so three
            // products share each name exactly: 100, 140 and 180 are all SOAP Item 00. Paging by
            // the name alone would lose or repeat lines wherever a page ends inside such a group.
            f.product(code, QStringLiteral("%1 Item %2").arg(i % 2 ? "soap" : "SOAP").arg(i % 40, 2, 10, QLatin1Char('0')));
            f.line(code, "1", 1);
            if (i % 3 == 0) f.line(code, "10", 1);
            if (i % 5 == 0) f.line(code, "1", 2);
        }
        // Sorts right behind the So names, so a walk that ran past the end of the prefix would
        // pick it up.
        f.stocked(90, "Sponge");
        const FinderSettings s = loadFinderSettings(db);
        const ProductFinder finder(db, s, FinderSearch::parse("So"));
        const QList<FinderRow> all = finder.page(nullptr, 10000);
        // One line for each of the 120 products, 40 more in pack size 10 (every third product) and
        // 24 more in warehouse 2 (every fifth): 184 lines.
        QCOMPARE(all.size(), 120 + 40 + 24);
        QList<FinderRow> walked;
        // Each page starts behind the last line collected so far, so the body must append the page
        // before the next one is asked for. With 184 lines there are ten pages of 17 and one of
        // 14, and the empty page after them ends the loop.
        for (QList<FinderRow> page = finder.page(nullptr, 17); !page.isEmpty(); page = finder.page(&walked.constLast(), 17)) {
            QVERIFY(page.size() <= 17);
            walked << page;
        }
        QCOMPARE(walked.size(), all.size());
        // Product, pack size and warehouse together identify a line, so comparing all three also
        // notices two lines of one product changing places. Neighbours may have equal sort keys.
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(walked[i].productCode, all[i].productCode);
            QCOMPARE(walked[i].packSize, all[i].packSize);
            QCOMPARE(walked[i].warehouseId, all[i].warehouseId);
            if (i > 0) QVERIFY(all[i - 1].sortKey <= all[i].sortKey);
        }
    }

    // The first page of a prefix comes off the name index in its order, not
    // from a scan of every product.
    void theFirstPageComesOffTheNameIndex()
    {
        FinderFixture f;
        for (int i = 0; i < 50; ++i) f.stocked(100 + i, QStringLiteral("Item %1").arg(i));
        auto& db = f.env.db();
        // Gives the planner figures on the rows just inserted, so the plan does not rest on
        // default estimates.
        db.exec("ANALYZE").finish();
        const ProductFinder finder(db, loadFinderSettings(db), FinderSearch::parse("it"));
        // Takes the finder's own SQL and bind values without running them, so the plan examined is
        // that of the statement the till uses.
        const ProductFinder::Statement st = finder.statement(nullptr, 100);
        QStringList plan;
        QString index = "IX_PRODUCTS_NAME_F";
        if (db.engine() == Engine::PostgreSQL) {
            index = "IX_PRODUCTS_NAME_C";
            QString numbered = st.sql;
            QStringList values;
            // PREPARE on PostgreSQL wants $1, $2 and so on, so the question marks are replaced
            // from left to right, in the order of the binds. The values go in as quoted literals
            // with inner quotes doubled, and the server converts them to the parameter types.
            for (int i = 1; numbered.contains('?'); ++i) numbered.replace(numbered.indexOf('?'), 1, QStringLiteral("$%1").arg(i));
            for (const QVariant& b : st.binds) values << "'" + b.toString().replace("'", "''") + "'";
            // Between a few dozen rows the planner may price a sort of
            // another index's rows as cheap as the walk: with sorting
            // priced out, only a statement the name index can answer in its
            // order leaves the sort out.
            db.exec("SET enable_seqscan = off").finish();
            // These switches only make the planner avoid sequential scans and sorts where it has
            // another way; they do not forbid them. They stay set for this session.
            db.exec("SET enable_sort = off").finish();
            db.exec("PREPARE qm_finder AS " + numbered).finish();
            QSqlQuery q = db.exec("EXPLAIN EXECUTE qm_finder(" + values.join(",") + ")");
            while (q.next()) plan << q.value(0).toString();
            db.exec("DEALLOCATE qm_finder").finish();
        } else {
            // SQLite's EXPLAIN QUERY PLAN gives the readable step in its fourth column, which is
            // why value 3 is read below, while PostgreSQL returns its plan as a single text
            // column.
            QSqlQuery q = db.exec("EXPLAIN QUERY PLAN " + st.sql, st.binds);
            while (q.next()) plan << q.value(3).toString();
        }
        // The case is ignored because PostgreSQL folds unquoted index names to lower case.
        QVERIFY2(plan.join('\n').contains(index, Qt::CaseInsensitive), qPrintable(plan.join(" | ")));
    }

    // The forex price is cost x rate x markup x VAT: 2 x 10 x 1.25 x 1.15 = 28.75, and 29.00 when
    // rounded up to the step of 0.5. A department rate of 20 takes the place of the 10 and gives
    // 57.50; without a markup, 2 x 10 x 1.50 x 1.15 = 34.50.
    void shownPrice_data()
    {
        QTest::addColumn<bool>("useForexFactor");
        QTest::addColumn<bool>("forexRated");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QVariant>("markup");
        QTest::addColumn<bool>("roundOff");
        QTest::addColumn<QString>("deptRate");
        QTest::addColumn<bool>("dayOpen");
        QTest::addColumn<QString>("promotion");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored price without forex") << false << false << "2" << QVariant("25") << true << "0" << true << "0" << "12.50";
        QTest::newRow("forex-rated department, rounded up to the step")
            << false << true << "2" << QVariant("25") << true << "0" << true << "0" << "29.00";
        QTest::newRow("not rounded without the switch") << false << true << "2" << QVariant("25") << false << "0" << true << "0" << "28.75";
        QTest::newRow("the forex factor prices every line") << true << false << "2" << QVariant("25") << false << "0" << true << "0" << "28.75";
        QTest::newRow("the department rate before the exchange rate")
            << true << false << "2" << QVariant("25") << false << "20" << true << "0" << "57.50";
        QTest::newRow("no markup is 50") << true << false << "2" << QVariant() << false << "0" << true << "0" << "34.50";
        QTest::newRow("a negative markup keeps the stored price") << true << false << "2" << QVariant("-1") << false << "0" << true << "0" << "12.50";
        QTest::newRow("no forex cost prices at 0") << true << false << "" << QVariant("25") << false << "0" << true << "0" << "0.00";
        QTest::newRow("a promotion replaces the forex price") << true << true << "2" << QVariant("25") << true << "0" << true << "9.99" << "9.99";
        QTest::newRow("no promotion on a closed trading day")
            << false << false << "2" << QVariant("25") << false << "0" << false << "9.99" << "12.50";
    }
    void shownPrice()
    {
        QFETCH(bool, useForexFactor);
        QFETCH(bool, forexRated);
        QFETCH(QString, cost);
        QFETCH(QVariant, markup);
        QFETCH(bool, roundOff);
        QFETCH(QString, deptRate);
        QFETCH(bool, dayOpen);
        QFETCH(QString, promotion);
        QFETCH(QString, shown);
        FinderSettings s;
        s.useForexFactor = useForexFactor;
        s.roundOffPrice = roundOff;
        s.exchangeRate = 10;
        s.roundOffFactor = *Money::parse("0.5");
        s.forexDeptRate = *Rate::parse(deptRate);
        s.tradingDayOpen = dayOpen;
        const FinderRow r = priced(cost, markup, forexRated, promotion);
        QCOMPARE(ProductFinder::cells(r, s).at(FindPrice), shown);
        // The F follows the department's flag alone. A line priced by the general forex factor in
        // a department that is not forex-rated shows a blank.
        QCOMPARE(ProductFinder::cells(r, s).at(FindForex), forexRated ? QString("F") : QString(" "));
    }

    void reorderMark_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<int>("mark");
        QTest::newRow("at the level") << "5" << "5" << int(ReorderMark::Reorder);
        QTest::newRow("none left") << "5" << "0" << int(ReorderMark::ReorderZero);
        QTest::newRow("below zero") << "5" << "-2" << int(ReorderMark::ReorderZero);
        QTest::newRow("above the level") << "5" << "6" << int(ReorderMark::None);
        QTest::newRow("level 0, none left") << "0" << "0" << int(ReorderMark::ReorderZero);
        // The level is tested before zero: -2 is above -3, so there is no mark although the stock
        // is negative. Level 0 with stock 0 has reached its level and gets the mark for none left.
        QTest::newRow("negative level above the stock") << "-3" << "-2" << int(ReorderMark::None);
        QTest::newRow("no level") << "" << "0" << int(ReorderMark::None);
    }
    void reorderMark()
    {
        QFETCH(QString, level);
        QFETCH(QString, stock);
        QFETCH(int, mark);
        FinderRow r;
        // An empty level stays unset and gives no mark even at stock 0, unlike a level of 0.
        if (!level.isEmpty()) r.reorderLevel = *Quantity::parse(level);
        r.quantity = *Quantity::parse(stock);
        QCOMPARE(int(ProductFinder::reorderMark(r)), mark);
    }

    // The one statement brings the department's forex flag, the VAT rate and
    // today's newest promotion of the line; the settings land program-wide.
    void oneStatementBringsEveryFigure()
    {
        // Product 20 is in the forex-rated department 3 and has two lines: pack size 1 with stock
        // 3 and a forex cost of 2, and pack size 6 without stock and a forex cost of 11.
        FinderFixture f;
        auto& db = f.env.db();
        f.product(20, "Imported Tea", 3);
        f.line(20, "1", 1, "3", "12.50", "2");
        f.line(20, "6", 1, "0", "70.00", "11");
        // Without an open trading day the price cell would ignore the promotion.
        f.openTradingDay();
        const QDateTime today(Clock::today(), QTime(0, 0));
        // Both promotions of pack size 1 began five days ago and reach today, so the finder has to
        // choose between 8 and 9. The one of pack size 6 begins tomorrow and must leave its line
        // without a promotion price.
        db.execute("INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, PROMOSELLINGPRICE, STARTDATE, ENDDATE) VALUES "
                   "(20, 1, 8, ?, ?), (20, 1, 9, ?, ?), (20, 6, 50, ?, ?)",
                   {today.addDays(-5), today, today.addDays(-5), today.addDays(2), today.addDays(1), today.addDays(3)});
        db.execute("UPDATE SETUP SET ROUNDOFFPRICE = 1, HIDEQUANTITY = 1");
        const QList<FinderRow> rows = search("imp");
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].forexRated);
        QCOMPARE(rows[0].taxRate, Money(15));
        QCOMPARE(rows[0].promotionPrice, Money(9));  // the newest valid today
        QCOMPARE(rows[1].promotionPrice, Money());   // starts tomorrow
        const FinderSettings s = loadFinderSettings(db);
        QVERIFY(s.hideQuantity && s.roundOffPrice && s.tradingDayOpen);
        QCOMPARE(s.exchangeRate, Rate(10));
        QCOMPARE(s.roundOffFactor, *Money::parse("0.5"));
        const QStringList first = ProductFinder::cells(rows[0], s), second = ProductFinder::cells(rows[1], s);
        // The forex price would be 29.00 (28.75 rounded up); the promotion of 9 replaces it.
        QCOMPARE(first.at(FindPrice), QString("9.00"));
        // 11 x 10 x 1.25 x 1.15 = 158.125, up to the next half.
        QCOMPARE(second.at(FindPrice), QString("158.50"));
        QCOMPARE(second.at(FindPack), QString("6"));
        // The cell carries the stock even though hideQuantity is set here, so hiding it is up to
        // whoever shows the cells.
        QCOMPARE(second.at(FindStock), QString("0"));  // whole quantities without decimals
        FinderRow part = rows[1];
        part.quantity = *Quantity::parse("2.5");
        QCOMPARE(ProductFinder::cells(part, s).at(FindStock), QString("2.5"));
        QCOMPARE(second.at(FindBin), QString("Main Warehouse"));
    }

    // Text that is a number, even with blanks around it, gives no name for a request to other
    // branches. Any other text is passed on as typed, including the blank at its end.
    void aPickLeavesTheLinesValues()
    {
        QCOMPARE(FinderSearch::parse(" 1234 ").remoteName(), QString());
        QCOMPARE(FinderSearch::parse("pan ").remoteName(), QString("pan "));
    }

    // The outside service, played by another connection, answers after a few
    // polls: the answer is shown once and polling stops; the operator's
    // earlier request went with the new one, another operator's stays.
    void remoteStockAnswered()
    {
        FinderFixture f;
        auto& db = f.env.db();
        // One earlier request of operator 2, already marked as answered, and one of operator 3.
        // The new request may replace only the first.
        db.execute("INSERT INTO STOCKBRANCHREQUESTS (PRODUCTNAME, OPERATORID, RESPONSEREADY) VALUES ('old', 2, 1), ('theirs', 3, 0)");
        BranchStockPoll poll(nullptr, {std::chrono::milliseconds(20), 10});
        QSignalSpy answered(&poll, &BranchStockPoll::answered);
        QSignalSpy progress(&poll, &BranchStockPoll::progress);
        // The quotes in the name show that it is stored as a value and not pasted into the SQL.
        poll.request(2, "O'Brien's \"best\"");
        QVERIFY(poll.polling());
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKBRANCHREQUESTS WHERE OPERATORID = 2").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKBRANCHREQUESTS WHERE OPERATORID = 3").toInt(), 1);
        const auto request = db.firstRow("SELECT REQUESTID, PRODUCTNAME, RESPONSEREADY, TIMETRANS FROM STOCKBRANCHREQUESTS WHERE OPERATORID = 2");
        QVERIFY(request);
        QCOMPARE(request->value(1).toString(), QString("O'Brien's \"best\""));
        QCOMPARE(request->value(2).toInt(), 0);
        QVERIFY(!request->value(3).isNull());
        const qint64 id = request->value(0).toLongLong();
        QCOMPARE(poll.requestId(), std::optional<qint64>(id));

        auto service = f.env.openSecond();
        // Fires only once the wait below runs the event loop. At 70 ms a few of the 20 ms polls
        // have passed without an answer, and the limit of ten polls, about 200 ms, is still well
        // ahead.
        QTimer::singleShot(70, [&] {
            // The answers and the ready mark are committed together, so a poll cannot see the
            // request as ready before its answers are there.
            Transaction tx(*service);
            service->execute("INSERT INTO STOCKBRANCHRESPONSES (REQUESTID, PRODUCTNAME, QUANTITY, LASTUPDATE, BRANCHNAME) VALUES "
                             "(?, 'Panado 10s', 12, ?, 'Harare'), (?, 'Panado 10s', 0, ?, 'Bulawayo')",
                             {id, QDateTime(QDate(2026, 3, 9), QTime(8, 0)), id, QDateTime(QDate(2026, 3, 10), QTime(9, 30))});
            service->execute("UPDATE STOCKBRANCHREQUESTS SET RESPONSEREADY = 1 WHERE REQUESTID = ?", {id});
            tx.commit();
        });
        QVERIFY(answered.wait(3000));
        QCOMPARE(answered.first().first().toLongLong(), id);
        QVERIFY(!poll.polling());
        QVERIFY(!progress.isEmpty());
        // The first of ten polls is 10 %.
        QCOMPARE(progress.first().first().toInt(), 10);
        QCOMPARE(f.env.messages().boxes.size(), 0);
        const QList<BranchStockAnswer> answers = BranchStock::answers(db, id);
        QCOMPARE(answers.size(), 2);
        // Sorted before comparing, so the test does not depend on the order in which the answers
        // are read. Bulawayo counts as an answer although its quantity is 0.
        QStringList branches{answers[0].branchName, answers[1].branchName};
        branches.sort();
        QCOMPARE(branches, (QStringList{"Bulawayo", "Harare"}));
    }

    // Nobody answers: after the polls the question comes; Retry polls as
    // many times again, from 10 % at once; Cancel stops for good.
    void remoteStockNeverAnswered()
    {
        FinderFixture f;
        BranchStockPoll poll(nullptr, {std::chrono::milliseconds(5), 3});
        QSignalSpy cancelled(&poll, &BranchStockPoll::cancelled);
        QList<int> shown;
        connect(&poll, &BranchStockPoll::progress, this, [&](int p) { shown << p; });
        auto& m = f.env.messages();
        // The answers are queued before the request because the questions come up while the event
        // loop runs in the wait below: the first gets Retry, the second Cancel.
        m.answer(MsgAnswer::Retry);
        m.answer(MsgAnswer::Cancel);
        poll.request(2, "Panado");
        QVERIFY(cancelled.wait(3000));
        QVERIFY(!poll.polling());
        // Three polls to a round, as whole percentages: 100/3, 200/3 and 300/3 give 33, 66 and
        // 100. The second round starts from the beginning again.
        QCOMPARE(shown, (QList<int>{33, 66, 100, 33, 66, 100}));
        QCOMPARE(m.boxes.size(), 2);
        for (const Message& b : m.boxes) {
            QCOMPARE(b.text, QString("Failed to connect on time. Check your network connections and try again"));
            QCOMPARE(b.title, QString("Remote Stock Equiry Error"));
            QCOMPARE(b.icon, MsgIcon::Warning);
            QCOMPARE(b.buttons, MsgButtons::RetryCancel);
        }
        // The request stays; an answer that comes now is never shown.
        QCOMPARE(f.env.db().scalar("SELECT COUNT(*) FROM STOCKBRANCHREQUESTS WHERE OPERATORID = 2").toInt(), 1);
        // Six times the poll interval, long enough for a timer still running to go through another
        // round and bring up a third question.
        QTest::qWait(30);
        QCOMPARE(m.boxes.size(), 2);
    }

    // With the table gone the request cannot be written. The error reaches the operator as one
    // message and does not leave request() as an exception, and no timer waits for an answer to a
    // request that was not stored.
    void aFailingRequestStartsNoPolling()
    {
        FinderFixture f;
        f.env.db().execute("DROP TABLE STOCKBRANCHREQUESTS");
        BranchStockPoll poll(nullptr, {std::chrono::milliseconds(5), 3});
        poll.request(2, "Panado");
        QVERIFY(!poll.polling());
        QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
    }
};

}  // namespace tst_finder

QM_TEST_MAIN(tst_finder::TstFinder)
#include "tst_finder.moc"
