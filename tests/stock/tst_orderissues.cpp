// Manufacturing orders handed over, headless: the lines listed (a line whose
// product is gone left out, each carrying its own number), the quantity box's
// rule, the issue's rows, QTYGIVEN and the closing as a table (part, full,
// over-issue, zero and negative lines, the missing product, an order already
// handed over), all or nothing when a line or the database fails, one
// closing row, and the collection note.
#include "orderissuefixture.h"
#include "processfilemoves.h"
#include "platform/reporttemplate.h"
#include "testmain.h"

#include <QtTest>

namespace tst_orderissues {

using namespace qm;
using namespace qm::stock;
using namespace orderissuefixture;

class TstOrderIssues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesListed()
    {
        test::TestEnv env(modules(), ordersSeed());
        DbConnection& db = env.db();
        const QList<OrderIssueLine> a = LoadOrderLines(db, kTwoLines);
        QCOMPARE(a.size(), 2);
        QCOMPARE(a[0].orderNo, kTwoLines);
        QCOMPARE(a[0].orderLineNo, 1);
        QCOMPARE(a[0].productCode, kCream);
        QCOMPARE(a[0].productName, QStringLiteral("Aqueous Cream"));
        QCOMPARE(a[0].outstanding, m("4"));
        QCOMPARE(a[0].toIssue, m("4"));
        QVERIFY(a[0].issueDate.isValid());
        QCOMPARE(a[1].productName, QStringLiteral("Vitamin C Tablets"));
        QCOMPARE(a[1].packSize, m("12"));
        QCOMPARE(a[1].outstanding, m("24"));
        // The line of a product no longer held is left out; the lines after
        // it keep their own numbers.
        const QList<OrderIssueLine> b = LoadOrderLines(db, kWithGone);
        QCOMPARE(b.size(), 2);
        QCOMPARE(b[0].orderLineNo, 1);
        QCOMPARE(b[1].orderLineNo, 3);
        QCOMPARE(b[1].productCode, kTablets);
        // What was handed over is no longer outstanding; a line given in full
        // is listed with 0.
        QVERIFY(std::holds_alternative<OrderIssued>(IssueOrder(db, issueOf(db, kTwoLines, {"4", "10"}))));
        const QList<OrderIssueLine> after = LoadOrderLines(db, kTwoLines);
        QCOMPARE(after[0].outstanding, Quantity());
        QCOMPARE(after[1].outstanding, m("14"));
        QVERIFY(LoadOrderLines(db, 999).isEmpty());
    }

    void quantityBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("onEntry");
        QTest::addColumn<QString>("orderQty");
        QTest::addColumn<QString>("expected");  // "none": the line stays as it was
        QTest::newRow("less than outstanding") << "5" << "8" << "8" << "5";
        QTest::newRow("above outstanding lowered to it") << "12" << "8" << "8" << "8";
        QTest::newRow("letters: the text on entry") << "abc" << "3" << "8" << "3";
        QTest::newRow("letters, and letters on entry") << "abc" << "x" << "8" << "none";
        QTest::newRow("empty, and empty on entry") << "" << "" << "8" << "none";
        QTest::newRow("0 passes") << "0" << "8" << "8" << "0";
        QTest::newRow("below 0 passes") << "-2" << "8" << "8" << "-2";
        QTest::newRow("grouped digits") << "1,000" << "8" << "2000" << "1000";
        QTest::newRow("a fraction") << "2.5" << "8" << "8" << "2.5";
        QTest::newRow("the text on entry above outstanding is lowered too") << "?" << "9" << "8" << "8";
    }
    void quantityBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, onEntry);
        QFETCH(QString, orderQty);
        QFETCH(QString, expected);
        const auto q = issuedQuantity(typed, onEntry, m(qPrintable(orderQty)));
        QCOMPARE(q ? fmt::plain(*q) : QStringLiteral("none"), expected);
    }

    void issueRules_data()
    {
        QTest::addColumn<qint32>("orderNo");
        QTest::addColumn<QStringList>("before");    // quantities of an earlier issue, per listed line
        QTest::addColumn<QStringList>("now");       // this issue's quantities, per listed line
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("given");     // QTYGIVEN after, by line number
        QTest::addColumn<QStringList>("rows");      // this issue's rows, "line:quantity"
        QTest::addColumn<bool>("closed");
        QTest::newRow("part of a line leaves the order open")
            << kTwoLines << QStringList{} << QStringList{"1", "0"} << false << QStringList{"1", "0"} << QStringList{"1:1"} << false;
        QTest::newRow("everything outstanding closes the order")
            << kTwoLines << QStringList{} << QStringList{"4", "24"} << false << QStringList{"4", "24"} << QStringList{"1:4", "2:24"} << true;
        QTest::newRow("a second issue handing over the rest closes it")
            << kTwoLines << QStringList{"4", "10"} << QStringList{"0", "14"} << false << QStringList{"4", "24"} << QStringList{"2:14"}
            << true;
        QTest::newRow("0 on an outstanding line leaves it out and the order open")
            << kTwoLines << QStringList{} << QStringList{"4", "0"} << false << QStringList{"4", "0"} << QStringList{"1:4"} << false;
        QTest::newRow("a quantity below 0 is left out")
            << kTwoLines << QStringList{} << QStringList{"-3", "24"} << false << QStringList{"0", "24"} << QStringList{"2:24"} << false;
        QTest::newRow("a fraction of a pack")
            << kTwoLines << QStringList{} << QStringList{"0.5", "1.25"} << false << QStringList{"0.5", "1.25"}
            << QStringList{"1:0.5", "2:1.25"} << false;
        QTest::newRow("over-issue on the first line: refused, nothing written")
            << kTwoLines << QStringList{} << QStringList{"5", "24"} << true << QStringList{"0", "0"} << QStringList{} << false;
        QTest::newRow("over-issue on the last line takes back the first")
            << kTwoLines << QStringList{} << QStringList{"4", "25"} << true << QStringList{"0", "0"} << QStringList{} << false;
        QTest::newRow("more than is left after an earlier issue: refused")
            << kTwoLines << QStringList{"3", "0"} << QStringList{"2", "0"} << true << QStringList{"3", "0"} << QStringList{} << false;
        QTest::newRow("missing product: the listed lines in full leave its line outstanding")
            << kWithGone << QStringList{} << QStringList{"3", "12"} << false << QStringList{"3", "0", "12"}
            << QStringList{"1:3", "3:12"} << false;
        QTest::newRow("an order handed over already: nothing goes, a number is taken, the order closes")
            << kTwoLines << QStringList{"4", "24"} << QStringList{"0", "0"} << false << QStringList{"4", "24"} << QStringList{} << true;
    }
    void issueRules()
    {
        QFETCH(qint32, orderNo);
        QFETCH(QStringList, before);
        QFETCH(QStringList, now);
        QFETCH(bool, refused);
        QFETCH(QStringList, given);
        QFETCH(QStringList, rows);
        QFETCH(bool, closed);
        test::TestEnv env(modules(), ordersSeed());
        DbConnection& db = env.db();
        int firstIssue = kFirstIssue;
        if (!before.isEmpty()) {
            const auto earlier = IssueOrder(db, issueOf(db, orderNo, before));
            QVERIFY(std::holds_alternative<OrderIssued>(earlier));
            ++firstIssue;
            // An earlier issue that handed everything over has closed the
            // order; this one finds the closing row there.
            if (std::get<OrderIssued>(earlier).closed) db.execute("DELETE FROM MNU_ORDERSCLOSED");
        }
        const QStringList rowsBefore = issueRowsOf(db, orderNo);
        const auto out = IssueOrder(db, issueOf(db, orderNo, now));
        QStringList written = issueRowsOf(db, orderNo).mid(rowsBefore.size());
        for (QString& r : written) r = r.section(':', 1);
        QCOMPARE(written, rows);
        QCOMPARE(givenOf(db, orderNo), given);
        QCOMPARE(closingRows(db, orderNo), closed ? 1 : 0);
        if (refused) {
            QVERIFY(std::holds_alternative<MnuOrderRefusal>(out));
            const MnuOrderRefusal& r = std::get<MnuOrderRefusal>(out);
            QCOMPARE(r.text, QStringLiteral("This order was changed by another workstation"));
            QCOMPARE(r.title, QStringLiteral("Order Fullfilment"));
            QCOMPARE(Counters::peek(db, "NEXT_ORDERISSUEID"), qint64(firstIssue));
            return;
        }
        QVERIFY(std::holds_alternative<OrderIssued>(out));
        const OrderIssued& issued = std::get<OrderIssued>(out);
        QCOMPARE(issued.issueId, firstIssue);
        QCOMPARE(issued.linesIssued, int(rows.size()));
        QCOMPARE(issued.closed, closed);
        QCOMPARE(Counters::peek(db, "NEXT_ORDERISSUEID"), qint64(firstIssue + 1));
        QCOMPARE(isMnuOrderOpen(db, orderNo), !closed);
        // Every row of the issue: the branch, the operator, the save's time,
        // the line's own product and pack size.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM MNU_ORDERSISSUED I INNER JOIN MNU_ORDERS O ON O.ORDERNO = I.ORDERNO "
                           "AND O.ORDERLINENO = I.ORDERLINENO WHERE I.ORDERISSUEID = ? AND I.BRANCHNO = '1' AND I.USERID = ? "
                           "AND I.TIMETRANS = ? AND I.PRODUCTCODE = O.PRODUCTCODE AND I.PACKSIZE = O.PACKSIZE",
                           QVariantList{firstIssue, kUser, QDateTime(kToday, QTime(15, 30))})
                     .toInt(),
                 int(rows.size()));
        // The other order is untouched.
        const qint32 other = orderNo == kTwoLines ? kWithGone : kTwoLines;
        const QStringList untouched = other == kTwoLines ? QStringList{"0", "0"} : QStringList{"0", "0", "0"};
        QCOMPARE(givenOf(db, other), untouched);
    }

    void closedElsewhereGetsNoSecondRow()
    {
        test::TestEnv env(modules(), ordersSeed());
        DbConnection& db = env.db();
        close(db, kTwoLines);
        const auto out = IssueOrder(db, issueOf(db, kTwoLines, {"4", "24"}));
        QVERIFY(std::holds_alternative<OrderIssued>(out));
        QVERIFY(!std::get<OrderIssued>(out).closed);
        QCOMPARE(closingRows(db, kTwoLines), 1);
        QCOMPARE(db.scalar("SELECT USERID FROM MNU_ORDERSCLOSED WHERE ORDERNO = ?", {kTwoLines}).toInt(), kUser);
        // The closing row of an issue: reason 1, the operator.
        const auto second = IssueOrder(db, issueOf(db, kWithGone, {"3", "12"}));
        QVERIFY(!std::get<OrderIssued>(second).closed);
        db.execute("UPDATE MNU_ORDERS SET QTYGIVEN = QUANTITY WHERE ORDERNO = ? AND ORDERLINENO = 2", {kWithGone});
        const auto last = IssueOrder(db, issueOf(db, kWithGone, {}));
        QVERIFY(std::get<OrderIssued>(last).closed);
        QCOMPARE(db.scalar("SELECT REASONID FROM MNU_ORDERSCLOSED WHERE ORDERNO = ?", {kWithGone}).toInt(), 1);
    }

    // An order listed for handing over whose cream, made here, Process File
    // then gives to the central branch's product (the order's lines follow
    // the product): the issue is refused in words with nothing written and
    // no number taken; listed again, it hands over the cream under its new
    // code, never the product that arrived.
    void anIssueOfAProductProcessFileMovedIsRefused()
    {
        test::TestEnv env(modules(), ordersSeed());
        DbConnection& db = env.db();
        db.execute("UPDATE PRODUCTS SET MADEHERE = 1, OWNKEY = '1-cream' WHERE PRODUCTCODE = ?", {kCream});
        const OrderIssue listed = issueOf(db, kTwoLines, {"4", "10"});
        const int movedTo = test::centralProductTakesCode(db, kCream, kSupplier);
        QVERIFY(movedTo != kCream && movedTo > 0);
        const QString given = QStringLiteral("SELECT ORDERLINENO, QTYGIVEN FROM MNU_ORDERS WHERE ORDERNO = ? ORDER BY ORDERLINENO");
        const auto rows = [&](const QString& sql, const QVariantList& binds) {
            QStringList out;
            QSqlQuery q = db.exec(sql, binds);
            while (q.next()) out << q.value(0).toString() + '|' + fmt::plain(Quantity::fromVariant(q.value(1)));
            return out;
        };
        const QStringList before = rows(given, {kTwoLines});

        const auto refused = IssueOrder(db, listed);
        QVERIFY(std::holds_alternative<MnuOrderRefusal>(refused));
        QCOMPARE(std::get<MnuOrderRefusal>(refused).text,
                 QStringLiteral("Product %1 was given a new number by Process File: choose it again").arg(kCream));
        QCOMPARE(rows(given, {kTwoLines}), before);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM MNU_ORDERSISSUED").toInt(), 0);
        QCOMPARE(Counters::peek(db, "NEXT_ORDERISSUEID"), kFirstIssue);

        QVERIFY(std::holds_alternative<OrderIssued>(IssueOrder(db, issueOf(db, kTwoLines, {"4", "10"}))));
        QCOMPARE(rows(QStringLiteral("SELECT PRODUCTCODE, QTYGIVEN FROM MNU_ORDERSISSUED WHERE ORDERLINENO = ?"), {1}),
                 QStringList{QStringLiteral("%1|4").arg(movedTo)});
    }

    void databaseFailureWritesNothing()
    {
        test::TestEnv env(modules(), ordersSeed());
        DbConnection& db = env.db();
        // The issue rows cannot be written: the lines raised before are
        // taken back and the number is not used.
        db.ddl("ALTER TABLE MNU_ORDERSISSUED RENAME TO MNU_ORDERSISSUED_AWAY");
        db.releaseKeptStatements();
        bool failed = false;
        try {
            IssueOrder(db, issueOf(db, kTwoLines, {"4", "24"}));
        } catch (const AppError&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(givenOf(db, kTwoLines), (QStringList{"0", "0"}));
        QCOMPARE(Counters::peek(db, "NEXT_ORDERISSUEID"), qint64(kFirstIssue));
        QCOMPARE(closingRows(db, kTwoLines), 0);
    }

    void collectionNote()
    {
        test::TestEnv env(modules(), ordersSeed());
        DbConnection& db = env.db();
        QCOMPARE(mnuOrderCollectionParameters(MnuCollectionNote{301, 0}, "1"),
                 (QStringList{"paraISSUEID;301;true", "paraBranch;1;true", "paraORDERNO;0;true"}));
        QVERIFY(std::holds_alternative<OrderIssued>(IssueOrder(db, issueOf(db, kTwoLines, {"4", "0"}))));
        QVERIFY(std::holds_alternative<OrderIssued>(IssueOrder(db, issueOf(db, kTwoLines, {"0", "10"}))));
        QStringList pages;
        ReportTemplate::setPrintHandler([&](const QString& title, const QString& html) { pages << title + "|" + html; });
        PrintMnuOrderCollection(db, MnuCollectionNote{302, 0}, "1");
        // Another branch's issue of the same number is not this one.
        PrintMnuOrderCollection(db, MnuCollectionNote{302, 0}, "2");
        // A note on an order lists its lines.
        PrintMnuOrderCollection(db, MnuCollectionNote{0, kTwoLines}, "1");
        ReportTemplate::setPrintHandler({});
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[0].startsWith("Collection Note|"));
        QVERIFY(pages[0].contains("Issue No: 302"));
        QVERIFY(pages[0].contains("Order No: 57"));
        QVERIFY(pages[0].contains("Moyo Tendai"));
        QVERIFY(pages[0].contains("Vitamin C Tablets"));
        QVERIFY(!pages[0].contains("Aqueous Cream"));
        QVERIFY(pages[0].contains("<td align=\"right\">10</td><td align=\"right\">14</td>"));
        QVERIFY(!pages[1].contains("Vitamin C Tablets"));
        QVERIFY(pages[2].contains("Aqueous Cream"));
        QVERIFY(pages[2].contains("Vitamin C Tablets"));
    }
};

}  // namespace tst_orderissues

QM_TEST_GUILESS_MAIN(tst_orderissues::TstOrderIssues)
#include "tst_orderissues.moc"
