// Compound recipes and their runs, headless: line costs and the compound's
// cost and price, the line checks, the recipe save (its product made once,
// all or nothing), the list, open and discontinue, and manufacture and
// de-manufacture checked on their rows, marks and stock.
#include "compoundfixture.h"
#include "core/settingsrow.h"
#include "processfilemoves.h"
#include "suppliers/suppliersschema.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QtTest>

namespace tst_compounds {

using namespace qm;
using namespace qm::stock;
using namespace compoundfixture;

int count(DbConnection& db, const char* sql, const QVariantList& binds = {}) { return db.scalar(sql, binds).toInt(); }

class TstCompounds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void costs_data()
    {
        QTest::addColumn<QStringList>("lines");  // "cost pack qty" each
        QTest::addColumn<QString>("lineCosts");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("selling");
        QTest::newRow("a quarter of a pack of 100 at 12 costs 3") << QStringList{"12 100 25"} << "3" << "3.0000" << "4.5000";
        QTest::newRow("the total is what the recipe uses, not the whole packs")
            << QStringList{"12 10 4", "2 1 2"} << "4.8 4" << "8.8000" << "13.2000";
        QTest::newRow("10.004 rounds to 10.00 and sells at 15.00") << QStringList{"10.004 1 1"} << "10.004" << "10.0000" << "15.0000";
        QTest::newRow("a half cent rounds away from zero") << QStringList{"0.005 1 1"} << "0.005" << "0.0100" << "0.0200";
        QTest::newRow("a third of a pack keeps its decimals") << QStringList{"1 3 1"} << "0.3333333333" << "0.3300" << "0.5000";
        QTest::newRow("an empty recipe costs nothing") << QStringList{} << "" << "0.0000" << "0.0000";
    }
    void costs()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, lineCosts);
        QFETCH(QString, total);
        QFETCH(QString, selling);
        QList<RecipeLine> recipe;
        QStringList costs;
        for (const QString& l : lines) {
            const QStringList p = l.split(' ');
            const auto parsed = parseRecipeLine({QStringLiteral("x"), QStringLiteral("10"), p[1], p[0], p[2]});
            QVERIFY(std::holds_alternative<RecipeLine>(parsed));
            recipe << std::get<RecipeLine>(parsed);
            costs << lineCostText(recipe.last().lineCost);
        }
        QCOMPARE(costs.join(' '), lineCosts);
        QCOMPARE(CompoundCostTotal(recipe).toString(), total);
        QCOMPARE(compoundSellingPrice(CompoundCostTotal(recipe)).toString(), selling);
    }

    void lineChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<int>("outcome");  // 0 line, 1 quantity refused, 2 no product, 3 error
        QTest::newRow("letters for a quantity") << "20" << "10" << "12" << "abc" << 1;
        QTest::newRow("an empty quantity") << "20" << "10" << "12" << "" << 1;
        QTest::newRow("the quantity is checked before the product") << "" << "10" << "12" << "x" << 1;
        QTest::newRow("no product code") << "" << "10" << "12" << "5" << 2;
        QTest::newRow("product code 0") << "0" << "10" << "12" << "5" << 2;
        QTest::newRow("a pack size of 0 is an error") << "20" << "0" << "12" << "5" << 3;
        QTest::newRow("a cost that is no number is an error") << "20" << "10" << "x" << "5" << 3;
        QTest::newRow("zero, negative and fractional quantities pass") << "20" << "10" << "12" << "-2.5" << 0;
    }
    void lineChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, pack);
        QFETCH(QString, cost);
        QFETCH(QString, qty);
        QFETCH(int, outcome);
        int got = 0;
        try {
            const auto parsed = parseRecipeLine({QStringLiteral("Aqueous Cream"), code, pack, cost, qty});
            if (const auto* r = std::get_if<LineRefusal>(&parsed)) got = *r == LineRefusal::QuantityNotNumber ? 1 : 2;
        } catch (const AppError&) {
            got = 3;
        }
        QCOMPARE(got, outcome);
    }

    void saveMakesTheProductOnceAndReopens()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        db.execute("UPDATE CONTROLS SET DEFAULTMARKUP_DISP = 30");
        Recipe r = ointment();
        r.name = QStringLiteral("Salicylic Acid 2% in Aqueous Cream, 500 grams");  // 45 characters
        r.lines << ingredient("Aqueous Cream", kA, 10, "1", "12");
        const RecipeSaved first = save(db, r);
        QCOMPARE(first.compoundId, 1);
        QCOMPARE(first.productCode, 5000);
        QVERIFY(first.productCreated);
        QCOMPARE(first.productCost.toString(), QStringLiteral("10.0000"));
        QCOMPARE(first.productSelling.toString(), QStringLiteral("15.0000"));
        QCOMPARE(Counters::peek(db, "NEXTPRODUCTNO"), 5001);
        const auto p = db.firstRow("SELECT PRODUCTNAME, MARKUP, DEPTID, SUPPLIERCODE, TAXCODE FROM PRODUCTS WHERE PRODUCTCODE = 5000");
        QVERIFY(p);
        QCOMPARE(p->value(0).toString(), r.name.left(40));
        QCOMPARE(Money::fromVariant(p->value(1)), Money(30));
        QCOMPARE(p->value(2).toInt(), 2);
        QCOMPARE(p->value(3).toInt(), 1);
        QCOMPARE(p->value(4).toInt(), 1);
        const auto s = db.firstRow("SELECT PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = 5000");
        QVERIFY(s);
        QCOMPARE(Quantity::fromVariant(s->value(0)), Quantity(1));
        QCOMPARE(s->value(1).toInt(), 1);
        QCOMPARE(Quantity::fromVariant(s->value(2)), Quantity());
        QCOMPARE(Money::fromVariant(s->value(3)), Money(10));
        QCOMPARE(Money::fromVariant(s->value(4)), Money(10));
        QCOMPARE(Money::fromVariant(s->value(5)), Money(15));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM COMPOUNDS WHERE COMPOUNDID = 1"), 3);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM COMPOUNDS WHERE COMPOUNDPRODUCTCODE IS NOT NULL"), 1);
        QCOMPARE(count(db, "SELECT COMPOUNDPRODUCTCODE FROM COMPOUNDS WHERE COMPOUNDLINENO = 1"), 5000);
        QCOMPARE(db.scalar("SELECT COMPOUNDNAME FROM COMPOUNDS WHERE COMPOUNDLINENO = 3").toString(), r.name);

        // A second save rewrites the same rows and makes no second product.
        r.compoundId = first.compoundId;
        r.productCode = first.productCode;
        r.packSize = first.packSize;
        r.lines.removeLast();
        const RecipeSaved second = save(db, r);
        QCOMPARE(second.compoundId, 1);
        QVERIFY(!second.productCreated);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM PRODUCTS"), 3);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM COMPOUNDS"), 2);

        // The list shows it with its product's prices; open gives the lines back.
        const QList<CompoundRow> list = activeCompounds(db);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].compoundId, 1);
        QCOMPARE(list[0].productCode, 5000);
        QCOMPARE(list[0].selling, Money(15));
        QCOMPARE(list[0].cost, Money(10));
        const Recipe opened = openRecipe(db, list[0]);
        QCOMPARE(opened.productCode, 5000);
        QVERIFY(opened.picked);
        QList<RecipeLine> openedLines = opened.lines;
        for (RecipeLine& l : openedLines) {
            QVERIFY(l.picked);
            l.picked.reset();
        }
        QCOMPARE(openedLines, r.lines);

        // A new compound gets the next number and the next product.
        Recipe other = ointment();
        other.name = QStringLiteral("Another");
        const RecipeSaved third = save(db, other);
        QCOMPARE(third.compoundId, 2);
        QCOMPARE(third.productCode, 5001);
    }

    void aProductCodeInUseIsPassedOver()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        Counters::set(db, "NEXTPRODUCTNO", kA);  // the counter fell behind the products
        const RecipeSaved saved = save(db, ointment());
        QCOMPARE(saved.productCode, kB + 1);
        QCOMPARE(db.scalar("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?", {kA}).toString(), QStringLiteral("Aqueous Cream"));
        QCOMPARE(stockOf(db, kA, "10"), Quantity(100));
        QCOMPARE(Counters::peek(db, "NEXTPRODUCTNO"), kB + 2);
    }

    void aFailureAfterTheDeleteKeepsTheOldRecipe()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        const RecipeSaved saved = save(db, ointment());
        // The recipe lost its product on screen: the save would make one,
        // and there is no counter row to number it from.
        Recipe r = ointment();
        r.compoundId = saved.compoundId;
        r.lines.removeFirst();
        db.execute("DELETE FROM CONTROLS");
        QVERIFY_THROWS_EXCEPTION(AppError, save(db, r));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM COMPOUNDS WHERE COMPOUNDID = ?", {saved.compoundId}), 2);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM PRODUCTS"), 3);
    }

    void anEmptyRecipeOnlyDeletes()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        const RecipeSaved saved = save(db, ointment());
        Recipe empty;
        empty.name = QStringLiteral("Nothing");
        const RecipeSaved none = save(db, empty);
        QCOMPARE(none.compoundId, 0);
        QVERIFY(!none.productCreated);
        Recipe cleared = ointment();
        cleared.compoundId = saved.compoundId;
        cleared.productCode = saved.productCode;
        cleared.lines.clear();
        save(db, cleared);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM COMPOUNDS"), 0);
        QCOMPARE(Counters::peek(db, "NEXTPRODUCTNO"), 5001);
    }

    void listOrderAndDiscontinue()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        Recipe b = ointment();
        b.name = QStringLiteral("Zinc Paste");
        Recipe a = ointment();
        a.name = QStringLiteral("calamine lotion");
        const RecipeSaved zinc = save(db, b);
        save(db, a);
        // A compound whose product has no stock line of its pack size is not listed.
        Recipe c = ointment();
        c.name = QStringLiteral("Aqueous Mix");
        c.productCode = kA;
        c.packSize = Quantity(3);
        save(db, c);
        // Its product's line in warehouse 2 as well: still listed once.
        line(db, zinc.productCode, 1, "0", "99", 2);
        QList<CompoundRow> list = activeCompounds(db);
        QCOMPARE(list.size(), 2);
        // By name whatever its case.
        QCOMPARE(list[0].name, QStringLiteral("calamine lotion"));
        QCOMPARE(list[1].name, QStringLiteral("Zinc Paste"));
        QCOMPARE(list[1].cost, *Money::parse("8.80"));  // warehouse 1's line

        QVERIFY(discontinueCompound(db, zinc.compoundId));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM COMPOUNDS WHERE COMPOUNDID = ? AND DISCONTINUED = 0", {zinc.compoundId}), 0);
        list = activeCompounds(db);
        QCOMPARE(list.size(), 1);
        QVERIFY(!discontinueCompound(db, 99));
        // Opening takes one stock line a recipe line; lines without one stay out.
        line(db, kA, 10, "7", "50", 2);
        db.execute("UPDATE COMPOUNDS SET PACKSIZE = 6 WHERE COMPOUNDLINENO = 2");
        const Recipe opened = openRecipe(db, list[0]);
        QCOMPARE(opened.lines.size(), 1);
        QCOMPARE(opened.lines[0].cost, Money(12));
    }

    // A recipe opened on products made here (the compound's and its
    // ingredient A) while Process File gives one of their codes to the
    // central branch's product (the recipe's stored lines follow the
    // product): its save and its run are refused in words with nothing
    // written; opened again, it names the product under its new code and
    // runs on it, never on the product that arrived.
    void aRecipeOnAProductProcessFileMovedNamesTheProductChosen_data()
    {
        QTest::addColumn<bool>("compound");  // else the ingredient
        QTest::addColumn<bool>("run");       // else the recipe's save
        for (bool compound : {false, true})
            for (bool run : {false, true})
                QTest::addRow("%s, %s", compound ? "the compound" : "an ingredient", run ? "run" : "saved") << compound << run;
    }
    void aRecipeOnAProductProcessFileMovedNamesTheProductChosen()
    {
        QFETCH(bool, compound);
        QFETCH(bool, run);
        test::TestEnv env(modules() << catalogue::suppliers::schemaModule(), shopSeed());
        DbConnection& db = env.db();
        const RecipeSaved saved = save(db, ointment());
        for (const int made : {kA, saved.productCode})
            db.execute("UPDATE PRODUCTS SET MADEHERE = 1, OWNKEY = ? WHERE PRODUCTCODE = ?", {QStringLiteral("1-%1").arg(made), made});
        db.execute("UPDATE STOCKMAST SET QUANTITY = 3 WHERE PRODUCTCODE = ?", {saved.productCode});
        const Recipe opened = openRecipe(db, activeCompounds(db).at(0));
        const int code = compound ? saved.productCode : kA;
        const int movedTo = test::centralProductTakesCode(db, code, 1);
        QVERIFY(movedTo != code && movedTo > 0);
        const auto stored = [&] {
            QStringList out;
            QSqlQuery q = db.exec("SELECT COMPOUNDLINENO, COMPOUNDPRODUCTCODE, PRODUCTCODE, QUANTITY FROM COMPOUNDS ORDER BY COMPOUNDLINENO");
            while (q.next()) out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join('|');
            return out;
        };
        const auto stockRows = [&] {
            QStringList out;
            QSqlQuery q = db.exec("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY FROM STOCKMAST ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID");
            while (q.next()) out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join('|');
            return out;
        };
        const QStringList storedBefore = stored(), stockBefore = stockRows();
        QVERIFY(storedBefore.join(' ').contains(QString::number(movedTo)));
        const auto runOfOpened = [&](const Recipe& r) {
            RecipeSaved as;
            as.productCode = r.productCode;
            as.packSize = r.packSize;
            ProductionRun p = runOf(r, as, RunKind::Manufacture, "1");
            p.compound.picked = r.picked;
            return p;
        };
        const QString words = QStringLiteral("Product %1 was given a new number by Process File: choose it again").arg(code);
        if (run) {
            const RunResult done = runProduction(db, runOfOpened(opened));
            QCOMPARE(int(done.outcome), int(RunOutcome::Moved));
            QCOMPARE(done.moved, words);
        } else {
            QVERIFY(save(db, opened).refused);
            QCOMPARE(env.messages().texts(), QStringList{words});
        }
        QCOMPARE(stored(), storedBefore);
        QCOMPARE(stockRows(), stockBefore);
        QCOMPARE(rows(db), QStringList());

        // Opened again: the product made here, under its new code.
        const Recipe again = openRecipe(db, activeCompounds(db).at(0));
        QCOMPARE(compound ? again.productCode : again.lines.at(0).productCode, movedTo);
        QVERIFY(!save(db, again).refused);
        QCOMPARE(stored(), storedBefore);
        const RunResult done = runProduction(db, runOfOpened(again));
        QCOMPARE(int(done.outcome), int(RunOutcome::Done));
        const QString movedCode = QString::number(movedTo);
        QCOMPARE(rows(db).filter(QRegularExpression(QStringLiteral("^\\S+ %1 ").arg(code))), QStringList());
        QCOMPARE(rows(db).filter(QRegularExpression(QStringLiteral("^\\S+ %1 ").arg(movedTo))).size(), 1);
    }

    void runs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("stock");  // A, B, compound
        // Stock before: A 100, B 5; the compound 3 (for the de-manufacture).
        QTest::newRow("manufacture: B taken to exactly 0 is enough")
            << int(RunKind::Manufacture) << "2.5"
            << QStringList{"1/1/1 20 10.00 30/30 12.00/4.80/4.80 4/0", "1/1/2 21 5.00 30/30 2.00/4.00/4.00 4/0",
                           "2/1/1 5000 2.50 29/29 8.80/13.20/13.20 0/0"}
            << QStringList{"90", "0", "5.5"};
        QTest::newRow("de-manufacture: the directions turn, the kinds keep their tender type")
            << int(RunKind::DeManufacture) << "2"
            << QStringList{"1/1/1 20 8.00 29/30 12.00/4.80/4.80 0/0", "1/1/2 21 4.00 29/30 2.00/4.00/4.00 0/0",
                           "2/1/1 5000 2.00 30/29 8.80/13.20/13.20 4/0"}
            << QStringList{"108", "9", "1"};
    }
    void runs()
    {
        QFETCH(int, kind);
        QFETCH(QString, units);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, stock);
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        const Recipe r = ointment();
        const RecipeSaved saved = save(db, r);
        db.execute("UPDATE STOCKMAST SET QUANTITY = 3 WHERE PRODUCTCODE = ?", {saved.productCode});
        const auto reserved = takeManufactureNumbers(db);
        QVERIFY(reserved);
        QCOMPARE(*reserved, (ManufactureNumbers{1, 2, 1, 1}));
        ProductionRun run = runOf(r, saved, RunKind(kind), units);
        run.numbers = reserved;
        const RunResult done = runProduction(db, run);
        QCOMPARE(int(done.outcome), int(RunOutcome::Done));
        QCOMPARE(rows(db), expected);
        QCOMPARE(stockOf(db, kA, "10").toString(0), stock[0]);
        QCOMPARE(stockOf(db, kB).toString(0), stock[1]);
        QCOMPARE(stockOf(db, saved.productCode).toString(1).remove(QRegularExpression("\\.0$")), stock[2]);
        // A second run takes numbers of its own.
        run.numbers.reset();
        run.kind = RunKind::DeManufacture;
        run.units = Quantity(1);
        const RunResult again = runProduction(db, run);
        QCOMPARE(int(again.outcome), int(RunOutcome::Done));
        QCOMPARE(again.numbers, (ManufactureNumbers{3, 4, 2, 2}));
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 5);
    }

    void refusedRunsWriteNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<int>("day");  // TradingDay
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("two short ingredients, both named")
            << int(RunKind::Manufacture) << "30" << "" << int(TradingDay::Open) << int(RunOutcome::Short)
            << QStringList{"Aqueous Cream", "Salicylic Acid"};
        QTest::newRow("one short ingredient")
            << int(RunKind::Manufacture) << "3" << "" << int(TradingDay::Open) << int(RunOutcome::Short) << QStringList{"Salicylic Acid"};
        QTest::newRow("too few compounds to take apart")
            << int(RunKind::DeManufacture) << "4" << "" << int(TradingDay::Open) << int(RunOutcome::Short) << QStringList{"Salicylic Ointment"};
        QTest::newRow("an ingredient only in warehouse 2")
            << int(RunKind::Manufacture) << "1" << "UPDATE STOCKMAST SET WAREHOUSEID = 2 WHERE PRODUCTCODE = 21" << int(TradingDay::Open)
            << int(RunOutcome::NoStockLine) << QStringList{"Salicylic Acid"};
        QTest::newRow("the shortage is told before the closed trading day")
            << int(RunKind::DeManufacture) << "4" << "" << int(TradingDay::Closed) << int(RunOutcome::Short) << QStringList{"Salicylic Ointment"};
        QTest::newRow("a de-manufacture outside the trading day")
            << int(RunKind::DeManufacture) << "1" << "" << int(TradingDay::Closed) << int(RunOutcome::TradingDayClosed) << QStringList{};
        QTest::newRow("a de-manufacture whose trading day could not be read")
            << int(RunKind::DeManufacture) << "1" << "" << int(TradingDay::Unread) << int(RunOutcome::TradingDayUnread) << QStringList{};
        QTest::newRow("a manufacture does not test the trading day again")
            << int(RunKind::Manufacture) << "1" << "" << int(TradingDay::Closed) << int(RunOutcome::Done) << QStringList{};
    }
    void refusedRunsWriteNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, units);
        QFETCH(QString, prepare);
        QFETCH(int, day);
        QFETCH(int, outcome);
        QFETCH(QStringList, names);
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        const Recipe r = ointment();
        const RecipeSaved saved = save(db, r);
        db.execute("UPDATE STOCKMAST SET QUANTITY = 3 WHERE PRODUCTCODE = ?", {saved.productCode});
        if (!prepare.isEmpty()) db.execute(prepare);
        ProductionRun run = runOf(r, saved, RunKind(kind), units);
        run.tradingDayOpen = [day] { return TradingDay(day); };
        const RunResult done = runProduction(db, run);
        QCOMPARE(int(done.outcome), outcome);
        if (done.outcome == RunOutcome::NoStockLine) QCOMPARE(QStringList{done.missingName}, names);
        else QCOMPARE(done.shortNames, names);
        if (done.outcome == RunOutcome::Done) return;
        QCOMPARE(count(db, "SELECT COUNT(*) FROM TRANSACTIONS"), 0);
        QCOMPARE(db.scalar("SELECT SUM(QUANTITY) FROM STOCKMAST").toDouble(), 108.0);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 1);
    }

    void shortageText()
    {
        QCOMPARE(stock::shortageText(RunKind::Manufacture, {"A", "B"}),
                 QStringLiteral("There is not enough stock of the following ingredients :\nA\nB\n to Manufacture"));
        QCOMPARE(stock::shortageText(RunKind::DeManufacture, {"C"}), QStringLiteral("There is not enough stock of \nC\n to De-Manufacture"));
    }

    void typesAndNumbers()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        const auto types = manufactureTypes(db);
        QVERIFY(types);
        QCOMPARE(types->receiving, 29);
        QCOMPARE(types->returns, 30);
        db.execute("UPDATE TRANTYPE SET MODULE = 'Other' WHERE TRANTYPE = 30");
        QVERIFY(!manufactureTypes(db));
        db.execute("DELETE FROM CONTROLS");
        QVERIFY(!takeManufactureNumbers(db));
    }

    void pricing()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        db.execute("UPDATE CONTROLS SET EXCHANGERATE = 1.25, ROUNDOFFACTOR = 0.05");
        CompoundListPricing p = readCompoundListPricing(db);
        QCOMPARE(p.exchangeRate, *Rate::parse("1.25"));
        QCOMPARE(p.roundOffFactor, *Money::parse("0.05"));
        db.execute("DELETE FROM CONTROLS");
        p = readCompoundListPricing(db);
        QCOMPARE(p.exchangeRate, Rate(1));
        QCOMPARE(p.roundOffFactor, Money(1));
    }
};

}  // namespace tst_compounds

QM_TEST_GUILESS_MAIN(tst_compounds::TstCompounds)
#include "tst_compounds.moc"
