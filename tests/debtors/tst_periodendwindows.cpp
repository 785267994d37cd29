// The period-end windows driven through their widgets: what each proposes
// as it opens, a run from Run with its question and closing box, Run
// disabled once a run has started, and the year-end window refusing to run
// without its thirteen periods and recording nobody as the authoriser when
// no dialog was shown (whatever an earlier authorisation left behind).
#include "core/gates.h"
#include "core/globals.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "debtors/ui/frmperiodend.h"
#include "periodendfixture.h"
#include "testmain.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace tst_periodendwindows {

using namespace qm;
using namespace qm::debtors;
using test::PeriodEndEnv;

const QString kWait = QStringLiteral("Other workstations cannot save anything until this run has finished.");

// The SQLite warning before a run, when the engine has one.
QStringList warned() { return test::onPostgres() ? QStringList{} : QStringList{kWait}; }

QDateEdit* picker(QWidget* w, const char* name)
{
    auto* d = w->findChild<QDateEdit*>(QLatin1String(name));
    if (!d) qFatal("no picker %s", name);
    return d;
}
QPushButton* button(QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(QLatin1String(name));
    if (!b) qFatal("no button %s", name);
    return b;
}

struct WindowEnv : PeriodEndEnv {
    WindowEnv()
    {
        Session s;
        s.user.id = 7;
        s.tillNo = 2;
        s.branch.branchNo = QStringLiteral("3");
        beginSession(s);
        controls(QDate(2024, 10, 31), QDate(2025, 12, 31));
        fiscalYear(2026);
        debtor(11, "200", "0", QDate(2025, 12, 31));
        debtorLine(11, test::AccountSale, QDate(2024, 11, 10), "100");
        supplier(101, "50", "0", QDate(2025, 12, 31));
        supplierLine(101, test::GoodsReceived, QDate(2024, 11, 12), "30");
        WindowRegistry::instance().installAsOpener();
    }
    ~WindowEnv() { endSession(); }
};

template <class T>
T* openWindow(const char* name)
{
    auto& r = WindowRegistry::instance();
    r.show(QString::fromLatin1(name));
    auto* w = r.window<T>(QString::fromLatin1(name));
    if (w && !QTest::qWaitForWindowActive(w)) qWarning("window not active");
    return w;
}

class TstPeriodEndWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmMonthEndPrepare"), [] { return new frmMonthEndPrepare; });
        r.registerWindow(QStringLiteral("frmDebtorOpeningBals"), [] { return new frmDebtorOpeningBals; });
        r.registerWindow(QStringLiteral("frmDebtorsBalReverse"), [] { return new frmDebtorsBalReverse; });
    }
    void cleanup()
    {
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void yearEndWindow()
    {
        WindowEnv e;
        // An authoriser an earlier command left behind; this opening asked nobody.
        nameAuthoriser(5, 2);
        QVERIFY(authorise(Gate::None));
        auto* w = openWindow<frmDebtorOpeningBals>("frmDebtorOpeningBals");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Year End Run"));
        QCOMPARE(picker(w, "dtpSdate")->date(), QDate(2026, 1, 1));
        QCOMPARE(picker(w, "dtpEdate")->date(), QDate(2026, 12, 31));
        QCOMPARE(picker(w, "dtpNxtSDate")->date(), QDate(2027, 1, 1));
        QCOMPARE(picker(w, "dtpNxtEDate")->date(), QDate(2027, 12, 31));
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("dgAccPeriods"));
        QCOMPARE(grid->rowCount(), 13);
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("2"));
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("01/02/2027"));
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("28/02/2027"));
        QCOMPARE(grid->item(12, 2)->text(), QStringLiteral("31/01/2028"));
        QVERIFY(e.messages().texts().isEmpty());
        auto* run = button(w, "cmdRun");
        QVERIFY(run->isEnabled());

        // A From that is not the day after the last ageing day: refused
        // before the question, nothing written, the keys back on From (its
        // date selected, so what is typed replaces it).
        auto* from = picker(w, "dtpSdate");
        from->setDate(QDate(2025, 12, 1));
        run->setFocus();
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(e.messages().texts(),
                 QStringList{QStringLiteral("The period to close must start on 01/01/2026, the day after the last ageing day")});
        QVERIFY(run->isEnabled());
        QTRY_VERIFY(from->hasFocus());
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_FISCALPERIODS")), 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALSHISTORY")), 0);
        QTest::keyClicks(w->focusWidget(), QStringLiteral("01012026"));
        QCOMPARE(from->date(), QDate(2026, 1, 1));
        e.messages().clear();

        // No at the question: nothing, Run still there.
        e.messages().answer(MsgAnswer::No);
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(e.messages().texts(), warned() << QStringLiteral("Are you Sure you want to\rRun Year End Procedures"));
        QVERIFY(run->isEnabled());
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_FISCALPERIODS")), 1);

        e.messages().clear();
        e.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(e.messages().texts(),
                 warned() << QStringLiteral("Are you Sure you want to\rRun Year End Procedures") << QStringLiteral("Opening Balances Created"));
        QVERIFY(!run->isEnabled());
        QCOMPARE(e.rows(QStringLiteral("SELECT FISCALSTART, USERID, AUTHORIZEDBY FROM ACC_FISCALPERIODS ORDER BY FISCALSTART DESC")).first(),
                 QStringLiteral("2027-01-01|7|0"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALSHISTORY WHERE USERID = 7")), 1);
    }

    void yearEndWindowWithoutThirteenPeriods()
    {
        WindowEnv e;
        e.fiscalYear(2026, 12);
        auto* w = openWindow<frmDebtorOpeningBals>("frmDebtorOpeningBals");
        QVERIFY(w);
        QCOMPARE(w->findChild<QTableWidget*>(QStringLiteral("dgAccPeriods"))->rowCount(), 12);
        QVERIFY(!button(w, "cmdRun")->isEnabled());
        QVERIFY(e.messages().texts().isEmpty());
    }

    void monthEndPrepareWindow()
    {
        WindowEnv e;
        auto* w = openWindow<frmMonthEndPrepare>("frmMonthEndPrepare");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Prepare Period-End Run"));
        // The debtor period's last day (31 October 2024) lies before the last
        // ageing day (31 December 2025), whose balances carry the lines of
        // November 2024: the month proposed is the one after the ageing day.
        e.debtorLine(11, test::AccountSale, QDate(2026, 1, 15), "25");
        e.supplierLine(101, test::GoodsReceived, QDate(2026, 1, 20), "10");
        auto* cutOff = picker(w, "dtpEDate");
        QCOMPARE(cutOff->date(), QDate(2026, 1, 31));
        auto* run = button(w, "cmdRun");
        // Before the first open day: refused, Run still there, the keys back
        // on the cut-off.
        cutOff->setDate(QDate(2025, 12, 31));
        run->setFocus();
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Your Cut Off Date is invalid")});
        QVERIFY(run->isEnabled());
        QTRY_VERIFY(cutOff->hasFocus());
        QCOMPARE(e.debtorCurrent(11), Money());
        e.messages().clear();
        cutOff->setDate(QDate(2026, 1, 31));
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(e.messages().texts(), warned() << QStringLiteral("End of Month-End Prepare"));
        QVERIFY(!run->isEnabled());
        QCOMPARE(e.debtorCurrent(11), Money(225));
        QCOMPARE(e.supplierCurrent(101), Money(60));
    }

    void monthEndPrepareWithoutALastDay()
    {
        WindowEnv e;
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTDAY = NULL"));
        auto* w = openWindow<frmMonthEndPrepare>("frmMonthEndPrepare");
        QVERIFY(w);
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Application Error")});
    }

    void reverseWindow()
    {
        WindowEnv e;
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTDAY = ?"), {QDate(2009, 10, 31)});
        e.debtor(12, "500", "0", QDate(2009, 10, 31));
        e.debtorLine(12, test::AccountSale, QDate(2009, 12, 5), "100");
        auto* w = openWindow<frmDebtorsBalReverse>("frmDebtorsBalReverse");
        QVERIFY(w);
        // The month after the later of the debtor period's last day and the
        // last ageing day (31 December 2025).
        QCOMPARE(picker(w, "dtpSdate")->date(), QDate(2026, 1, 1));
        QCOMPARE(picker(w, "dtpEdate")->date(), QDate(2026, 1, 31));
        auto* run = button(w, "cmdRun");
        // To before From: refused, the keys on To.
        picker(w, "dtpEdate")->setDate(QDate(2025, 12, 31));
        run->setFocus();
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Enter a valid dates")});
        QTRY_VERIFY(picker(w, "dtpEdate")->hasFocus());
        picker(w, "dtpSdate")->setDate(QDate(2009, 11, 1));
        picker(w, "dtpEdate")->setDate(QDate(2009, 11, 30));
        // With the debtors' period closed to 31 December 2025, From lies in
        // a closed period: refused in the till's words before the question,
        // nothing changed (the last ageing day is not taken back to 2009),
        // the keys on From.
        e.messages().clear();
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Invalid Transaction Date. Your Date Does Not Fall Into The Current Debtors Period")});
        QVERIFY(run->isEnabled());
        QTRY_VERIFY(picker(w, "dtpSdate")->hasFocus());
        QCOMPARE(e.debtorCurrent(12), Money());
        QCOMPARE(e.date(QStringLiteral("SELECT LASTAGEINGDAY FROM CONTROLS")), QDate(2025, 12, 31));
        // The period closed at 31 October 2009, as the reversal expects.
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {QDate(2009, 10, 31)});
        e.messages().answer(MsgAnswer::No);
        QTest::mouseClick(run, Qt::LeftButton);
        QVERIFY(run->isEnabled());
        QCOMPARE(e.debtorCurrent(12), Money());
        e.messages().clear();
        e.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(e.messages().texts(), warned() << QStringLiteral("Are you Sure you want to\nReverse Debtors Opening Balances")
                                                << QStringLiteral("Opening Balances Created"));
        QVERIFY(!run->isEnabled());
        QCOMPARE(e.debtorCurrent(12), Money(400));
        // Close closes.
        QTest::mouseClick(button(w, "cmdClose"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }
};

}  // namespace tst_periodendwindows

QM_TEST_MAIN(tst_periodendwindows::TstPeriodEndWindows)
#include "tst_periodendwindows.moc"
