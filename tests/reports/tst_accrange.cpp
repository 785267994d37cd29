// "Account Range": the range as typed handed back and kept for the launcher,
// Cancel emptying it, Enter moving on, and the values the launcher sends.
#include "core/ui/windowregistry.h"
#include "reports/accountrange.h"
#include "reports/ui/frmaccrange.h"
#include "reports/ui/module.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace tst_accrange {

using namespace qm;
using namespace qm::reports;

// Drives the account range prompt with real key and mouse events and compares three results of it:
// the optional handed back by openModal, the range kept after the window is gone, and the two
// strings for the launcher. The tests that open it by reference go through answer(), which queues
// the typing and the click first and then opens the prompt. The kept range is shared by all tests,
// so init() empties it before each one. The focus test builds its own window instead, so that it
// can step through the keys one at a time.
class TstAccRange : public QObject {
    Q_OBJECT

    // Opens the prompt through its reference; once it shows, types the two
    // boxes (key by key, as a user) and presses the named button.
    std::optional<AccountRange> answer(const QString& from, const QString& to, const char* button)
    {
        // Queued before openModal, because that call returns only when the prompt has closed; the
        // prompt's own event loop then runs the timer.
        QTimer::singleShot(0, this, [=] {
            auto* w = qobject_cast<frmAccRange*>(WindowRegistry::instance().loaded(QStringLiteral("frmAccRange")));
            QVERIFY(w);
            test::typeInto(w->fromBox(), from);
            test::typeInto(w->toBox(), to);
            QTest::mouseClick(test::control<QPushButton>(*w, button), Qt::LeftButton);
        });
        return WindowRegistry::instance().openModal(kAccRange);
    }

private Q_SLOTS:
    void initTestCase() { module().windows(); }
    // QtTest calls this before each data row too, so no row can pass on a range kept by the row
    // before it.
    void init() { keepAccountRange({}); }

    void okHandsBackTheRangeAsTyped_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("keptFrom");
        QTest::addColumn<QString>("keptTo");
        QTest::addColumn<QString>("sentFrom");
        QTest::addColumn<QString>("sentTo");
        QTest::newRow("a range") << "100-000" << "199-999" << "100-000" << "199-999" << "100-000" << "199-999";
        QTest::newRow("blanks kept") << " 100-00 " << "  " << " 100-00 " << "  " << " 100-00 " << "  ";
        QTest::newRow("first after the last, unchanged") << "900-000" << "100-000" << "900-000" << "100-000" << "900-000" << "100-000";
        // Ten keys go into each box and the last two are refused, so "1234567890" is kept as
        // "12345678".
        QTest::newRow("at most 8 characters") << "1234567890" << "abcdefghij" << "12345678" << "abcdefgh" << "12345678" << "abcdefgh";
        // Only here do the kept and the sent values differ: the kept text stays empty while the
        // launcher gets "0".
        QTest::newRow("both empty: the launcher sends 0") << "" << "" << "" << "" << "0" << "0";
    }
    void okHandsBackTheRangeAsTyped()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, keptFrom);
        QFETCH(QString, keptTo);
        QFETCH(QString, sentFrom);
        QFETCH(QString, sentTo);
        const std::optional<AccountRange> r = answer(from, to, "cmdOK");
        // Must come before r is dereferenced; on an empty optional QVERIFY leaves the test here.
        QVERIFY(r);
        QCOMPARE(r->from, keptFrom);
        QCOMPARE(r->to, keptTo);
        QCOMPARE(lastAccountRange().from, keptFrom);
        QCOMPARE(lastAccountRange().to, keptTo);
        QCOMPARE(accountFromParameter(), sentFrom);
        QCOMPARE(accountToParameter(), sentTo);
        QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmAccRange")));
    }

    void cancelEmptiesBoth()
    {
        // An accepted range comes first, as otherwise the emptiness after Cancel would already
        // hold from init().
        QVERIFY(answer("100-000", "200-000", "cmdOK"));
        QCOMPARE(lastAccountRange().from, QStringLiteral("100-000"));
        QVERIFY(!answer("300-000", "400-000", "cmdCancel"));
        QVERIFY(lastAccountRange().from.isEmpty());
        QVERIFY(lastAccountRange().to.isEmpty());
        QCOMPARE(accountFromParameter(), QStringLiteral("0"));
        QCOMPARE(accountToParameter(), QStringLiteral("0"));
    }

    // Enter moves through first account, last account, OK; Enter on OK
    // presses it. Esc and F7 do nothing.
    void enterMovesOn()
    {
        frmAccRange w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // focusWidget() reports nothing while the application has no active window, so the focus
        // checks below depend on this.
        QApplication::setActiveWindow(&w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Account Range"));
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        // Retried, since activation and focus can arrive some time after the window is shown.
        QTRY_COMPARE(QApplication::focusWidget(), w.fromBox());
        QTest::keyClicks(w.fromBox(), "100");
        QTest::keyClick(w.fromBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.toBox());
        QTest::keyClicks(w.toBox(), "200");
        // Sent after "200" is typed and before Return, so a key that closed the window or cleared
        // the box would show in the checks that follow.
        QTest::keyClick(w.toBox(), Qt::Key_Escape);
        QTest::keyClick(w.toBox(), Qt::Key_F7);
        QVERIFY(w.isVisible());
        QTest::keyClick(w.toBox(), Qt::Key_Return);
        auto* ok = test::control<QPushButton>(w, "cmdOK");
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), test::control<QPushButton>(w, "cmdCancel"));
        // Brings the focus back from Cancel to OK before Return is pressed there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(lastAccountRange().from, QStringLiteral("100"));
        QCOMPARE(lastAccountRange().to, QStringLiteral("200"));
        QVERIFY(w.result());
    }
};

}  // namespace tst_accrange

QM_TEST_MAIN(tst_accrange::TstAccRange)
#include "tst_accrange.moc"
