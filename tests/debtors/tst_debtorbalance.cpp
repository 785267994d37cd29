// The balance rule by transaction category and the walk of one account's
// balance forwards and backwards from the last ageing day.
#include "core/workstation.h"
#include "debtorfixture.h"
#include "debtors/balancewalk.h"
#include "testsupport.h"
#include "testmain.h"

#include <QtTest>

// Checks how much a ledger row changes what a debtor owes, and how those changes carry a known
// balance to another date. The first table feeds movementOf directly; the second stores rows, asks
// fetchRangeFor which dates to read and hands them to CalcDebtorPeriodBalances, which turns one
// known balance into the opening and closing figures of a period. The remaining tests cover an
// account with no balance row, a failing query, a different set of schema modules and the fallback
// date for the last ageing day.
Q_DECLARE_METATYPE(qm::Money)

namespace tst_debtorbalance {

using namespace qm;
using namespace qm::debtors;
using fixture::m;

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. Tests that need a database build their own TestEnv, so rows and dropped
// tables do not carry over between them.
class TstDebtorBalance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movement_data()
    {
        QTest::addColumn<int>("category");  // -1: no type
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sale: total less payment and discount") << 1 << "50" << "20" << "5" << "25";
        // The two half-cent rows only work as a pair: 10.125 giving 10.12 rules out rounding
        // halves up, and 10.135 giving 10.14 rules out cutting off the third decimal.
        QTest::newRow("sale half cent to even (down)") << 1 << "10.125" << "0" << "0" << "10.12";
        QTest::newRow("sale half cent to even (up)") << 1 << "10.135" << "0" << "0" << "10.14";
        QTest::newRow("return: only its payment") << 2 << "80" << "30" << "0" << "-30";
        QTest::newRow("account payment") << 6 << "0" << "40" << "0" << "-40";
        QTest::newRow("debtor charge (interest, debit journal): its whole movement") << 13 << "12" << "0" << "0" << "12";
        // The amount sits in the payment column, so total less payment and discount gives 0 - 10 -
        // 0 = -10.
        QTest::newRow("debit journal stored as a credit still lowers") << 13 << "0" << "10" << "0" << "-10";
        QTest::newRow("debtor credit (discount, credit journal): its payment") << 14 << "0" << "6.5" << "0" << "-6.5";
        QTest::newRow("other category moves nothing") << 11 << "70" << "0" << "0" << "0";
        QTest::newRow("missing type moves nothing") << -1 << "70" << "0" << "0" << "0";
    }
    void movement()
    {
        QFETCH(int, category);
        QFETCH(QString, total);
        QFETCH(QString, payment);
        QFETCH(QString, discount);
        QFETCH(QString, expected);
        // A category below zero stands for a row whose type is missing, passed on as an empty
        // optional and not as a number.
        const std::optional<int> cat = category < 0 ? std::nullopt : std::optional<int>(category);
        QCOMPARE(movementOf(cat, *Money::parse(total), *Money::parse(payment), *Money::parse(discount)), *Money::parse(expected));
    }

    void walk_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QDate>("ageingDay");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // Rows are separated by semicolons, each a date, a type letter, then total, payment and
        // discount in that order.
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("closing");
        const QDate may31(2024, 5, 31), jun1(2024, 6, 1), jun30(2024, 6, 30), may1(2024, 5, 1), apr30(2024, 4, 30);
        QTest::newRow("forward: period after the ageing day")
            << "100" << may31 << jun1 << jun30 << "2024-06-10 S 50 20 0; 2024-06-15 P 0 40 0" << "100" << "90";
        // The walk undoes rows when going back: the June payment of 40 is added again, 100 + 40 =
        // 140 at the end of May, then the May sale of 50 comes off, leaving 90 at its start.
        QTest::newRow("backward: period before the ageing day")
            << "100" << jun30 << may1 << may31 << "2024-05-10 S 50 0 0; 2024-06-15 P 0 40 0" << "90" << "140";
        QTest::newRow("forward: opening moves up to the period start")
            << "100" << apr30 << QDate(2024, 5, 10) << may31 << "2024-05-05 S 30 0 0; 2024-05-20 S 20 0 0" << "130" << "150";
        // The given balance holds at the end of the ageing day, so that day's row is undone for
        // the opening: 500 - (120 - 20 - 10) = 410.
        QTest::newRow("row on the ageing day is already in the balance")
            << "500" << may31 << may1 << may31 << "2024-05-31 S 120 20 10" << "410" << "500";
        // Both directions in one period: back over the May sale, 200 - 50 = 150, and forward over
        // the June payment, 200 - 30 = 170. The sale of 999 falls after the end and must not
        // count.
        QTest::newRow("straddling the ageing day")
            << "200" << may31 << QDate(2024, 5, 20) << QDate(2024, 6, 10)
            << "2024-05-25 S 50 0 0; 2024-06-05 P 0 30 0; 2024-06-20 S 999 0 0" << "150" << "170";
        QTest::newRow("returns, adjustments and missing types")
            << "100" << may31 << jun1 << jun30
            << "2024-06-02 R 80 25 0; 2024-06-03 A 70 0 0; 2024-06-04 X 60 0 0; 2024-06-05 S 40 0 2.5" << "100" << "112.50";
        QTest::newRow("interest, discounts and journals move the balance")
            << "100" << may31 << jun1 << jun30
            << "2024-06-02 I 12 0 0; 2024-06-03 D 0 6.5 0; 2024-06-04 J 70 0 0; 2024-06-05 C 0 30 0" << "100" << "145.50";
        QTest::newRow("interest and a discount walked back from the ageing day")
            << "145.50" << jun30 << may1 << may31 << "2024-06-02 I 12 0 0; 2024-06-03 D 0 6.5 0" << "140" << "140";
        // Fetching a row is enough to trigger the final rounding, even if it moves nothing. Halves
        // go away from zero here, 100.125 to 100.13, unlike the half-to-even rounding of a single
        // movement.
        QTest::newRow("only rows that count nothing: final rounding half away")
            << "100.125" << may31 << jun1 << jun30 << "2024-06-03 A 70 0 0" << "100.13" << "100.13";
        // The only row is dated after the period, so nothing is fetched and the third decimal
        // survives.
        QTest::newRow("no rows: unrounded") << "100.005" << may31 << jun1 << jun30 << "2024-07-03 S 70 0 0" << "100.005" << "100.005";
        QTest::newRow("rows of another account are not counted")
            << "0" << may31 << jun1 << jun30 << "" << "0" << "0";
    }
    void walk()
    {
        QFETCH(QString, given);
        QFETCH(QDate, ageingDay);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, rows);
        QFETCH(QString, opening);
        QFETCH(QString, closing);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addTypes(db);
        fixture::addDebtor(db, 2, "A001", "Smith", "Ann", 0, "1000", given);
        fixture::addDebtor(db, 3, "A002", "Jones");
        fixture::addRows(db, 2, rows);
        // The second account has a 500 row in May and another in June, so a walk that ignored the
        // account would give wrong figures.
        fixture::addRows(db, 3, "2024-06-10 S 500 0 0; 2024-05-10 S 500 0 0");
        // The range must also reach rows between the period and the ageing day, such as the June
        // payment in the backward case.
        const FetchRange range = fetchRangeFor(start, end, ageingDay);
        // open goes in as the balance on the ageing day and comes back as the period's opening.
        Money open = *Money::parse(given), close;
        CalcDebtorPeriodBalances(db, 2, range.from, range.to, start, end, ageingDay, open, close);
        QCOMPARE(open.toString(), Money::parse(opening)->toString());
        QCOMPARE(close.toString(), Money::parse(closing)->toString());
        // A failed calculation shows a box instead of throwing, so this tells a real result from
        // values merely left as they were.
        QVERIFY(env.messages().boxes.isEmpty());
    }

    void accountWithoutBalanceRowFetchesNothing()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addTypes(db);
        fixture::addDebtor(db, 2, "A001", "Smith", "Ann", 0, "1000", "0", false);
        fixture::addRows(db, 2, "2024-06-10 S 50 0 0");
        // Three decimals show that neither figure is rounded, and that close takes the value of
        // open although a sale lies in the period.
        Money open = m("12.345"), close;
        CalcDebtorPeriodBalances(db, 2, QDate(2024, 6, 1), QDate(2024, 6, 30), QDate(2024, 6, 1), QDate(2024, 6, 30),
                                 QDate(2024, 5, 31), open, close);
        QCOMPARE(open, m("12.345"));
        QCOMPARE(close, m("12.345"));
    }

    void failureShowsTheBoxAndKeepsTheValues()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        // Without this table the walk's query fails; the call must still return, with close set to
        // the untouched open.
        db.execute("DROP TABLE TRANSACTIONS");
        Money open = m("10"), close;
        CalcDebtorPeriodBalances(db, 2, QDate(2024, 6, 1), QDate(2024, 6, 30), QDate(2024, 6, 1), QDate(2024, 6, 30),
                                 QDate(2024, 5, 31), open, close);
        QCOMPARE(open, m("10"));
        QCOMPARE(close, m("10"));
        QCOMPARE(env.messages().boxes.size(), 1);
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Application Error"));
        QVERIFY(env.messages().boxes[0].text.contains(QLatin1String("  ")));
    }

    void installsOnADatabaseWhoseLedgerMadeTheLineTable()
    {
        test::TestEnv env({reference::schemaModule(), pos::transactionsSchemaModule(), ledger::schemaModule(),
                           debtors::schemaModule()});
        auto& db = env.db();
        fixture::addDebtor(db, 2, "A001", "Smith", "Ann", 0, "1000", "10");
        fixture::addRows(db, 2, "2024-06-10 S 50 20 0");
        // addTypes is not called here, yet the sale has to count as one: 10 + 50 - 20 = 40.
        Money open = fixture::m("10"), close;
        CalcDebtorPeriodBalances(db, 2, QDate(2024, 6, 1), QDate(2024, 6, 30), QDate(2024, 6, 1), QDate(2024, 6, 30),
                                 QDate(2024, 5, 31), open, close);
        QCOMPARE(close, fixture::m("40"));
    }

    void lastAgeingDayWithoutControlsRow()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 3, 31)});
        QCOMPARE(lastAgeingDay(db), QDate(2024, 3, 31));
        db.execute("DELETE FROM CONTROLS");
        // With the CONTROLS row gone, the date falls back to 31 December of the year before the
        // clock's, so 2 April 2026 gives 31 December 2025.
        Clock::setFixed(QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
        QCOMPARE(lastAgeingDay(db), QDate(2025, 12, 31));
        // The fixed time is set through a static call and would otherwise last beyond this test.
        Clock::setFixed({});
    }
};

}  // namespace tst_debtorbalance

QM_TEST_MAIN(tst_debtorbalance::TstDebtorBalance)
#include "tst_debtorbalance.moc"
