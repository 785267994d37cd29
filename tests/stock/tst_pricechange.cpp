// The price change of one stock line: the price rules, the line's look-up,
// and the save with its history row, the line's new prices and the
// revaluation of the stock on hand, all or nothing.
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "pricefixture.h"
#include "stock/pricechange.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_pricechange {

using namespace qm;
using namespace qm::stock;
using namespace pricefixture;

// The text has to be a valid amount: the parse result is dereferenced unchecked, so this is for
// literals written in the tests.
Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }
// A null pointer gives an empty optional, which lets a test compare directly with fields that may
// hold no value, such as a line's tax rate.
std::optional<Money> om(const char* t) { return t ? std::optional<Money>(m(t)) : std::nullopt; }

// Members are built in the order declared and the constructor body runs last, so the branch number
// is set after the reset has run and seed() finds the database open. Moving a member or seeding
// earlier breaks that order.
struct Env {
    // The program-wide values first: the test's connection is one of them.
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
        seed(db());
    }
    // A complete change for the line in warehouse 1, with price before tax 0, user 4 and no
    // authorisers set. The time is fixed so that the tests can compare the stored date and time
    // exactly; a test that needs other values alters the returned struct before saving it.
    PriceChangeSave change(int code, int pack, const char* cost, const char* selling)
    {
        PriceChangeSave c;
        c.line = {code, Quantity(pack), 1};
        c.prices = {m(cost), m("0"), m(selling)};
        c.userId = 4;
        c.when = QDateTime(QDate(2026, 3, 9), QTime(11, 20, 5));
        return c;
    }
    int historyRows() { return db().scalar("SELECT COUNT(*) FROM PRICEHISTORY").toInt(); }
    // Looks the line up by product code alone, so it suits tests that seed one line per product;
    // with lines in two warehouses the query has to name the warehouse.
    Money lineCost(int code) { return Money::fromVariant(db().scalar("SELECT COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = ?", {code})); }
    int glRows() { return db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS").toInt(); }
};

// Each slot that reaches the database builds its own Env, so no data row sees what another wrote,
// and queries without a WHERE clause can count on finding only their own rows. The price rules are
// plain calculations and run without an Env.
class TstPriceChange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rules the window applies while the prices are edited.
    void priceRules_data()
    {
        QTest::addColumn<QString>("rule");
        // The positions are fixed for "cost" and "selling", and a position the rule does not use
        // may be an empty string, because it is never parsed. "forex" uses only the first two.
        QTest::addColumn<QStringList>("in");   // cost, price before tax, selling, entry cost, markup, tax (or forex, rate)
        QTest::addColumn<QStringList>("out");  // cost, price before tax, selling ("refused" for a refusal)
        QTest::newRow("forex 10.00 at 13.5 is 135.00") << "forex" << QStringList{"10", "13.5"} << QStringList{"135.00"};
        // 3.333 x 1.5 = 4.9995, rounded to 5.00.
        QTest::newRow("forex to two decimals") << "forex" << QStringList{"3.333", "1.5"} << QStringList{"5.00"};
        // The floor is cost plus markup: 135 x 1.25 = 168.75. The price before tax of 150 is under
        // it and is raised, and the selling price follows with tax: 168.75 x 1.15 = 194.0625, so
        // 194.06.
        QTest::newRow("floor 168.75 raises the prices") << "cost" << QStringList{"135", "150", "172.5", "0", "25", "15"}
                                                        << QStringList{"135.00", "168.75", "194.06"};
        QTest::newRow("price above the floor stays") << "cost" << QStringList{"135", "170", "195.5", "0", "25", "15"}
                                                     << QStringList{"135.00", "170.00", "195.50"};
        // The floor falls to 50 x 1.25 = 62.50, far below 170. The floor only pushes prices up, so
        // both stay.
        QTest::newRow("a lower cost never lowers") << "cost" << QStringList{"50", "170", "195.5", "135", "25", "15"}
                                                   << QStringList{"50.00", "170.00", "195.50"};
        // An unchanged cost skips the rule altogether: 135.456 keeps its third decimal, and the
        // price of 1 stays although it lies far below cost plus markup.
        QTest::newRow("cost as on entry: untouched") << "cost" << QStringList{"135.456", "1", "2", "135.456", "25", "15"}
                                                     << QStringList{"135.456", "1", "2"};
        // The half cent goes up, 10.125 to 10.13. The floor of about 12.66 is below 100, so the
        // prices stay.
        QTest::newRow("cost to the cent step") << "cost" << QStringList{"10.125", "100", "115", "0", "25", "15"}
                                               << QStringList{"10.13", "100", "115"};
        QTest::newRow("selling 115 at 15% is 100 before tax") << "selling" << QStringList{"90", "0", "115", "", "", "15"}
                                                              << QStringList{"90", "100.00", "115.00"};
        QTest::newRow("selling equal to cost accepted") << "selling" << QStringList{"50", "0", "50", "", "", "0"}
                                                        << QStringList{"50", "50.00", "50.00"};
        // One cent under the cost is enough for a refusal; the row above shows that equality
        // passes.
        QTest::newRow("selling below cost refused") << "selling" << QStringList{"50.01", "0", "50", "", "", "15"}
                                                    << QStringList{"refused"};
    }
    void priceRules()
    {
        QFETCH(QString, rule);
        QFETCH(QStringList, in);
        QFETCH(QStringList, out);
        // Parses on demand, so the empty strings in the "selling" rows are not touched; parsing
        // the whole list up front would dereference an empty result.
        const auto at = [&](int i) { return *Money::parse(in[i]); };
        if (rule == "forex") {
            QCOMPARE(PriceRules::forexToCost(at(0), *Rate::parse(in[1])), *Money::parse(out[0]));
            return;
        }
        const LinePrices p{at(0), at(1), at(2)};
        if (rule == "cost") {
            const LinePrices r = PriceRules::costCheck(p, at(3), at(4), at(5));
            QCOMPARE(r, (LinePrices{*Money::parse(out[0]), *Money::parse(out[1]), *Money::parse(out[2])}));
            return;
        }
        // The result is empty on a refusal, so it is tested before it is dereferenced.
        const auto r = PriceRules::sellingCheck(p, at(5));
        if (out[0] == "refused") {
            QVERIFY(!r);
            return;
        }
        QVERIFY(r);
        QCOMPARE(*r, (LinePrices{*Money::parse(out[0]), *Money::parse(out[1]), *Money::parse(out[2])}));
    }

    // The revaluation of the stock on hand, through the save.
    void revaluation_data()
    {
        QTest::addColumn<QString>("oldCost");
        QTest::addColumn<QString>("newCost");
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("pack");
        QTest::addColumn<QString>("type");  // empty: no type looked up
        // The amount is given without a sign; the direction shows in the transaction type and in
        // the order of the accounts.
        QTest::addColumn<QString>("amount");  // empty: no journal
        // Cost is per pack, so the units are divided by the pack size: (12 - 10) x 24 / 12 = 4.00.
        QTest::newRow("10.00 to 12.00, 24 units in 12s") << "10" << "12" << "24" << 12 << "PRICECHANGEUP" << "4.00";
        QTest::newRow("12.00 to 10.50, 30 units in 12s") << "12" << "10.5" << "30" << 12 << "PRICECHANGEDOWN" << "3.75";
        // 0.10 x 7 / 3 = 0.2333, rounded to 0.23: part packs count.
        QTest::newRow("7 units in 3s, 0.10 more") << "5" << "5.1" << "7" << 3 << "PRICECHANGEUP" << "0.23";
        // The type is still looked up because the cost changed, but there is no value to post.
        QTest::newRow("no stock: no journal") << "10" << "12" << "0" << 12 << "PRICECHANGEUP" << "";
        QTest::newRow("stock below 0: no journal") << "12" << "10" << "-5" << 1 << "PRICECHANGEDOWN" << "";
        QTest::newRow("selling price alone") << "10" << "10" << "24" << 12 << "" << "";
    }
    void revaluation()
    {
        QFETCH(QString, oldCost);
        QFETCH(QString, newCost);
        QFETCH(QString, units);
        QFETCH(int, pack);
        QFETCH(QString, type);
        QFETCH(QString, amount);
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, pack, units, oldCost, "20");
        // Read before the save: a journal must take exactly this number, and a save without a
        // journal must leave the counter on it.
        const qint64 transNo = Counters::peek(e.db(), "NEXTTRANSACTIONNO");
        // The temporary byte array lives until the end of this statement, which is long enough
        // because change() parses the text at once. A pointer kept from it for later use would
        // dangle.
        auto c = e.change(10, pack, newCost.toLatin1().constData(), "30");
        const auto saved = saveLinePriceChange(e.db(), c);
        QVERIFY(saved);
        QCOMPARE(e.env.messages().boxes.size(), 0);
        QCOMPARE(saved->tranType.has_value(), !type.isEmpty());
        if (!type.isEmpty()) QCOMPARE(*saved->tranType, tranType(e.db(), type.toLatin1().constData()));
        QCOMPARE(e.lineCost(10), *Money::parse(newCost));
        // The history row holds what the line held before.
        const auto h = e.db().firstRow("SELECT OLDCOST, NEWCOST, OLDSELLING, NEWSELLING, USERID, AUTHORIZEDBY, AUTHORIZERTWO, TIMETRANS "
                                       "FROM PRICEHISTORY");
        QVERIFY(h);
        QCOMPARE(Money::fromVariant(h->value(0)), *Money::parse(oldCost));
        QCOMPARE(Money::fromVariant(h->value(1)), *Money::parse(newCost));
        QCOMPARE(Money::fromVariant(h->value(2)), m("20"));
        QCOMPARE(Money::fromVariant(h->value(3)), m("30"));
        QCOMPARE(h->value(4).toInt(), 4);
        // Neither authoriser was set in the change; a NULL column would also read as 0 here.
        QCOMPARE(h->value(5).toInt(), 0);
        QCOMPARE(h->value(6).toInt(), 0);
        QCOMPARE(h->value(7).toDate(), QDate(2026, 3, 9));
        if (amount.isEmpty()) {
            QCOMPARE(e.glRows(), 0);
            QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), transNo);
            return;
        }
        // Its own transaction number, on both rows of the setup.
        QCOMPARE(saved->transNo, transNo);
        QSqlQuery q = e.db().exec("SELECT ACCOUNTID, DR_AMOUNT, CR_AMOUNT, REF, DETAILS, TRANSNO FROM ACC_GLTRANSACTIONS ORDER BY JOURNAL_LINENO");
        QList<int> accounts;
        while (q.next()) {
            accounts << q.value(0).toInt();
            // Adding both sides gives the amount whichever side the row uses, so this checks the
            // size of the posting and the account order below checks its direction.
            QCOMPARE(Money::fromVariant(q.value(1)) + Money::fromVariant(q.value(2)), *Money::parse(amount));
            QCOMPARE(q.value(3).toString(), QStringLiteral("Cost Price Change -%1").arg(transNo));
            QCOMPARE(q.value(4).toString(), QStringLiteral("Breakages"));
            QCOMPARE(q.value(5).toLongLong(), transNo);
        }
        QCOMPARE(accounts.size(), 2);
        // The first journal line is the stock account when the cost rises and the revaluation
        // account when it falls.
        QCOMPARE(accounts.first(), type == "PRICECHANGEUP" ? kStockAccount : kRevaluationAccount);
    }

    // Refusals write nothing: no history row, the line's old prices, no journal.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("fault");
        // Empty means the save throws instead of showing a message.
        QTest::addColumn<QString>("message");
        QTest::newRow("journal fails") << "journal" << "";
        QTest::newRow("type missing") << "type" << "Transaction Type Not Found";
        QTest::newRow("line gone") << "gone" << "Stock line not found. Nothing was changed.";
        QTest::newRow("selling below cost") << "below" << "Selling price cannot be lower than cost price";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, 1, "5", "10", "20");
        // 11.99 against a new cost of 12 is one cent too low.
        auto c = e.change(10, 1, "12", fault == "below" ? "11.99" : "30");
        // With the table renamed the save fails when it comes to the journal, so the checks below
        // show that the history row and the new prices are taken back with it.
        if (fault == "journal") e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS RENAME TO ACC_GLTRANSACTIONS_OFF");
        // The cost goes from 10 to 12, so the type for a rise is the one that has to be missing.
        if (fault == "type") e.db().execute("UPDATE TRANTYPE SET DESCRIPTION = 'OLD UP' WHERE DESCRIPTION = 'PRICECHANGEUP'");
        if (fault == "gone") c.line.warehouse = 2;
        bool threw = false;
        try {
            QVERIFY(!saveLinePriceChange(e.db(), c));
        } catch (const AppError&) {
            threw = true;
        }
        // The name is put back before the checks, since glRows() reads the table under its usual
        // name.
        if (fault == "journal") e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS_OFF RENAME TO ACC_GLTRANSACTIONS");
        QCOMPARE(threw, fault == "journal");
        QCOMPARE(e.env.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(e.historyRows(), 0);
        QCOMPARE(e.lineCost(10), m("10"));
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT SELLINGPRICE FROM STOCKMAST")), m("20"));
        QCOMPARE(e.glRows(), 0);
    }

    // Save writes the prices it was given on that one line, with the second
    // authoriser, the supplier's cost and the time of the change.
    void lineTakesTheNewValues()
    {
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, 6, "0", "10", "20", 1);
        // Same product, pack size and prices as the line above; the warehouse alone tells them
        // apart, so a save that ignored it would change both.
        line(e.db(), 10, 6, "0", "10", "20", 2);
        auto c = e.change(10, 6, "11", "25");
        c.line.warehouse = 2;
        // 25 / 1.15 = 21.74. It is set here because change() leaves it at 0.
        c.prices.priceB4Tax = m("21.74");
        c.forexCost = m("8");
        c.useForexCost = true;
        c.authorisedBy = 3;
        c.authoriserTwo = 5;
        QVERIFY(saveLinePriceChange(e.db(), c));
        const auto r = e.db().firstRow("SELECT COSTPRICE, PRICEB4TAX, SELLINGPRICE, COSTINFOREX, SUPPLIERCOST, USERID, TIMETRANS, TTIME "
                                       "FROM STOCKMAST WHERE WAREHOUSEID = 2");
        QCOMPARE(Money::fromVariant(r->value(0)), m("11"));
        QCOMPARE(Money::fromVariant(r->value(1)), m("21.74"));
        QCOMPARE(Money::fromVariant(r->value(2)), m("25"));
        QCOMPARE(Money::fromVariant(r->value(3)), m("8"));
        // With useForexCost set, the forex cost of 8 is stored as the supplier's cost too.
        QCOMPARE(Money::fromVariant(r->value(4)), m("8"));
        QCOMPARE(r->value(5).toInt(), 4);
        QCOMPARE(r->value(6).toDate(), QDate(2026, 3, 9));
        QCOMPARE(r->value(7).toTime(), QTime(11, 20, 5));
        // The other warehouse's line keeps its prices.
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT COSTPRICE FROM STOCKMAST WHERE WAREHOUSEID = 1")), m("10"));
        const auto h = e.db().firstRow("SELECT AUTHORIZEDBY, AUTHORIZERTWO, TTIME FROM PRICEHISTORY");
        QCOMPARE(h->value(0).toInt(), 3);
        QCOMPARE(h->value(1).toInt(), 5);
        QCOMPARE(h->value(2).toTime(), QTime(11, 20, 5));
    }

    // A code is compared as a number, a barcode by equality; neither is cut
    // or taken as a pattern.
    void findByCodeOrBarcode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found");  // 0: none
        QTest::newRow("code") << "12" << 12;
        QTest::newRow("code with leading zeros") << "0012" << 12;
        QTest::newRow("barcode") << "6001234567890" << 13;
        QTest::newRow("barcode prefix is no match") << "600123456789" << 0;
        // Taken as a pattern, this would match code 12.
        QTest::newRow("pattern is no match") << "1%" << 0;
        QTest::newRow("discontinued") << "14" << 0;
        QTest::newRow("system row") << "5" << 0;
        // Twenty digits do not fit even a 64-bit integer; the search has to end with no line
        // found, not with an error or a wrapped number.
        QTest::newRow("code past a whole number") << "99999999999999999999" << 0;
    }
    void findByCodeOrBarcode()
    {
        QFETCH(QString, typed);
        QFETCH(int, found);
        Env e;
        // The four products are seeded alike except for the barcode of 13, so 5 is left out of the
        // search by its code alone, and 14 only by the date set below.
        for (int code : {5, 12, 13, 14}) {
            product(e.db(), code, code == 13 ? QStringLiteral("6001234567890") : QString());
            line(e.db(), code, 1, "1", "10");
        }
        e.db().execute("UPDATE PRODUCTS SET DISCONTINUEDON = ? WHERE PRODUCTCODE = 14", {QDate(2026, 1, 1)});
        const auto l = findLine(e.db(), typed);
        QCOMPARE(l ? l->key.productCode : 0, found);
        if (l) {
            QCOMPARE(l->taxRate, om("15"));
            QCOMPARE(l->markup, om("25"));
        }
    }
};

}  // namespace tst_pricechange

QM_TEST_GUILESS_MAIN(tst_pricechange::TstPriceChange)
#include "tst_pricechange.moc"
