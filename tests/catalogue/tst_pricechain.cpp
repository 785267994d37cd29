// The product window's price chain: the forex, cost and selling steps as a
// table of cases (fields before, step, fields after, message shown).
#include "catalogue/pricechain.h"
#include "fixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_pricechain {

using namespace qm;
using catalogue::PriceChain;
using catalogue::PriceFields;

// The steps change a PriceFields in place, and its fields are text as typed in the window. The
// tests therefore compare exact strings, so that "10" and "10.00" differ and show whether a step
// got as far as formatting.
class TstPriceChain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The before list has seven entries and the after list four, in the order noted beside the
    // columns; steps() reads before by index, so a shorter list would break it.
    void steps_data()
    {
        QTest::addColumn<QString>("step");  // forex, cost, selling
        QTest::addColumn<bool>("useForex");
        QTest::addColumn<QString>("rate");  // CONTROLS.EXCHANGERATE; "none": no row
        QTest::addColumn<QStringList>("before");  // name, forex, cost, markup, vat, b4, selling
        QTest::addColumn<QStringList>("after");   // forex, cost, b4, selling
        QTest::addColumn<QString>("message");
        const QString none;
        // 10 plus 25% markup is 12.50, and 12.50 plus 16% VAT is 14.50.
        QTest::newRow("cost raises an empty price")
            << "cost" << false << "1" << QStringList{"Soap", "", "10", "25", "16", "", ""}
            << QStringList{"", "10.00", "12.50", "14.50"} << none;
        // The cost step only raises prices: cost 8 would give 10.00 and 11.60, both below the
        // present 12.50 and 14.50, so these stay.
        QTest::newRow("lower cost keeps prices")
            << "cost" << false << "1" << QStringList{"Soap", "", "8", "25", "16", "12.50", "14.50"}
            << QStringList{"", "8.00", "12.50", "14.50"} << none;
        QTest::newRow("higher markup raises on the next cost step")
            << "cost" << false << "1" << QStringList{"Soap", "", "10", "50", "16", "12.50", "14.50"}
            << QStringList{"", "10.00", "15.00", "17.40"} << none;
        // Thousands separators are read and written back. 1,234.50 plus 10% is 1,357.95, and 15%
        // on that is 1,561.6425, shown as 1,561.64.
        QTest::newRow("grouped cost")
            << "cost" << false << "1" << QStringList{"Soap", "", "1,234.5", "10", "15", "", ""}
            << QStringList{"", "1,234.50", "1,357.95", "1,561.64"} << none;
        QTest::newRow("cost not a number")
            << "cost" << false << "1" << QStringList{"Soap", "", "ten", "25", "16", "1", "2"}
            << QStringList{"", "ten", "1", "2"} << "Enter Numeric Value for Cost";
        // The cost stays "10", not "10.00", because this check comes before any field is touched.
        // A missing VAT rate stops the step in the same way with the same message.
        QTest::newRow("no product name")
            << "cost" << false << "1" << QStringList{"", "", "10", "25", "16", "", ""}
            << QStringList{"", "10", "", ""} << "First select product to receive";
        QTest::newRow("no VAT rate")
            << "cost" << false << "1" << QStringList{"Soap", "", "10", "25", "", "", ""}
            << QStringList{"", "10", "", ""} << "First select product to receive";
        // The cost is still formatted and the price before tax becomes 0, but the selling price
        // stays empty and no message appears.
        QTest::newRow("markup not a number skips the raise")
            << "cost" << false << "1" << QStringList{"Soap", "", "10", "x", "16", "", ""}
            << QStringList{"", "10.00", "0", ""} << none;
        // 13 / 1.16 = 11.2069, so 11.21 replaces the old 12.50. The markup plays no part in this
        // step.
        QTest::newRow("selling derives the price before VAT")
            << "selling" << false << "1" << QStringList{"Soap", "", "10.00", "25", "16", "12.50", "13"}
            << QStringList{"", "10.00", "11.21", "13.00"} << none;
        QTest::newRow("selling equal to cost is accepted")
            << "selling" << false << "1" << QStringList{"Soap", "", "10.00", "25", "16", "", "10"}
            << QStringList{"", "10.00", "8.62", "10.00"} << none;
        // The refused price is replaced by the cost plus the 20 percent that steps() passes in,
        // not the markup of 25: 10 * 1.20 = 12.00. The price before VAT follows from it, 12 / 1.16
        // = 10.34.
        QTest::newRow("selling below cost is refused")
            << "selling" << false << "1" << QStringList{"Soap", "", "10.00", "25", "16", "", "9"}
            << QStringList{"", "10.00", "10.34", "12.00"} << "Selling price cannot be lower than cost price";
        QTest::newRow("one cent below cost")
            << "selling" << false << "1" << QStringList{"Soap", "", "10.00", "25", "16", "", "9.99"}
            << QStringList{"", "10.00", "10.34", "12.00"} << "Selling price cannot be lower than cost price";
        QTest::newRow("selling not a number is left")
            << "selling" << false << "1" << QStringList{"Soap", "", "10.00", "25", "16", "1", "abc"}
            << QStringList{"", "10.00", "1", "abc"} << none;
        // With useForex off, the rate of 2 is ignored and the cost stays empty.
        QTest::newRow("forex only formats without the factor")
            << "forex" << false << "2" << QStringList{"Soap", "5", "", "25", "16", "", ""}
            << QStringList{"5.00", "", "", ""} << none;
        // 5 * 2 gives the cost 10.00, and the cost step then fills in 12.50 and 14.50 as in the
        // first row.
        QTest::newRow("forex at rate 2 gives the cost and runs the cost step")
            << "forex" << true << "2" << QStringList{"Soap", "5", "", "25", "16", "", ""}
            << QStringList{"5.00", "10.00", "12.50", "14.50"} << none;
        QTest::newRow("forex with no CONTROLS row: rate 1")
            << "forex" << true << "none" << QStringList{"Soap", "5", "", "25", "16", "", ""}
            << QStringList{"5.00", "5.00", "6.25", "7.25"} << none;
        // The cost keeps its old 3, unformatted, so neither the conversion nor the cost step ran.
        QTest::newRow("forex not a number is left")
            << "forex" << true << "2" << QStringList{"Soap", "five", "3", "25", "16", "", ""}
            << QStringList{"five", "3", "", ""} << none;
    }
    void steps()
    {
        QFETCH(QString, step);
        QFETCH(bool, useForex);
        QFETCH(QString, rate);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, message);
        test::TestEnv env(fixture::modules());
        if (rate == QLatin1String("none")) env.db().execute("DELETE FROM CONTROLS");
        else env.db().execute("UPDATE CONTROLS SET EXCHANGERATE = ?", {rate});
        // Filled by position: the product code first, then the seven entries of before in order.
        PriceFields f{"100", before[0], before[1], before[2], before[3], before[4], before[5], before[6]};
        // Only the forex step takes the database, because it looks up the exchange rate; the other
        // two work from the fields alone.
        if (step == QLatin1String("forex")) PriceChain::forexStep(f, useForex, env.db());
        else if (step == QLatin1String("cost")) PriceChain::costStep(f);
        else PriceChain::sellingStep(f, Money(20));
        QCOMPARE((QStringList{f.forexCost, f.cost, f.priceB4Tax, f.selling}), after);
        // Comparing the whole list also catches an unexpected extra message, or any message where
        // none is due.
        QCOMPARE(env.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            const QString title = message.startsWith(QLatin1String("Selling")) ? QStringLiteral("Cost Price Change Error")
                                                                                : QStringLiteral("Product Error");
            QCOMPARE(env.messages().boxes[0].title, title);
            QCOMPARE(env.messages().boxes[0].icon,
                     message.startsWith(QLatin1String("First")) ? MsgIcon::Information : MsgIcon::Warning);
        }
    }

    // An empty VAT rate gets a message in the cost step, but the selling step throws. The price
    // must still read "13", so the throw comes before it is formatted.
    void sellingWithoutVatRateIsAnError()
    {
        test::TestEnv env;
        PriceFields f{"100", "Soap", "", "10.00", "25", "", "", "13"};
        QVERIFY_THROWS_EXCEPTION(AppError, PriceChain::sellingStep(f, Money(20)));
        QCOMPARE(f.selling, QStringLiteral("13"));
    }

    // A CONTROLS row with an empty rate is an error, while no row at all means rate 1. The throw
    // comes before the cost is written, so the old 3 remains.
    void nullExchangeRateStopsTheForexStep()
    {
        test::TestEnv env(fixture::modules());
        env.db().execute("UPDATE CONTROLS SET EXCHANGERATE = NULL");
        PriceFields f{"100", "Soap", "5", "3", "25", "16", "", ""};
        QVERIFY_THROWS_EXCEPTION(AppError, PriceChain::forexStep(f, true, env.db()));
        QCOMPARE(f.cost, QStringLiteral("3"));
    }
};

}  // namespace tst_pricechain

QM_TEST_MAIN(tst_pricechain::TstPriceChain)
#include "tst_pricechain.moc"
