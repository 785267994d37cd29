// The direct stock enquiry on another branch: the branch's structured
// connection settings, and a search on a second database that the test makes
// (a second SQLite file, or a second database on the PostgreSQL server).
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/apperror.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "pos/otherbranchenquiry.h"
#include "sale/productfinder.h"
#include "reference/referenceschema.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>

namespace tst_otherbranch {

using namespace qm;
using namespace qm::pos;

// It is a base class because C++ constructs bases before members: the session is reset before a
// derived fixture such as Branches builds its databases. As a step in the derived constructor's
// body it would run only after they were made.
struct FreshGlobals {
    FreshGlobals() { test::resetTestSession(); }
};

// The second database gets a folder of its own.
QString branchFolder(const test::TestEnv& env)
{
    // The folder lies inside the environment's own folder and is created at once. Since this runs
    // inside a member initialiser, the environment passed in must already be constructed.
    const QString folder = env.file(QStringLiteral("branch2"));
    QDir().mkpath(folder);
    return folder;
}

// The workstation's own database (branch 1) and branch 2's database, with
// the branch rows pointing there.
struct Branches : FreshGlobals {
    // The initialisers run in the order the members are declared, so env exists when
    // branchFolder(env) is evaluated for the second database. Both databases get the same three
    // schema modules. The body then sets up the workstation's side and fills the branch last.
    Branches()
        : env({reference::schemaModule(), catalogue::schemaModule(), stock::schemaModule()}),
          other(branchFolder(env), {reference::schemaModule(), catalogue::schemaModule(), stock::schemaModule()})
    {
        // The tests write BranchLogins.ini into this folder, and branchPassword looks it up from
        // the program folder, so the two must be the same.
        Workstation::setProgramFolder(env.folder());
        // Branch 1 becomes the home branch, which is why "Home" is absent from the list of other
        // branches.
        test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
        const DbSettings& o = other.settings();
        // The text has to use the keys parseBranchConnection accepts. It carries no password,
        // because the parser refuses one in the shared settings.
        settings = o.driver == QLatin1String("QSQLITE")
                       ? QStringLiteral("DRIVER=QSQLITE;DATABASE=%1").arg(o.sqlitePath())
                       : QStringLiteral("DRIVER=QPSQL; HOST=%1; PORT=%2; DATABASE=%3; USER=%4").arg(o.server).arg(o.port).arg(o.database, o.user);
        // The password goes into the login file under the branch number, here 2. A database
        // without a password needs no file.
        if (!o.password.isEmpty()) env.writeFile(QStringLiteral("BranchLogins.ini"), "2=" + o.password.toLatin1() + "\r\n");
        DbConnection& d = env.db();
        d.execute(QStringLiteral("DELETE FROM BRANCHES"));
        // Each row serves a case: 1 is home, 2 can be reached, 3 has a "%" in its name and a path
        // that cannot be opened, and 4 has no settings at all.
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, CONSETTINGS) VALUES (1, 'Home', NULL), (2, 'Mutare', ?), "
                                 "(3, 'Gweru 50%', 'DRIVER=QSQLITE;DATABASE=/nowhere/none.db'), (4, 'Bulawayo', NULL)"),
                  {settings});
        // Section 5 is the one the search leaves out. With the forex factor and rounding both off,
        // the listed price is the stock line's own selling price; the forex tests switch the
        // factor on themselves.
        d.execute(QStringLiteral("UPDATE SETUP SET DISPENSARYSECTIONID = 5, USEFOREXFACTOR = 0, ROUNDOFFPRICE = 0"));
        d.execute(QStringLiteral("DELETE FROM TAXCODES"));
        // The rate is 15 here and 0 in the branch's database, so a computed price tells which of
        // the two tables was used.
        d.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'V')"));
        fillBranch();
    }
    // Branch 2's shop: what is listed and what never is.
    void fillBranch()
    {
        // This is an ordinary writable connection, since the one openBranchDatabase gives refuses
        // changes.
        const auto b = DbConnection::open(other.settings());
        // Department 2 lies in the dispensary section 5 and department 3 in no section. Department
        // 9, which product 107 names, is left out on purpose.
        b->execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID) VALUES (1, 'Shop', 2), (2, 'Dispensary', 5), "
                                  "(3, 'Loose', NULL)"));
        b->execute(QStringLiteral("DELETE FROM TAXCODES"));
        b->execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 0, 'V')"));
        // Most rows test one reason for being left out: 104 is discontinued, 105 is in the
        // dispensary, 107 has no department, 108 gets no stock line, 5 is a code below 10, and 109
        // does not match "soap". The read-only test counts these ten rows, so adding one changes
        // its expected number.
        const QString products = QStringLiteral(
            "INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, UNITOFMEASURE, DEPTID, TAXCODE, MARKUP, REORDERLEVEL, DISCONTINUEDON) VALUES "
            "(101, 'Soap bar', 'EACH', 1, 1, NULL, 5, NULL), (102, 'Soap liquid', '500ML', 1, 1, 20, 5, NULL), "
            "(103, 'Soap flakes', 'BOX', 1, 1, 0, 5, NULL), (104, 'Soap old', 'EACH', 1, 1, 0, 5, ?), "
            "(105, 'Soap pills', 'EACH', 2, 1, 0, 5, NULL), (106, 'Soap loose', 'EACH', 3, 1, 0, 5, NULL), "
            "(107, 'Soap lost', 'EACH', 9, 1, 0, 5, NULL), (108, 'Soap nostock', 'EACH', 1, 1, 0, 5, NULL), "
            "(5, 'Soap system', 'EACH', 1, 1, 0, 5, NULL), (109, 'Shampoo', 'EACH', 1, 1, 0, 5, NULL)");
        b->execute(products, {QDateTime(QDate(2026, 1, 2), QTime(9, 0))});
        // Product 101 has two pack sizes and so gives two result rows; its pack of 12 has no forex
        // cost. Quantities of 0 and -2 are there to show that such lines are still listed.
        b->execute(QStringLiteral(
            "INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE, COSTINFOREX, BATCHEXPIRY) VALUES "
            "(101, 1, 1, 5, 1200.5, 10, ?), (101, 12, 1, 6, 13000, NULL, NULL), (102, 1, 1, 0, 3.25, 2, NULL), "
            "(103, 1, 1, -2, 4, 1, NULL), (104, 1, 1, 9, 1, 1, NULL), (105, 1, 1, 9, 1, 1, NULL), (106, 1, 1, 9, 1, 1, NULL), "
            "(107, 1, 1, 9, 1, 1, NULL), (5, 1, 1, 9, 1, 1, NULL), (109, 1, 1, 9, 1, 1, NULL)"),
                   {QDate(2027, 3, 31)});
    }
    // The lower-case name finds the row 'Mutare', so the lookup ignores case. The result is
    // dereferenced unchecked, which needs that row to exist. The caller gets its own value and may
    // alter it without touching the table.
    BranchConnection mutare() { return *branchConnection(env.db(), QStringLiteral("mutare")); }
    // Keep env declared before other: the second database's folder is made from env, and members
    // are destroyed in reverse order.
    test::TestEnv env;
    test::FreshDatabase other;
    QString settings;
};

// Qt Test runs the private slots in turn and feeds each test from the _data slot of the same name.
// Tests that need databases build their own Branches, so changes to setup rows or the login file
// do not carry over.
class tst_OtherBranch : public QObject {
    Q_OBJECT
private slots:
    void connectionSettings_data();
    void connectionSettings();
    void branchListAndSettings();
    void searchListsTheBranchStock();
    void forexPricingIsTheWorkstations();
    void forexPriceIsTheFindersPrice();
    void theBranchDatabaseIsReadOnly();
    void unreachableBranch();
    void reorderMarks_data();
    void reorderMarks();
};

void tst_OtherBranch::connectionSettings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed");  // driver|host|port|database|user|timeout, or the refusal
    // Lower-case keys and driver names and spaces after a semicolon are accepted. The time-out is
    // not given, so the expected 10 is the default.
    QTest::newRow("PostgreSQL") << "driver=qpsql; HOST=db2.branch; PORT=5433; DATABASE=mutare; USER=reader"
                                << "QPSQL|db2.branch|5433|mutare|reader|10";
    // A closing semicolon is no empty setting, and the host, port and user may be left out.
    QTest::newRow("SQLite file with a time-out") << "DRIVER=QSQLITE;DATABASE=/srv/b2.db;TIMEOUT=3;" << "QSQLITE|||/srv/b2.db||3";
    QTest::newRow("a driver not allowed") << "DRIVER=QMYSQL;DATABASE=x" << "refused: the driver is not one this workstation opens";
    QTest::newRow("ODBC is not opened") << "DRIVER=QODBC;DATABASE=PHARM" << "refused: the driver is not one this workstation opens";
    QTest::newRow("a password in the shared table") << "DRIVER=QPSQL;DATABASE=x;PASSWORD=s3cret"
                                                    << "refused: a password does not belong in the shared settings";
    QTest::newRow("the old PWD key") << "DRIVER=QPSQL;DATABASE=x;Pwd=s3cret" << "refused: a password does not belong in the shared settings";
    // The refusal names the key in capitals, however it was typed.
    QTest::newRow("an unknown key") << "DRIVER=QPSQL;DATABASE=x;Provider=SQLOLEDB" << "refused: PROVIDER is not a known setting";
    QTest::newRow("no port number") << "DRIVER=QPSQL;DATABASE=x;PORT=80x" << "refused: the port is no port number";
    // Zero lies just below the permitted range of 1 to 60.
    QTest::newRow("a time-out out of range") << "DRIVER=QPSQL;DATABASE=x;TIMEOUT=0" << "refused: the time-out must be 1 to 60 seconds";
    QTest::newRow("a key twice") << "DRIVER=QPSQL;DATABASE=x;DATABASE=y" << "refused: DATABASE is given twice";
    QTest::newRow("no database") << "DRIVER=QPSQL;HOST=h" << "refused: no database";
    // Driver and database are both missing here; the driver is the one reported.
    QTest::newRow("empty settings") << "" << "refused: no driver";
    QTest::newRow("a setting without =") << "DRIVER=QPSQL;mutare" << "refused: a setting without \"=\"";
}

void tst_OtherBranch::connectionSettings()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    QString got;
    try {
        const DbSettings s = parseBranchConnection(text);
        // A port of 0 means none was given and is shown as an empty cell, to match the SQLite row.
        got = QStringList({s.driver, s.server, s.port ? QString::number(s.port) : QString(), s.database, s.user,
                           QString::number(s.timeoutSeconds)})
                  .join('|');
        QVERIFY(s.password.isEmpty());
    } catch (const AppError& e) {
        // Everything after the first ": " is kept, so the expected texts leave out the heading in
        // front of the reason.
        got = QStringLiteral("refused: ") + e.description().section(QStringLiteral(": "), 1);
        // A refused password must not be repeated in the message, which a user may see or a log
        // may keep.
        QVERIFY(!e.description().contains(QLatin1String("s3cret")));
    }
    QCOMPARE(got, parsed);
}

void tst_OtherBranch::branchListAndSettings()
{
    Branches b;
    // The names come sorted and without the home branch. Bulawayo is listed although it has no
    // settings; it is refused only when searched.
    QCOMPARE(otherBranchNames(b.env.db(), session().branch.branchNo), (QStringList{"Bulawayo", "Gweru 50%", "Mutare"}));
    // The name is compared as a value: its "%" is no wildcard.
    QCOMPARE(branchConnection(b.env.db(), QStringLiteral("Gweru 50%"))->branchNo, 3);
    QVERIFY(!branchConnection(b.env.db(), QStringLiteral("Gweru%")));
    QCOMPARE(b.mutare().settings, b.settings);
    // A known branch without settings gives a result with empty text, unlike an unknown name,
    // which gives no result.
    QCOMPARE(branchConnection(b.env.db(), QStringLiteral("Bulawayo"))->settings, QString());
    // Only the first "=" separates number from password, so "4=pw=four" yields "pw=four". Branch 3
    // has no line and yields an empty text.
    b.env.writeFile(QStringLiteral("BranchLogins.ini"), "2=pw-two\r\n4=pw=four\r\n");
    QCOMPARE(branchPassword(4), QStringLiteral("pw=four"));
    QCOMPARE(branchPassword(3), QString());
}

void tst_OtherBranch::searchListsTheBranchStock()
{
    Branches b;
    QVERIFY(!searchOtherBranch(b.env.db(), b.mutare(), QString()));  // an empty product box does nothing

    // The search ignores case and the spaces around the text.
    const auto found = searchOtherBranch(b.env.db(), b.mutare(), QStringLiteral("  soap "));
    QVERIFY(found);
    QVERIFY(!found->formatError);
    // The expected rows also fix the order: by product name, then pack size, so "Soap flakes"
    // (103) comes before "Soap liquid" (102).
    QStringList rows;
    for (const OtherBranchStockRow& r : found->rows) rows << r.cells().join('|');
    // Codes below 10, discontinued products, the dispensary section, a missing
    // department and products without a stock line are left out; a department
    // without a section is not the dispensary's.
    QCOMPARE(rows, (QStringList{"101|Soap bar|EACH|1|5|1,200.50|31/03/2027", "101|Soap bar|EACH|12|6|13,000.00|",
                                "103|Soap flakes|BOX|1|-2|4.00|", "102|Soap liquid|500ML|1|0|3.25|", "106|Soap loose|EACH|1|9|1.00|"}));
    QCOMPARE(found->text, QStringLiteral("soap"));

    // No match still gives a result, with no rows, whereas an empty product box gives no result at
    // all.
    const auto none = searchOtherBranch(b.env.db(), b.mutare(), QStringLiteral("Zz"));
    QVERIFY(none && none->rows.isEmpty());
    // A quote is a literal character, not the end of a string.
    const auto quoted = searchOtherBranch(b.env.db(), b.mutare(), QStringLiteral("Soap' OR '1'='1"));
    QVERIFY(quoted && quoted->rows.isEmpty());
    // "_" stays a wildcard in the name.
    QCOMPARE(searchOtherBranch(b.env.db(), b.mutare(), QStringLiteral("Sh_mp"))->rows.size(), 1);
}

void tst_OtherBranch::forexPricingIsTheWorkstations()
{
    Branches b;
    DbConnection& d = b.env.db();
    // These switches, the rate and the rounding step are set in the workstation's database only.
    d.execute(QStringLiteral("UPDATE SETUP SET USEFOREXFACTOR = 1, ROUNDOFFPRICE = 1"));
    d.execute(QStringLiteral("UPDATE CONTROLS SET EXCHANGERATE = 2, ROUNDOFFACTOR = 0.5"));
    const auto found = searchOtherBranch(d, b.mutare(), QStringLiteral("Soap"));
    QVERIFY(found);
    QStringList prices;
    for (const OtherBranchStockRow& r : found->rows) prices << r.price;
    // Soap bar: cost 10, markup empty (50), this workstation's 15% VAT:
    // 1.5 x 20 x 1.15 = 34.5; no forex cost prices at 0; flakes: 1 x 2 x 1.15
    // = 2.30, up to the next 0.5 step; liquid: 1.2 x 4 x 1.15 = 5.52, up to 6.00;
    // loose (no section) as flakes.
    QCOMPARE(prices, (QStringList{"34.50", "0.00", "2.50", "6.00", "2.50"}));
    QCOMPARE(found->rows[0].expiry, QStringLiteral("31/03/2027"));
    const ForexPricing pricing = readForexPricing(d);
    QVERIFY(pricing.useForexFactor);
    QCOMPARE(pricing.exchangeRate, Rate(2));
    QCOMPARE(pricing.roundOffFactor, *Money::parse(QStringLiteral("0.5")));

    // No usable exchange rate: rate and step fall back to 1.
    d.execute(QStringLiteral("UPDATE CONTROLS SET EXCHANGERATE = 0"));
    // The price is 10 x 1.5 x 1 x 1.15 = 17.25, raised to the next whole step, 18.00. A step still
    // at 0.5 would give 17.50, so this shows that the step falls back too.
    QCOMPARE(searchOtherBranch(d, b.mutare(), QStringLiteral("Soap bar"))->rows[0].price, QStringLiteral("18.00"));
}

void tst_OtherBranch::forexPriceIsTheFindersPrice()
{
    Branches b;
    DbConnection& d = b.env.db();
    // Rounding is off, so the step of 1 set below must have no effect; with it the price would be
    // 18.00.
    d.execute(QStringLiteral("UPDATE SETUP SET USEFOREXFACTOR = 1, ROUNDOFFPRICE = 0"));
    d.execute(QStringLiteral("UPDATE CONTROLS SET EXCHANGERATE = ?, ROUNDOFFACTOR = 1"), {QStringLiteral("1.010725")});
    // Soap bar: 10 x 1.010725 x 1.5 x 1.15 = 17.43500625, shown 17.44. A
    // price rounded to four decimals after each factor came to 17.4349.
    const auto found = searchOtherBranch(d, b.mutare(), QStringLiteral("Soap bar"));
    QVERIFY(found);
    QCOMPARE(found->rows[0].price, QStringLiteral("17.44"));
    // The till's finder shows the same product at the same price.
    FinderRow row;
    // The row repeats the branch's Soap bar by hand, but with the workstation's 15% tax rather
    // than the branch's 0. The markup is not set, as the product has none.
    row.sellingPrice = *Money::parse(QStringLiteral("1200.5"));
    row.costInForex = Money(10);
    row.taxRate = Money(15);
    FinderSettings s;
    s.useForexFactor = true;
    s.exchangeRate = *Rate::parse(QStringLiteral("1.010725"));
    QCOMPARE(fmt::money(ProductFinder::shownPrice(row, s)), found->rows[0].price);
}

void tst_OtherBranch::theBranchDatabaseIsReadOnly()
{
    Branches b;
    const auto remote = openBranchDatabase(b.mutare());
    QCOMPARE(remote->scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS")).toInt(), 10);
    // Two kinds of write are tried, and each must fail with an error rather than do nothing
    // quietly.
    QVERIFY_THROWS_EXCEPTION(AppError, remote->execute(QStringLiteral("DELETE FROM PRODUCTS")));
    QVERIFY_THROWS_EXCEPTION(AppError, remote->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = 0")));
    remote->close();
    // The count is taken again over a fresh connection, so it shows what the database holds and
    // not what the closed connection saw.
    const auto check = DbConnection::open(b.other.settings());
    QCOMPARE(check->scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS")).toInt(), 10);
}

void tst_OtherBranch::unreachableBranch()
{
    Branches b;
    const auto gweru = branchConnection(b.env.db(), QStringLiteral("Gweru 50%"));
    QVERIFY_THROWS_EXCEPTION(AppError, searchOtherBranch(b.env.db(), *gweru, QStringLiteral("Soap")));
    // A branch without settings is refused before anything is opened.
    const auto bulawayo = branchConnection(b.env.db(), QStringLiteral("Bulawayo"));
    QVERIFY_THROWS_EXCEPTION(AppError, searchOtherBranch(b.env.db(), *bulawayo, QStringLiteral("Soap")));
    // A wrong database on the right server: the server's refusal, never the password.
    BranchConnection wrong = b.mutare();
    // Only the settings of the copy change. Its branch number stays 2, so the password written
    // below under "2=" belongs to it.
    const DbSettings& o = b.other.settings();
    wrong.settings = o.driver == QLatin1String("QSQLITE")
                         ? QStringLiteral("DRIVER=QSQLITE;DATABASE=%1").arg(b.env.file(QStringLiteral("gone.db")))
                         : QStringLiteral("DRIVER=QPSQL;HOST=%1;PORT=%2;DATABASE=gone_branch;USER=%3").arg(o.server).arg(o.port).arg(o.user);
    b.env.writeFile(QStringLiteral("BranchLogins.ini"), "2=s3cret-pw\r\n");
    try {
        searchOtherBranch(b.env.db(), wrong, QStringLiteral("Soap"));
        // Without this line a search that wrongly succeeded would pass, since the check stands in
        // the catch block.
        QFAIL("the search should have failed");
    } catch (const AppError& e) {
        QVERIFY(!e.description().contains(QLatin1String("s3cret-pw")));
    }
}

void tst_OtherBranch::reorderMarks_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("mark");
    // Stock equal to the level already asks for a reorder; at 6 against a level of 5 the mark is
    // gone.
    QTest::newRow("at the level with stock") << 5 << 5 << int(ReorderMark::Reorder);
    QTest::newRow("none left") << 5 << 0 << int(ReorderMark::ReorderZero);
    QTest::newRow("below zero") << 5 << -2 << int(ReorderMark::ReorderZero);
    QTest::newRow("above the level") << 5 << 6 << int(ReorderMark::None);
    // Zero stock takes the mark for none left even when the level is 0 too.
    QTest::newRow("level 0, stock 0") << 0 << 0 << int(ReorderMark::ReorderZero);
}

void tst_OtherBranch::reorderMarks()
{
    QFETCH(int, level);
    QFETCH(int, stock);
    QFETCH(int, mark);
    // Both sides are compared as int because the data column holds the enum's value as int.
    QCOMPARE(int(reorderMark(Quantity(level), Quantity(stock))), mark);
}

}  // namespace tst_otherbranch

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QM_TEST_GUILESS_MAIN(tst_otherbranch::tst_OtherBranch)
#include "tst_otherbranch.moc"
