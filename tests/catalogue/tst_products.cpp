// Products, stock lines, departments, sections and the stock list, headless:
// the save's checks in order and what it writes, discontinue and restore,
// look-up by code and bar code, departments with Apply Markup, and paging
// through every stock line.
#include "answering.h"
#include "catalogue/departments.h"
#include "catalogue/products.h"
#include "catalogue/stockview.h"
#include "core/counters.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "fixture.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

namespace tst_products {

using namespace qm;
using namespace qm::catalogue;

// A filled-in form that passes the save's checks with department 5, so that a test changes just
// the field it is about. The code the window loaded is not set here: a form as it comes from here
// means a new product, and a test that updates a product sets loadedCode itself. The reorder level
// is 2 because 1 is already refused.
ProductFields goodFields()
{
    ProductFields f;
    f.productCode = "500";
    f.barCode = "6001234567890";
    f.productName = "Bath Soap";
    f.suppCode = "3";
    f.taxCode = "1";
    f.markUp = "25";
    f.reorderLevel = "2";
    f.reorderQty = "12";
    f.cost = "10.00";
    f.priceB4Tax = "12.50";
    f.selling = "14.38";
    f.forexCost = "";
    f.packSize = "6";
    f.binLocationId = "4";
    f.unitSize = "Each";
    f.linkCode = "LNK1";
    f.strength = "mild";
    f.drugForm = "tab";
    f.drugSchedule = "S0";
    // Left blank on purpose, like the foreign cost and the main product's pack size: a good form
    // may have empty boxes, and the parse turns these into 0.
    f.mainProductId = "";
    f.mainProductPacksize = "";
    f.batchNo = "B-77";
    f.expiry = "31/12/2027";
    return f;
}

// Each test makes its own TestEnv and seeds what it needs, so the tests do not depend on their
// order. The parse test needs no database and makes none. Slots ending in _data fill the table for
// the slot of the same name, which Qt then runs once for each row.
class TstProducts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt runs this after each test function and each data row, also when a check failed and the
    // test returned early. Without it a fixed clock would still be set for the next test, and
    // preparedLookUpsReadAfresh does not set its own.
    void cleanup() { Clock::setFixed({}); }

    // Most rows break two fields: the one the row is named after and one whose check comes later.
    // As the test expects a single message, a row then proves the order of two checks and not just
    // that a check exists. Keep this pairing when adding a row.
    void saveChecksInOrder_data()
    {
        QTest::addColumn<QStringList>("changes");  // field=value pairs applied to good fields
        QTest::addColumn<int>("dept");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");  // -1: none
        // Department 0 stands for none chosen. The name is empty too, yet the department's message
        // must be the one shown.
        QTest::newRow("department first, before an empty name") << QStringList{"productName="} << 0 << "Select Department" << -1;
        QTest::newRow("name") << QStringList{"productName=", "suppCode="} << 5 << "Enter Product Description" << -1;
        QTest::newRow("supplier") << QStringList{"suppCode=", "taxCode=x"} << 5 << "Enter Supplier Code" << -1;
        QTest::newRow("tax code") << QStringList{"taxCode=", "markUp=x"} << 5 << "Enter Numeric Tax Code" << -1;
        // Text that is no number gets a different message from a number above the limit, which the
        // next row covers.
        QTest::newRow("markup") << QStringList{"markUp=abc", "reorderLevel=x"} << 5 << "Enter Valid Markup Percentage" << -1;
        // A scan in the mark-up or the pack size box is refused in its words
        // (a product priced at thousands of millions percent, a pack too
        // large for its column): before the other figures' checks.
        QTest::newRow("a scan as the markup") << QStringList{"markUp=2000000000268", "reorderLevel=x"} << 5
                                              << "Mark Up % must not be above 999.99" << -1;
        // Both figures are numbers above their limits, and the pack size's words come out: its
        // limit is checked before the mark-up's. A pack size that is no number at all is not
        // refused but becomes 1, see parseGivesTheTypedInput.
        QTest::newRow("a scan as the pack size") << QStringList{"packSize=2000000001234", "markUp=2000000000268"} << 5
                                                 << "Pack Size must not be above 99,999" << -1;
        QTest::newRow("reorder level numeric") << QStringList{"reorderLevel=x", "reorderQty=x"} << 5 << "Enter Numeric Reorder level" << -1;
        QTest::newRow("reorder quantity") << QStringList{"reorderQty=", "cost=x"} << 5 << "Enter Numeric Reorder quantity" << -1;
        QTest::newRow("cost") << QStringList{"cost=x", "selling=x"} << 5 << "Cost Price Must be Numeric" << -1;
        // The product number is empty as well, so this row shows that the prices are checked
        // before the number.
        QTest::newRow("selling") << QStringList{"selling=", "productCode="} << 5 << "Selling Price Must be Numeric" << -1;
        // An empty product number is refused in the same words as an empty name. The name is good
        // here, so the message can come only from the number's check, which is ahead of the bin's.
        QTest::newRow("no product number") << QStringList{"productCode=", "binLocationId=x"} << 5 << "Enter Product Description" << -1;
        // Reorder level 1 is a number, so it passes the numeric check above and would fail only at
        // the later check of its value. The bin's message therefore shows that the bin comes
        // between the two.
        QTest::newRow("bin not numeric") << QStringList{"binLocationId=x", "reorderLevel=1"} << 5 << "Select Bin Location" << -1;
        QTest::newRow("bin 0") << QStringList{"binLocationId=0", "reorderLevel=1"} << 5 << "Select Bin Location" << -1;
        // The two reorder level rows are the ones here that expect a field to return to. The lower
        // bound lies above 1: newProductWritesItsRowsInOneGo saves a product with 1.5.
        QTest::newRow("reorder level 1") << QStringList{"reorderLevel=1"} << 5 << "Enter a valid Reorder Level" << int(ProductField::ReorderLevel);
        QTest::newRow("reorder level 0") << QStringList{"reorderLevel=0"} << 5 << "Enter a valid Reorder Level" << int(ProductField::ReorderLevel);
    }
    // Applies a row's changes to a good form, saves it, and expects one refusal with one message
    // and nothing written.
    void saveChecksInOrder()
    {
        QFETCH(QStringList, changes);
        QFETCH(int, dept);
        QFETCH(QString, message);
        QFETCH(int, focus);
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        fixture::seed(env.db());
        ProductFields f = goodFields();
        for (const QString& c : changes) {
            // The value is all that follows the first equals sign, so "productName=" gives an
            // empty text, which is how a row empties a box.
            const QString key = c.section('=', 0, 0), value = c.section('=', 1);
            // A key that is not named in this chain ends up at the bin location. A row that
            // changes another field needs its own branch here first, or it would quietly test the
            // bin.
            QString* target = key == "productName" ? &f.productName : key == "suppCode" ? &f.suppCode : key == "taxCode" ? &f.taxCode
                            : key == "markUp" ? &f.markUp : key == "reorderLevel" ? &f.reorderLevel : key == "reorderQty" ? &f.reorderQty
                            : key == "cost" ? &f.cost : key == "selling" ? &f.selling : key == "productCode" ? &f.productCode
                            : key == "packSize" ? &f.packSize : &f.binLocationId;
            *target = value;
        }
        std::optional<SaveRefusal> refusal;
        QCOMPARE(Products::save(env.db(), f, dept, &refusal), SaveResult::Refused);
        // The whole list is compared, not just its first entry: a save that went on checking after
        // the first refusal would show a second message and fail here.
        QCOMPARE(env.messages().texts(), QStringList{message});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Products Error"));
        QCOMPARE(env.messages().boxes[0].icon, MsgIcon::Warning);
        // The table's -1 becomes an empty optional. The refusal itself must be filled in even when
        // it names no field, since it is read here without a check.
        QCOMPARE(refusal->focus, focus < 0 ? std::nullopt : std::optional<ProductField>(ProductField(focus)));
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), 0);
    }

    // Text the columns cannot hold is refused the same way on every engine
    // (SQLite would keep it, PostgreSQL would refuse it with a server error).
    void saveRefusesTextTheColumnsCannotHold_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // 41 characters is one above the 40 allowed, so the row sits right at the limit. The batch
        // number row does the same with 31 against 30.
        QTest::newRow("name one too long") << "productName" << QString(41, 'n')
                                           << "Product Description is too long: at most 40 characters (41 typed)";
        // The NUL is added as a QChar because a plain literal would end at it when turned into a
        // QString, and the text would reach the save without it.
        QTest::newRow("NUL in the barcode") << "barCode" << QString("600") + QChar(0) + "1" << "Barcode holds a control character (such as a NUL or a line break) that cannot be stored. Type it again without it";
        QTest::newRow("line break in the strength") << "strength" << "5mg\n10mg" << "Strength holds a control character (such as a NUL or a line break) that cannot be stored. Type it again without it";
        QTest::newRow("batch number too long") << "batchNo" << QString(31, 'b') << "Batch No is too long: at most 30 characters (31 typed)";
    }
    void saveRefusesTextTheColumnsCannotHold()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        fixture::seed(env.db());
        ProductFields f = goodFields();
        // As in saveChecksInOrder, a field not named here falls through, this time to the batch
        // number.
        QString* target = field == "productName" ? &f.productName : field == "barCode" ? &f.barCode
                        : field == "strength" ? &f.strength : &f.batchNo;
        *target = value;
        QCOMPARE(Products::save(env.db(), f, 5), SaveResult::Refused);
        QCOMPARE(env.messages().texts(), QStringList{message});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Products Error"));
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), 0);
        // The batch number is the stock line's field and the name the product's, so both tables
        // are counted: a refusal for either one must leave no row in the other.
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM STOCKMAST").toInt(), 0);
    }

    // Saves one new product and reads back the three rows this gives: the product, its stock line
    // and a line in the running stock-take.
    void newProductWritesItsRowsInOneGo()
    {
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        auto& db = env.db();
        fixture::seed(db);
        // With these two values set the save also writes a STOCKTAKES row under number 12.
        // existingLineKeepsQuantityAndPrices leaves them alone and expects no such row.
        db.execute("UPDATE SETUP SET STOCKTAKEPOSRUNNING = 1, CURRENTPOSSTOCKTAKEID = 12");
        // The save takes the user from the session, so 7 must come back as the product's USERID.
        test::editSession([&](Session& edited) { edited.user.id = 7; });
        ProductFields f = goodFields();
        // Between the refused 1 and the 2 of the good form: a level with a fraction is accepted.
        f.reorderLevel = "1.5";
        QCOMPARE(Products::save(db, f, 5), SaveResult::Saved);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(f.forexCost, QString());  // the form's text is never changed
        auto p = db.firstRow("SELECT BARCODE, DEPTID, LOCATIONID, PRODUCTNAME, STRENGTH, FORMCODE, MANUCODE, ALT_PRODUCTNAME, TAXCODE, "
                             "MARKUP, USERID, TIMETRANS, MAINPRODUCTCODE, DISCONTINUEDON FROM PRODUCTS WHERE PRODUCTCODE = 500");
        QVERIFY(p);
        QCOMPARE(p->value(0).toString(), QStringLiteral("6001234567890"));
        QCOMPARE(p->value(1).toInt(), 5);
        QCOMPARE(p->value(2).toInt(), 4);
        // The form holds "mild" and "tab": strength and drug form are stored in capitals.
        QCOMPARE(p->value(4).toString(), QStringLiteral("MILD"));
        QCOMPARE(p->value(5).toString(), QStringLiteral("TAB"));
        QCOMPARE(p->value(6).toInt(), 0);
        QCOMPARE(p->value(7).toString(), QString());
        // The comparison above cannot tell NULL from an empty text, because toString() gives an
        // equal QString for both. The column must hold an empty text, so this is checked apart.
        QVERIFY(!p->value(7).isNull());
        QCOMPARE(p->value(8).toInt(), 1);
        QCOMPARE(Money::fromVariant(p->value(9)), Money(25));
        QCOMPARE(p->value(10).toInt(), 7);
        // The day comes from the fixed clock, which is why the test sets it before saving.
        QCOMPARE(p->value(11).toDate(), QDate(2026, 6, 15));
        QCOMPARE(p->value(12).toInt(), 0);
        QVERIFY(p->value(13).isNull());
        auto s = db.firstRow("SELECT PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, BATCHNO, BATCHEXPIRY, COSTINFOREX "
                             "FROM STOCKMAST WHERE PRODUCTCODE = 500");
        QVERIFY(s);
        QCOMPARE(Quantity::fromVariant(s->value(0)), Quantity(6));
        QCOMPARE(s->value(1).toInt(), 1);
        // A new product's line starts with no stock. The form has no quantity for it, only the
        // pack size, the prices and the batch.
        QCOMPARE(Quantity::fromVariant(s->value(2)), Quantity(0));
        QCOMPARE(Money::fromVariant(s->value(3)), Money(10));
        QCOMPARE(Money::fromVariant(s->value(5)), *Money::parse("14.38"));
        QCOMPARE(s->value(6).toString(), QStringLiteral("B-77"));
        // The form's date is read day first: 31/12/2027 is the last day of December.
        QCOMPARE(s->value(7).toDate(), QDate(2027, 12, 31));
        // No product is asked for because nothing else has written to the table: the first row
        // must be the one made by this save.
        auto t = db.firstRow("SELECT STOCKTAKEID, WAREHOUSEID, PRIORQTY, ACTUALQTY, PACKSIZE, COSTPRICE FROM STOCKTAKES");
        QVERIFY(t);
        QCOMPARE(t->value(0).toInt(), 12);
        QCOMPARE(t->value(1).toInt(), 1);
        QCOMPARE(Quantity::fromVariant(t->value(2)), Quantity(0));
        QCOMPARE(Quantity::fromVariant(t->value(4)), Quantity(6));
    }

    // The form's texts are read once into the typed input, defaults applied.
    void parseGivesTheTypedInput_data()
    {
        QTest::addColumn<QString>("forex");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("bin");
        QTest::addColumn<QString>("mainId");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("expected");  // forex|pack|bin|mainId|mainPack|expiry
        QTest::newRow("as typed") << "2.5" << "6" << "4" << "77" << "31/12/2027" << "2.5|6|4|77|0|2027-12-31";
        // Blank boxes become foreign cost 0, pack size 1, main product 0 and its pack size 0. The
        // untouched date mask gives no date, so the text ends in an empty part after the last bar.
        QTest::newRow("blank boxes take their defaults") << "" << "" << "4" << "" << "__/__/____" << "0|1|4|0|0|";
        // Text that is no number takes the same defaults as a blank box, and 31 February is no
        // date, so the expiry is empty. The bin differs: -3 becomes 1, while 0 or text there is
        // refused, as saveChecksInOrder shows.
        QTest::newRow("a negative bin becomes 1") << "x" << "box" << "-3" << "y" << "31/02/2027" << "0|1|1|0|0|";
        // Thousands separators are accepted, so "1,200" is a pack size of 1200 and not 1.
        QTest::newRow("grouped numbers") << "1,000" << "1,200" << "4" << "0" << "" << "1000|1200|4|0|0|";
    }
    void parseGivesTheTypedInput()
    {
        QFETCH(QString, forex);
        QFETCH(QString, pack);
        QFETCH(QString, bin);
        QFETCH(QString, mainId);
        QFETCH(QString, expiry);
        QFETCH(QString, expected);
        ProductFields f = goodFields();
        f.forexCost = forex;
        f.packSize = pack;
        f.binLocationId = bin;
        f.mainProductId = mainId;
        f.expiry = expiry;
        const auto parsed = Products::parse(f, 5);
        // The parse returns either the typed input or another alternative. This is checked first
        // because std::get throws when the variant holds something else.
        QVERIFY(std::holds_alternative<ProductInput>(parsed));
        const ProductInput& in = std::get<ProductInput>(parsed);
        // The values are joined into one text so that a row of the table can hold them all and a
        // failure shows them together. The fifth part is 0 in all rows, as the good form leaves
        // that box blank.
        const QString got = QStringList{fmt::plain(in.forexCost), QString::number(in.packSize), QString::number(in.binLocationId),
                                        QString::number(in.mainProductId), fmt::plain(in.mainProductPacksize),
                                        in.expiry.toString(Qt::ISODate)}
                                .join('|');
        QCOMPARE(got, expected);
        QCOMPARE(in.productCode, 500);
        QCOMPARE(in.supplierCode, 3);
        // The cast is needed because QCOMPARE wants the same type on both sides.
        QCOMPARE(in.taxCode, int16_t(1));
        QCOMPARE(in.selling, *Money::parse("14.38"));
        QCOMPARE(in.departmentId, 5);
    }

    void aFailedStockLineLeavesNoProductRow()
    {
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        fixture::seed(env.db());
        ProductFields f = goodFields();
        // No box is shown for this text; the save throws instead, and both tables must still be
        // empty afterwards. That holds only while the product and its stock line are written as
        // one unit, so do not split them.
        f.priceB4Tax = "twelve";  // not among the checks: reaches the stock line
        QVERIFY_THROWS_EXCEPTION(AppError, Products::save(env.db(), f, 5));
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), 0);
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM STOCKMAST").toInt(), 0);
    }

    // Saves a loaded product twice: first with the pack size its stock line has, then with another
    // one. The first save must update the line's batch number but not its quantity, prices or
    // expiry; the second must add a line.
    void existingLineKeepsQuantityAndPrices()
    {
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        auto& db = env.db();
        fixture::seed(db);
        fixture::product(db, 500, "Old name");
        // Quantity 40, cost 9 and selling price 13 all differ from what the form carries (cost 99
        // and selling 14.38), so a save that overwrote them would show.
        fixture::line(db, 500, 6, "40", 1, "9", "13");
        db.execute("UPDATE STOCKMAST SET BATCHEXPIRY = ? WHERE PRODUCTCODE = 500", {QDate(2026, 1, 1)});
        // The form has no box for THERACODE, so it must survive the save. The product is
        // discontinued by user 3 on 1 February, while the session's user is 7 and the clock says
        // 15 June, so a change to either stamp would be seen.
        db.execute("UPDATE PRODUCTS SET THERACODE = 'T9', DISCONTINUEDON = ?, USERID = 3, TIMETRANS = ? WHERE PRODUCTCODE = 500",
                   {QDateTime(QDate(2026, 2, 2), QTime(8, 0)), QDate(2026, 2, 1)});
        test::editSession([&](Session& edited) { edited.user.id = 7; });
        ProductFields f = goodFields();
        // Without this the save would take 500 for a new product's code and refuse it, because a
        // product already holds that code.
        f.loadedCode = 500;  // the product the window loaded
        // An empty expiry leaves the stored one as it is: the line keeps 1 January 2026 although
        // its batch number changes to B-77.
        f.expiry = "__/__/____";
        f.cost = "99";
        QCOMPARE(Products::save(db, f, 5), SaveResult::Saved);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKMAST").toInt(), 1);
        auto s = db.firstRow("SELECT QUANTITY, COSTPRICE, SELLINGPRICE, BATCHNO, BATCHEXPIRY FROM STOCKMAST");
        QCOMPARE(Quantity::fromVariant(s->value(0)), Quantity(40));
        QCOMPARE(Money::fromVariant(s->value(1)), Money(9));
        QCOMPARE(Money::fromVariant(s->value(2)), Money(13));
        QCOMPARE(s->value(3).toString(), QStringLiteral("B-77"));
        QCOMPARE(s->value(4).toDate(), QDate(2026, 1, 1));
        auto p = db.firstRow("SELECT PRODUCTNAME, THERACODE, USERID, TIMETRANS, DISCONTINUEDON FROM PRODUCTS WHERE PRODUCTCODE = 500");
        QCOMPARE(p->value(0).toString(), QStringLiteral("Bath Soap"));
        QCOMPARE(p->value(1).toString(), QStringLiteral("T9"));
        QCOMPARE(p->value(2).toInt(), 3);  // discontinued: who and when stay
        QCOMPARE(p->value(3).toDate(), QDate(2026, 2, 1));
        QVERIFY(!p->value(4).isNull());
        // Another pack size adds a line; a text pack size saves pack size 1.
        f.packSize = "box";
        // "box" is read as pack size 1. The product has a line for pack size 6 only, so a second
        // line is added beside it.
        QCOMPARE(Products::save(db, f, 5), SaveResult::Saved);
        // The default of 1 goes into the saved row, not back into the form.
        QCOMPARE(f.packSize, QStringLiteral("box"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE = 500").toInt(), 2);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE = 500 AND PACKSIZE = 1").toInt(), 1);
        QVERIFY(db.scalar("SELECT COUNT(*) FROM STOCKTAKES").toInt() == 0);
    }

    // With both branch settings on, a save asks for an authoriser first. The same form is saved
    // twice: refused when the operator authorises himself, accepted when someone else does.
    void authorisationWhenAuthoriseElsewhere()
    {
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        fixture::seed(env.db());
        test::editSession([&](Session& edited) { edited.user.id = 7; });
        test::setBranchSetting(&BranchSettings::authoriseElsewhere, true);
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        QStringList opened;
        int authoriser = 7;
        // Stands in for opening the authorisation window: it notes which window was asked for and
        // answers at once. It holds authoriser by reference, so setting the variable to 8 further
        // down changes the next answer without a new opener.
        test::setAnsweringOpener([&](const QString& name, WindowMode) {
            opened << name;
            test::answerAuthorisation(authoriser, true);
        });
        ProductFields f = goodFields();
        // User 7 is logged in and user 7 authorises, which is not allowed. The result is
        // NotAuthorised and not Refused, so a caller can tell this case from a form with wrong
        // fields.
        QCOMPARE(Products::save(env.db(), f, 5), SaveResult::NotAuthorised);
        QCOMPARE(opened, QStringList{"frmAuthorise"});
        QCOMPARE(env.messages().texts(), QStringList{"Authorization cannot be done by the logged in operator"});
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), 0);
        authoriser = 8;
        QCOMPARE(Products::save(env.db(), f, 5), SaveResult::Saved);
        // The opener refers to local variables of this function, so it must be taken away before
        // they are gone.
        setWindowOpener({});
    }

    void addTakesTheCounter()
    {
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        env.db().execute("UPDATE CONTROLS SET NEXTPRODUCTNO = 5000");
        // The number handed out is the counter's own value, and the counter then moves to the next
        // one: 5000 is given and 5001 is left.
        QCOMPARE(*Products::takeNumber(env.db()), 5000);
        QCOMPARE(Counters::peek(env.db(), "NEXTPRODUCTNO"), 5001);
        env.db().execute("DELETE FROM CONTROLS");
        // Without a CONTROLS row there is no counter to take from. The result is then empty, so
        // callers must check it before using the number.
        QVERIFY(!Products::takeNumber(env.db()));
    }

    // A branch whose catalogue came from the central branch (codes 11 to
    // 15, 18 and 20 held, a stock line left without its product at 16) while
    // its counter stayed at 12: Add proposes the codes no product holds, in
    // order, and moves the counter past each.
    void addPassesOverCodesInUse()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        for (int code : {11, 12, 13, 14, 15, 18, 20}) fixture::product(db, code, QStringLiteral("Received %1").arg(code));
        // Code 16 has a stock line but no product. It must be passed over too, or a new product
        // would take on a line that is not its own.
        fixture::line(db, 16, 1, "0");
        db.execute("UPDATE CONTROLS SET NEXTPRODUCTNO = 12");
        QList<qint64> proposed, counter;
        for (int i = 0; i < 4; ++i) {
            proposed << *Products::takeNumber(db);
            counter << Counters::peek(db, "NEXTPRODUCTNO");
        }
        // From 12, codes 12 to 15 are held by products and 16 by a stock line, so 17 is given and
        // the counter goes to 18. 18 is held, so 19 is next, then 20 is held and 21 follows. After
        // that 22 is free at once.
        QCOMPARE(proposed, (QList<qint64>{17, 19, 21, 22}));
        QCOMPARE(counter, (QList<qint64>{18, 20, 22, 23}));
        // A counter already past every code moves by one, as before.
        QCOMPARE(*Products::takeNumber(db), 23);
        QCOMPARE(Counters::peek(db, "NEXTPRODUCTNO"), 24);
    }

    // Save of a new product (a code from Add, or one typed that loaded no
    // product) adds its rows and never changes a product that holds the
    // code: it is refused, naming that product, and the window's Add takes
    // a free code. Saving the product the window loaded updates it.
    void aNewProductNeverChangesAnExistingOne_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("loaded");  // the code the window loaded, 0 none
        QTest::addColumn<QString>("refusal");  // empty: saved
        QTest::newRow("Add's code, held by a received product") << "12" << 0
            << "Product code 12 is already used by \"Amoxicillin 250mg x28\": nothing was saved. Press Add (F4) for a new code";
        QTest::newRow("a code typed that loaded nothing (the product is the dispensary's)") << "13" << 0
            << "Product code 13 is already used by \"Tablets\": nothing was saved. Press Add (F4) for a new code";
        // Having loaded some product is not enough: the loaded code must be the one being saved.
        // With 13 loaded and 12 typed, the save counts as a new product and meets the holder of
        // 12.
        QTest::newRow("another product loaded, then a held code typed") << "12" << 13
            << "Product code 12 is already used by \"Amoxicillin 250mg x28\": nothing was saved. Press Add (F4) for a new code";
        QTest::newRow("a free code typed: a new product") << "40" << 0 << "";
        QTest::newRow("the product loaded") << "12" << 12 << "";
    }
    void aNewProductNeverChangesAnExistingOne()
    {
        QFETCH(QString, code);
        QFETCH(int, loaded);
        QFETCH(QString, refusal);
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        auto& db = env.db();
        fixture::seed(db);
        fixture::product(db, 12, "Amoxicillin 250mg x28", 5, "6001");
        fixture::line(db, 12, 6, "40", 1, "4", "5.63");
        fixture::product(db, 13, "Tablets", 6);
        // 41 lies past all codes used here, so the check near the end shows whether saving the
        // typed code 40 moved the counter.
        db.execute("UPDATE CONTROLS SET NEXTPRODUCTNO = 41");
        // Takes a picture of the products and their stock lines as text, to compare before and
        // after. The left join keeps product 13, which has no stock line, and the order by code
        // and pack size makes two pictures comparable.
        const auto rows = [&db] {
            QStringList out;
            QSqlQuery q = db.exec("SELECT P.PRODUCTCODE, P.PRODUCTNAME, P.BARCODE, P.DEPTID, S.PACKSIZE, S.QUANTITY, S.SELLINGPRICE FROM PRODUCTS P "
                                  "LEFT JOIN STOCKMAST S ON S.PRODUCTCODE = P.PRODUCTCODE WHERE P.PRODUCTCODE > 10 ORDER BY 1, 5");
            while (q.next())
                out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                   Quantity::fromVariant(q.value(4)).toString(0), Quantity::fromVariant(q.value(5)).toString(0),
                                   Money::fromVariant(q.value(6)).toString(2)}
                           .join('|');
            return out;
        };
        const QStringList before = rows();
        ProductFields f = goodFields();
        f.productCode = code;
        f.loadedCode = loaded;
        f.productName = "Seaview Test Soap";
        // Differs from the 5.63 on product 12's stock line, so the last check would notice if
        // saving the loaded product changed its price.
        f.selling = "3.00";
        std::optional<SaveRefusal> why;
        const SaveResult result = Products::save(db, f, 5, &why);
        if (!refusal.isEmpty()) {
            QCOMPARE(result, SaveResult::Refused);
            QCOMPARE(env.messages().texts(), QStringList{refusal});
            QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Products Error"));
            // The refusal also names the box at fault, the product code, so that the window can go
            // back to it.
            QCOMPARE(why->focus, std::optional<ProductField>(ProductField::ProductCode));
            // Nothing at all may have changed: neither the holder's name, bar code and department
            // nor its stock line, and no new row may have appeared.
            QCOMPARE(rows(), before);
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKTAKES").toInt(), 0);
            return;
        }
        QCOMPARE(result, SaveResult::Saved);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(db.scalar("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?", {code.toInt()}).toString(), QStringLiteral("Seaview Test Soap"));
        // Made here only when new; a typed code does not move the counter.
        QCOMPARE(db.scalar("SELECT MADEHERE FROM PRODUCTS WHERE PRODUCTCODE = ?", {code.toInt()}).toInt(), loaded == 0 ? 1 : 0);
        QCOMPARE(Counters::peek(db, "NEXTPRODUCTNO"), 41);
        // The product loaded keeps its stock line's quantity and prices.
        if (loaded != 0)
            QCOMPARE(rows().filter(QRegularExpression("^12\\|")), QStringList{"12|Seaview Test Soap|6001234567890|5|6|40|5.63"});
    }

    // The text is tried both as a product code and as a bar code. The rows cover each way of
    // matching, the two matching at once, and products that are never found.
    void findByCodeOrBarcode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");  // 0: not found
        QTest::newRow("code") << "120" << 120;
        QTest::newRow("code with blanks") << " 120 " << 120;
        QTest::newRow("barcode") << "6009876543210" << 130;
        // 140 is Comb's code and also Conditioner's bar code. Both products match, and the lower
        // product code, 135, is the answer.
        QTest::newRow("code of one, barcode of another: the lower code") << "140" << 135;
        // Product 5 has the bar code "5" as well, so it is hidden from both ways of looking, not
        // just from the look-up by code.
        QTest::newRow("system code below 10") << "5" << 0;
        QTest::newRow("dispensary product") << "150" << 0;
        QTest::newRow("missing supplier") << "160" << 0;
        QTest::newRow("letters") << "12a" << 0;
        // This is far above what a 32-bit whole number holds, so it cannot be a product code. The
        // look-up must not fail on it but still compare it with the bar codes, where product 170
        // has it.
        QTest::newRow("beyond a code: barcode only") << "99999999999" << 170;
        QTest::newRow("decimal text is no code") << "120.0" << 0;
    }
    void findByCodeOrBarcode()
    {
        QFETCH(QString, text);
        QFETCH(int, found);
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        auto& db = env.db();
        fixture::seed(db);
        fixture::product(db, 5, "Money row", 5, "5");
        fixture::product(db, 120, "Soap", 5);
        fixture::product(db, 130, "Shampoo", 5, "6009876543210");
        fixture::product(db, 135, "Conditioner", 5, "140");
        fixture::product(db, 140, "Comb", 5);
        fixture::product(db, 150, "Tablets", 6);
        // No supplier 99 was set up, and a product whose supplier does not exist is not found.
        fixture::product(db, 160, "Orphan", 5, QString(), 99);
        fixture::product(db, 170, "Long code", 5, "99999999999");
        // The 2 is the dispensary's section, whose products are left out of the result. That is
        // why 150, in department 6, is missed here but found by the last check, which passes 0.
        const auto row = Products::find(db, text, 2);
        QCOMPARE(row ? row->value("PRODUCTCODE").toInt() : 0, found);
        if (row) {
            QCOMPARE(row->value("DEPTNAME").toString(), QStringLiteral("Toiletries"));
            QCOMPARE(row->value("SUPPLIERNAME").toString(), QStringLiteral("Acme Wholesale"));
        }
        // With no dispensary section set, the dispensary product is found.
        if (text == "150") QCOMPARE(Products::find(db, text, 0)->value("PRODUCTCODE").toInt(), 150);
    }

    // Looks the same product up again and again while its row changes, to show that a repeated
    // look-up gives the row as it is now and never an earlier answer.
    void preparedLookUpsReadAfresh()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        fixture::product(db, 120, "Soap");
        QCOMPARE(Products::find(db, "120", 0)->value("PRODUCTNAME").toString(), QStringLiteral("Soap"));
        db.execute("UPDATE PRODUCTS SET PRODUCTNAME = 'Bath Soap', BARCODE = '777' WHERE PRODUCTCODE = 120");
        QCOMPARE(Products::find(db, "120", 0)->value("PRODUCTNAME").toString(), QStringLiteral("Bath Soap"));
        // The bar code given to the product a moment ago already finds it.
        QCOMPARE(Products::find(db, "777", 0)->value("PRODUCTCODE").toInt(), 120);
        {
            // The transaction is never committed, so leaving the block rolls it back. The look-up
            // must see the new name inside the block and the old one again after it.
            Transaction tx(db);
            db.execute("UPDATE PRODUCTS SET PRODUCTNAME = 'Rolled back' WHERE PRODUCTCODE = 120");
            QCOMPARE(Products::find(db, "120", 0)->value("PRODUCTNAME").toString(), QStringLiteral("Rolled back"));
        }
        QCOMPARE(Products::find(db, "120", 0)->value("PRODUCTNAME").toString(), QStringLiteral("Bath Soap"));
        QVERIFY(!Products::find(db, "121", 0));
        // Another till's change is seen at the next look-up.
        auto other = env.openSecond();
        other->execute("UPDATE PRODUCTS SET PRODUCTNAME = 'Till two' WHERE PRODUCTCODE = 120");
        QCOMPARE(Products::find(db, "120", 0)->value("PRODUCTNAME").toString(), QStringLiteral("Till two"));
        // A statement the database cannot run must throw an AppError. An empty result would look
        // the same as a row that was not found.
        QVERIFY_THROWS_EXCEPTION(AppError, db.firstRowPrepared("SELECT NOSUCHCOLUMN FROM PRODUCTS"));
        // Product 120 was made without a stock line, so there is none to return.
        QCOMPARE(Products::firstStockLine(db, 120).has_value(), false);
    }

    void discontinueAndRestore()
    {
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        auto& db = env.db();
        fixture::seed(db);
        fixture::product(db, 200, "Two lines");
        fixture::line(db, 200, 1, "0");
        fixture::line(db, 200, 10, "3");
        fixture::product(db, 210, "No lines");
        // One line is at 0 and the other holds 3. A single line with stock is enough to refuse,
        // whatever the others hold.
        QCOMPARE(Products::discontinue(db, 200, 7), Products::DiscontinueResult::StockNotZero);
        QVERIFY(db.scalar("SELECT DISCONTINUEDON FROM PRODUCTS WHERE PRODUCTCODE = 200").isNull());
        // An unknown quantity is not the same as none: with one line at 0 and one at NULL the
        // product still cannot be discontinued.
        db.execute("UPDATE STOCKMAST SET QUANTITY = NULL WHERE PACKSIZE = 10");
        QCOMPARE(Products::discontinue(db, 200, 7), Products::DiscontinueResult::StockNotZero);
        db.execute("UPDATE STOCKMAST SET QUANTITY = 0");
        QCOMPARE(Products::discontinue(db, 200, 7), Products::DiscontinueResult::Discontinued);
        auto p = db.firstRow("SELECT DISCONTINUEDON, USERID FROM PRODUCTS WHERE PRODUCTCODE = 200");
        QCOMPARE(p->value(0).toDateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        QCOMPARE(p->value(1).toInt(), 7);
        // Discontinuing marks the product and leaves its two stock lines in place.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE = 200").toInt(), 2);
        // A product with no stock line gets its own answer and is not treated as one with zero
        // stock.
        QCOMPARE(Products::discontinue(db, 210, 7), Products::DiscontinueResult::NoStockLine);

        // Restoring clears the date and stamps the product with the user and the time of the
        // restore, so the 7 from the discontinue becomes 8.
        QVERIFY(Products::restore(db, 200, 8));
        p = db.firstRow("SELECT DISCONTINUEDON, USERID, TIMETRANS FROM PRODUCTS WHERE PRODUCTCODE = 200");
        QVERIFY(p->value(0).isNull());
        QCOMPARE(p->value(1).toInt(), 8);
        QCOMPARE(p->value(2).toDateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        // There is no product 999, and a restore that changes no row reports false.
        QVERIFY(!Products::restore(db, 999, 8));
    }

    void departments()
    {
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        auto& db = env.db();
        fixture::seed(db);
        fixture::product(db, 300, "A", 5);
        fixture::product(db, 301, "B", 5);
        fixture::product(db, 302, "C", 7);
        // Gives department 5 one current and one discontinued product, as Apply Markup must reach
        // both. The time itself does not matter, only that the column is filled.
        db.execute("UPDATE PRODUCTS SET DISCONTINUEDON = ? WHERE PRODUCTCODE = 301", {QDateTime::currentDateTime()});

        Departments::Fields f{"5", "Toiletries", "", "12", true, "5"};
        QCOMPARE(Departments::save(db, f), Departments::SaveResult::Refused);
        QCOMPARE(env.messages().texts(), QStringList{"Select the section"});
        env.messages().clear();
        // Section 0 counts as no section chosen and brings the same message as an empty box.
        f.sectionId = "0";
        QCOMPARE(Departments::save(db, f), Departments::SaveResult::Refused);
        // Name and mark-up are both wrong, and the name's message comes first. Once the name is
        // filled in, the mark-up's follows. With the section's, that makes the three messages in
        // order.
        f = {"5", "", "1", "abc", true, "5"};
        QCOMPARE(Departments::save(db, f), Departments::SaveResult::Refused);
        f.name = "Toiletries";
        QCOMPARE(Departments::save(db, f), Departments::SaveResult::Refused);
        QCOMPARE(env.messages().texts(), (QStringList{"Select the section", "Enter Department Name", "Invalid Markup"}));
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Departments Error"));
        env.messages().clear();
        f = {"5", QString("Toilet") + QChar(0) + "ries", "1", "", false, "5"};
        QCOMPARE(Departments::save(db, f), Departments::SaveResult::Refused);
        QCOMPARE(env.messages().texts(), QStringList{"Department Name holds a control character (such as a NUL or a line break) that cannot be stored. Type it again without it"});

        f = {"5", "Toiletries and Cosmetics", "1", "12.5", true, "5"};
        QCOMPARE(Departments::save(db, f), Departments::SaveResult::Saved);
        // A long name is cut to 20 characters and saved, unlike a product's name, which is refused
        // when too long. "Toiletries and Cosmetics" ends after "Cosme".
        QCOMPARE(db.scalar("SELECT DEPTNAME FROM DEPARTMENTS WHERE DEPTID = 5").toString(), QStringLiteral("Toiletries and Cosme"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUCTS WHERE MARKUP = 12.5").toInt(), 2);  // discontinued too
        // Product 302 is in department 7 and keeps its mark-up of 25: the new one goes only to the
        // department being saved.
        QCOMPARE(Money::fromVariant(db.scalar("SELECT MARKUP FROM PRODUCTS WHERE PRODUCTCODE = 302")), Money(25));

        // A negative mark-up is not refused. The department is saved without it, the form's box is
        // emptied, and both the department and its products stay at 12.5 although applying it was
        // asked for.
        f = {"5", "Toiletries", "1", "-5", true, "5"};
        QCOMPARE(Departments::save(db, f), Departments::SaveResult::Saved);
        QCOMPARE(f.markup, QString());
        QCOMPARE(Money::fromVariant(db.scalar("SELECT MARKUPPERCENT FROM DEPARTMENTS WHERE DEPTID = 5")), *Money::parse("12.5"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUCTS WHERE MARKUP = 12.5").toInt(), 2);

        QCOMPARE(Departments::byName(db, "TOILETRIES")->value(0).toInt(), 5);
        // The per cent sign is plain text here. If it worked as a wildcard, this would find
        // Toiletries.
        QVERIFY(!Departments::byName(db, "Toil%"));
        QCOMPARE(Departments::names(db), (QStringList{"Imported", "Medicines", "Toiletries"}));
        // What the look-up by number shows: the section's id and name; an id
        // no section has shows no name; no section at all leaves the id empty.
        db.execute("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID) VALUES (8, 'Garden', NULL), (9, 'Toys', 4), (10, NULL, 1)");
        const auto toiletries = Departments::shown(db, 5);
        QCOMPARE(toiletries->sectionId, QStringLiteral("1"));
        QCOMPARE(toiletries->sectionName, std::optional<QString>(QStringLiteral("Front Shop")));
        QCOMPARE(toiletries->markup, *Money::parse("12.5"));
        // Section 4 does not exist. Its number is still shown, with no name, so that the user can
        // see what the department holds.
        QCOMPARE(Departments::shown(db, 9)->sectionId, QStringLiteral("4"));
        QVERIFY(!Departments::shown(db, 9)->sectionName);
        const auto garden = Departments::shown(db, 8);
        QCOMPARE(garden->name, QStringLiteral("Garden"));
        QCOMPARE(garden->sectionId, QString());
        QVERIFY(!garden->sectionName);
        // No mark-up was given for this department, and the empty column reads as zero.
        QVERIFY(garden->markup.isZero());
        QVERIFY(!Departments::shown(db, 11));
        QVERIFY_THROWS_EXCEPTION(AppError, Departments::shown(db, 10));  // a department without a name
        db.execute("DELETE FROM DEPARTMENTS WHERE DEPTID IN (8, 9, 10)");
        QVERIFY(Departments::remove(db, 7));
        // The second call finds nothing to delete and says so. The first one succeeded although
        // product 302 still belongs to department 7.
        QVERIFY(!Departments::remove(db, 7));
        db.execute("UPDATE CONTROLS SET NEXTDEPTNO = 40");
        QCOMPARE(*Departments::takeNumber(db), 40);

        // Sections.
        env.messages().clear();
        QVERIFY(!ShopSections::save(db, "9", "", 7));
        QCOMPARE(env.messages().texts(), QStringList{"Enter Section Name"});
        // A number that is none, or a scan, is refused in words, nothing written.
        for (const auto& [typed, said] : std::initializer_list<std::pair<QString, QString>>{
                 {"", "Section ID must be a whole number"},
                 {"x", "Section ID must be a whole number"},
                 {"2000000000268", "Section ID must not be above 999,999,999"}}) {
            // The list is emptied on each round, so that the comparison below sees this round's
            // message alone.
            env.messages().clear();
            QVERIFY(!ShopSections::save(db, typed, "Garden", 7));
            QCOMPARE(env.messages().texts(), QStringList{said});
        }
        // None of the refused saves above may have left a section behind under this name.
        QVERIFY(!ShopSections::byName(db, "Garden"));
        QVERIFY(ShopSections::save(db, "9", "Garden and outdoor living", 7));
        // Section names are cut to 20 characters like department names, and the look-up returns
        // the cut text.
        QCOMPARE(ShopSections::byNumber(db, 9)->value(1).toString(), QStringLiteral("Garden and outdoor l"));
        QCOMPARE(ShopSections::byName(db, "front shop")->value(0).toInt(), 1);
        // Section 0 can exist in the table, yet it is not offered in the list of names, which fits
        // with Departments::save refusing it.
        db.execute("INSERT INTO SHOPSECTIONS (SECTIONID, SECTIONNAME) VALUES (0, 'Hidden')");
        QCOMPARE(ShopSections::names(db), (QStringList{"Dispensary", "Front Shop", "Garden and outdoor l"}));
    }

    void stockListReachesEveryLine_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("all") << "";
        QTest::newRow("name beginning, blanks trimmed") << "item ";
        // As a pattern "50%" would match "500 mg" too. It must match "50% off" alone.
        QTest::newRow("pattern characters are plain text") << "50%";
    }
    void stockListReachesEveryLine()
    {
        QFETCH(QString, filter);
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        auto& db = env.db();
        fixture::seed(db);
        // 23 lines over 10 products: equal names, several pack sizes and
        // warehouses, and the system codes 10 and 11 that are never listed.
        for (int code = 10; code < 20; ++code) {
            // Codes 12, 15 and 18 share one name, so a page may end between lines of equal names.
            // The other names count down as the codes go up, so the order by name is not the order
            // by code.
            fixture::product(db, code, code % 3 == 0 ? QStringLiteral("Item same") : QStringLiteral("Item %1").arg(25 - code));
            // The quantities run from -5 to 4: lines with negative or no stock belong in the list
            // as well.
            fixture::line(db, code, 1, QString::number(code - 15));
            if (code % 2 == 0) fixture::line(db, code, 10, "1");
            if (code % 4 == 0) fixture::line(db, code, 10, "2", 2);
        }
        fixture::product(db, 50, "50% off");
        fixture::line(db, 50, 1, "1");
        fixture::product(db, 51, "500 mg");
        fixture::line(db, 51, 1, "1");

        // The page is larger than the list, so one call gives it whole. This is the reference the
        // small pages are compared with.
        StockList all(db, filter, 1000);
        const QList<StockLine> expected = all.first();
        QVERIFY(!all.paged());
        // Codes 12 to 19 have 8 lines of pack size 1, 4 of pack size 10 for the even codes, and 2
        // in warehouse 2 for codes 12 and 16, which makes 14. Products 50 and 51 add one line
        // each: 16 without a filter.
        const int total = filter.isEmpty() ? 16 : filter == "50%" ? 1 : 14;
        QCOMPARE(expected.size(), total);
        for (const StockLine& l : expected) QVERIFY(l.productCode > 11);
        for (int i = 1; i < expected.size(); ++i)
            QVERIFY(expected[i - 1].productName.compare(expected[i].productName, Qt::CaseInsensitive) <= 0);

        StockList pages(db, filter, 4);
        QList<StockLine> seen = pages.first();
        QCOMPARE(pages.paged(), total > 4);
        while (seen.size() < total) {
            const auto next = pages.next();
            if (seen.size() + next.size() > total) {
                // The end: next() past the last page gives the last page.
                QCOMPARE(next.last().productCode, expected.last().productCode);
                // A last page can overlap the one before it. With 12 of 14 lines seen and a page
                // of 4, the first 12 + 4 - 14 = 2 lines are already there and are skipped.
                seen += next.mid(seen.size() + next.size() - total);
                break;
            }
            seen += next;
        }
        QCOMPARE(seen.size(), total);
        // Product, pack size and warehouse together tell one stock line from another, so all three
        // are compared. The name would not do, as several lines share it.
        for (int i = 0; i < total; ++i) {
            QCOMPARE(seen[i].productCode, expected[i].productCode);
            QCOMPARE(seen[i].packSize, expected[i].packSize);
            QCOMPARE(seen[i].warehouseId, expected[i].warehouseId);
        }
        // Last page, then backwards to the first.
        QList<StockLine> back = pages.last();
        QCOMPARE(back.last().productCode, expected.last().productCode);
        // The guard ends the loop if going back never reaches the start, so a fault gives a failed
        // check below and not an endless test. 16 lines in pages of 4 need 3 steps back.
        for (int guard = 0; guard < 10 && back.first().productCode != expected.first().productCode; ++guard) back = pages.previous();
        QCOMPARE(back.first().productCode, expected.first().productCode);
        QCOMPARE(back.first().packSize, expected.first().packSize);
    }

    void history()
    {
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 45, 30)));
        auto& db = env.db();
        fixture::seed(db);
        // The two types are replaced so that their categories are known here, whatever the seed
        // gave them. Type 77, used below, must have no row.
        db.execute("DELETE FROM TRANTYPE WHERE TRANTYPE IN (1, 30)");
        db.execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, CATEGORYID) VALUES (1, 'CASH', 1), (30, 'GRV', 3)");
        fixture::product(db, 400, "Soap");
        fixture::line(db, 400, 1, "5");
        fixture::line(db, 400, 10, "5");
        fixture::line(db, 400, 10, "5", 2);
        // Adds one line of product 400. The line number is always 1 here; lines that share a
        // document number are inserted further down.
        auto tx = [&](int no, const QDate& d, const char* time, int pack, int type, const char* qty, const char* left) {
            db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, TRANTYPE, QUANTITY, QTYLEFT, COSTPRICE, "
                       "SELLINGPRICE, TIMETRANS, TTIME) VALUES (?, 1, 400, ?, ?, ?, ?, 1234.5, 2000, ?, ?)",
                       {no, pack, type, qty, left, d, QTime::fromString(time, "HH:mm:ss")});
        };
        // The lines go in out of date order, so the order checked below must come from the query.
        // Transaction 3 has pack size 1 and must not show up among those of pack size 10.
        tx(1, QDate(2026, 5, 2), "09:00:00", 10, 30, "20", "20");
        tx(2, QDate(2026, 5, 1), "15:30:00", 10, 1, "-2", "18");
        tx(3, QDate(2026, 5, 1), "08:00:00", 1, 1, "-1", "4");
        tx(4, QDate(2026, 5, 3), "11:00:00", 10, 77, "1", "21");
        const auto h = StockList::history(db, 400, Quantity(10));
        QCOMPARE(h.size(), 3);
        // By day and then time the order is 2, 1, 4: 1 May at 15:30, then 2 May, then 3 May.
        QCOMPARE(h[0].date, QDate(2026, 5, 1));
        QCOMPARE(h[0].time, QTime(15, 30));
        QCOMPARE(h[0].categoryId.toInt(), 1);
        QCOMPARE(h[1].categoryId.toInt(), 3);
        QVERIFY(h[2].categoryId.isNull());  // unknown type: listed, no category
        QCOMPARE(h[1].costPrice, *Money::parse("1234.5"));
        QCOMPARE(StockList::history(db, 400, Quantity(1)).size(), 1);
        QVERIFY(StockList::history(db, 401, Quantity(1)).isEmpty());

        // Pages of two reach every line once, in order, also where day and
        // time tie and only the document and line numbers tell lines apart.
        for (int line = 1; line <= 3; ++line)
            db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, TRANTYPE, QUANTITY, QTYLEFT, COSTPRICE, "
                       "SELLINGPRICE, TIMETRANS, TTIME) VALUES (5, ?, 400, 10, 1, -1, 0, 1, 2, ?, ?)",
                       {line, QDate(2026, 5, 2), QTime(9, 0)});
        // The three lines of pack size 10 from before and the three of document 5 make six.
        const auto whole = StockList::history(db, 400, Quantity(10));
        QCOMPARE(whole.size(), 6);
        QList<HistoryLine> paged;
        for (;;) {
            // Each page continues after the last line already read, and a null pointer asks for
            // the first page. The pointer leads into the paged list, which is added to only after
            // the call has returned.
            const auto page = StockList::historyPage(db, 400, Quantity(10), paged.isEmpty() ? nullptr : &paged.constLast(), 2);
            paged << page;
            // A page with fewer than two lines is the end. Six lines fill three pages, so a
            // fourth, empty one ends the loop.
            if (page.size() < 2) break;
        }
        QCOMPARE(paged.size(), whole.size());
        QStringList order;
        for (const HistoryLine& l : paged) order << QStringLiteral("%1/%2").arg(l.transNo).arg(l.lineNo);
        // Documents 1 and 5 are both at 09:00 on 2 May, so the document number and then the line
        // number decide. The pages break between 1/1 and 5/1 and between 5/2 and 5/3, inside the
        // tie, where going on by day and time alone would lose or repeat lines.
        QCOMPARE(order, (QStringList{"2/1", "1/1", "5/1", "5/2", "5/3", "4/1"}));
    }
};

}  // namespace tst_products

// The test class with Q_OBJECT is declared in this source file, so the moc output named after the
// file has to be included below, after the class.
QM_TEST_MAIN(tst_products::TstProducts)
#include "tst_products.moc"
