// The interest and discount windows driven through their widgets: what they
// show when they open, a run from Process with its closing box, the interest
// window's Process disabled after a run, and the discount window's checks
// sending the focus back.
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "debtors/ui/frmperiodruns.h"
#include "postingfixture.h"
#include "testmain.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_periodrunwindows {

using namespace qm;
using namespace qm::debtors;
using test::PostingEnv;

// A missing box ends the program through qFatal, so callers can use the result without a check.
// The search is by object name and goes through all nested children.
QLineEdit* edit(QWidget* w, const char* name)
{
    auto* e = w->findChild<QLineEdit*>(QLatin1String(name));
    if (!e) qFatal("no box %s", name);
    return e;
}

// The environment must exist before a window is opened, since it starts the session and fills the
// tables. Its destructor ends the session before the base class is torn down.
struct WindowEnv : PostingEnv {
    WindowEnv()
    {
        Session s;
        s.user.id = test::kPostingOperator;
        s.tillNo = 2;
        s.branch.branchNo = QStringLiteral("3");
        beginSession(s);
        // A last day of 31 May makes the windows propose June, and the 2.5 is the percentage the
        // interest window is expected to show.
        db().execute(QStringLiteral("UPDATE CONTROLS SET LASTDAY = ?, INTERESTPERCENT = 2.5, EXCHANGERATE = 1"), {QDate(2026, 5, 31)});
        db().execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, SURNAME, CREDITLIMIT, ONHOLD, GLACCOUNTID) "
                                    "VALUES (11, 'ACC1', 2, 'Moyo', 1000, 0, 0)"));
        db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) VALUES (11, 1000, 1000, ?)"),
                     {QDate(2026, 5, 31)});
        // The June sale of 400 is what the discount window works on. It lies after the day the
        // interest base is taken, so it does not raise the interest.
        db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, PRODUCTCODE, LINETOTAL, ACC_PAYMENT, "
                                    "DISCOUNTAMOUNT, TRANSNO, TRANSLINENO) VALUES (11, ?, 10, 12, 400, 0, 0, 9001, 1)"),
                     {QDate(2026, 6, 10)});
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
    // An inactive window only gives a warning here, but the tests that compare
    // QApplication::focusWidget() depend on activation and may fail later because of it.
    if (w && !QTest::qWaitForWindowActive(w)) qWarning("window not active");
    return w;
}

class TstPeriodRunWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Only the factories are registered once; each test gets a new window when it is shown,
        // since cleanup() unloads them all.
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmInterest"), [] { return new frmInterest; });
        r.registerWindow(QStringLiteral("frmDebtorDiscount"), [] { return new frmDebtorDiscount; });
    }
    void cleanup()
    {
        WindowRegistry::instance().unloadAll();
        // Objects released with deleteLater() are destroyed only when this event is delivered.
        // Sending it here removes the old windows before the next test looks for its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void interestWindow()
    {
        WindowEnv e;
        auto* w = openWindow<frmInterest>("frmInterest");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Interest Charge"));
        QCOMPARE(edit(w, "txtPercent")->text(), QStringLiteral("2.5"));
        QCOMPARE(edit(w, "txtFrom")->text(), QStringLiteral("01/06/2026"));
        QCOMPARE(w->findChild<QDateEdit*>(QStringLiteral("dtpNextCutOffDate"))->date(), QDate(2026, 6, 30));
        QVERIFY(e.messages().texts().isEmpty());
        auto* process = w->findChild<QPushButton*>(QStringLiteral("cmdProcess"));
        QTest::mouseClick(process, Qt::LeftButton);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Interest Run Complete")});
        // 2.5% of the opening 1000 is 25. Had the June sale counted, the charge would have been
        // 35.
        QCOMPARE(e.balance(11), Money(1025));
        QVERIFY(!process->isEnabled());
    }

    // A cut-off date that does not exist, and Process by its letter, a click
    // or its letter again: the "Date" box once, nothing written, the date as
    // typed; Close by its letter then closes with no box.
    void interestWithADateThatIsNone()
    {
        WindowEnv e;
        auto* w = openWindow<frmInterest>("frmInterest");
        QVERIFY(w);
        auto* cutOff = w->findChild<QDateEdit*>(QStringLiteral("dtpNextCutOffDate"));
        const int before = e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS"));
        cutOff->setFocus();
        // November has 30 days, so the typed text is complete but is no date.
        QTest::keyClicks(cutOff, QStringLiteral("31/11/2026"));
        QTest::keyClick(cutOff, Qt::Key_P, Qt::AltModifier);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdProcess")), Qt::LeftButton);
        QTest::keyClick(cutOff, Qt::Key_P, Qt::AltModifier);
        // Three attempts to process, by letter, click and letter, must give one box in all.
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Date")});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), before);
        QCOMPARE(e.balance(11), Money(1000));
        QCOMPARE(cutOff->findChild<QLineEdit*>()->text(), QStringLiteral("31/11/2026"));
        QCOMPARE(QApplication::focusWidget(), cutOff);
        QTest::keyClick(cutOff, Qt::Key_C, Qt::AltModifier);
        // The closing may finish only after further events, so the check is repeated until the
        // window is gone or the time runs out.
        QTRY_VERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmInterest")));
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Date")});
    }

    // Without an interest type the window says so as it opens, and a run is refused.
    void interestWindowWithoutType()
    {
        WindowEnv e;
        // The type is renamed before the window opens, because the window looks for it while
        // loading.
        e.db().execute(QStringLiteral("UPDATE TRANTYPE SET TENDERTYPE = 'Old' WHERE TRANTYPE = 37"));
        auto* w = openWindow<frmInterest>("frmInterest");
        QVERIFY(w);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Transaction Type Not Found")});
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdProcess")), Qt::LeftButton);
        // The first box came on opening and the second from the refused run. The single
        // transaction counted below is the sale set up by the environment.
        QCOMPARE(e.messages().texts().size(), 2);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 1);
        // Only a completed run disables the button; after a refusal it can be pressed again.
        QVERIFY(w->findChild<QPushButton*>(QStringLiteral("cmdProcess"))->isEnabled());
    }

    void discountWindow()
    {
        WindowEnv e;
        auto* w = openWindow<frmDebtorDiscount>("frmDebtorDiscount");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Debtor Discounts"));
        QCOMPARE(edit(w, "txtDiscount")->text(), QStringLiteral("10"));
        QCOMPARE(w->findChild<QDateEdit*>(QStringLiteral("dtpSDate"))->date(), QDate(2026, 6, 1));
        QCOMPARE(w->findChild<QDateEdit*>(QStringLiteral("dtpEDate"))->date(), QDate(2026, 6, 30));
        auto* process = w->findChild<QPushButton*>(QStringLiteral("cmdProcess"));
        edit(w, "txtClassCode")->setText(QStringLiteral("2"));
        // 31 is just over the limit of 30. The refusal puts the box back to 10 and returns the
        // focus to it, so the second click runs with 10 without any typing.
        edit(w, "txtDiscount")->setText(QStringLiteral("31"));
        QTest::mouseClick(process, Qt::LeftButton);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Discount Percentage too high\rA maximum of 30% is allowed")});
        QCOMPARE(edit(w, "txtDiscount")->text(), QStringLiteral("10"));
        QCOMPARE(QApplication::focusWidget(), edit(w, "txtDiscount"));
        // The list is emptied so that the next comparison sees only the box of the second attempt.
        e.messages().clear();
        QTest::mouseClick(process, Qt::LeftButton);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Discount processed")});
        // 10% of the 400 sale is 40, taken from the balance of 1000. Unlike the interest window,
        // this one keeps its button enabled after a run.
        QCOMPARE(e.balance(11), Money(960));
        QVERIFY(process->isEnabled());
    }
};

}  // namespace tst_periodrunwindows

QM_TEST_MAIN(tst_periodrunwindows::TstPeriodRunWindows)
#include "tst_periodrunwindows.moc"
