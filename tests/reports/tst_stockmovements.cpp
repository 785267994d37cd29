// The stock movements work table: the quantities at both ends of a period
// worked back from the stock on hand, the units sold, dispensed and received,
// the prices at both ends, the non-moving stock rows, and each workstation
// keeping its own rows.
#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "pharmacy/pharmacyschema.h"
#include "reference/referenceschema.h"
#include "reports/reportsschema.h"
#include "reports/stockmovements.h"
#include "platform/reporttemplate.h"
#include "core/schema.h"
#include "stock/stockschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"

#include <QProcess>
#include <QtTest>

namespace tst_stockmovements {

using namespace qm;
using namespace qm::reports;

// Transaction types of the delivered reference data, one per category.
enum Type {
    CashSale = 8,          // 1 sale
    PosReturn = 14,        // 2 sales return
    GoodsReceived = 9,     // 3
    PurchaseReturn = 18,   // 4
    CashPickup = 17,       // 5
    AccountPayment = 11,   // 6
    SupplierPayment = 21,  // 7
    IbtReceipt = 19,       // 8
    IbtDespatch = 22,      // 9
    Breakages = 23,        // 10
    StocktakeGain = 25,    // 11
    StocktakeLoss = 26,    // 12
};

// Both days belong to the period: a sale on kFrom or on kTo counts as sold in it, and one on 1
// April does not.
const QDate kFrom(2026, 3, 1), kTo(2026, 3, 31);

// Keep the reports module last: moneyRowsMoveNoStock swaps the last entry for an older state of
// that module to make an earlier database.
QList<SchemaModule> modules()
{
    return {reference::schemaModule(), catalogue::schemaModule(), pos::transactionsSchemaModule(), pharmacy::schemaModule(),
            stock::schemaModule(), reports::schemaModule()};
}

// One test database with the modules installed, fresh for each data row. The writing helpers put
// rows straight into the tables, the build runs on them, and the reading helpers turn a result row
// into one string, so a whole row is checked with a single comparison.
struct Fixture {
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }

    // An invalid date, the default, is stored as NULL and stands for a product still in use; a
    // valid one is stored as the start of that day.
    void product(int code, const QString& branch = "1", const QDate& discontinued = {})
    {
        db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, BRANCHNO, DISCONTINUEDON) VALUES (?, ?, ?, ?)",
                     {code, QString("Product %1").arg(code), branch, discontinued.isValid() ? QVariant(discontinued.startOfDay()) : QVariant()});
    }
    // The default prices 2 and 3 are the ones pricesAtBothEnds expects back where no price change
    // applies.
    void stockLine(int code, double pack, int warehouse, double qty, double cost = 2, double selling = 3)
    {
        db().execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {code, pack, warehouse, qty, cost, selling});
    }
    // The direction of a movement comes from its type, not from the sign of the quantity: a
    // PosReturn of 2 and one of -2 both give -2 sold. A script number other than 0 marks a till
    // line that belongs to a script, which the build does not count as a sale.
    void move(int type, const QDate& day, double qty, int code = 100, double pack = 1, int warehouse = 1, int scriptNo = 0)
    {
        db().execute("INSERT INTO TRANSACTIONS (PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, SCRIPTNO, TIMETRANS, TRANSNO) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
                     {code, pack, warehouse, type, qty, scriptNo, day});
    }
    // Only the 1/1 line of a product can be dispensed here. The moment is stored with its time of
    // day, which the tests at 23:59 and at midnight rely on. A line counts when it is not deleted
    // and its flag is "D".
    void dispense(const QDateTime& at, double qty, int deleted = 0, const QString& flag = "D", int code = 100)
    {
        db().execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, TIMETRANS, DELETED, "
                     "DISP_FLAG) VALUES (7, 1, ?, 1, 1, ?, ?, ?, ?)",
                     {code, qty, at, deleted, flag});
    }
    // Day and time go into two columns, so the build has to weigh both to find the latest change
    // of a day. A cost of 0 means that only the selling price changed.
    void priceChange(const QDate& day, const QTime& at, double cost, double selling)
    {
        db().execute("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, NEWCOST, NEWSELLING, TIMETRANS, TTIME) VALUES (100, 1, ?, ?, ?, ?)",
                     {cost, selling, day, at});
    }
    // A dispensary label (each used `units` of line 100/1/1) or a till label
    // (each added a pack of line 100/10/1).
    void dispensaryLabels(const QDate& day, int labels, double units)
    {
        // The units used are the labels times the quantity of each: 2 labels of 5 units took 10
        // off the stock. OTCPOSCODE is 0 here, as DISPPRODCODE is for a till label, so a row
        // counts for one kind only.
        db().execute("INSERT INTO DISPENSINGLABELS (TRANSDATE, LABELSPRINTED, INGREDIENTQUANTITY, DISPPRODCODE, DISPPACKSIZE, "
                     "DISPLOCATIONID, OTCPOSCODE) VALUES (?, ?, ?, 100, 1, 1, 0)",
                     {day.startOfDay().addSecs(3600 * 10), labels, units});
    }
    void tillLabels(const QDate& day, int labels)
    {
        db().execute("INSERT INTO DISPENSINGLABELS (TRANSDATE, LABELSPRINTED, DISPPRODCODE, OTCPOSCODE, OTCPACKSIZE, POSLOCATIONID) "
                     "VALUES (?, ?, 0, 100, 10, 1)",
                     {day.startOfDay().addSecs(3600 * 10), labels});
    }
    void labelSwitch(int on)
    {
        // An UPDATE on an empty table changes nothing and reports no error, so a row is made first
        // if SETUP has none.
        if (db().scalar("SELECT COUNT(*) FROM SETUP").toInt() == 0) db().execute("INSERT INTO SETUP (BARLABELSTOCKSUBTRACTION) VALUES (0)");
        db().execute("UPDATE SETUP SET BARLABELSTOCKSUBTRACTION = ?", {on});
    }

    // Branch "1" is the local branch throughout, and workstation 4 is the default that row(),
    // prices() and rows() read or count by default.
    void build(const QDate& from = kFrom, const QDate& to = kTo, int till = 4)
    {
        BuildStockMovements(db(), {from, to, "1", till});
    }
    // A stock line's row: "start/end/sold/dispensed/purchased", empty
    // values shown as "-".
    QString row(int code = 100, double pack = 1, int warehouse = 1, int till = 4)
    {
        const auto r = db().firstRow("SELECT STARTQTY, ENDQTY, QTYSOLD, QTYDISPENSED, PURCHASEQUANTITY FROM TEMP_STOCKMOVEMENTS "
                                     "WHERE TILLNO = ? AND PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?",
                                     {till, code, pack, warehouse});
        // A stock line without a row reads "no row", while a row with a NULL column shows "-", so
        // the two cases cannot be mistaken for each other.
        if (!r) return "no row";
        QStringList v;
        // Going through a double drops trailing zeros, so a quantity reads "53" whatever number of
        // decimals the database hands back.
        for (int i = 0; i < 5; ++i) v << (r->isNull(i) ? QString("-") : QString::number(r->value(i).toDouble()));
        return v.join('/');
    }
    // "cost/selling/startcost/endcost" of a row.
    QString prices(int code = 100)
    {
        // The branch is read as a fifth value after the four prices. The warehouse is not part of
        // the condition, so this suits products with a single line of pack size 1.
        const auto r = db().firstRow("SELECT COSTPRICE, SELLINGPRICE, STARTCOST, ENDCOST, BRANCHNO FROM TEMP_STOCKMOVEMENTS "
                                     "WHERE TILLNO = 4 AND PRODUCTCODE = ? AND PACKSIZE = 1",
                                     {code});
        if (!r) return "no row";
        QStringList v;
        for (int i = 0; i < 5; ++i) v << (r->isNull(i) ? QString("-") : r->value(i).toString().trimmed());
        // Stops before the fifth value: the branch is text and stays as it was read, apart from
        // the trimming.
        for (int i = 0; i < 4; ++i)
            if (v[i] != "-") v[i] = QString::number(v[i].toDouble());
        return v.join('/');
    }
    int rows(int till = 4)
    {
        return db().scalar("SELECT COUNT(*) FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = ?", {till}).toInt();
    }
};

using Setup = std::function<void(Fixture&)>;

}  // namespace tst_stockmovements

// The macro has to stand at global scope, which is why the namespace is closed above and opened
// again below. It lets a Setup function travel through a test data column and come back out with
// QFETCH.
Q_DECLARE_METATYPE(tst_stockmovements::Setup)

namespace tst_stockmovements {

using namespace qm;
using namespace qm::reports;

class TstStockMovements : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 2 May 2026 is later than every movement and period in these tests, and code that asks Clock
    // for the time gets the same answer whatever day they run.
    void initTestCase() { Clock::setFixed(QDateTime(QDate(2026, 5, 2), QTime(9, 0))); }

    // Stock line 100/1/1 holds 50 now; each row adds what moved and reads
    // its row back.
    void quantitiesWorkedBack_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("expected");
        const auto d = [](int m, int day) { return QDate(2026, m, day); };
        const auto at = [](int m, int day, int h, int mi = 0) { return QDateTime(QDate(2026, m, day), QTime(h, mi)); };
        // The last value is "-" where the line has no ordinary till or stock transaction from the
        // first day on. Once there is one, even a sale, it becomes a number: compare the sale
        // before the period ("-") with the sale the day after (0).
        QTest::newRow("nothing moved") << Setup([](Fixture&) {}) << kFrom << kTo << "50/50/0/0/-";
        // Worked backwards: 50 are on hand and nothing moved after the end, so the end is 50.
        // Adding back the 3 sold in the period gives 53 at the start.
        QTest::newRow("sale on the first day") << Setup([&](Fixture& f) { f.move(CashSale, kFrom, 3); }) << kFrom << kTo << "53/50/3/0/0";
        QTest::newRow("sale on the last day") << Setup([&](Fixture& f) { f.move(CashSale, kTo, 3); }) << kFrom << kTo << "53/50/3/0/0";
        // A sale after the end is added back to both ends, 50 + 3 = 53, and leaves the units sold
        // at 0.
        QTest::newRow("sale the day after") << Setup([&](Fixture& f) { f.move(CashSale, d(4, 1), 3); }) << kFrom << kTo << "53/53/0/0/0";
        QTest::newRow("sale before the period") << Setup([&](Fixture& f) { f.move(CashSale, d(2, 28), 3); }) << kFrom << kTo
                                                << "50/50/0/0/-";
        // A return brought 2 units in, so the start is 50 - 2 = 48, and the units sold go down to
        // -2.
        QTest::newRow("customer return") << Setup([&](Fixture& f) { f.move(PosReturn, d(3, 5), 2); }) << kFrom << kTo << "48/50/-2/0/0";
        QTest::newRow("return stored negative") << Setup([&](Fixture& f) { f.move(PosReturn, d(3, 5), -2); }) << kFrom << kTo
                                                << "48/50/-2/0/0";
        // The 10 units came in after the end, so neither end had them yet: 50 - 10 = 40 at both.
        QTest::newRow("goods received after the end") << Setup([&](Fixture& f) { f.move(GoodsReceived, d(4, 2), 10); }) << kFrom << kTo
                                                      << "40/40/0/0/10";
        // Units sent back to the supplier count as a negative purchase, -4, and are added back to
        // the start: 50 + 4 = 54.
        QTest::newRow("return to the supplier") << Setup([&](Fixture& f) { f.move(PurchaseReturn, d(3, 5), 4); }) << kFrom << kTo
                                                << "54/50/0/0/-4";
        // Over the period the stock changed by 5 - 7 - 1 + 20 - 2 = 15, so it began at 50 - 15 =
        // 35. None of these five types shows as sold, dispensed or purchased.
        QTest::newRow("transfer in, out, write-off, gain, loss") << Setup([&](Fixture& f) {
            f.move(IbtReceipt, d(3, 2), 5);
            f.move(IbtDespatch, d(3, 3), 7);
            f.move(Breakages, d(3, 4), 1);
            f.move(StocktakeGain, d(3, 5), 20);
            f.move(StocktakeLoss, d(3, 6), 2);
        }) << kFrom << kTo << "35/50/0/0/0";
        QTest::newRow("categories 5 to 7 change nothing") << Setup([&](Fixture& f) {
            f.move(CashPickup, d(3, 2), 5);
            f.move(AccountPayment, d(3, 3), 5);
            f.move(SupplierPayment, d(3, 4), 5);
        }) << kFrom << kTo << "50/50/0/0/0";
        // Script number 7 makes this sale part of a script. Counting it here as well would take
        // the same units twice, once from the till and once from the script line.
        QTest::newRow("a till line of a script is left to the script") << Setup([&](Fixture& f) {
            f.move(CashSale, d(3, 2), 5, 100, 1, 1, 7);
        }) << kFrom << kTo << "50/50/0/0/-";
        // Paired with the next row, this fixes the end of the period to the minute: 23:59 on the
        // last day is inside, midnight of the following day is after it.
        QTest::newRow("dispensed in the period") << Setup([&](Fixture& f) { f.dispense(at(3, 31, 23, 59), 4); }) << kFrom << kTo
                                                 << "54/50/0/4/-";
        QTest::newRow("dispensed after the end") << Setup([&](Fixture& f) { f.dispense(at(4, 1, 0), 4); }) << kFrom << kTo
                                                 << "54/54/0/0/-";
        QTest::newRow("deleted or undispensed script lines") << Setup([&](Fixture& f) {
            f.dispense(at(3, 3, 10), 4, 1);
            f.dispense(at(3, 3, 10), 4, 0, "N");
        }) << kFrom << kTo << "50/50/0/0/-";
        // With the first day on 10 April and the last on 31 March no day lies inside the period.
        // Both movements fall after the last day, so both ends are 50 + 3 + 1 = 54 and nothing is
        // sold or dispensed.
        QTest::newRow("first day after the last") << Setup([&](Fixture& f) {
            f.move(CashSale, d(4, 15), 3);
            f.dispense(at(4, 20, 9), 1);
        }) << d(4, 10) << kTo << "54/54/0/0/0";
        // With the switch off, 2 labels of 5 units took 10 off the stock after the end, so both
        // ends are 60.
        QTest::newRow("dispensary labels after the end") << Setup([&](Fixture& f) {
            f.labelSwitch(0);
            f.dispensaryLabels(d(4, 2), 2, 5);
        }) << kFrom << kTo << "60/60/0/0/-";
        // The same 10 units inside the period raise only the start. They are not shown as
        // dispensed, which stays 0, since that figure comes from script lines.
        QTest::newRow("dispensary labels in the period") << Setup([&](Fixture& f) { f.dispensaryLabels(d(3, 9), 2, 5); }) << kFrom
                                                         << kTo << "60/50/0/0/-";
        // With the switch on, the labels are left out of the working back altogether and both ends
        // stay at the 50 on hand.
        QTest::newRow("labels with the switch on") << Setup([&](Fixture& f) {
            f.labelSwitch(1);
            f.dispensaryLabels(d(4, 2), 2, 5);
        }) << kFrom << kTo << "50/50/0/0/-";
    }
    void quantitiesWorkedBack()
    {
        QFETCH(Setup, setup);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, expected);
        Fixture f;
        f.product(100);
        f.stockLine(100, 1, 1, 50);
        setup(f);
        f.build(from, to);
        QCOMPARE(f.row(), expected);
        // A failed build reports itself through a message, so an empty list shows that the figures
        // come from a build that ran to its end.
        QCOMPARE(f.env.messages().texts(), QStringList());
    }

    // Labels of a till pack lower that pack's line; a sale of a product with
    // no stock line makes a row of its own, without branch or prices.
    void linesBesideTheStockLines()
    {
        Fixture f;
        f.product(100);
        f.stockLine(100, 1, 1, 50);
        f.stockLine(100, 10, 1, 30);
        // Till labels added whole packs of 10. The 2 printed after the end give 30 - 20 = 10 at
        // the end, and the 1 printed in the period gives 10 - 10 = 0 at the start.
        f.tillLabels(QDate(2026, 4, 2), 2);
        f.tillLabels(QDate(2026, 3, 2), 1);
        // Product 200 has neither a product row nor a stock line, so it counts from 0 on hand: the
        // end is 0 and the start is the 3 sold.
        f.move(CashSale, QDate(2026, 3, 9), 3, 200);
        f.build();
        QCOMPARE(f.row(100, 10), "0/10/0/0/-");
        QCOMPARE(f.row(100, 1), "50/50/0/0/-");
        QCOMPARE(f.row(200), "3/0/3/0/0");
        QCOMPARE(f.prices(200), "-/-/-/-/-");
        QCOMPARE(f.rows(), 3);
    }

    // The money rows name the system products a database is delivered with
    // (codes 1 to 10): a debit journal typed as a stock gain, the set-offs
    // typed as transfers. They move no stock: the work table and the Stock
    // Value report leave them out, on a new database and on one made before
    // (whose view took every code).
    void moneyRowsMoveNoStock_data()
    {
        QTest::addColumn<bool>("madeBefore");
        QTest::newRow("new database") << false;
        QTest::newRow("database made before") << true;
    }
    void moneyRowsMoveNoStock()
    {
        QFETCH(bool, madeBefore);
        test::TestEnv env;
        DbConnection& db = env.db();
        // Each call registers its modules in a registry of its own, so the same database can first
        // be brought to an earlier state and then to the present one.
        const auto upgrade = [&db](const QList<SchemaModule>& mods) {
            SchemaRegistry registry;
            for (const SchemaModule& m : mods) registry.add(m);
            registry.upgrade(db);
        };
        if (madeBefore) {
            QList<SchemaModule> before = modules();
            before.last() = test::stepsBefore(reports::schemaModule(), 4);
            upgrade(before);
        }
        upgrade(modules());
        // The movements below use these codes, so the ten delivered products have to be there for
        // the test to mean anything.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUCTS WHERE PRODUCTCODE <= 10").toInt(), 10);
        db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, BRANCHNO) VALUES (100, 'Plasters', '1')");
        db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE) VALUES (100, 1, 1, 20, 2, 3)");
        const auto move = [&db](int type, int code, double qty) {
            db.execute("INSERT INTO TRANSACTIONS (PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, SCRIPTNO, TIMETRANS, TRANSNO) "
                       "VALUES (?, 1, 1, ?, ?, 0, ?, 1)",
                       {code, type, qty, QDate(2026, 3, 9)});
        };
        move(StocktakeGain, 5, 1);  // a debit journal
        move(IbtReceipt, 9, 1);     // a set-off in
        move(IbtDespatch, 10, 1);   // a set-off out
        move(CashSale, 1, 1);       // an interest charge
        move(CashSale, 100, 4);
        BuildStockMovements(db, {kFrom, kTo, "1", 4});
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = 4 AND PRODUCTCODE <= 10").toInt(), 0);
        // 20 on hand plus the 4 sold gives 24. This shows that the build did produce rows, so the
        // zero count above is not just an empty table.
        QCOMPARE(db.scalar("SELECT STARTQTY FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = 4 AND PRODUCTCODE = 100").toDouble(), 24.0);

        const ReportTemplate report = ReportTemplate::fromFile(ReportTemplate::locate("Reports/StockValue.rpt"));
        const QString html = report.renderHtml(
            db, {{"FROM", kFrom}, {"TO", kTo}, {"BRANCHNAME", "Main"}, {"OLDSTOCKVALUE", true}, {"TILLNO", 4}});
        // An ordinary product has to appear first; on an empty report the checks for absent names
        // would pass without proving anything.
        QVERIFY2(html.contains("Plasters"), qPrintable(html));
        for (const char* name : {"Interest Charge", "Debit Journal", "Set-off"}) QVERIFY2(!html.contains(name), qPrintable(html));
    }

    void pricesAtBothEnds_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("expected");  // cost/selling/startcost/endcost/branch
        QTest::newRow("no change") << Setup([](Fixture&) {}) << "2/3/-/-/1";
        // A change counts for the end if it was made no later than midnight beginning the last
        // day. The next row, at 10:00 that day, is too late and leaves the prices of the stock
        // line.
        QTest::newRow("at midnight beginning the last day") << Setup([](Fixture& f) { f.priceChange(kTo, QTime(0, 0), 5, 7); })
                                                            << "5/7/-/5/1";
        QTest::newRow("later on the last day") << Setup([](Fixture& f) { f.priceChange(kTo, QTime(10, 0), 5, 7); }) << "2/3/-/-/1";
        // For the start a change has to come before the first day: at its midnight the start cost
        // is still "-", and a second earlier it is 5.
        QTest::newRow("at midnight beginning the first day") << Setup([](Fixture& f) { f.priceChange(kFrom, QTime(0, 0), 5, 7); })
                                                             << "5/7/-/5/1";
        QTest::newRow("a second before the first day")
            << Setup([](Fixture& f) { f.priceChange(kFrom.addDays(-1), QTime(23, 59, 59), 5, 7); }) << "5/7/5/5/1";
        QTest::newRow("selling price only") << Setup([](Fixture& f) { f.priceChange(QDate(2026, 3, 10), QTime(9, 0), 0, 7); })
                                            << "2/7/-/-/1";
        // The February change gives the start cost 4. On 10 March the one at 9:00 wins over the
        // one at 8:00, although that was inserted later, and the April change comes after the end.
        QTest::newRow("the latest of several") << Setup([](Fixture& f) {
            f.priceChange(QDate(2026, 2, 1), QTime(9, 0), 4, 6);
            f.priceChange(QDate(2026, 3, 10), QTime(9, 0), 5, 7);
            f.priceChange(QDate(2026, 3, 10), QTime(8, 0), 9, 9);
            f.priceChange(QDate(2026, 4, 10), QTime(9, 0), 8, 8);
        }) << "5/7/4/5/1";
    }
    void pricesAtBothEnds()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, expected);
        Fixture f;
        f.product(100);
        f.stockLine(100, 1, 1, 50);
        setup(f);
        f.build();
        QCOMPARE(f.prices(), expected);
    }

    // A failure in the price step leaves this workstation's rows empty and
    // says so; another workstation's rows stay.
    void failedBuildLeavesNoRows()
    {
        Fixture f;
        f.product(100);
        f.stockLine(100, 1, 1, 50);
        f.build();
        f.build(kFrom, kTo, 5);
        QCOMPARE(f.rows(4), 1);
        // With the table renamed the price step fails after the quantities have been worked out,
        // so the build has to take back rows it had already made.
        f.db().ddl("ALTER TABLE PRICEHISTORY RENAME TO PRICEHISTORY_AWAY");
        f.build();
        QCOMPARE(f.rows(4), 0);
        QCOMPARE(f.rows(5), 1);
        QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
    }

    void nonMovingStock_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("expected");  // products with rows, their row counts
        const auto d = [](int m, int day) { return QDate(2026, m, day); };
        QTest::newRow("not sold: every line under warehouse 1") << Setup([](Fixture&) {}) << "100:4 300:1";
        // A sale from one pack size in one warehouse takes the whole product off the list, not
        // just that line.
        QTest::newRow("sold on one line") << Setup([&](Fixture& f) { f.move(CashSale, d(3, 5), 1, 100, 10, 2); }) << "300:1";
        // A return is not a sale, so the product still counts as non-moving.
        QTest::newRow("only a return") << Setup([&](Fixture& f) { f.move(PosReturn, d(3, 5), 1); }) << "100:4 300:1";
        QTest::newRow("sold on the last day") << Setup([&](Fixture& f) { f.move(CashSale, kTo, 1); }) << "300:1";
        QTest::newRow("sold the day after") << Setup([&](Fixture& f) { f.move(CashSale, d(4, 1), 1); }) << "100:4 300:1";
        QTest::newRow("dispensed at 23:59 on the last day")
            << Setup([](Fixture& f) { f.dispense(QDateTime(kTo, QTime(23, 59)), 1); }) << "300:1";
        QTest::newRow("dispensed at midnight after") << Setup([](Fixture& f) { f.dispense(QDateTime(kTo.addDays(1), QTime(0, 0)), 1); })
                                                     << "100:4 300:1";
        QTest::newRow("deleted or undispensed script lines") << Setup([](Fixture& f) {
            f.dispense(QDateTime(kTo, QTime(9, 0)), 1, 1);
            f.dispense(QDateTime(kTo, QTime(9, 0)), 1, 0, "N");
        }) << "100:4 300:1";
    }
    void nonMovingStock()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, expected);
        Fixture f;
        f.product(100);
        // Two pack sizes in two warehouses make four lines, the "100:4" of the expected values.
        for (const double pack : {1.0, 10.0})
            for (const int warehouse : {1, 2}) f.stockLine(100, pack, warehouse, 5);
        f.product(300, "2");
        f.stockLine(300, 1, 3, 8);
        f.product(400, "1", QDate(2026, 1, 1));  // discontinued
        f.stockLine(400, 1, 1, 8);
        f.product(11);  // a system code
        f.stockLine(11, 1, 1, 8);
        setup(f);
        AddNonMovingStock(f.db(), {kFrom, kTo, "1", 4}, "0");
        QStringList got;
        auto r = f.db().rows("SELECT PRODUCTCODE, COUNT(*), MIN(WAREHOUSEID), MAX(WAREHOUSEID), MIN(BRANCHNO), MIN(STARTQTY), "
                             "MIN(ENDQTY) FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = 4 GROUP BY PRODUCTCODE ORDER BY PRODUCTCODE");
        while (r.next()) {
            got << QString("%1:%2").arg(r.value(0).toInt()).arg(r.value(1).toInt());
            // The lowest and highest warehouse are both 1, so every row is filed under warehouse
            // 1, although the stock lies in warehouses 2 and 3 as well.
            QCOMPARE(r.value(2).toInt(), 1);
            QCOMPARE(r.value(3).toInt(), 1);
            // The branch is the product's own, not the local branch passed in: product 300 belongs
            // to branch 2.
            QCOMPARE(r.value(4).toString(), r.value(0).toInt() == 300 ? "2" : "1");
            // Stock that did not move has the same quantity at both ends.
            QCOMPARE(r.value(5).toDouble(), r.value(6).toDouble());
        }
        QCOMPARE(got.join(' '), expected);
    }

    // What the branch box removes first: "0" all of this workstation's rows,
    // another number those of the local branch; never another workstation's.
    // A box that is no number changes nothing.
    void nonMovingStockRemovesFirst_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("expected");  // this workstation's branches, the other's row count
        QTest::newRow("0: all of them") << "0" << "1 2|1";
        // Box "7" removes the local branch 1 and not branch 7. The seeded row of branch 9 stays,
        // and products 100 and 300 then add branches 1 and 2.
        QTest::newRow("another number: the local branch's") << "7" << "1 2 9|1";
        QTest::newRow("empty box") << "" << "1 9|1";
        // A number too large for 16 bits is treated like an empty box: nothing is removed, nothing
        // is added, and one message appears.
        QTest::newRow("beyond 16 bits") << "40000" << "1 9|1";
    }
    void nonMovingStockRemovesFirst()
    {
        QFETCH(QString, box);
        QFETCH(QString, expected);
        Fixture f;
        f.product(100);
        f.stockLine(100, 1, 1, 5);
        f.product(300, "2");
        f.stockLine(300, 1, 1, 5);
        // Product 999 only marks rows that were there before: two branches for workstation 4, and
        // one row of workstation 5 that has to survive every box.
        for (const auto& [till, branch] : {std::pair{4, "1"}, std::pair{4, "9"}, std::pair{5, "1"}})
            f.db().execute("INSERT INTO TEMP_STOCKMOVEMENTS (TILLNO, BRANCHNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID) VALUES (?, ?, 999, 1, 1)",
                           {till, QString(branch)});
        AddNonMovingStock(f.db(), {kFrom, kTo, "1", 4}, box);
        QStringList branches;
        auto r = f.db().rows("SELECT DISTINCT BRANCHNO FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = 4 ORDER BY BRANCHNO");
        while (r.next()) branches << r.value(0).toString();
        QCOMPARE(branches.join(' ') + "|" + QString::number(f.rows(5)), expected);
        QCOMPARE(f.env.messages().titles().size(), box == "0" || box == "7" ? 0 : 1);
    }

    // Two workstations build different periods at once on the branch
    // server: the first is held back (its earlier rows are locked) while the
    // second builds; each reads back its own period's figures.
    void twoWorkstationsAtOnce()
    {
        if (!test::onPostgres()) QSKIP("Two workstations at once are a branch server's case (PostgreSQL)");
        Fixture f;
        f.product(100);
        f.stockLine(100, 1, 1, 50);
        f.move(CashSale, QDate(2026, 3, 10), 3);
        f.move(CashSale, QDate(2026, 4, 10), 5);
        // This first build leaves rows of workstation 4 to lock. Without them the lock below would
        // hold nothing and the other process would not wait.
        f.build(kFrom, kTo, 4);
        test::LockHolder holder(f.env);
        holder.db->exec(holder.db->dialect().selectForUpdate("TILLNO", "TEMP_STOCKMOVEMENTS", "TILLNO = 4")).finish();
        QObject parent;
        QProcess* first = test::startTill(f.env, "worker", {{"QM_MOVEMENTS_WORKER", "march"}}, &parent);
        // Only once the other process is seen waiting on the lock does the second build start, so
        // the two builds really overlap.
        QVERIFY(test::waitForLockWaiters(f.db(), 1));
        f.build(QDate(2026, 4, 1), QDate(2026, 4, 30), 5);
        // The lock has to go before the result is awaited, or the other process could never
        // finish.
        holder.release();
        QCOMPARE(test::tillResult(*first), "done");
        // For March the 5 sold in April are added back to both ends, 50 + 5 = 55, and the 3 sold
        // in March to the start, 58. For April the end is the 50 on hand and the start 55.
        QCOMPARE(f.row(100, 1, 1, 4), "58/55/3/0/0");
        QCOMPARE(f.row(100, 1, 1, 5), "55/50/5/0/0");
    }

    // As a private slot it is also called in an ordinary run, where the variable is not set and it
    // skips itself.
    void worker()
    {
        // Runs only as a helper process of the test above: one workstation.
        if (qEnvironmentVariable("QM_MOVEMENTS_WORKER").isEmpty()) QSKIP("helper only");
        // Messages are collected instead of shown, so that a failure in this process travels back
        // to the waiting test as text.
        auto messages = std::make_shared<test::ScriptedMessages>();
        setMessageService(messages);
        auto db = DbConnection::open(DbSettings::load());
        BuildStockMovements(*db, {kFrom, kTo, "1", 4});
        printf("RESULT %s\n", messages->texts().isEmpty() ? "done" : qPrintable(messages->texts().join("; ")));
        // Output to a pipe is buffered, so it is flushed at once for the waiting test to read.
        fflush(stdout);
        db->close();
    }
};

}  // namespace tst_stockmovements

QM_TEST_GUILESS_MAIN(tst_stockmovements::TstStockMovements)
#include "tst_stockmovements.moc"
