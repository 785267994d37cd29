// The general-ledger accounts window, the cash-book reports window and the
// profit and loss extract, driven through their controls: the opening
// period, the number warning, Preview and what it prints, the cash-book
// window's hand-over and its catalogue template, and the statement's timer.
#include "core/dbconnection.h"
#include "core/menuwindows.h"
#include "core/session.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "catalogue/catalogueschema.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "platform/reporttemplate.h"
#include "reference/referenceschema.h"
#include "reports/deliveredcatalogue.h"
#include "reports/reportsschema.h"
#include "reports/ui/frmaccglaccounts.h"
#include "reports/ui/frmaccprofitandloss.h"
#include "reports/ui/frmaccreports.h"
#include "reports/ui/module.h"
#include "security/securityschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"
#include "transactions/transactionsschema.h"
#include "columnscheck.h"
#include "windowtest.h"
#include "workarea.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace tst_ledgerlistingwindows {

using namespace qm;
using namespace qm::reports;

const QDate kToday(2013, 3, 20);

QList<SchemaModule> modules()
{
    return {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
            ledger::schemaModule(), catalogue::suppliers::schemaModule(), debtors::schemaModule(), reports::schemaModule(),
            security::schemaModule(), tillcash::tradingPeriodsSchemaModule()};
}

// Accounts 100-000 "Bank" and the cash book 300-001 "Petty Cash", with a
// posting on each on 5 and 31 March; sales 400-001 and rent 600-001 with
// March's takings and rent; March 2013 an accounting period; till 6 of
// "Main Street".
struct Fixture {
    test::TestEnv env{modules()};
    QStringList previews;
    DbConnection& db() { return env.db(); }
    Fixture(bool withPeriod = true)
    {
        Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
        Session s;
        s.user.id = 1;
        s.tillNo = 6;
        s.branch.branchNo = "1";
        s.branch.name = "Main Street";
        beginSession(s);
        WindowRegistry::instance().installAsOpener();
        env.writeFile("QuillomartReports.ini", deliveredCatalogue());
        db().execute("DELETE FROM ACC_ACCOUNTINGPERIODS");
        if (withPeriod)
            db().execute("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE) VALUES (3, ?, ?)",
                         {QDate(2013, 3, 1), QDate(2013, 3, 31)});
        const QList<std::tuple<int, QString, QString, int, QString, int>> accounts{
            {1, "100", "000", 2, "Bank", 0}, {2, "300", "001", 2, "Petty Cash", 1}, {3, "400", "001", 1, "Sales", 0}, {4, "600", "001", 4, "Rent", 0}};
        for (const auto& [id, mainNo, subNo, type, name, cash] : accounts)
            db().execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC) "
                         "VALUES (?, ?, ?, ?, ?, ?)",
                         {id, mainNo, subNo, type, name, cash});
        const QList<std::tuple<int, QDate, QString, QString>> postings{
            {1, QDate(2013, 3, 5), "111.00", "0"}, {1, QDate(2013, 3, 31), "22.00", "0"}, {2, QDate(2013, 3, 5), "33.00", "0"},
            {2, QDate(2013, 3, 31), "44.00", "0"}, {3, QDate(2013, 3, 5), "0", "900.00"}, {4, QDate(2013, 3, 6), "250.00", "0"}};
        for (const auto& [account, day, dr, cr] : postings)
            db().execute("INSERT INTO ACC_GLTRANSACTIONS (ACCOUNTID, TRANSDATE, DR_AMOUNT, CR_AMOUNT) VALUES (?, ?, ?, ?)", {account, day, dr, cr});
        ReportTemplate::setPreviewHandler([this](const QString&, const QString& html) { previews << html; });
    }
    ~Fixture()
    {
        ReportTemplate::setPreviewHandler({});
        WindowRegistry::instance().unloadAll();
        endSession();
        Clock::setFixed({});
    }
    template <class W>
    W* open(const char* name)
    {
        WindowRegistry::instance().show(name);
        QCoreApplication::processEvents();
        return WindowRegistry::instance().window<W>(name);
    }
    frmAccReports* cashBookReports(const QStringList& titles)
    {
        WindowRegistry::instance().showHandingOver(kCashBookReports, AccountListingOpening{"Cashbook Reports", titles, true});
        QCoreApplication::processEvents();
        return WindowRegistry::instance().window<frmAccReports>("frmAccReports");
    }
};

QString range(QWidget& w)
{
    return test::control<QDateEdit>(w, "dtpSDate")->date().toString(Qt::ISODate) + ".." +
           test::control<QDateEdit>(w, "dtpEDate")->date().toString(Qt::ISODate);
}

class TstLedgerListingWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { module().windows(); }

    // Each window opens on the period holding today, else 1 January to today.
    void openingPeriod_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("period");
        QTest::addColumn<QString>("expected");
        for (const char* w : {"frmAccGLAccounts", "frmAccReports", "frmAccProfitAndLoss"}) {
            QTest::addRow("%s, a period", w) << w << true << "2013-03-01..2013-03-31";
            QTest::addRow("%s, none", w) << w << false << "2013-01-01..2013-03-20";
        }
    }
    void openingPeriod()
    {
        QFETCH(QString, window);
        QFETCH(bool, period);
        QFETCH(QString, expected);
        Fixture f(period);
        QWidget* w = window == "frmAccReports" ? f.cashBookReports({}) : f.open<QWidget>(qPrintable(window));
        QCOMPARE(range(*w), expected);
        if (window != "frmAccProfitAndLoss") {
            QCOMPARE(test::control<QLineEdit>(*w, "txtAccNoFrom")->text(), "");
            QCOMPARE(test::control<QLineEdit>(*w, "txtAccNoFrom")->maxLength(), 20);
            QVERIFY(!test::control<QCheckBox>(*w, "chkIsCashBook")->isVisible());
        }
    }

    // Leaving a number box warns about a number the chart lacks and keeps
    // the text; an empty box or a known number passes silently.
    void numberWarning()
    {
        Fixture f;
        auto* w = f.open<frmAccGLAccounts>("frmAccGLAccounts");
        auto* from = test::control<QLineEdit>(*w, "txtAccNoFrom");
        auto* to = test::control<QLineEdit>(*w, "txtAccNoTo");
        const QList<std::pair<QString, QStringList>> cases{
            {"", {}}, {"100-000", {}}, {"100-009", {"Account number not found"}}, {"100", {"Account number not found"}}};
        for (const auto& [text, boxes] : cases) {
            f.env.messages().boxes.clear();
            from->setFocus();
            QCoreApplication::processEvents();
            test::typeInto(to, text);
            to->setFocus();
            QCoreApplication::processEvents();
            test::control<QDateEdit>(*w, "dtpSDate")->setFocus();
            QCoreApplication::processEvents();
            QCOMPARE(f.env.messages().texts(), boxes);
            QCOMPARE(to->text(), text);
        }
        QCOMPARE(f.env.messages().boxes.first().title, "Journal Creation Error");
        // Beside the From box, how a number is typed: the chart's first
        // posting account (a main account, sub 000, takes no postings).
        QCOMPARE(test::control<QLabel>(*w, "lblAccNoForm")->text(), "as 300-001");
        f.db().execute("DELETE FROM ACC_ACCOUNTNAMES");
        WindowRegistry::instance().unloadAll();
        w = f.open<frmAccGLAccounts>("frmAccGLAccounts");
        QCOMPARE(test::control<QLabel>(*w, "lblAccNoForm")->text(), "as main-sub");
    }

    // Preview (F4) of the general-ledger window: the last day's posting in
    // the period, the listing over this till's rows with its five values.
    void glPreview()
    {
        Fixture f;
        auto* w = f.open<frmAccGLAccounts>("frmAccGLAccounts");
        test::typeInto(test::control<QLineEdit>(*w, "txtAccNoFrom"), "100-000");
        test::typeInto(test::control<QLineEdit>(*w, "txtAccNoTo"), "600-001");
        QTest::keyClick(w, Qt::Key_F4);
        QCOMPARE(f.previews.size(), 1);
        QVERIFY(f.env.messages().boxes.isEmpty());
        const QString& html = f.previews[0];
        QVERIFY2(html.contains("General Ledger Account Balances") && html.contains("Main Street") && html.contains("Bank") &&
                     html.contains("133.00") && !html.contains("Petty Cash"),
                 qPrintable(html));
        QVERIFY2(html.contains("Accounts 100-000 to 600-001, 01/03/2013 to 31/03/2013"), qPrintable(html));
        QCOMPARE(int(f.db().scalar("SELECT COUNT(*) FROM TEMP_ACC_BALANCES WHERE TILLNO = 6").toInt()), 3);

        // An empty range: the warning and no report.
        test::control<QLineEdit>(*w, "txtAccNoFrom")->clear();
        test::control<QLineEdit>(*w, "txtAccNoTo")->clear();
        test::control<QPushButton>(*w, "cmdPreview")->click();
        QCOMPARE(f.previews.size(), 1);
        QCOMPARE(f.env.messages().texts(), QStringList{"The selected range does not have accounts"});
    }

    // The cash-book window: handed its titles afresh each time, it prints
    // the catalogue's template over cash-book accounts, the last day left out.
    void cashBookPreview()
    {
        Fixture f;
        f.cashBookReports({"Cash Book Balances"});
        auto* w = f.cashBookReports({"Cash Book Balances", "Other"});
        QCOMPARE(w->windowTitle(), "Cashbook Reports");
        QCOMPARE(w->reportList()->count(), 2);
        QCOMPARE(w->reportList()->currentText(), "Cash Book Balances");
        QVERIFY(test::control<QCheckBox>(*w, "chkIsCashBook")->isChecked());
        test::typeInto(test::control<QLineEdit>(*w, "txtAccNoFrom"), "100-000");
        test::typeInto(test::control<QLineEdit>(*w, "txtAccNoTo"), "600-001");
        QTest::keyClick(test::control<QLineEdit>(*w, "txtAccNoTo"), Qt::Key_F4);
        QCOMPARE(f.previews.size(), 1);
        const QString& html = f.previews[0];
        QVERIFY2(html.contains("<h2 align=\"center\">Cash Book Balances</h2>") && html.contains("Petty Cash") && html.contains("33.00") &&
                     !html.contains("77.00") && !html.contains("Bank"),
                 qPrintable(html));

        // A title the catalogue does not know: the template is not found,
        // after the balances were built.
        w->reportList()->setCurrentIndex(1);
        f.db().execute("DELETE FROM TEMP_ACC_BALANCES");
        test::control<QPushButton>(*w, "cmdPreview")->click();
        QCOMPARE(f.previews.size(), 1);
        QCOMPARE(f.env.messages().boxes.last().text.left(2), "53");
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TEMP_ACC_BALANCES WHERE TILLNO = 6").toInt(), 1);
    }

    // In the main window's work area of either screen, at the usual font and
    // a large one: every caption whole ("Report Name " with its "R"), every
    // box and key inside the window, the number boxes above the dates, each
    // caption at its box's left, the report list under the dates and the
    // keys under them all.
    void captionsWholeOnEitherScreen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("points");  // 0: the usual font
        for (const char* window : {"frmAccReports", "frmAccGLAccounts"})
            for (const QSize screen : {QSize(1600, 1000), QSize(1024, 700)})
                for (const int points : {0, 16})
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3 %4").arg(window).arg(screen.width()).arg(screen.height()).arg(points ? QStringLiteral("16 points") : QStringLiteral("usual font"))))
                        << window << screen << points;
    }
    void captionsWholeOnEitherScreen()
    {
        QFETCH(QString, window);
        QFETCH(QSize, screen);
        QFETCH(int, points);
        Fixture f;
        test::AppFont font(points);
        test::WorkArea area;
        QVERIFY(area.active);
        area.main.resize(screen);
        QApplication::processEvents();
        QWidget* w = nullptr;
        if (window == "frmAccReports") {
            f.cashBookReports({"Cash Book Balances"});
            w = WindowRegistry::instance().loaded(window);
        } else {
            w = area.open(window, "txtAccNoFrom");
        }
        QVERIFY(w && qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        QApplication::processEvents();
        test::saveShot(*w, QStringLiteral("%1-%2-%3").arg(window).arg(screen.width()).arg(points));
        QCOMPARE(test::cutCaptions(*w), QString());
        QVERIFY(area.mdi->viewport()->rect().contains(w->parentWidget()->geometry()));
        const auto at = [w](const char* name) { return QRect(test::control<QWidget>(*w, name)->mapTo(w, QPoint()), test::control<QWidget>(*w, name)->size()); };
        QStringList controls{"lblAccNoFrom", "txtAccNoFrom", "lblAccNoTo", "txtAccNoTo", "lblFrom", "dtpSDate", "lblTo", "dtpEDate", "cmdPreview", "cmdClose"};
        if (window == "frmAccReports") controls << "lblRepName" << "cboRepName";
        for (const QString& c : controls) QVERIFY2(w->rect().contains(at(qPrintable(c))), qPrintable(c));
        for (const auto& [label, box] : {std::pair{"lblAccNoFrom", "txtAccNoFrom"}, {"lblAccNoTo", "txtAccNoTo"}, {"lblFrom", "dtpSDate"}, {"lblTo", "dtpEDate"}})
            QVERIFY2(at(label).right() < at(box).left() && qAbs(at(label).center().y() - at(box).center().y()) <= 2, label);
        QVERIFY(at("txtAccNoTo").bottom() < at("dtpSDate").top());
        QVERIFY(at("dtpEDate").bottom() < at("cmdPreview").top());
        if (window == "frmAccReports") {
            QVERIFY(at("lblRepName").right() < at("cboRepName").left());
            QVERIFY(at("dtpEDate").bottom() < at("cboRepName").top() && at("cboRepName").bottom() < at("cmdPreview").top());
            auto* list = test::control<QComboBox>(*w, "cboRepName");
            QVERIFY(list->width() >= list->sizeHint().width());  // the title whole
        }
    }

    // The statement prints from its timer, under the dates it was built for,
    // once per Preview; closing the window first prints nothing.
    void profitAndLossTimer()
    {
        Fixture f;
        auto* w = f.open<frmAccProfitAndLoss>("frmAccProfitAndLoss");
        QVERIFY(!w->printTimer()->isActive());
        QCOMPARE(w->printTimer()->interval(), 1500);
        test::control<QCheckBox>(*w, "cheDetailed")->setChecked(true);
        QTest::keyClick(w, Qt::Key_F4);
        QVERIFY(w->printTimer()->isActive());
        QVERIFY(f.previews.isEmpty());
        // Dates changed before the timer fires do not reach the print.
        test::control<QDateEdit>(*w, "dtpSDate")->setDate(QDate(2012, 1, 1));
        QTRY_COMPARE_WITH_TIMEOUT(f.previews.size(), 1, 5000);
        QVERIFY(!w->printTimer()->isActive());
        const QString& html = f.previews[0];
        QVERIFY2(html.contains("01/03/2013 to 31/03/2013") && html.contains("Rent") && html.contains("250.00") &&
                     html.contains("NET PROFIT") && html.contains("650.00"),
                 qPrintable(html));

        test::control<QPushButton>(*w, "cmdPreview")->click();
        QVERIFY(w->printTimer()->isActive());
        w->close();
        QTest::qWait(1800);
        QCOMPARE(f.previews.size(), 1);
    }
};

}  // namespace tst_ledgerlistingwindows

QM_TEST_MAIN(tst_ledgerlistingwindows::TstLedgerListingWindows)
#include "tst_ledgerlistingwindows.moc"
