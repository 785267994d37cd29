// The trading charts: the divisor and footnote of a largest month, each
// series' twelve months from a year of lines, the contribution fractions,
// the year checks, and the window driven through its controls (Preview and
// Print to a PDF).
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/menuwindows.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "platform/windowimage.h"
#include "reference/referenceschema.h"
#include "reports/tradingcharts.h"
#include "reports/ui/frmcharts.h"
#include "reports/ui/module.h"
#include "reports/ui/saleschartview.h"
#include "testmain.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeySequence>
#include <QSet>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_tradingcharts {

using namespace qm;
using namespace qm::reports;

// Transaction types of the delivered reference data.
enum Type { CashSale = 8, GoodsReceived = 9, PosReturn = 14 };

QList<SchemaModule> modules() { return {reference::schemaModule(), pos::transactionsSchemaModule()}; }

void line(DbConnection& db, int type, const QDate& day, const QString& total, const QString& paid, const QString& rate, int account = 0,
          const QString& discount = "0")
{
    db.execute("INSERT INTO TRANSACTIONS (TRANTYPE, TIMETRANS, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, FOREXEXCHANGERATE, ACCOUNTID, "
               "TRANSNO) VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
               {type, day, total, paid, discount, rate, account});
}

// 2013: January a cash sale of 456 (and another line of it at rate 1);
// February an account sale of 1975.20 at rate 2 (987.60 in its currency);
// March a cash return of 30. Lines of 2012 and 2014, a goods received line
// and a discount take no part.
void year2013(DbConnection& db)
{
    line(db, CashSale, QDate(2013, 1, 5), "400", "0", "1", 0, "12");
    line(db, CashSale, QDate(2013, 1, 31), "56", "0", "1");
    line(db, CashSale, QDate(2013, 2, 14), "1975.20", "0", "2", 7);
    line(db, PosReturn, QDate(2013, 3, 3), "0", "30", "1");
    line(db, CashSale, QDate(2012, 12, 31), "5000", "0", "1");
    line(db, CashSale, QDate(2014, 1, 1), "5000", "0", "1");
    line(db, GoodsReceived, QDate(2013, 4, 1), "9000", "0", "1");
}

QList<double> first(const std::array<double, 12>& v, int n) { return QList<double>(v.begin(), v.begin() + n); }

class TstTradingCharts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { module().windows(); }

    void divisorAndNote_data()
    {
        QTest::addColumn<QString>("largest");
        QTest::addColumn<qint64>("divisor");
        QTest::addColumn<QString>("note");
        QTest::newRow("no sales") << "0" << qint64(1) << "Units";
        QTest::newRow("7.40") << "7.40" << qint64(1) << "Units";
        QTest::newRow("9.5 rounds to 10") << "9.5" << qint64(10) << "Tens";
        QTest::newRow("8.5 rounds to 8") << "8.5" << qint64(1) << "Units";
        QTest::newRow("99.4") << "99.4" << qint64(10) << "Tens";
        QTest::newRow("99.5 rounds to 100") << "99.5" << qint64(100) << "Hundrends";
        QTest::newRow("950.2") << "950.2" << qint64(100) << "Hundrends";
        QTest::newRow("987.6") << "987.6" << qint64(100) << "Hundrends";
        QTest::newRow("thousands") << "1000" << qint64(1000) << "Thousands";
        QTest::newRow("ten thousands") << "12345.67" << qint64(10000) << "Ten Thousands";
        QTest::newRow("millions") << "2500000" << qint64(1000000) << "Millions";
        QTest::newRow("billions") << "3000000000" << qint64(1000000000) << "Billions";
        QTest::newRow("trillions") << "1000000000000" << qint64(1000000000000) << "Trillions";
        QTest::newRow("beyond: trillions still") << "50000000000000" << qint64(10000000000000) << "Trillions";
    }
    void divisorAndNote()
    {
        QFETCH(QString, largest);
        QFETCH(qint64, divisor);
        QFETCH(QString, note);
        QCOMPARE(chartDivisor(*Money::parse(largest)), divisor);
        QCOMPARE(chartScaleNote(divisor), "Note: Amounts are in '" + note + "'");
    }

    // Each series' months: All not divided by the rate, Cash and Account
    // divided by it; the returns month negative; the divisor from the
    // largest month.
    void monthlySeries_data()
    {
        QTest::addColumn<int>("chart");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<double>>("firstFour");
        QTest::addColumn<qint64>("divisor");
        QTest::newRow("all") << int(SalesChart::All) << "Sales for 2013" << QList<double>{0.456, 1.9752, -0.03, 0} << qint64(1000);
        QTest::newRow("cash") << int(SalesChart::Cash) << "Cash Sales for 2013" << QList<double>{4.56, 0, -0.3, 0} << qint64(100);
        QTest::newRow("account") << int(SalesChart::Account) << "Account Sales for 2013" << QList<double>{0, 9.876, 0, 0} << qint64(100);
    }
    void monthlySeries()
    {
        QFETCH(int, chart);
        QFETCH(QString, title);
        QFETCH(QList<double>, firstFour);
        QFETCH(qint64, divisor);
        test::TestEnv env(modules());
        year2013(env.db());
        const MonthlyChart c = monthlyChart(SalesChart(chart), "2013", monthlySales(env.db(), SalesChart(chart), 2013));
        QCOMPARE(c.title, title);
        QCOMPARE(c.divisor, divisor);
        QCOMPARE(c.footnote, chartScaleNote(divisor));
        const QList<double> got = first(c.values, 4);
        for (int i = 0; i < 4; ++i) QVERIFY2(qAbs(got[i] - firstFour[i]) < 1e-9, qPrintable(QString::number(got[i])));
        for (size_t m = 4; m < 12; ++m) QCOMPARE(c.values[m], 0.0);
    }

    // A year without sales: every month 0, "Units"; a year of returns only:
    // the months unscaled and negative.
    void emptyYearAndReturnsOnly()
    {
        test::TestEnv env(modules());
        const MonthlyChart none = monthlyChart(SalesChart::All, "2013", monthlySales(env.db(), SalesChart::All, 2013));
        for (double v : none.values) QCOMPARE(v, 0.0);
        QCOMPARE(none.footnote, "Note: Amounts are in 'Units'");
        const ContributionChart split = contributionChart("2013", salesSplit(env.db(), 2013));
        QCOMPARE(split.cash, 0.0);
        QCOMPARE(split.account, 0.0);
        QCOMPARE(split.title, "Sales Contributions for 2013");

        line(env.db(), PosReturn, QDate(2013, 5, 2), "0", "250", "1");
        const MonthlyChart returns = monthlyChart(SalesChart::Cash, "2013", monthlySales(env.db(), SalesChart::Cash, 2013));
        QCOMPARE(returns.divisor, qint64(1));
        QCOMPARE(returns.values[4], -250.0);
    }

    // The contribution fractions; a year whose total is 0 while a part is
    // not is a division by zero; a line at rate 0 the same.
    void contribution()
    {
        {
            test::TestEnv env(modules());
            line(env.db(), CashSale, QDate(2013, 6, 1), "300", "0", "1");
            line(env.db(), CashSale, QDate(2013, 6, 2), "200", "0", "2", 4);
            const ContributionChart c = contributionChart("2013", salesSplit(env.db(), 2013));
            QCOMPARE(c.cash, 0.75);
            QCOMPARE(c.account, 0.25);
        }
        {
            test::TestEnv env(modules());
            year2013(env.db());
            const SalesSplit s = salesSplit(env.db(), 2013);
            QCOMPARE(s.cash.toString(2), "426.00");
            QCOMPARE(s.account.toString(2), "987.60");
        }
        {
            test::TestEnv env(modules());
            line(env.db(), CashSale, QDate(2013, 6, 1), "100", "0", "1");
            line(env.db(), PosReturn, QDate(2013, 6, 2), "0", "100", "1", 4);
            const SalesSplit s = salesSplit(env.db(), 2013);
            QVERIFY_THROWS_EXCEPTION(AppError, contributionChart("2013", s));
            line(env.db(), CashSale, QDate(2013, 7, 1), "10", "0", "0");
            QVERIFY_THROWS_EXCEPTION(AppError, monthlySales(env.db(), SalesChart::Cash, 2013));
            // All Sales does not divide: the rate 0 line counts as it is.
            QCOMPARE(monthlySales(env.db(), SalesChart::All, 2013)[6].toString(2), "10.00");
        }
    }

    void yearChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");  // empty: none
        QTest::addColumn<int>("year");         // 0: refused at Preview
        QTest::newRow("2013") << "2013" << "" << 2013;
        QTest::newRow("13") << "13" << "Invalid Year" << 0;
        QTest::newRow("abcd") << "abcd" << "Year is a numeric field" << 0;
        QTest::newRow("empty") << "" << "Year is a numeric field" << 0;
        QTest::newRow("0013: passes the check, no year") << "0013" << "" << 0;
        QTest::newRow("1899") << "1899" << "" << 0;
    }
    void yearChecks()
    {
        QFETCH(QString, text);
        QFETCH(QString, warning);
        QFETCH(int, year);
        QCOMPARE(yearBoxWarning(text).value_or(QString()), warning);
        if (!warning.isEmpty()) return;
        if (year) QCOMPARE(chartYear(text), year);
        else QVERIFY_THROWS_EXCEPTION(AppError, chartYear(text));
    }

    // The window: opened at the menu's place, the year of today and the
    // first chart; Preview draws the chosen chart and hides the others;
    // a wrong year shows its warning; Print writes the window's image.
    void windowDrawsAndPrints()
    {
        test::TestEnv env(modules());
        year2013(env.db());
        Clock::setFixed(QDateTime(QDate(2013, 8, 1), QTime(9, 0)));
        WindowRegistry::instance().installAsOpener();
        WindowRegistry::instance().showHandingOver(kTradingCharts, ChartsOpening{});
        QCoreApplication::processEvents();
        auto* w = WindowRegistry::instance().window<frmCharts>("frmCharts");
        QVERIFY(w);
        auto* year = test::control<QLineEdit>(*w, "txtYear");
        auto* list = test::control<QComboBox>(*w, "cboChatName");
        QCOMPARE(year->text(), "2013");
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->currentText(), "All Sales");
        SalesChartView* sales = w->chart("chatSales");
        QCOMPARE(sales->labels().first(), "Jan");
        QCOMPARE(sales->labels().at(2), "March");
        QCOMPARE(sales->labels().at(8), "Sept");

        list->setCurrentIndex(1);
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdLoad"), Qt::LeftButton);
        SalesChartView* cash = w->chart("chatCashSales");
        QVERIFY(cash->isVisible());
        QVERIFY(!sales->isVisible());
        QCOMPARE(cash->title(), "Cash Sales for 2013");
        QCOMPARE(cash->values().first(), 4.56);
        // The footnote goes on the three monthly charts.
        for (const char* name : {"chatSales", "chatCashSales", "chatCreditSales"})
            QCOMPARE(w->chart(name)->footnote(), "Note: Amounts are in 'Hundrends'");

        list->setCurrentIndex(3);
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdLoad"), Qt::LeftButton);
        SalesChartView* compare = w->chart("chatCompare");
        QVERIFY(compare->isVisible());
        QCOMPARE(compare->labels(), (QStringList{"Cash Sales", "Account Sales"}));
        QVERIFY(qAbs(compare->values()[0] - 426.0 / 1413.6) < 1e-12);
        QVERIFY(compare->footnote().isEmpty());

        // A year the check refuses: the warning, and nothing is drawn.
        year->setFocus();
        year->setText("13");
        list->setFocus();
        QCOMPARE(env.messages().texts(), QStringList{"Invalid Year"});
        QCOMPARE(env.messages().boxes.first().title, "Sales chart");
        year->setText("0013");
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdLoad"), Qt::LeftButton);
        QCOMPARE(env.messages().boxes.size(), 2);  // the standard error box
        QCOMPARE(env.messages().boxes.last().title, "Application Error");

        QTemporaryDir dir;
        const QString pdf = dir.filePath("chart.pdf");
        setWindowImagePdf(pdf);
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdPrint"), Qt::LeftButton);
        setWindowImagePdf({});
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(bytes.contains("/Subtype /Image"));
        QVERIFY(test::control<QPushButton>(*w, "cmdPrint")->isVisible());

        WindowRegistry::instance().unloadAll();
        Clock::setFixed({});
    }

    // By the keys: each button has a letter of its own; Alt+R draws the
    // chart and prints nothing, Alt+P prints; a workstation whose printed
    // reports go to a folder as PDF files (the demo's) finds the chart's
    // image there, with no printer set.
    void keysDrawAndPrintToTheReportFolder()
    {
        test::TestEnv env(modules());
        year2013(env.db());
        Clock::setFixed(QDateTime(QDate(2013, 8, 1), QTime(9, 0)));
        QTemporaryDir printouts;
        env.writeFile("Printers.ini", "REPORTPRINTER=pdf:" + printouts.path().toUtf8() + "\r\n");
        WindowRegistry::instance().installAsOpener();
        WindowRegistry::instance().showHandingOver(kTradingCharts, ChartsOpening{});
        auto* w = WindowRegistry::instance().window<frmCharts>("frmCharts");
        QVERIFY(w);
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QSet<int> letters;
        for (const char* name : {"cmdLoad", "cmdPrint", "cmdClose"})
            letters.insert(QKeySequence::mnemonic(test::control<QPushButton>(*w, name)->text())[0].toCombined());
        QCOMPARE(letters.size(), 3);

        const auto pdfs = [&] { return QDir(printouts.path()).entryList({"*.pdf"}, QDir::Files); };
        auto* list = test::control<QComboBox>(*w, "cboChatName");
        list->setFocus();
        list->setCurrentIndex(1);
        QTest::keyClick(list, Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(w->chart("chatCashSales")->isVisible());
        QCOMPARE(w->chart("chatCashSales")->values().first(), 4.56);
        QVERIFY(pdfs().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(pdfs().size(), 1);
        QVERIFY(env.messages().texts().isEmpty());
        QFile f(QDir(printouts.path()).filePath(pdfs().first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("/Subtype /Image"));

        WindowRegistry::instance().unloadAll();
        Clock::setFixed({});
    }
};

}  // namespace tst_tradingcharts

QM_TEST_MAIN(tst_tradingcharts::TstTradingCharts)
#include "tst_tradingcharts.moc"
