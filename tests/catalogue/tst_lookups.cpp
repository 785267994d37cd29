// The shared look-ups of tax rates, prices and products: answers for found
// rows, no rows and errors, and the arithmetic of VAT portions, price steps
// and average costs.
#include "catalogue/lookups.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "fixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_lookups {

using namespace qm;

// The parse result is dereferenced unchecked, so pass only text that is a valid amount.
Money m(const char* s) { return *Money::parse(QString::fromLatin1(s)); }

// Qt Test runs a slot once for each row of the slot with the same name plus _data. The look-ups
// take no connection argument: they use the one in g(), and their errors show up as message boxes
// collected by the test's own TestEnv.
class TstLookups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The step is both input and output, hence the stepAfter column. In the first row 12.30 is
    // 24.6 steps of 0.5, so it goes up to 25 steps, which is 12.5.
    void roundUpToStep_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("stepAfter");
        QTest::newRow("up to the half") << "12.30" << "0.5" << "12.5" << "0.5";
        QTest::newRow("already a multiple") << "12.5" << "0.5" << "12.5" << "0.5";
        // 12.51 is 25.02 steps of 0.5; even that small excess takes it to 26 steps, 13.
        QTest::newRow("just above") << "12.51" << "0.5" << "13" << "0.5";
        // In binary floating point three times 0.1 comes out slightly above 0.3. Decimal amounts
        // must give exactly three steps and stay at 0.3.
        QTest::newRow("tenths are exact") << "0.3" << "0.1" << "0.3" << "0.1";
        // A step of zero or below is replaced by 1, and the caller sees the replacement: 7.2 goes
        // to 8 and the step reads 1 afterwards.
        QTest::newRow("no step: one") << "7.2" << "0" << "8" << "1";
        QTest::newRow("no step, whole") << "7" << "0" << "7" << "1";
        QTest::newRow("negative step") << "7.2" << "-1" << "8" << "1";
        // This is not the plain ceiling, which would be -2. A negative value between two multiples
        // ends one step higher, here at -1.
        QTest::newRow("negative value") << "-2.5" << "1" << "-1" << "1";
    }
    void roundUpToStep()
    {
        QFETCH(QString, value);
        QFETCH(QString, step);
        QFETCH(QString, expected);
        QFETCH(QString, stepAfter);
        // A named variable, because the call below may change the step; it is compared only after
        // that call.
        Money s = *Money::parse(step);
        QCOMPARE(RoundUpToStep(*Money::parse(value), s), *Money::parse(expected));
        QCOMPARE(s, *Money::parse(stepAfter));
    }

    // The portion is the amount less its net, and only the net is rounded to cents. For 10 at 15,
    // the net 10 / 1.15 = 8.6957 becomes 8.70, which leaves 1.30.
    void vatPortion_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("115 at 15") << "115" << "15" << "15" << false;
        QTest::newRow("10 at 15") << "10" << "15" << "1.30" << false;
        QTest::newRow("at 0") << "99.99" << "0" << "0" << false;
        // The net 1.005 rounds away from zero to 1.01, so the portion is 1.005 - 1.01 = -0.005
        // even at rate 0. The portion itself keeps its third decimal.
        QTest::newRow("net rounds half away") << "1.005" << "0" << "-0.005" << false;
        // 100 plus a rate of -100 leaves a divisor of 0. The answer is then 0 together with an
        // error box.
        QTest::newRow("rate -100 divides by zero") << "10" << "-100" << "0" << true;
    }
    void vatPortion()
    {
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, expected);
        QFETCH(bool, errorBox);
        test::TestEnv env;
        QCOMPARE(GetVatPortion(*Money::parse(amount), *Money::parse(rate)), *Money::parse(expected));
        // QCOMPARE leaves the function when it fails, so boxes[0] below is read only when a box
        // exists.
        QCOMPARE(env.messages().boxes.size(), errorBox ? 1 : 0);
        if (errorBox) {
            QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Application Error"));
            QCOMPARE(env.messages().boxes[0].icon, MsgIcon::Stop);
        }
    }

    // The expected cost is the average of stock and receipt weighted by quantity. stockAfter is
    // there because the call can change the stock quantity passed to it.
    void averageCost_data()
    {
        QTest::addColumn<QString>("stockQty");
        QTest::addColumn<QString>("stockCost");
        QTest::addColumn<QString>("receivedQty");
        QTest::addColumn<QString>("receivedCost");
        QTest::addColumn<QString>("packSize");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("stockAfter");
        QTest::addColumn<bool>("errorBox");
        // Stock of -20 is set to 0, in the caller's variable too, so the cost is 30 * 6 / 30 =
        // 6.00. Counting the negative stock would give (-100 + 180) / 10 = 8.
        QTest::newRow("negative stock counts as none") << "-20" << "5" << "30" << "6" << "1" << "6.00" << "0" << false;
        QTest::newRow("packs of ten") << "10" << "5" << "10" << "7" << "10" << "6.00" << "10" << false;
        // (1 * 1 + 2 * 1.0075) / 3 = 1.005, which rounds to 1.01.
        QTest::newRow("weighted, rounded half away") << "1" << "1" << "2" << "1.0075" << "1" << "1.01" << "1" << false;
        // With no quantity on either side there is nothing to divide by: the received cost 7 is
        // the answer and an error box appears. A pack size of 0 ends the same way and leaves the
        // stock at 10.
        QTest::newRow("nothing at all") << "0" << "5" << "0" << "7" << "1" << "7" << "0" << true;
        QTest::newRow("pack size 0") << "10" << "5" << "10" << "7" << "0" << "7" << "10" << true;
    }
    void averageCost()
    {
        QFETCH(QString, stockQty);
        QFETCH(QString, stockCost);
        QFETCH(QString, receivedQty);
        QFETCH(QString, receivedCost);
        QFETCH(QString, packSize);
        QFETCH(QString, expected);
        QFETCH(QString, stockAfter);
        QFETCH(bool, errorBox);
        test::TestEnv env;
        Quantity stock = *Quantity::parse(stockQty);
        QCOMPARE(CalcAverageCost(stock, *Money::parse(stockCost), *Quantity::parse(receivedQty), *Money::parse(receivedCost),
                                 *Quantity::parse(packSize)),
                 *Money::parse(expected));
        QCOMPARE(stock, *Quantity::parse(stockAfter));
        QCOMPARE(env.messages().boxes.size(), errorBox ? 1 : 0);
    }

    void taxCodes()
    {
        test::TestEnv env(fixture::modules());
        fixture::seed(env.db());
        QCOMPARE(GetTaxRate(1), m("15"));
        // An unknown code is not an error: the rate is 0, the status is "NV", and no box appears.
        QCOMPARE(GetTaxRate(99), Money());
        QCOMPARE(GetTaxStatus(2), QStringLiteral("Z"));
        QCOMPARE(GetTaxStatus(99), QStringLiteral("NV"));
        QCOMPARE(GetHighestTaxRate(), m("16"));
        QVERIFY(env.messages().boxes.isEmpty());

        // An empty rate is an error, not a rate of 0; it never counts as the highest.
        // (the database gives a new row a category: one emptied by hand)
        env.db().execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (9, NULL, NULL)");
        env.db().execute("UPDATE TAXCODES SET TAXSTATUS = NULL WHERE TAXCODE = 9");
        QCOMPARE(GetHighestTaxRate(), m("16"));
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(GetTaxRate(9), Money());
        QCOMPARE(GetTaxStatus(9), QString());  // not "NV"
        // One box from the rate and one from the status. The highest-rate call above skipped the
        // empty rate without a message.
        QCOMPARE(env.messages().texts(), (QStringList{"94 Invalid use of Null", "94 Invalid use of Null"}));

        // The two boxes above would otherwise fail the next check for an empty list.
        env.messages().clear();
        env.db().execute("DELETE FROM TAXCODES");
        QCOMPARE(GetHighestTaxRate(), Money());
        QVERIFY(env.messages().boxes.isEmpty());
        // Each call reads afresh: a code added now counts at once.
        env.db().execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 17.5, 'V')");
        QCOMPARE(GetTaxRate(1), m("17.5"));
        QCOMPARE(GetHighestTaxRate(), m("17.5"));
    }

    void products()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::seed(db);
        // A flag of 2 tells a test for exactly 1 from a test for any non-zero value: product 102
        // in this department must not count as forex rated.
        db.execute("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, ITEMSFOREXRATED) VALUES (8, 'Flag two', 1, 2)");
        fixture::product(db, 100, "Soap", 5);
        fixture::product(db, 101, "Whisky", 7);
        fixture::product(db, 102, "Odd flag", 8);
        QVERIFY(!IsForexRatedProduct(100));
        QVERIFY(IsForexRatedProduct(101));
        QVERIFY(!IsForexRatedProduct(102));
        QVERIFY(!IsForexRatedProduct(999));
        QCOMPARE(GetProductName(101), QStringLiteral("Whisky"));
        QCOMPARE(GetProductName(999), QString());
        QVERIFY(env.messages().boxes.isEmpty());
        // Closed connection: the error box and the zero answers.
        auto saved = g().DbConnection;
        // The look-ups read this global pointer on each call, so emptying it makes them fail. The
        // copy in saved keeps the connection so that it can be put back.
        g().DbConnection.reset();
        QCOMPARE(GetProductName(101), QString());
        QVERIFY(!IsForexRatedProduct(101));
        // A failed read gives an empty status, not the "NV" of an unknown code, so callers can
        // tell the two apart.
        QCOMPARE(GetTaxStatus(1), QString());
        g().DbConnection = saved;
        QCOMPARE(env.messages().boxes.size(), 3);
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Application Error"));
    }

    // A promotion runs by whole days, with both end days included. At the fixed time of 9:30, one
    // that ended at 8:00 today still applies, and so does one that starts at 17:00 today.
    void promotionPrice_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("expected");
        // Must stay the same day as the clock set in promotionPrice(), or the rows lose their
        // meaning.
        const QDate today(2026, 6, 15);
        QTest::newRow("ends today") << QDateTime(today.addDays(-3), QTime(8, 0)) << QDateTime(today, QTime(8, 0)) << "9.99";
        QTest::newRow("starts today, later in the day") << QDateTime(today, QTime(17, 0)) << QDateTime(today.addDays(5), QTime(17, 0)) << "9.99";
        QTest::newRow("starts tomorrow") << QDateTime(today.addDays(1), QTime(0, 0)) << QDateTime(today.addDays(5), QTime(0, 0)) << "0";
        QTest::newRow("ended yesterday") << QDateTime(today.addDays(-5), QTime(9, 0)) << QDateTime(today.addDays(-1), QTime(23, 0)) << "0";
    }
    void promotionPrice()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, expected);
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 30)));
        env.db().execute("INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, ORIGINALSELLINGPRICE, PROMOSELLINGPRICE, STARTDATE, "
                         "ENDDATE) VALUES (100, 1, 12, 9.99, ?, ?)",
                         {start, end});
        QCOMPARE(GetPromotionPrice(100, 1), *Money::parse(expected));
        // Codes given as text must find the same row as numbers.
        QCOMPARE(GetPromotionPrice(QStringLiteral("100"), QStringLiteral("1")), *Money::parse(expected));
        // The promotion belongs to one pack size; pack 10 has no row, which gives 0.
        QCOMPARE(GetPromotionPrice(100, 10), Money());
        Clock::setFixed({});
    }

    // Two promotions cover the same days and differ only in price and order of insertion; the one
    // added last, 7.25, is the answer.
    void promotionNewestWinsAndBadArguments()
    {
        test::TestEnv env(fixture::modules());
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 30)));
        const QDateTime from(QDate(2026, 6, 1), QTime(0, 0)), to(QDate(2026, 6, 30), QTime(0, 0));
        for (const char* price : {"8.50", "7.25"})
            env.db().execute("INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, PROMOSELLINGPRICE, STARTDATE, ENDDATE) "
                             "VALUES (100, 1, ?, ?, ?)",
                             {price, from, to});
        QCOMPARE(GetPromotionPrice(100, 1), m("7.25"));
        QVERIFY(env.messages().boxes.isEmpty());
        // An empty product code also answers 0, but with an error box, unlike a product that
        // simply has no promotion.
        QCOMPARE(GetPromotionPrice(QString(), 1), Money());
        QCOMPARE(env.messages().boxes.size(), 1);
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Application Error"));
        Clock::setFixed({});
    }
};

}  // namespace tst_lookups

// The class is declared in this .cpp file, so its moc output has to be included below for Q_OBJECT
// to link.
QM_TEST_MAIN(tst_lookups::TstLookups)
#include "tst_lookups.moc"
