// The dispensary drug list: which stock lines it lists in its normal and
// stocktake modes, how it prices and shows them, and what a pick hands back.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/globals.h"
#include "pos/productlists.h"
#include "reference/referenceschema.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

namespace tst_productlists {

using namespace qm;
using namespace qm::pos;

// Checks the dispensary drug list against a small seeded pharmacy. Each test builds a Pharmacy,
// which resets the session and fills the tables, then calls dispensaryDrugList with a search text
// and compares the returned rows of texts. The data-driven test covers which lines are listed, and
// the other two cover forex pricing and turning a row into a DrugPick. Rows are compared by
// position, so the list's order, with the smaller pack of a product first, is part of what is
// tested.
struct FreshGlobals {
    FreshGlobals() { test::resetTestSession(); }
};

// Amoxil in two strengths (the 250 in two packs and warehouses), a
// discontinued one, one whose tax code has no row and one without a shelf
// location; stocktake 5 has bin (location) 4 open and bin 3 closed.
struct Pharmacy : FreshGlobals {
    // The session reset sits in the base class because bases are constructed before members: the
    // globals are fresh by the time env is built.
    Pharmacy() : env({reference::schemaModule(), catalogue::schemaModule(), stock::schemaModule()})
    {
        DbConnection& d = env.db();
        // Forex pricing starts off, so the expected prices are the stored selling prices;
        // forexPrice turns it on for itself.
        d.execute(QStringLiteral("UPDATE SETUP SET USEFOREXFACTOR = 0"));
        // Leaves tax code 1 as the only row, so product 204 with code 9 has no match.
        d.execute(QStringLiteral("DELETE FROM TAXCODES"));
        d.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'V')"));
        d.execute(QStringLiteral("INSERT INTO WAREHOUSES (WAREHOUSEID, WAREHOUSENAME) VALUES (2, 'Back store')"));
        d.execute(QStringLiteral(
                      "INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, STRENGTH, FORMCODE, LOCATIONID, TAXCODE, MARKUP, DISCONTINUEDON) "
                      "VALUES (201, '600201', 'Amoxil 250', '250mg', 'CAP', 3, 1, NULL, NULL), "
                      "(202, NULL, 'Amoxil 500', '500mg', 'CAP', 4, 1, 20, NULL), (203, NULL, 'Amoxil old', '', 'CAP', 3, 1, 0, ?), "
                      "(204, NULL, 'Amoxil notax', '', 'TAB', 3, 9, 0, NULL), (205, NULL, 'Amoxil noloc', '', 'TAB', NULL, 1, 0, NULL)"),
                  {QDateTime(QDate(2026, 2, 1), QTime(8, 0))});
        // The lines of 201 differ in pack, warehouse, quantity, price and cost, so a value taken
        // from the wrong line shows up. Only the pack of 10 has a forex cost.
        d.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE, COSTINFOREX, COSTPRICE) "
                                 "VALUES (201, 10, 1, 7.5, 1234.5, 2, 900), (201, 2.5, 2, 3, 310, 0, 200), (202, 1, 1, 4, 3, 0, 2), "
                                 "(203, 1, 1, 1, 1, 0, 1), (204, 1, 1, 1, 1, 0, 1), (205, 1, 1, 1, 1, 0, 1)"));
        // CLOSEDBY 0 means the bin is still open, and a non-zero value means it is closed.
        d.execute(QStringLiteral("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY) VALUES (5, 1, 4, 0), (5, 1, 3, 7)"));
        // The counted 9.25 differs from the 4 in stock, so the result shows which of the two was
        // used.
        d.execute(QStringLiteral("INSERT INTO STOCKTAKES (STOCKTAKEID, WAREHOUSEID, LOCATIONID, PRODUCTCODE, PACKSIZE, ACTUALQTY) "
                                 "VALUES (5, 1, 4, 202, 1, 9.25)"));
    }
    test::TestEnv env;
};

// Code, name, strength, pack, form, price, stock, warehouse id of each row.
QStringList shown(const DrugList& list)
{
    // Reads up to index 22, so each row must have at least 23 columns. An empty strength leaves
    // two bars together, as in "Amoxil noloc||1".
    QStringList rows;
    for (const QStringList& c : list.rows)
        rows << QStringList{c[0], c[1], c[2], c[4], c[5], c[6], c[15], c[22]}.join('|');
    return rows;
}

class tst_ProductLists : public QObject {
    Q_OBJECT
private slots:
    void drugList_data();
    void drugList();
    void forexPrice();
    void pickAndEscape();
};

void tst_ProductLists::drugList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stocktake");  // CurrentPosStocktakeId
    QTest::addColumn<bool>("counting");  // DrugSearchForStocktake
    QTest::addColumn<QStringList>("rows");
    // The expected texts also fix the formatting: prices get a thousands separator and two
    // decimals (1234.5 becomes 1,234.50), while quantities keep only the decimals they need.
    const QString a250small = "201|Amoxil 250|250mg|2.5|CAP|310.00|3|2", a250 = "201|Amoxil 250|250mg|10|CAP|1,234.50|7.5|1",
                  a500 = "202|Amoxil 500|500mg|1|CAP|3.00|4|1", noloc = "205|Amoxil noloc||1|TAB|1.00|1|1";
    // Discontinued 203 and 204, whose tax code has no row, are missing. The lower-case text shows
    // that case does not matter.
    QTest::newRow("no stocktake: every active line with a tax code") << "amox" << 0 << false << QStringList{a250small, a250, a500, noloc};
    // 202 lies in open bin 4 and 205 has no location, so both drop out; 201 lies in bin 3, which
    // is closed, and stays.
    QTest::newRow("an open bin and products without a location are held back")
        << "Amoxil" << 5 << false << QStringList{a250small, a250};
    QTest::newRow("stocktake mode: the open bin's lines with their count")
        << "Amox" << 5 << true << QStringList{"202|Amoxil 500|500mg|1|CAP|3.00|9.25|1"};
    QTest::newRow("a numeric text finds the barcode") << "600201" << 0 << false << QStringList{a250small, a250};
    // The surrounding spaces are ignored and 201.4 rounds to 201, so both packs of that product
    // are found.
    QTest::newRow("a decimal code rounds to the whole code") << " 201.4 " << 0 << false << QStringList{a250small, a250};
    // The number is larger than a 32-bit integer can hold. It must give an empty list, not an
    // error.
    QTest::newRow("a number past a product code still searches names") << "99999999999" << 0 << false << QStringList{};
    // Taken as part of the SQL, the text would match every line; taken as plain text, it matches
    // no name.
    QTest::newRow("a quote is a quote") << "Amoxil' OR 'a'='a" << 0 << false << QStringList{};
}

void tst_ProductLists::drugList()
{
    QFETCH(QString, typed);
    QFETCH(int, stocktake);
    QFETCH(bool, counting);
    QFETCH(QStringList, rows);
    Pharmacy p;
    p.env.db().execute("UPDATE SETUP SET CURRENTPOSSTOCKTAKEID = ?", {stocktake});
    // The stocktake number in SETUP is the same for both calls. The extra StocktakeCount argument
    // is what turns the list from leaving the open bin out to showing only that bin.
    const DrugList list = counting ? dispensaryDrugList(p.env.db(), typed, StocktakeCount{stocktake, 1}) : dispensaryDrugList(p.env.db(), typed);
    QVERIFY(!list.formatError);
    QCOMPARE(shown(list), rows);
}

void tst_ProductLists::forexPrice()
{
    Pharmacy p;
    DbConnection& d = p.env.db();
    d.execute(QStringLiteral("UPDATE SETUP SET USEFOREXFACTOR = 1"));
    // The 4 in the working below is the forex cost 2 times this rate 2.
    d.execute(QStringLiteral("UPDATE CONTROLS SET EXCHANGERATE = 2"));
    const DrugList list = dispensaryDrugList(d, QStringLiteral("Amoxil 250"));
    // Cost 2, markup empty (65), VAT 15: 1.65 x 4 x 1.15 = 7.59; the 2.5 pack
    // has no forex cost and keeps its stored price.
    QCOMPARE(list.rows[1][6], QStringLiteral("7.59"));
    // Row 0 is the pack of 2.5, which sorts before the pack of 10. Only the start is compared, so
    // the number of decimals is left open.
    QVERIFY(list.rows[0][6].startsWith(QLatin1String("310")));
    // An empty rate under forex pricing stops the formatting: the rows keep the query's texts.
    d.execute(QStringLiteral("UPDATE CONTROLS SET EXCHANGERATE = NULL"));
    const DrugList stopped = dispensaryDrugList(d, QStringLiteral("Amoxil 250"));
    // The error is reported through the flag while both rows are still returned, so a caller has
    // to test formatError and cannot rely on an empty list.
    QVERIFY(stopped.formatError);
    QCOMPARE(stopped.rows.size(), 2);
}

// drugPickOf is given nothing but the row, so all it hands back, the cost price and warehouse
// included, has to be carried in the row's texts. Row 0 is the 2.5 pack from warehouse 2.
void tst_ProductLists::pickAndEscape()
{
    Pharmacy p;
    const DrugList list = dispensaryDrugList(p.env.db(), QStringLiteral("Amoxil 250"));
    const std::optional<DrugPick> picked = drugPickOf(list.rows[0]);
    QVERIFY(picked);
    QCOMPARE(QStringList({QString::number(picked->productCode), picked->productName, picked->strength, picked->formCode}).join('|'),
             QStringLiteral("201|Amoxil 250|250mg|CAP"));
    QCOMPARE(picked->packSize, *Quantity::parse(QStringLiteral("2.5")));
    QCOMPARE(picked->sellingPrice, Money(310));
    QCOMPARE(picked->costPrice, Money(200));
    QCOMPARE(picked->quantity, Quantity(3));
    QCOMPARE(picked->warehouseId, 2);
    QVERIFY(!drugPickOf(QStringList{}));  // the empty row
}

}  // namespace tst_productlists

// The list is plain data with no widgets, so this test runs without a GUI application.
QM_TEST_GUILESS_MAIN(tst_productlists::tst_ProductLists)
#include "tst_productlists.moc"
