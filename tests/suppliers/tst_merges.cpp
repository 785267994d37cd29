// The supplier merge and the product merge: after each merge the totals
// (stock in units, balances, rows per table) are what they were, moved to the
// destination; refusals and failures change nothing.
#include "suppliers/codereferences.h"
#include "suppliers/productmerge.h"
#include "suppliers/suppliermerge.h"
#include "supplierfixture.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace tst_merges {

using namespace qm;
using namespace qm::catalogue;

// Tables that later subsystems lay out, as they would add them: laid out
// once in the template, and registered with the merges in each test.
const test::Seed& laterTables()
{
    // The three tables differ on purpose in their column names. PRICEOVERRIDES uses the usual
    // PRODUCTCODE and PACKSIZE and is not registered below, yet the product merge is expected to
    // move its rows. QUOTELINES and EXPENSELINES use other names and are registered with a writer.
    static const test::Seed seed{QStringLiteral("merges later tables"), [](DbConnection& db) {
        db.ddl(QStringLiteral("CREATE TABLE PRICEOVERRIDES (PRODUCTCODE INTEGER, PACKSIZE {QTY}, PRICE {MONEY})"));
        db.ddl(QStringLiteral("CREATE TABLE QUOTELINES (QUOTENO INTEGER, PRODCODE INTEGER, PACK {QTY})"));
        db.ddl(QStringLiteral("CREATE TABLE EXPENSELINES (EXPENSENO INTEGER, CREDITORCODE INTEGER, AMOUNT {MONEY})"));
    }};
    return seed;
}

// Their owners' writers, as the later subsystems would register them.
void rekeyQuoteLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    // The new key is bound first because SET comes before WHERE, the reverse of the parameter
    // order.
    db.execute(QStringLiteral("UPDATE QUOTELINES SET PRODCODE = ?, PACK = ? WHERE PRODCODE = ? AND PACK = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

void rekeyExpenseLines(DbConnection& db, qint32 from, qint32 to)
{
    // As above, the binds are swapped against the parameters: to fills SET, from fills WHERE.
    db.execute(QStringLiteral("UPDATE EXPENSELINES SET CREDITORCODE = ? WHERE CREDITORCODE = ?"), {to, from});
}

void registerLaterTables()
{
    // fixture() calls this for each test, so the same names can be registered many times in one
    // process. The registry is static and belongs to no SupplierEnv.
    CodeReferences::addStockLine(QStringLiteral("QUOTELINES"), QStringLiteral("PRODCODE"), QStringLiteral("PACK"), &rekeyQuoteLines);
    CodeReferences::addSupplier(QStringLiteral("EXPENSELINES"), QStringLiteral("CREDITORCODE"), &rekeyExpenseLines);
}

// Two suppliers with balances, and products 20 (supplier 1) and 21, 22
// (supplier 2) with stock in two warehouses and records in every table.
void fixture(test::SupplierEnv& e)
{
    // The environment must have been made with laterTables(), or the inserts into PRICEOVERRIDES,
    // QUOTELINES and EXPENSELINES below fail for want of a table.
    registerLaterTables();
    e.supplier(1, QStringLiteral("Acme"), 0);
    e.supplier(2, QStringLiteral("ACME Ltd"), 0);
    e.balance(1, "100.25", "40.10");
    e.balance(2, "50.50", "-10.05");
    e.product(20, QStringLiteral("Soap 100g"), 1);
    e.product(21, QStringLiteral("Soap 100 g"), 2);
    e.product(22, QStringLiteral("Soap 100 g single"), 2);
    e.db().execute(QStringLiteral("UPDATE PRODUCTS SET MAINPRODUCTCODE = 21, MAINPRODUCTPACKSIZE = 6 WHERE PRODUCTCODE = 22"));
    // Quantities add up to 203.5 over six lines. QUANTITY counts units and not packs, so 21/6
    // holds 12 units.
    e.line(20, "1", 1, "100", "10");
    e.line(20, "10", 1, "50", "95");
    e.line(21, "1", 1, "30", "11");
    // Product 20 has no line in warehouse 2, so merging 21/1 into it has to create one there.
    e.line(21, "1", 2, "7.5", "11");
    e.line(21, "6", 1, "12", "60");
    e.line(22, "1", 1, "4", "12");
    int trans = 1;
    // 21/1 is listed twice, so each table below gets two rows for it and one for each other line.
    // That lets a merge be checked for moving all rows of a line and not just the first.
    for (const auto& [code, pack] : QList<QPair<int, const char*>>{{20, "1"}, {20, "10"}, {21, "1"}, {21, "1"}, {21, "6"}, {22, "1"}}) {
        // The supplier follows the product: 20 belongs to supplier 1, the others to supplier 2.
        // Supplier 1 thus has two transactions and supplier 2 has four.
        e.transaction(trans, code, pack, "-2", code == 20 ? 1 : 2);
        e.db().execute(QStringLiteral("INSERT INTO STOCKTAKES (STOCKTAKEID, PRODUCTCODE, PACKSIZE, PRIORQTY, ACTUALQTY) VALUES (1, ?, ?, 1, 1)"),
                       {code, QString::fromLatin1(pack)});
        e.db().execute(QStringLiteral("INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, PROMOSELLINGPRICE) VALUES (?, ?, 9)"),
                       {code, QString::fromLatin1(pack)});
        e.db().execute(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, OLDSELLING, NEWSELLING) VALUES (?, ?, 1, 2)"),
                       {code, QString::fromLatin1(pack)});
        e.db().execute(QStringLiteral("INSERT INTO PRICEOVERRIDES (PRODUCTCODE, PACKSIZE, PRICE) VALUES (?, ?, 3)"),
                       {code, QString::fromLatin1(pack)});
        e.db().execute(QStringLiteral("INSERT INTO QUOTELINES (QUOTENO, PRODCODE, PACK) VALUES (?, ?, ?)"),
                       {trans, code, QString::fromLatin1(pack)});
        // The creditor is chosen by the same rule, which gives two expense rows for supplier 1 and
        // four for supplier 2.
        e.db().execute(QStringLiteral("INSERT INTO EXPENSELINES (EXPENSENO, CREDITORCODE, AMOUNT) VALUES (?, ?, 5)"),
                       {trans, code == 20 ? 1 : 2});
        ++trans;
    }
}

// The second text goes into SELECT and GROUP BY as it stands. The code column has to come first,
// before the comma, because a test below cuts it out there.
const QList<QPair<QString, QString>> kLineTables{{"TRANSACTIONS", "PRODUCTCODE, PACKSIZE"},
                                                 {"STOCKTAKES", "PRODUCTCODE, PACKSIZE"},
                                                 {"PRODUCTPROMOTIONPRICES", "PRODUCTCODE, PACKSIZE"},
                                                 {"PRICEHISTORY", "PRODUCTCODE, PACKSIZE"},
                                                 {"PRICEOVERRIDES", "PRODUCTCODE, PACKSIZE"},
                                                 {"QUOTELINES", "PRODCODE, PACK"}};

// Rows per stock line in every table that names one, as "table code/pack=n".
QStringList lineCounts(test::SupplierEnv& e)
{
    QStringList out;
    for (const auto& [table, cols] : kLineTables) {
        // %2 stands in three places and arg(table, cols) fills them all in one pass. The ORDER BY
        // keeps the list in the same order from call to call, so two lists can be compared
        // directly.
        QSqlQuery q = e.db().exec(QStringLiteral("SELECT %2, COUNT(*) FROM %1 GROUP BY %2 ORDER BY %2").arg(table, cols));
        while (q.next())
            out << QStringLiteral("%1 %2/%3=%4").arg(table, q.value(0).toString(), Quantity::fromVariant(q.value(1)).toString(),
                                                       q.value(2).toString());
    }
    return out;
}

int rows(test::SupplierEnv& e, const QString& table) { return e.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)); }

// Without a condition it sums the whole table. QUANTITY is not multiplied by PACKSIZE, since the
// column already counts units.
Quantity stockOf(test::SupplierEnv& e, const QString& where = QStringLiteral("1 = 1"), const QVariantList& binds = {})
{
    return Quantity::fromVariant(e.db().scalar(QStringLiteral("SELECT SUM(QUANTITY) FROM STOCKMAST WHERE %1").arg(where), binds));
}

// Everything a refused or failed merge must leave as it was.
QStringList snapshot(test::SupplierEnv& e)
{
    // Row counts per line come first, then the keys, quantities and balances themselves. Prices
    // and names are not included, so a test that cares about them has to check them on its own.
    QStringList out = lineCounts(e);
    // Each query is sorted on its key columns, otherwise an unchanged database could give its rows
    // in another order and look changed.
    for (const char* sql : {"SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY FROM STOCKMAST ORDER BY 1, 2, 3",
                            "SELECT PRODUCTCODE, SUPPLIERCODE, MAINPRODUCTCODE FROM PRODUCTS ORDER BY 1",
                            "SELECT SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE FROM CREDITOR_BALS ORDER BY 1",
                            "SELECT SUPPLIERCODE FROM SUPPLIERS ORDER BY 1",
                            "SELECT TRANSNO, SUPPLIERCODE FROM TRANSACTIONS ORDER BY 1",
                            "SELECT EXPENSENO, CREDITORCODE FROM EXPENSELINES ORDER BY 1"}) {
        QSqlQuery q = e.db().exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList cells;
            // A NULL cell becomes empty text, so NULL and an empty string look alike here.
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Each merge test builds its own SupplierEnv and fixture, so no rows carry over from one test to
// the next. A slot ending in _data feeds its rows to the slot of the same name, which runs once
// per row.
class TstMerges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void supplierMergeMovesEverythingToTheDestination()
    {
        test::SupplierEnv e(true, laterTables());
        fixture(e);
        // Counted over whole tables before the merge: 3 products, 6 transactions and 6 expenses.
        // With two suppliers merged into one, all of them must name supplier 1 afterwards.
        const int products = rows(e, "PRODUCTS"), lines = rows(e, "TRANSACTIONS"), expenses = rows(e, "EXPENSELINES");
        QList<int> percents;
        // The merge goes from 2 into 1. The callback keeps the reported percentages; the nullptr
        // stands where the refusal tests pass a Focus.
        QVERIFY(SupplierMerge::merge(e.db(), QStringLiteral("2"), QStringLiteral("1"), nullptr,
                                     [&](const QString&, int p) { percents << p; }));
        // last() needs a non-empty list, so the merge has to report progress at least once and end
        // on 100.
        QCOMPARE(percents.last(), 100);
        QVERIFY(e.messages().boxes.isEmpty());
        for (const auto& [table, col] : QList<QPair<QString, QString>>{{"PRODUCTS", "SUPPLIERCODE"},
                                                                      {"TRANSACTIONS", "SUPPLIERCODE"},
                                                                      {"EXPENSELINES", "CREDITORCODE"}}) {
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 2").arg(table, col)), 0);
        }
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE SUPPLIERCODE = 1")), products);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE SUPPLIERCODE = 1")), lines);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM EXPENSELINES WHERE CREDITORCODE = 1")), expenses);
        // Both balances carried: 100.25 + 50.50 and 40.10 - 10.05.
        QCOMPARE(e.money(QStringLiteral("SELECT OPENING_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 1")).toString(2),
                 QStringLiteral("150.75"));
        QCOMPARE(e.money(QStringLiteral("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 1")).toString(2),
                 QStringLiteral("30.05"));
        // One row left means the source's balance row was removed and not just emptied, so no
        // balance is counted twice.
        QCOMPARE(rows(e, "CREDITOR_BALS"), 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), 1);
        // Reads the surviving code itself through count(): it is the destination, supplier 1.
        QCOMPARE(e.count(QStringLiteral("SELECT SUPPLIERCODE FROM SUPPLIERS")), 1);
    }

    void supplierMergeBalanceRows_data()
    {
        // The two flags say which balance rows exist before the merge; opening and current are
        // what supplier 1 must hold after it. The case with both rows is covered by the test
        // above.
        QTest::addColumn<bool>("sourceRow");
        QTest::addColumn<bool>("destinationRow");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("current");
        // Supplier 1 has no row, so it ends with exactly supplier 2's 50.50 and -10.05. A negative
        // balance must keep its sign.
        QTest::newRow("destination without a row takes the source's") << true << false << "50.50" << "-10.05";
        QTest::newRow("neither has one: the destination gets one") << false << false << "0.00" << "0.00";
        QTest::newRow("source without a row adds nothing") << false << true << "100.25" << "40.10";
    }
    void supplierMergeBalanceRows()
    {
        QFETCH(bool, sourceRow);
        QFETCH(bool, destinationRow);
        QFETCH(QString, opening);
        QFETCH(QString, current);
        test::SupplierEnv e(true, laterTables());
        fixture(e);
        // Supplier 2 is the source and 1 the destination. The fixture gives both a row, so the
        // missing ones are made by deleting.
        if (!sourceRow) e.db().execute(QStringLiteral("DELETE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 2"));
        if (!destinationRow) e.db().execute(QStringLiteral("DELETE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 1"));
        QVERIFY(SupplierMerge::merge(e.db(), QStringLiteral("2"), QStringLiteral("1")));
        // Holds in all three cases, also where there was no row to begin with.
        QCOMPARE(rows(e, "CREDITOR_BALS"), 1);
        QCOMPARE(e.money(QStringLiteral("SELECT OPENING_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 1")).toString(2), opening);
        QCOMPARE(e.money(QStringLiteral("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 1")).toString(2), current);
    }

    void supplierMergeRefusals_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("focus");
        // Focus is carried through the table as int and compared as int in the test.
        const int src = int(SupplierMerge::Focus::Source), dst = int(SupplierMerge::Focus::Destination);
        QTest::newRow("no source") << "" << "1" << "Select source supplier" << src;
        QTest::newRow("no destination") << "2" << "" << "Select Destination supplier" << dst;
        // Code 0 counts as nothing chosen and gets the same refusal as an empty text.
        QTest::newRow("source 0 after Cancel") << "0" << "1" << "Select source supplier" << src;
        QTest::newRow("destination 0 after Cancel") << "2" << "0" << "Select Destination supplier" << dst;
        // Here neither side alone is at fault, so no field is named.
        QTest::newRow("same supplier") << "2" << "2" << "Source Supplier cannot be the same as destination supplier"
                                       << int(SupplierMerge::Focus::None);
        // The fixture has no supplier 9. A code that no longer exists is refused with the same
        // text and focus as one that was not chosen.
        QTest::newRow("destination deleted meanwhile") << "2" << "9" << "Select Destination supplier" << dst;
        QTest::newRow("source deleted meanwhile") << "9" << "1" << "Select source supplier" << src;
    }
    void supplierMergeRefusals()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, text);
        QFETCH(int, focus);
        test::SupplierEnv e(true, laterTables());
        fixture(e);
        const QStringList before = snapshot(e);
        // Starts at None, so the rows that expect Source or Destination pass only if merge() sets
        // it.
        SupplierMerge::Focus f = SupplierMerge::Focus::None;
        QVERIFY(!SupplierMerge::merge(e.db(), source, destination, &f));
        // Compared as whole lists, so a second message box would fail the test too.
        QCOMPARE(e.messages().texts(), QStringList{text});
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Supplier Merge Error")});
        QCOMPARE(int(f), focus);
        QCOMPARE(snapshot(e), before);
    }

    // A statement that fails part-way takes the whole merge back.
    void supplierMergeFailureChangesNothing()
    {
        test::SupplierEnv e(true, laterTables());
        fixture(e);
        // The CHECK lets 2 in and refuses 1, so the fault strikes when the writer below rekeys
        // supplier 2 to 1, inside the merge.
        e.db().ddl(QStringLiteral("CREATE TABLE GUARDED (SUPPLIERCODE INTEGER CHECK (SUPPLIERCODE <> 1))"));
        e.db().execute(QStringLiteral("INSERT INTO GUARDED (SUPPLIERCODE) VALUES (2)"));
        CodeReferences::addSupplier(QStringLiteral("GUARDED"), QStringLiteral("SUPPLIERCODE"), [](DbConnection& db, qint32 from, qint32 to) {
            db.execute(QStringLiteral("UPDATE GUARDED SET SUPPLIERCODE = ? WHERE SUPPLIERCODE = ?"), {to, from});
        });
        const QStringList before = snapshot(e);
        // A database failure has to come out as an AppError; a false return is for refusals, which
        // also show a message.
        QVERIFY_THROWS_EXCEPTION(AppError, SupplierMerge::merge(e.db(), QStringLiteral("2"), QStringLiteral("1")));
        QCOMPARE(snapshot(e), before);
        // A transaction left open after the exception would swallow later work on this connection,
        // so its depth must be back at 0.
        QCOMPARE(e.db().transactionDepth(), 0);
    }

    void productMergeMovesRecordsAndStock()
    {
        test::SupplierEnv e(true, laterTables());
        fixture(e);
        const QStringList countsBefore = lineCounts(e);
        const Quantity total = stockOf(e);
        QMap<QString, int> before;
        for (const auto& [table, cols] : kLineTables) before[table] = rows(e, table);
        // The destination's own name and supplier are kept aside, because the merge must not
        // overwrite them with those of product 21.
        const auto dest20 = e.db().firstRow(QStringLiteral("SELECT PRODUCTNAME, SUPPLIERCODE FROM PRODUCTS WHERE PRODUCTCODE = 20"));

        QVERIFY(ProductMerge::merge(e.db(), {{"21", "1"}, {"21", "6"}}, QStringLiteral("20"), QStringLiteral("1")));
        QVERIFY(e.messages().boxes.isEmpty());

        // Stock in units is what it was, on the destination's lines.
        QCOMPARE(stockOf(e), total);
        // 100 of its own, 30 from 21/1 and 12 from 21/6 make 142. The 12 are units already, so
        // they are added as they are and not as 12 times 6.
        QCOMPARE(stockOf(e, "PRODUCTCODE = 20 AND PACKSIZE = 1 AND WAREHOUSEID = 1").toString(), Quantity::fromWhole(142).toString());
        // The 7.5 come from 21/1 in warehouse 2, where 20/1 had no line before.
        QCOMPARE(stockOf(e, "PRODUCTCODE = 20 AND PACKSIZE = 1 AND WAREHOUSEID = 2").toString(), (*Quantity::parse("7.5")).toString());
        // Another pack size of the destination product takes no part and keeps its 50.
        QCOMPARE(stockOf(e, "PRODUCTCODE = 20 AND PACKSIZE = 10").toString(), Quantity::fromWhole(50).toString());
        // The line made in warehouse 2 carries the destination's prices.
        QCOMPARE(e.money(QStringLiteral("SELECT SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = 20 AND PACKSIZE = 1 AND WAREHOUSEID = 2"))
                     .toString(2),
                 QStringLiteral("10.00"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE = 21")), 0);

        // Every record moved; no table lost or gained a row.
        for (const auto& [table, cols] : kLineTables) {
            QCOMPARE(rows(e, table), before[table]);
            // Takes the part before the comma, which gives PRODCODE for QUOTELINES and PRODUCTCODE
            // for the rest.
            const QString code = cols.section(QLatin1Char(','), 0, 0).trimmed();
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 21").arg(table, code)), 0);
        }
        // Lines of product 21 have moved and 20/1 has grown, so both are passed over. What
        // remains, 20/10 and 22/1 in each table, must show the same count as before.
        for (const QString& c : countsBefore)
            if (!c.contains(QLatin1String(" 21/")) && !c.contains(QStringLiteral(" 20/%1=").arg(Quantity::fromWhole(1).toString())))
                QVERIFY2(lineCounts(e).contains(c), qPrintable(c));  // other lines untouched
        const QStringList after = lineCounts(e);
        for (const auto& [table, cols] : kLineTables) {
            // 20/1 had one row, and each of 21/1 (two) and 21/6 (one) joined it.
            QVERIFY2(after.contains(QStringLiteral("%1 20/%2=4").arg(table, Quantity::fromWhole(1).toString())),
                     qPrintable(after.join(", ")));
        }
        // The source product went with its last line; the destination stayed
        // as it was; the main-product link follows the line.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE PRODUCTCODE = 21")), 0);
        const auto after20 = e.db().firstRow(QStringLiteral("SELECT PRODUCTNAME, SUPPLIERCODE FROM PRODUCTS WHERE PRODUCTCODE = 20"));
        // Stops the test if the destination row is gone, before the pointer-like result is used
        // below.
        QVERIFY(after20);
        QCOMPARE(after20->value(0), dest20->value(0));
        QCOMPARE(after20->value(1), dest20->value(1));
        // The link was 21 with pack 6 and must now be 20 with pack 1, both halves changed
        // together.
        QCOMPARE(e.count(QStringLiteral("SELECT MAINPRODUCTCODE FROM PRODUCTS WHERE PRODUCTCODE = 22")), 20);
        QCOMPARE(Quantity::fromVariant(e.db().scalar(QStringLiteral("SELECT MAINPRODUCTPACKSIZE FROM PRODUCTS WHERE PRODUCTCODE = 22"))),
                 Quantity::fromWhole(1));
    }

    // A pack size that was not listed keeps its records, its stock and so
    // its product.
    void productMergeKeepsAProductWithUnlistedLines()
    {
        test::SupplierEnv e(true, laterTables());
        fixture(e);
        const Quantity total = stockOf(e);
        // "1" and "1.0" are the same pack written in two ways, so the line is listed twice but
        // must be merged once. 21/6 is left out of the list.
        QVERIFY(ProductMerge::merge(e.db(), {{"21", "1"}, {"21", "1.0"}}, QStringLiteral("20"), QStringLiteral("10")));
        QCOMPARE(stockOf(e), total);
        // Product 21 still owns 21/6, so its PRODUCTS row has to stay.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE PRODUCTCODE = 21")), 1);
        QCOMPARE(stockOf(e, "PRODUCTCODE = 21 AND PACKSIZE = 6"), Quantity::fromWhole(12));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = 21 AND PACKSIZE = 6")), 1);
        // 50 of its own plus 30 from 21/1 make 80. Counting the repeated source twice would give
        // 110.
        QCOMPARE(stockOf(e, "PRODUCTCODE = 20 AND PACKSIZE = 10 AND WAREHOUSEID = 1"), Quantity::fromWhole(80));
        // One transaction of 20/10 and the two of 21/1; the one for 21/6 stays where it is.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = 20 AND PACKSIZE = 10")), 3);
    }

    void productMergeRefusals_data()
    {
        QTest::addColumn<QStringList>("sources");  // code/pack
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("text");
        QTest::newRow("no source") << QStringList{} << "20" << "1" << "Select source products to merge";
        QTest::newRow("no destination") << QStringList{"21/1"} << "" << "" << "Select destination product to merge to";
        // 21/1 alone could be merged, but 20/10 shares the destination's product, and one such
        // source refuses the whole list.
        QTest::newRow("a line of the destination's own product") << QStringList{"21/1", "20/10"} << "20" << "1"
                                                                  << "Destination Product Already Selected As Source";
        QTest::newRow("the same line") << QStringList{"20/1"} << "20" << "1" << "Destination Product Already Selected As Source";
        // Product 20 exists in packs 1 and 10 but not in 5, so the code alone does not make a
        // valid destination.
        QTest::newRow("destination line does not exist") << QStringList{"21/1"} << "20" << "5"
                                                         << "Select destination product to merge to";
    }
    void productMergeRefusals()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, code);
        QFETCH(QString, pack);
        QFETCH(QString, text);
        test::SupplierEnv e(true, laterTables());
        fixture(e);
        const QStringList before = snapshot(e);
        QList<MergeLine> lines;
        // Splits "21/1" into code 21 and pack 1, both kept as text as merge() takes them.
        for (const QString& s : sources) lines.append({s.section('/', 0, 0), s.section('/', 1, 1)});
        QVERIFY(!ProductMerge::merge(e.db(), lines, code, pack));
        QCOMPARE(e.messages().texts(), QStringList{text});
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Product Merge Error")});
        QCOMPARE(snapshot(e), before);
    }

    void productMergeFailureChangesNothing()
    {
        test::SupplierEnv e(true, laterTables());
        fixture(e);
        // Refuses product 20, the destination, in the same way as the supplier failure test
        // refuses supplier 1.
        e.db().ddl(QStringLiteral("CREATE TABLE GUARDEDLINES (PRODUCTCODE INTEGER CHECK (PRODUCTCODE <> 20), PACKSIZE {QTY})"));
        // The row has pack 6, so rekeying 21/1 matches nothing here and passes; only the move of
        // 21/6 breaks the CHECK. If sources are taken in list order, the work done for 21/1 has to
        // be undone as well.
        e.db().execute(QStringLiteral("INSERT INTO GUARDEDLINES (PRODUCTCODE, PACKSIZE) VALUES (21, 6)"));
        CodeReferences::addStockLine(QStringLiteral("GUARDEDLINES"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"),
                                     [](DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack) {
                                         db.execute(QStringLiteral("UPDATE GUARDEDLINES SET PRODUCTCODE = ?, PACKSIZE = ? "
                                                                   "WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
                                                    {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
                                     });
        const QStringList before = snapshot(e);
        QVERIFY_THROWS_EXCEPTION(AppError, ProductMerge::merge(e.db(), {{"21", "1"}, {"21", "6"}}, QStringLiteral("20"),
                                                               QStringLiteral("1")));
        // The snapshot covers stock, links and row counts per line, so it shows a merge that was
        // only partly rolled back.
        QCOMPARE(snapshot(e), before);
        QCOMPARE(e.db().transactionDepth(), 0);
    }

    void registryTakesPlainNamesOnly()
    {
        // SQL cannot bind table and column names as parameters, so they end up in the statement
        // text, and a name with blanks or a semicolon has to be refused.
        QVERIFY_THROWS_EXCEPTION(AppError, CodeReferences::addStockLine(QStringLiteral("T; DROP TABLE X"), QStringLiteral("A"),
                                                                        QStringLiteral("B"), &rekeyQuoteLines));
        const int n = int(CodeReferences::suppliers().size());
        // The table is already known in capitals. Another spelling of the same name must not add a
        // second entry, so the size stays n.
        CodeReferences::addSupplier(QStringLiteral("transactions"), QStringLiteral("SUPPLIERCODE"), &rekeyExpenseLines);
        QCOMPARE(int(CodeReferences::suppliers().size()), n);
        // A table without its owner's writer is not taken.
        QVERIFY_THROWS_EXCEPTION(AppError, CodeReferences::addSupplier(QStringLiteral("NOWRITER"), QStringLiteral("SUPPLIERCODE"),
                                                                       SupplierRekey()));
        // The refused entry must not have been added before the exception was thrown.
        QCOMPARE(int(CodeReferences::suppliers().size()), n);
    }
};

}  // namespace tst_merges

// The .moc file is included at the end because the Q_OBJECT class is defined in this .cpp and not
// in a header; without it the class's meta-object code would be missing at link time.
QM_TEST_GUILESS_MAIN(tst_merges::TstMerges)
#include "tst_merges.moc"
