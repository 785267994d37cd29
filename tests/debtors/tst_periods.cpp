// One-month period starts and the five ageing periods.
#include "debtors/periods.h"
#include "testsupport.h"
#include "testmain.h"

#include <QtTest>

namespace tst_periods {

using namespace qm;
using namespace qm::debtors;

// Checks the date arithmetic behind debtor ageing: where a one-month period begins for a given end
// date, and how five such periods are chained back from a date given as text. Each _data slot
// fills a table of cases, and Qt Test runs the slot of the same name once per row, fetching the
// columns by name. Tests that may raise an error build their own TestEnv, which collects message
// boxes, so they can demand either none or exactly one. No state passes between tests.
class TstPeriods : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void periodStart_data()
    {
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("start");
        const auto row = [](int y, int mo, int d, int y2, int m2, int d2) {
            // The row is named after its end date, so a failing case can be told from the log.
            QTest::addRow("%04d-%02d-%02d", y, mo, d) << QDate(y, mo, d) << QDate(y2, m2, d2);
        };
        row(2024, 5, 31, 2024, 5, 1);
        row(2024, 4, 30, 2024, 4, 1);
        row(2024, 12, 31, 2024, 12, 1);
        row(2024, 1, 31, 2024, 1, 1);
        row(2024, 2, 29, 2024, 2, 1);
        row(2023, 2, 28, 2023, 2, 1);
        // 2024 is a leap year, so 28 February is not a month end and the ordinary rule applies:
        // the end day plus one, in the month before, giving 29 January.
        row(2024, 2, 28, 2024, 1, 29);
        row(2024, 5, 15, 2024, 4, 16);
        row(2024, 5, 30, 2024, 4, 30);
        row(2024, 3, 30, 2024, 2, 29);
        row(2023, 3, 30, 2023, 2, 28);
        // Day plus one is cut to the last day of the month before: 29 March 2023 asks for 30
        // February and gets the 28th. Ends on 27, 28, 29 and 30 March therefore share one start.
        row(2023, 3, 29, 2023, 2, 28);
        row(2023, 3, 28, 2023, 2, 28);
        row(2023, 3, 27, 2023, 2, 28);
        row(2023, 3, 31, 2023, 3, 1);
        row(2024, 3, 1, 2024, 2, 2);
        row(2024, 1, 15, 2023, 12, 16);
        row(2024, 1, 30, 2023, 12, 31);
        row(2024, 1, 1, 2023, 12, 2);
        row(2024, 7, 30, 2024, 6, 30);
        row(2024, 10, 30, 2024, 9, 30);
        row(2024, 12, 30, 2024, 11, 30);
    }
    void periodStart()
    {
        QFETCH(QDate, end);
        QFETCH(QDate, start);
        test::TestEnv env({}, test::DbUse::SharedReadOnly);  // dates alone: no database work
        QCOMPARE(GetPeriodStartDate(end), start);
        QCOMPARE(CalcPeriodStartDate(end), start);
        QVERIFY(env.messages().boxes.isEmpty());
    }

    void lastDayOfTheCalendarGivesTheZeroDate()
    {
        test::TestEnv env({}, test::DbUse::SharedReadOnly);  // dates alone: no database work
        QCOMPARE(GetPeriodStartDate(QDate()), zeroDate());
        QCOMPARE(env.messages().titles(), QStringList{"Application Error"});
    }

    void ageingPeriods_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("expected");  // start,end per row
        QTest::newRow("month end, report window form")
            << "31-May-2024"
            << QStringList{"01/05/2024", "31-May-2024", "01/04/2024", "30/04/2024", "01/03/2024", "31/03/2024",
                           "01/02/2024", "29/02/2024", "01/01/2024", "31/01/2024"};
        QTest::newRow("mid month") << "15/05/2024"
                                   << QStringList{"16/04/2024", "15/05/2024", "16/03/2024", "15/04/2024", "16/02/2024",
                                                  "15/03/2024", "16/01/2024", "15/02/2024", "16/12/2023", "15/01/2024"};
        // Each older period ends the day before the newer one starts, and the clamp carries down
        // the chain: 30/05 starts 30/04, so the next ends 29/04 and starts 30/03, and the next
        // ends 29/03 and starts 29/02.
        QTest::newRow("clamped") << "30/05/2024"
                                 << QStringList{"30/04/2024", "30/05/2024", "30/03/2024", "29/04/2024", "29/02/2024",
                                                "29/03/2024", "29/01/2024", "28/02/2024", "29/12/2023", "28/01/2024"};
    }
    void ageingPeriods()
    {
        QFETCH(QString, from);
        QFETCH(QStringList, expected);
        test::TestEnv env({}, test::DbUse::SharedReadOnly);  // dates alone: no database work
        AgeingPeriods t;
        BuildAgeingPeriods(from, t);
        QStringList got;
        for (const auto& r : t) got << r[0] << r[1];
        QCOMPARE(got, expected);
    }

    void ageingPeriodsFromBadText()
    {
        test::TestEnv env({}, test::DbUse::SharedReadOnly);  // dates alone: no database work
        AgeingPeriods t;
        // A marker that shows unreadable text leaves this cell as the caller had it.
        t[0][0] = "keep";
        BuildAgeingPeriods("not a date", t);
        QCOMPARE(t[0][0], QStringLiteral("keep"));
        QCOMPARE(env.messages().titles(), QStringList{"Application Error"});
    }

    void dateTexts()
    {
        QCOMPARE(readDateText("31-DEC-2023"), QDate(2023, 12, 31));
        // Read day first: 1 June, not 6 January.
        QCOMPARE(readDateText("01/06/2024"), QDate(2024, 6, 1));
        QCOMPARE(sqlDateText(QDate(2024, 6, 1)), QStringLiteral("01-Jun-2024"));
    }
};

}  // namespace tst_periods

QM_TEST_MAIN(tst_periods::TstPeriods)
#include "tst_periods.moc"
