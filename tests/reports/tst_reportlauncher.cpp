// The report launcher: the parameter walk over what a template declares, the
// product entry's barcode rules, the history limit, the settings it loads,
// the gross-profit figures of a period, the trading and stock-value reports
// run end to end, and the window driven through its controls.
#include "catalogue/catalogueschema.h"
#include "catalogue/productsearch.h"
#include "core/apperror.h"
#include "core/barcodes.h"
#include "core/dbconnection.h"
#include "core/menuwindows.h"
#include "core/session.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "creditors/expensesschema.h"
#include "pharmacy/pharmacyschema.h"
#include "platform/reporttemplate.h"
#include "reference/referenceschema.h"
#include "reports/deliveredcatalogue.h"
#include "reports/reportlauncher.h"
#include "reports/reportsschema.h"
#include "reports/ui/frmreportsall.h"
#include "reports/ui/module.h"
#include "security/securityschema.h"
#include "stock/stockschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"
#include "transactions/transactionsschema.h"
#include "windowtest.h"
#include "workarea.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace tst_reportlauncher {

using namespace qm;
using namespace qm::reports;

// Transaction types of the delivered reference data.
enum Type { CashSale = 8, GoodsReceived = 9, PosReturn = 14, PurchaseReturn = 18 };

// One list for each TestEnv here, so that the SQL the tests run directly finds its tables
// whichever module declares them: SETUP, TRANSACTIONS, TEMP_STOCKMOVEMENTS, EXPENSEJOURNALS and
// the rest.
QList<SchemaModule> modules()
{
    return {reference::schemaModule(), catalogue::schemaModule(), pos::transactionsSchemaModule(), pharmacy::schemaModule(),
            stock::schemaModule(), reports::schemaModule(), creditors::expensesSchemaModule(), security::schemaModule(),
            tillcash::tradingPeriodsSchemaModule()};
}

// The base request; a test that needs another title or no product changes its own copy. The period
// and till 6 match the rows Shop inserts. The pack size is written "2.50" on purpose: the slot
// must come out as 2.5, which shows that it is handled as a number and not passed on as text.
LauncherRequest request()
{
    LauncherRequest r;
    r.title = "Trading Report";
    r.branchNo = "3";
    r.branchName = "ALL";
    r.from = QDate(2013, 3, 1);
    r.to = QDate(2013, 3, 31);
    r.productId = "1234";
    r.packSize = "2.50";
    r.costInForex = true;
    r.tillNo = 6;
    r.localBranchNo = "3";
    return r;
}

// The values for VAT, cash pickups and exchange rate are the opposite of what loadLauncherSettings
// returns for empty tables (true, true and 1), so a slot filled from defaults instead of from
// these settings would fail the comparison.
LauncherSettings settings()
{
    LauncherSettings s;
    s.isWarehouse = true;
    s.dispensarySectionId = 14;
    s.costWithoutVat = false;
    s.reportingTill = "2";
    s.shop2Name = "Hill Road";
    s.reportCashPickups = false;
    s.exchangeRate = *Rate::parse("1.25");
    return s;
}

// A period's documents, the stock movements of till 6 (and of till 7, which
// does not count) and expenses: sales 100 less a discount of 5 less a return
// of 20; purchases 60 less a return of 10; opening 10 units of a pack of 2
// at 4 = 20; closing 6 units at 5 = 15; expenses 30.
struct Shop {
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    Shop()
    {
        // The history limit is 0, meaning no limit, so the 2013 dates are not moved when a window
        // loads these settings. SHOP2NAME is set because loading a NULL there throws error 94, as
        // settingsLoad shows.
        db().execute("UPDATE SETUP SET DISPENSARYSECTIONID = 0, REPORTINGTILL = 0, SHOP2NAME = '', MAXHISTORYDAYS = 0");
        // Sales and goods received carry their amount in LINETOTAL, the two kinds of return in
        // ACC_PAYMENT, hence the separate total and paid arguments. Quantity is 1 on each line,
        // which matters once the stock movements are rebuilt from these rows. The code is the last
        // parameter but the first value bound.
        const auto line = [&](int type, const QDate& day, double total, double paid, double discount, int code = 100) {
            db().execute("INSERT INTO TRANSACTIONS (PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, LINETOTAL, ACC_PAYMENT, "
                         "DISCOUNTAMOUNT, TIMETRANS, TRANSNO, TILLNO) VALUES (?, 1, 1, ?, 1, ?, ?, ?, ?, 1, 6)",
                         {code, type, total, paid, discount, day});
        };
        // The sale falls on the first day of the period and the return on the last, so both bounds
        // must be inclusive: 100 - 5 - 20 = 75. Leaving out the last day would give 95.
        line(CashSale, QDate(2013, 3, 1), 100, 0, 5);
        line(PosReturn, QDate(2013, 3, 31), 0, 20, 0);
        line(GoodsReceived, QDate(2013, 3, 10), 60, 0, 0);
        line(PurchaseReturn, QDate(2013, 3, 11), 0, 10, 0);
        // One day outside on either side, with amounts large enough to stand out: counting one of
        // them would turn sales of 75 into 1075, counting the money line below would give 575.
        line(CashSale, QDate(2013, 2, 28), 1000, 0, 0);   // before the period
        line(CashSale, QDate(2013, 4, 1), 1000, 0, 0);    // after it
        line(CashSale, QDate(2013, 3, 15), 500, 0, 0, 5);  // a money line, not a product
        // The cost price is fixed at 5 and values the closing quantity, while startCost values the
        // opening one. Quantities are in units and the pack size is 2, so each has to be divided
        // by 2 before it is multiplied by its cost.
        const auto moved = [&](int till, double start, double end, QVariant startCost) {
            db().execute("INSERT INTO TEMP_STOCKMOVEMENTS (TILLNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, STARTQTY, ENDQTY, COSTPRICE, "
                         "STARTCOST) VALUES (?, 100, 2, 1, ?, ?, 5, ?)",
                         {till, start, end, startCost});
        };
        // Opening 10 / 2 * 4 = 20, closing 6 / 2 * 5 = 15. With till 7's row mixed in, the opening
        // would be 2020.
        moved(6, 10, 6, 4);
        moved(7, 1000, 1000, 4);
        // TIMETRANS is the same day in March for each expense, so only EFFECTIVEDATE can tell them
        // apart. The amount is bound before the date, in column order, although the parameters
        // come the other way round.
        const auto expense = [&](int id, const QDate& effective, double amount) {
            db().execute("INSERT INTO EXPENSEJOURNALS (EXPENSEJOURNALID, EXPENSEJOURNALLINENO, EXPENSETYPEID, AMOUNT, EFFECTIVEDATE, "
                         "TIMETRANS) VALUES (?, 1, 1, ?, ?, ?)",
                         {id, amount, effective, QDateTime(QDate(2013, 3, 5), QTime(9, 0))});
        };
        // Takes effect on the last day of the period and must still count: expenses are 30, not 0,
        // and not 129 with the next one.
        expense(1, QDate(2013, 3, 31), 30);
        expense(2, QDate(2013, 4, 1), 99);  // takes effect after the period, though captured in it
    }
};

// Qt Test runs the private slots in the order declared and feeds each test from the function of
// the same name ending in _data. The fixed clock, the session, the preview handler and the window
// openers outlive a single test, so a test that sets one puts it back at its end. That matters
// most for handlers that capture the test's local variables by reference.
class TstReportLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test. The result of windows() is dropped; the call
    // itself is what is wanted.
    void initTestCase() { module().windows(); }

    // The walk over the declared parameters: the slots in declared order,
    // consecutive, names matched in any letter case.
    void slotWalk_data()
    {
        // The column names and types must match the QFETCH lines of slotWalk, since Qt looks the
        // values up by name at run time. A slot reads name;value;true.
        QTest::addColumn<QStringList>("declared");
        QTest::addColumn<QStringList>("range");  // the kept account range: from, to
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("builds");  // stock movement rebuilds
        QTest::newRow("none declared: no slots") << QStringList{} << QStringList{"", ""} << QStringList{} << 0;
        // The output follows the template's order and not a fixed one, and the names come out in
        // capitals. Date values have a blank after the first semicolon and two digits for month
        // and day, and the comparison is exact.
        QTest::newRow("declared order, lower case")
            << QStringList{"to", "From", "branchname", "Branch"} << QStringList{"", ""}
            << QStringList{"TO; date(2013,03,31);true", "FROM; date(2013,03,01);true", "BRANCHNAME;ALL;true", "BRANCH;3;true"} << 0;
        // Names the walk does not fill leave no gap: TO follows FROM directly, although three
        // names stand between them in the declaration.
        QTest::newRow("undeclared names take no slot")
            << QStringList{"FROM", "STMTMSG", "USEACCRANGE", "Mystery", "TO"} << QStringList{"", ""}
            << QStringList{"FROM; date(2013,03,01);true", "TO; date(2013,03,31);true"} << 0;
        QTest::newRow("empty range values as 0") << QStringList{"ACCFROM", "ACCTO"} << QStringList{"", ""}
                                                 << QStringList{"ACCFROM;0;true", "ACCTO;0;true"} << 0;
        // Declared in reverse, so the values must be matched by name: ACCTO takes the second entry
        // of the range although it comes first.
        QTest::newRow("the kept range") << QStringList{"accto", "accfrom"} << QStringList{"100-000", "199-999"}
                                        << QStringList{"ACCTO;199-999;true", "ACCFROM;100-000;true"} << 0;
        // Covers the value formats: booleans as True and False, 2.50 shortened to 2.5, the rate as
        // 1.25. ReportCashPikUps is the one slot here written in mixed case, whatever case the
        // template uses, so its spelling must be kept exactly.
        QTest::newRow("settings and product")
            << QStringList{"ISWAREHOUSE", "DISPENSARYSECTIONID", "COSTINFOREX", "EXCHANGERATE", "PRODUCTID", "PACKSIZE", "COSTWITHOUTVAT",
                           "reportcashpikups", "REPORTINGTILL", "SHOP2NAME", "TILLNO"}
            << QStringList{"", ""}
            << QStringList{"ISWAREHOUSE;True;true", "DISPENSARYSECTIONID;14;true", "COSTINFOREX;True;true", "EXCHANGERATE;1.25;true",
                           "PRODUCTID;1234;true", "PACKSIZE;2.5;true", "COSTWITHOUTVAT;False;true", "ReportCashPikUps;False;true",
                           "REPORTINGTILL;2;true", "SHOP2NAME;Hill Road;true", "TILLNO;6;true"}
            << 0;
        QTest::newRow("OLDSTOCKVALUE rebuilds the work table") << QStringList{"OldStockValue", "TO"} << QStringList{"", ""}
                                                               << QStringList{"OLDSTOCKVALUE;True;true", "TO; date(2013,03,31);true"} << 1;
        // The five figures come directly after TRADING and push BRANCH to seventh place. Their
        // order is sales, opening stock, purchases, closing stock, expenses, which is not the
        // order of the fields in GrossProfit.
        QTest::newRow("TRADING takes five more slots")
            << QStringList{"Trading", "BRANCH"} << QStringList{"", ""}
            << QStringList{"TRADING;True;true", "SALES;75;true", "OPENINGSTOCK;20;true", "PURCHASES;50.5;true", "CLOSINGSTOCK;15;true",
                           "EXPENSES;30;true", "BRANCH;3;true"}
            << 1;
        // Each of the two names asks for its own rebuild; the walk does not remember that the
        // first has already done it, hence 2.
        QTest::newRow("both: built twice") << QStringList{"OLDSTOCKVALUE", "TRADING"} << QStringList{"", ""}
                                           << QStringList{"OLDSTOCKVALUE;True;true", "TRADING;True;true", "SALES;75;true",
                                                          "OPENINGSTOCK;20;true", "PURCHASES;50.5;true", "CLOSINGSTOCK;15;true",
                                                          "EXPENSES;30;true"}
                                           << 2;
    }
    void slotWalk()
    {
        QFETCH(QStringList, declared);
        QFETCH(QStringList, range);
        QFETCH(QStringList, expected);
        QFETCH(int, builds);
        // Counts the calls of the rebuild step. With both steps replaced by lambdas the walk runs
        // without a database, and the count shows which names trigger a rebuild.
        int built = 0;
        LauncherSteps steps;
        steps.buildStockMovements = [&] { ++built; };
        // The members are filled in the order sales, opening stock, closing stock, purchases,
        // expenses. All five amounts differ, so two figures swapped in the slots would show. 50.50
        // also checks that a trailing zero is dropped, giving PURCHASES;50.5.
        steps.grossProfit = [] {
            return GrossProfit{Money(75), Money(20), Money(15), *Money::parse("50.50"), Money(30)};
        };
        QCOMPARE(launcherParameterSlots(declared, request(), settings(), {range[0], range[1]}, steps), expected);
        QCOMPARE(built, builds);
    }

    // PRODUCTID or PACKSIZE before a product was looked up stops the run.
    void productParameterWithoutAProduct()
    {
        // One name in capitals and one in small letters, so the check must ignore case just as the
        // walk does.
        for (const char* name : {"PRODUCTID", "packsize"}) {
            LauncherRequest r = request();
            r.productId.clear();
            r.packSize.clear();
            try {
                // FROM stands first and could be filled, yet the call must still throw: a report
                // is not run with part of its parameters. The steps can stay empty because neither
                // name calls one.
                launcherParameterSlots({"FROM", name}, r, settings(), {}, {});
                QFAIL("no error");
            } catch (const AppError& e) {
                QCOMPARE(e.number(), QStringLiteral("13"));
            }
            // A search left with Esc leaves "0": the run goes on.
            r.productId = "0";
            r.packSize = "0";
            // "0" is a value like any other for the walk and yields one slot; only an empty text
            // raises the error. productEntry checks that the window leaves "0" after a search
            // without a choice.
            QCOMPARE(launcherParameterSlots({name}, r, settings(), {}, {}).size(), 1);
        }
    }

    void barcodeRules_data()
    {
        // The column names are those fetched in barcodeRules. An empty search column cannot be
        // confused with a real result, because no accepted text here is empty.
        QTest::addColumn<bool>("byBarcode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("search");  // empty: refused
        QTest::newRow("by name: as typed") << false << "aspirin" << "aspirin";
        // The same digits as in the in-store row further down, but searching by name: they must
        // pass unchanged and not be cut down to 1234.
        QTest::newRow("by name: digits as typed") << false << "200000001234123" << "200000001234123";
        QTest::newRow("barcode only: a name is refused") << true << "aspirin" << "";
        // This row and the next mark the lower bound: six digits are refused, seven are accepted.
        QTest::newRow("barcode only: six digits are refused") << true << "123456" << "";
        QTest::newRow("barcode only: seven digits") << true << "1234567" << "1234567";
        QTest::newRow("EAN-13 as typed") << true << "6001234567890" << "6001234567890";
        // The product code is taken out of the middle and loses its leading zeros: 200000001234123
        // gives 1234. The sticker row must give the same code from a barcode built by
        // MakeStickerBarcode, so building and reading have to agree.
        QTest::newRow("in-store barcode gives its code") << true << "200000001234123" << "1234";
        QTest::newRow("a sticker's barcode") << true << MakeStickerBarcode(1234) << "1234";
        QTest::newRow("in-store barcode with blanks") << true << " 200000001234123 " << "1234";
    }
    void barcodeRules()
    {
        QFETCH(bool, byBarcode);
        QFETCH(QString, typed);
        QFETCH(QString, search);
        // The result holds either the text to search for or a refusal with its message and title.
        // Reading the wrong alternative with std::get would throw, so the refusal rows check which
        // one is held first.
        const auto r = productSearchText(typed, byBarcode);
        if (search.isEmpty()) {
            QVERIFY(std::holds_alternative<ProductRefusal>(r));
            QCOMPARE(std::get<ProductRefusal>(r).text, "Barcode not valid. Search Using Supplier's Barcode");
            QCOMPARE(std::get<ProductRefusal>(r).title, "Search Error");
        } else {
            // Blanks around the returned text are ignored here, so a row does not show whether
            // productSearchText removes them itself.
            QCOMPARE(std::get<QString>(r).trimmed(), search);
        }
    }

    void historyLimit_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("limited");
        const QDate trading(2013, 1, 31);
        Q_UNUSED(trading);
        // The limit is counted back from 31 January 2013, the day passed in historyLimit: less 30
        // days it is 1 January. An earlier date is moved to that day; the next two rows show that
        // the day itself and later dates are left alone.
        QTest::newRow("30 days: moved up") << 30 << QDate(2012, 12, 1) << QDate(2013, 1, 1);
        QTest::newRow("30 days: the limit itself stays") << 30 << QDate(2013, 1, 1) << QDate(2013, 1, 1);
        QTest::newRow("30 days: later stays") << 30 << QDate(2013, 1, 20) << QDate(2013, 1, 20);
        // Zero switches the limit off, and class 1 gets there because loadLauncherSettings returns
        // 0 for it. A negative number must do the same and not place the limit in the future.
        QTest::newRow("no limit (class 1)") << 0 << QDate(2012, 12, 1) << QDate(2012, 12, 1);
        QTest::newRow("negative: no limit") << -5 << QDate(2010, 1, 1) << QDate(2010, 1, 1);
    }
    void historyLimit()
    {
        QFETCH(int, days);
        QFETCH(QDate, date);
        QFETCH(QDate, limited);
        QCOMPARE(limitToHistory(date, days, QDate(2013, 1, 31)), limited);
    }

    // The settings as they load: class 1 has no history limit; an empty
    // shop-two name stops the load, what was read before it stays.
    void settingsLoad()
    {
        test::TestEnv env(modules());
        auto& db = env.db();
        db.execute("UPDATE SETUP SET ISWAREHOUSE = 1, DISPENSARYSECTIONID = 4, COSTWITHOUTVAT = 0, REPORTINGTILL = 2, SHOP2NAME = 'Two', "
                   "MAXHISTORYDAYS = 30, USEFOREXFACTOR = 1, SEARCHBYBARCODE = 1, REPORTCASHPICKUPS = 0");
        db.execute("UPDATE CONTROLS SET EXCHANGERATE = 1.5");
        // The second argument is the user's class. The same database is read again below with
        // class 1, so the difference between 30 and 0 days comes from the class alone.
        const LauncherSettings s = loadLauncherSettings(db, 2);
        QVERIFY(s.isWarehouse);
        QCOMPARE(s.dispensarySectionId, qint64(4));
        QVERIFY(!s.costWithoutVat);
        QCOMPARE(s.reportingTill, "2");
        QCOMPARE(s.shop2Name, "Two");
        QCOMPARE(s.maxHistoryDays, 30);
        QVERIFY(s.useForexFactor);
        QVERIFY(s.searchByBarcode);
        QVERIFY(!s.reportCashPickups);
        QCOMPARE(s.exchangeRate, *Rate::parse("1.5"));
        QCOMPARE(loadLauncherSettings(db, 1).maxHistoryDays, 0);

        // A NULL in an existing row is an error, unlike a missing row: further down SETUP is
        // emptied altogether and the load succeeds with defaults.
        db.execute("UPDATE SETUP SET SHOP2NAME = NULL");
        try {
            loadLauncherSettings(db, 2);
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), QStringLiteral("94"));
        }
        db.execute("DELETE FROM SETUP");
        db.execute("DELETE FROM CONTROLS");
        // Without rows the defaults apply: cost without VAT and cash pickups both true, and a rate
        // of 1. The first half of the test loaded false, false and 1.5, so the two cases cannot
        // pass for each other.
        const LauncherSettings none = loadLauncherSettings(db, 2);
        QVERIFY(none.costWithoutVat);
        QVERIFY(none.reportCashPickups);
        QCOMPARE(none.exchangeRate, Rate(1));
    }

    // The branch list: the local branch, "ALL", then the others by name.
    void branchList()
    {
        test::TestEnv env(modules());
        auto& db = env.db();
        // Removes the branches already there, so that the expected list can be compared as a
        // whole.
        db.execute("DELETE FROM BRANCHES");
        db.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME) VALUES (1, 'Main Street'), (2, 'Zeta Park'), (3, 'Hill Road')");
        // Hill Road is number 3 and Zeta Park number 2, so the order shows sorting by name and not
        // by number. The local branch stands first and is not repeated among the others.
        QCOMPARE(launcherBranchNames(db, "1", "Main Street"), (QStringList{"Main Street", "ALL", "Hill Road", "Zeta Park"}));
    }

    // The five figures of a period against the sums by hand.
    void grossProfitOfAPeriod()
    {
        Shop shop;
        // Called directly, grossProfit reads the stock movements as Shop inserted them, without a
        // rebuild. That is why the stock figures are 20 and 15 here but 18 and 18 in
        // tradingAndStockValueReports.
        const GrossProfit g = grossProfit(shop.db(), QDate(2013, 3, 1), QDate(2013, 3, 31), 6);
        QCOMPARE(g.sales.toString(2), "75.00");
        QCOMPARE(g.purchases.toString(2), "50.00");
        QCOMPARE(g.openingStock.toString(2), "20.00");
        QCOMPARE(g.closingStock.toString(2), "15.00");
        QCOMPARE(g.expenses.toString(2), "30.00");
        // A period with nothing in it: five zeros.
        const GrossProfit none = grossProfit(shop.db(), QDate(2020, 1, 1), QDate(2020, 1, 31), 9);
        // Both the period and till 9 are without rows. The till matters too, because the stock
        // figures are picked by till: with till 6 the opening stock would not be zero.
        for (const Money& m : {none.sales, none.openingStock, none.closingStock, none.purchases, none.expenses}) QVERIFY(m.isZero());
    }

    // The delivered trading report from the catalogue to its preview: the
    // work table rebuilt for this workstation, the figures in their slots
    // and on the page. The stock-value report reads this workstation's rows.
    void tradingAndStockValueReports()
    {
        Shop shop;
        // The launcher finds the template file for a title through this catalogue, so it must be
        // written before the first report is prepared.
        shop.env.writeFile("QuillomartReports.ini", deliveredCatalogue());
        shop.db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (100, 'Soap')");
        // 8 units in stock now, at a cost of 2. One unit was sold on 1 April, after the period, so
        // 9 were there at the end of March. Within March the sale, the return, the receipt and the
        // purchase return of one unit each cancel out, so there were 9 at the start as well.
        shop.db().execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE) VALUES (100, 1, 1, 8, 2, 3)");
        QStringList previews;
        // Takes the finished page as HTML instead of letting a preview appear. The list is
        // captured by reference, so the handler has to be cleared before the test returns.
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& html) { previews << html; });
        QString file;
        // Preparing picks the template, rebuilds the work table and fills the slots, but shows
        // nothing; the page comes from runLauncherReport. The last argument is read as well as
        // written: it keeps its old value when the title is not found.
        const PreparedReport trading = prepareLauncherReport(shop.db(), request(), settings(), file);
        QCOMPARE(file, "Trading.rpt");
        QVERIFY(trading.fields.contains("SALES;75;true"));
        QVERIFY(trading.fields.contains("PURCHASES;50;true"));
        QVERIFY(trading.fields.contains("EXPENSES;30;true"));
        // The build replaced till 6's rows with the stock line's (the money
        // line's system code moves no stock); till 7's stay.
        QCOMPARE(shop.db().scalar("SELECT COUNT(*) FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = 6").toInt(), 1);
        QCOMPARE(shop.db().scalar("SELECT COUNT(*) FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = 7").toInt(), 1);
        runLauncherReport(shop.db(), trading);
        QCOMPARE(previews.size(), 1);
        QVERIFY2(previews[0].contains("Trading Report"), qPrintable(previews[0]));
        QVERIFY2(previews[0].contains("75.00"), qPrintable(previews[0]));  // sales
        // Gross profit 25: 75 less the cost of sales, 18 + 50 - 18 (the
        // rebuilt line: 9 units at 2 at both ends).
        QVERIFY(previews[0].contains("25.00"));
        // 18 and not the 20 and 15 that Shop inserted: the rebuild has to run before the figures
        // are read, or the report would print the old rows.
        QVERIFY(trading.fields.contains("OPENINGSTOCK;18;true"));
        QVERIFY(trading.fields.contains("CLOSINGSTOCK;18;true"));
        QVERIFY(shop.env.messages().boxes.isEmpty());

        LauncherRequest r = request();
        r.title = "Stock Value";
        const PreparedReport value = prepareLauncherReport(shop.db(), r, settings(), file);
        QCOMPARE(file, "StockValue.rpt");
        runLauncherReport(shop.db(), value);
        QCOMPARE(previews.size(), 2);
        QVERIFY2(previews[1].contains("Soap"), qPrintable(previews[1]));

        // A title the catalogue does not name keeps the previous file.
        r.title = "No Such Report";
        // Only the effect on file is checked: it still holds the name left by the stock-value run.
        prepareLauncherReport(shop.db(), r, settings(), file);
        QCOMPARE(file, "StockValue.rpt");
        ReportTemplate::setPreviewHandler({});
    }

    // Nothing calls it: the report control set up for the fixed template,
    // the preview maximised, no slot and no run.
    void grnBatchListIsSetUpOnly()
    {
        test::TestEnv env(modules());
        const ReportControl c = PrintGRNBatchList(env.db());
        // Only the end of the path is compared, so the folder before it may be anything.
        QVERIFY(c.reportFileName().endsWith("KvorReps/GRNBatchList.rpt"));
        QVERIFY(c.discardSavedData());
        QVERIFY(c.previewWindow().maximised);
        QVERIFY(c.destination() == ReportControl::Destination::Preview);
    }

    // The window: the menu's opening sets caption, titles, enabled and shown
    // fields; Preview prepares the run and the timer shows it; closing
    // before the tick cancels it.
    void windowOpensPreviewsAndCancels()
    {
        Shop shop;
        shop.env.writeFile("QuillomartReports.ini", deliveredCatalogue());
        shop.db().execute("DELETE FROM BRANCHES");
        shop.db().execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME) VALUES (3, 'Main Street'), (4, 'Hill Road')");
        // Fixes today for the window, so that its dates do not depend on the day the test runs. It
        // is released at the end, since other tests set a day of their own.
        Clock::setFixed(QDateTime(QDate(2013, 3, 31), QTime(10, 0)));
        Session s;
        s.user.id = 1;
        s.tillNo = 6;
        s.branch.branchNo = "3";
        s.branch.name = "Main Street";
        // The session must be open before the window is, because the window takes the user, till
        // and local branch from it.
        beginSession(s);
        WindowRegistry::instance().installAsOpener();
        QStringList previews;
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& html) { previews << html; });

        // showProduct is left unset here, so the product box must stay hidden; the second opening
        // below turns it on.
        ReportsOpening o;
        o.caption = "Stocking Reports";
        o.section = "[STOCK]";
        o.titles = {"Stock Value", "Trading Report"};
        o.datesEnabled = true;
        o.branchEnabled = false;
        WindowRegistry::instance().showHandingOver(kReportsAll, o);
        QCoreApplication::processEvents();
        auto* w = WindowRegistry::instance().window<frmReportsAll>("frmReportsAll");
        QCOMPARE(w->windowTitle(), "Stocking Reports");
        auto* list = test::control<ui::PopupComboBox>(*w, "cboRepName");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentText(), "Stock Value");
        QVERIFY(!test::control<ui::PopupComboBox>(*w, "cboBranchName")->isEnabled());
        QCOMPARE(test::control<ui::PopupComboBox>(*w, "cboBranchName")->itemText(1), "ALL");
        // The number stays 0 until the branch list has been left once;
        // branchNumberAndHistoryInTheWindow covers that step.
        QCOMPARE(test::control<QLineEdit>(*w, "txtBranchNo")->text(), "0");
        QVERIFY(!test::control<QLineEdit>(*w, "txtProduct")->isVisible());

        list->setCurrentIndex(1);
        test::control<QDateEdit>(*w, "dtpSDate")->setDate(QDate(2013, 3, 1));
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdLoad"), Qt::LeftButton);
        // The click only prepares: the run waits in pending() and the preview list is still empty
        // until the timer fires after 1500 ms.
        QVERIFY(w->pending().has_value());
        QVERIFY(w->refreshTimer()->isActive());
        QCOMPARE(w->refreshTimer()->interval(), 1500);
        QVERIFY(previews.isEmpty());
        // Waits for the tick, with 5 seconds as a generous ceiling over the 1.5 seconds needed.
        QTRY_COMPARE_WITH_TIMEOUT(previews.size(), 1, 5000);
        QVERIFY(previews[0].contains("Trading Report"));
        // The tick takes the prepared run away, so that a report is shown once for each click.
        QVERIFY(!w->pending().has_value());

        // Product history: the product box shows, the other states stay.
        ReportsOpening history;
        // Dates and branch are left without a value in this opening, which means no change rather
        // than disabled. The branch list is still disabled from the first opening, and the same
        // window object is used again.
        history.caption = "Product History Reports";
        history.titles = {"Stock Value"};
        history.showProduct = true;
        WindowRegistry::instance().showHandingOver(kReportsAll, history);
        QCoreApplication::processEvents();
        QCOMPARE(w->windowTitle(), "Product History Reports");
        QVERIFY(test::control<QLineEdit>(*w, "txtProduct")->isVisible());
        QVERIFY(!test::control<ui::PopupComboBox>(*w, "cboBranchName")->isEnabled());

        // Closed before the tick: nothing shows.
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdLoad"), Qt::LeftButton);
        QVERIFY(w->refreshTimer()->isActive());
        // Closes the window while the timer is running. The pointer w is not used after this.
        WindowRegistry::instance().unloadAll();
        // Longer than the 1500 ms interval, so a run that had survived the closing would have
        // added a second preview by now.
        QTest::qWait(1800);
        QCOMPARE(previews.size(), 1);

        ReportTemplate::setPreviewHandler({});
        endSession();
        Clock::setFixed({});
    }

    // Opened from the menu with the branch list disabled, its first control
    // (the stocktake reports, the system logs), in the main window's work
    // area with the keys on the main window's own control before: the window
    // has its keys at once, without a click into it; F12 prepares the run,
    // F7 closes the window. The branch list shows the local branch beside the
    // number 0, as the window loads it (the list is never left to choose).
    void theKeysWithTheBranchListDisabled_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("section");
        // Whether the opening states the date fields at all. Either way they must be usable, since
        // the start date is expected to take the keys.
        QTest::addColumn<bool>("datesNamed");
        QTest::newRow("stocktake reports") << "StockTake Reports" << "[STOCKTAKE]" << false;
        QTest::newRow("system logs") << "System Logs" << "[SYSTEMLOGS]" << true;
    }
    void theKeysWithTheBranchListDisabled()
    {
        QFETCH(QString, caption);
        QFETCH(QString, section);
        QFETCH(bool, datesNamed);
        Shop shop;
        shop.env.writeFile("QuillomartReports.ini", deliveredCatalogue());
        shop.db().execute("DELETE FROM BRANCHES");
        shop.db().execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME) VALUES (3, 'Main Street'), (4, 'Hill Road')");
        Session s;
        s.user.id = 1;
        s.tillNo = 6;
        s.branch.branchNo = "3";
        s.branch.name = "Main Street";
        beginSession(s);
        QStringList previews;
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& html) { previews << html; });
        {
            // The work area lives in an inner block, so it is gone before the wait for the tick
            // below.
            test::WorkArea area;
            // Keyboard focus exists only in an active window; without this the focus checks below
            // would mean nothing.
            QVERIFY(area.active);
            auto* mainsOwn = new QPushButton("Tool", &area.main);
            area.main.setMenuWidget(mainsOwn);
            // Puts the focus outside the report window first, so the window has to take it over
            // and cannot have it by chance.
            mainsOwn->setFocus();
            WindowRegistry::instance().installAsOpener();
            ReportsOpening o{caption, section, {"Stock Value"}, std::nullopt, false};
            if (datesNamed) o.datesEnabled = true;
            // Goes through the installed opener, as a menu entry does, and not directly to the
            // registry as the test above.
            showWindow(kReportsAll, o);
            QApplication::processEvents();
            auto* w = WindowRegistry::instance().window<frmReportsAll>("frmReportsAll");
            auto* branch = test::control<ui::PopupComboBox>(*w, "cboBranchName");
            QVERIFY(!branch->isEnabled());
            QCOMPARE(branch->currentText(), "Main Street");
            QCOMPARE(test::control<QLineEdit>(*w, "txtBranchNo")->text(), "0");
            QWidget* keys = QApplication::focusWidget();
            QVERIFY2(keys && w->isAncestorOf(keys), keys ? qPrintable(keys->objectName()) : "no control has the keys");
            QCOMPARE(keys, test::control<QWidget>(*w, "dtpSDate"));  // the first control that takes them
            // The key is sent to the control in focus and not to the window, so the window must
            // react to F12 pressed in one of its child controls.
            QTest::keyClick(keys, Qt::Key_F12);
            QVERIFY(w->pending().has_value());
            QVERIFY(w->pending()->fields.contains("BRANCHNAME;Main Street;true"));
            // The focus is asked for again, because preparing the run may have moved it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
            // processEvents does not carry out deletions requested with deleteLater, so they are
            // delivered explicitly before checking that the window is gone from both the registry
            // and the work area.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!WindowRegistry::instance().loaded("frmReportsAll"));
            QVERIFY(area.mdi->subWindowList().isEmpty());
            setWindowOpener(nullptr);
        }
        QTest::qWait(1800);  // closed before the tick: nothing shows
        QVERIFY(previews.isEmpty());
        QVERIFY2(shop.env.messages().boxes.isEmpty(), qPrintable(shop.env.messages().texts().join(" | ")));
        ReportTemplate::setPreviewHandler({});
        endSession();
    }

    // Leaving the branch list gives the chosen branch's number ("ALL" and
    // no branch: the local one); leaving a date holds it to the history
    // limit of users other than class 1; Preview holds both again.
    void branchNumberAndHistoryInTheWindow()
    {
        Shop shop;
        shop.db().execute("DELETE FROM BRANCHES");
        shop.db().execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME) VALUES (3, 'Main Street'), (4, 'Hill Road')");
        // Replaces the 0 set by Shop, and must come before the window opens, which is when the
        // settings are loaded.
        shop.db().execute("UPDATE SETUP SET MAXHISTORYDAYS = 30");
        shop.env.writeFile("QuillomartReports.ini", deliveredCatalogue());
        Clock::setFixed(QDateTime(QDate(2013, 1, 31), QTime(10, 0)));
        // The id 1 is not the class: the window must load a limit of 30 days, which class 1 would
        // not get.
        Session s;
        s.user.id = 1;
        s.tillNo = 6;
        s.branch.branchNo = "3";
        s.branch.name = "Main Street";
        beginSession(s);
        WindowRegistry::instance().installAsOpener();
        WindowRegistry::instance().showHandingOver(kReportsAll, ReportsOpening{"Stocking Reports", "[STOCK]", {"Stock Value"}, true, true});
        QCoreApplication::processEvents();
        auto* w = WindowRegistry::instance().window<frmReportsAll>("frmReportsAll");
        QCOMPARE(w->settings().maxHistoryDays, 30);
        auto* branch = test::control<ui::PopupComboBox>(*w, "cboBranchName");
        auto* number = test::control<QLineEdit>(*w, "txtBranchNo");
        auto* from = test::control<QDateEdit>(*w, "dtpSDate");
        auto* to = test::control<QDateEdit>(*w, "dtpEDate");
        const struct {
            const char* name;
            const char* number;
        } cases[] = {{"Hill Road", "4"}, {"ALL", "3"}, {"Main Street", "3"}};
        // The number is set when the list loses the focus, so each pass enters it, chooses and
        // moves to the date. Hill Road comes first and leaves 4 behind, which makes the 3 for ALL
        // a real change back to the local branch.
        for (const auto& c : cases) {
            branch->setFocus();
            branch->setCurrentText(c.name);
            from->setFocus();
            QCOMPARE(number->text(), QString(c.number));
        }
        from->setDate(QDate(2012, 12, 1));
        to->setFocus();
        QCOMPARE(from->date(), QDate(2013, 1, 1));  // moved up, no message
        // The focus is in the end date at this point, so the start date is changed without being
        // left, and Preview itself has to correct it. Both dates lie before the limit and end on 1
        // January, a period of one day.
        from->setDate(QDate(2012, 11, 1));
        to->setDate(QDate(2012, 12, 15));
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdLoad"), Qt::LeftButton);
        QCOMPARE(from->date(), QDate(2013, 1, 1));
        QCOMPARE(to->date(), QDate(2013, 1, 1));
        QVERIFY2(shop.env.messages().boxes.isEmpty(), qPrintable(shop.env.messages().texts().join(" | ")));

        WindowRegistry::instance().unloadAll();
        endSession();
        Clock::setFixed({});
    }

    // Enter in the product box: the barcode rule, the search handed the
    // text (discontinued products included), the chosen product's code,
    // pack size and name; Esc empties the box and sets "0".
    void productEntry()
    {
        test::TestEnv env(modules());
        env.db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (1234, 'Cough Syrup')");
        // This test does without Shop, so it sets the same SETUP columns itself, with barcode
        // search switched on.
        env.db().execute("UPDATE SETUP SET SEARCHBYBARCODE = 1, DISPENSARYSECTIONID = 0, REPORTINGTILL = 0, SHOP2NAME = '', MAXHISTORYDAYS = 0");
        Session s;
        s.user.id = 1;
        s.tillNo = 6;
        s.branch.branchNo = "1";
        s.branch.name = "Main Street";
        beginSession(s);
        WindowRegistry::instance().installAsOpener();
        QStringList searched;
        // What the search window will hand back; without a value it behaves as if left with Esc.
        std::optional<catalogue::ChosenStockLine> answer;
        // Receives what the launcher hands to the search window. It is a QObject because that is
        // what the hand-over is given, and InputOf is the interface through which the search text
        // arrives.
        struct Inputs : QObject, ui::InputOf<catalogue::ProductSearch> {
            QStringList* texts = nullptr;
            void takeInput(const catalogue::ProductSearch& p) override
            {
                QVERIFY(p.includeDiscontinued);
                *texts << p.text;
            }
        } inputs;
        inputs.texts = &searched;
        // Takes the place of opening the product search: it passes the input on at once and calls
        // back only if an answer is set. It captures local variables by reference and is therefore
        // removed before the test ends.
        setWindowResultOpener([&](const QString& name, const InputHandOver& handOver, const ResultHandBack& back) {
            QCOMPARE(name, "frmProdSearch");
            if (handOver) handOver(&inputs);
            if (answer && back) {
                test::AnswerWindow<catalogue::ChosenStockLine> a(*answer);
                back(&a);
            }
        });
        WindowRegistry::instance().showHandingOver(kReportsAll, ReportsOpening{"Product History Reports", "[PRODUCTHISTORY]", {}, {}, {}, true});
        QCoreApplication::processEvents();
        auto* w = WindowRegistry::instance().window<frmReportsAll>("frmReportsAll");
        auto* box = test::control<QLineEdit>(*w, "txtProduct");

        box->setText("cough");
        // Called directly instead of pressing Enter. With barcode search on, a name is refused
        // with a message before the search window is opened, so searched stays empty.
        w->enterProduct();
        QCOMPARE(env.messages().texts(), QStringList{"Barcode not valid. Search Using Supplier's Barcode"});
        QVERIFY(searched.isEmpty());

        // The fourth value is the pack size, which must reach txtPackSize as 100.
        answer = catalogue::ChosenStockLine{1234, "Cough Syrup", "", "100", 1};
        box->setText("200000001234123");
        w->enterProduct();
        // The search receives 1234, the code taken from the in-store barcode, and not the digits
        // typed.
        QCOMPARE(searched, QStringList{"1234"});
        QCOMPARE(box->text(), "Cough Syrup");
        QCOMPARE(test::control<QLineEdit>(*w, "txtProductID")->text(), "1234");
        QCOMPARE(test::control<QLineEdit>(*w, "txtPackSize")->text(), "100");

        // A valid EAN-13 follows, so the rule lets it through and the search opens; the cleared
        // box and the two zeros therefore come from leaving the search, not from a refusal.
        answer.reset();
        box->setText("6001234567890");
        w->enterProduct();
        QCOMPARE(box->text(), "");
        QCOMPARE(test::control<QLineEdit>(*w, "txtProductID")->text(), "0");
        QCOMPARE(test::control<QLineEdit>(*w, "txtPackSize")->text(), "0");

        setWindowResultOpener({});
        WindowRegistry::instance().unloadAll();
        endSession();
    }
};

}  // namespace tst_reportlauncher

// The test class with its Q_OBJECT is defined in a .cpp, so the code moc generates for it is
// included below, where the class is complete.
QM_TEST_MAIN(tst_reportlauncher::TstReportLauncher)
#include "tst_reportlauncher.moc"
