// The Z-read window driven as the supervisor drives it: its opening, the
// day end saved from the button and from F2 with the authoriser of the
// opening, the shift end of the menu's mode, and Esc.
#include "windowtest.h"
#include "workarea.h"
#include "core/gatedwindows.h"
#include "core/globals.h"
#include "core/menuwindows.h"
#include "tillcash/ui/frmzread.h"
#include "testmain.h"
#include "userpace.h"
#include "core/ui/qtmessageservice.h"
#include "tillfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace tst_zreadwindow {

using namespace qm;
using namespace qm::tillcash;

using qm::test::control;

// Documents 101 and 102 of Anna, who cashed up.
void cashedUpDay(test::TillFixture& f)
{
    f.document(101, 1, test::kCash, 0, {{test::kCash, "100"}});
    f.document(102, 1, test::kCash, 0, {{test::kCash, "20"}});
    f.db().execute("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, ZREADID) VALUES (1, 1, 8, 120, 0)");
}

QString history(DbConnection& db, const char* table)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
    QStringList out;
    while (q.next()) out << QStringLiteral("%1|%2|%3|%4|%5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                                 q.value(3).toString(), q.value(4).toString());
    return out.join(QLatin1Char(' '));
}

// An authorisation the opening's dialog gave.
Authorisation asked(int by) { return {by, 1, true, true, QDateTime(), true}; }

class TstZReadWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
        nameAuthoriser(0, 0);
    }

    void opening()
    {
        test::TillFixture f;
        frmZRead w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Z Read"));
        auto* op = control<QLineEdit>(w, "txtOperator");
        QCOMPARE(op->text(), QStringLiteral("ALL"));
        QCOMPARE(op->selectedText(), QStringLiteral("ALL"));
        QVERIFY(op->isReadOnly());
        QVERIFY(!control<QLineEdit>(w, "txtFullName")->isEnabled());
        QVERIFY(!control<QCheckBox>(w, "cheIsShiftChange")->isVisible());
        QCOMPARE(control<QPushButton>(w, "cmdSave")->text(), QStringLiteral("&Save (F2)"));
        QCOMPARE(control<QPushButton>(w, "cmdClose")->text(), QStringLiteral("&Close (F7)"));
        QVERIFY(f.env.messages().boxes.isEmpty());  // the medical-aid sales type is installed
    }

    // Without the medical-aid sales type the window says so and opens all
    // the same.
    void openingWithoutTheMedicalAidType()
    {
        test::TillFixture f;
        f.db().execute("UPDATE TRANTYPE SET MODULE = 'Sales' WHERE MODULE = 'MedAidSales'");
        frmZRead w;
        QCOMPARE(f.env.messages().texts(), QStringList{"Transaction Type Not Found"});
        QCOMPARE(f.env.messages().titles(), QStringList{"Interest Charge Error"});
        QCOMPARE(f.env.messages().boxes[0].icon, MsgIcon::Stop);
    }

    // The button saves the day end with the authoriser of the opening; the
    // full name shows once the totals stand; the window stays open.
    void dayEndFromTheButton()
    {
        test::TillFixture f;
        cashedUpDay(f);
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        test::editSession([&](Session& edited) {
            edited.user.id = 3;
            edited.user.fullName = QStringLiteral("Sue Mwale");
        });
        frmZRead w;
        w.takeInput(asked(5));  // the supervisor the opening asked for
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        nameAuthoriser(9, 0);  // a later authorisation elsewhere does not count
        f.env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(control<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(f.env.messages().texts(),
                 (QStringList{"Do you want to save the Z-Read", "Z-Read Till balances saved successfully"}));
        QCOMPARE(history(f.db(), "ZREADHISTORY").section('|', 0, 4), QStringLiteral("1|101|199|3|5"));
        QCOMPARE(control<QLineEdit>(w, "txtFullName")->text(), QStringLiteral("Sue Mwale"));
        QCOMPARE(control<QProgressBar>(w, "Progress")->value(), 0);
        QVERIFY(w.isVisible());
    }

    // The reading declined, then the keys typed on at once: the question
    // asked again has No as its default, so Enters save nothing; Yes chosen
    // on purpose saves it. Typed as the supervisor types, into the program's
    // own boxes.
    void aDeclinedReadingIsSavedOnlyOnPurpose_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Alt+N, Alt+S, Enter") << QStringList{"<F2>", "<Alt+N>", "<Alt+S>", "<Return>"} << false;
        QTest::newRow("Esc, F2, Enter") << QStringList{"<F2>", "<Escape>", "<F2>", "<Return>"} << false;
        QTest::newRow("Alt+N, F2, Yes by its letter") << QStringList{"<F2>", "<Alt+N>", "<F2>", "<Alt+Y>", "<Return>"} << true;
    }
    void aDeclinedReadingIsSavedOnlyOnPurpose()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, saved);
        test::TillFixture f;
        cashedUpDay(f);
        frmZRead w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        control<QLineEdit>(w, "txtOperator")->setFocus();
        setMessageService(std::make_shared<QtMessageService>());
        test::userpace::Typist typed(&w, keys);
        const bool done = typed.run();
        setMessageService(std::shared_ptr<MessageService>(&f.env.messages(), [](MessageService*) {}));
        QVERIFY(done);
        QCOMPARE(typed.boxes.size(), saved ? 3 : 2);
        QVERIFY(!typed.boxes[0].noByDefault);
        QVERIFY(typed.boxes[1].noByDefault);
        QCOMPARE(history(f.db(), "ZREADHISTORY").isEmpty(), !saved);
    }

    // F2 in the operator box saves as the button does; answering No writes
    // nothing; Esc closes.
    void keysOfTheOperatorBox()
    {
        test::TillFixture f;
        cashedUpDay(f);
        frmZRead w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* op = control<QLineEdit>(w, "txtOperator");
        op->setFocus();
        f.env.messages().answer(MsgAnswer::No);
        QTest::keyClick(op, Qt::Key_F2);
        QCOMPARE(f.env.messages().texts(), QStringList{"Do you want to save the Z-Read"});
        QCOMPARE(history(f.db(), "ZREADHISTORY"), QString());
        f.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(op, Qt::Key_F2);
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("Z-Read Till balances saved successfully"));
        QCOMPARE(history(f.db(), "ZREADHISTORY").section('|', 0, 4), QStringLiteral("1|101|199|1|0"));
        QTest::keyClick(op, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // The menu's shift end: the mode box ticked and the operator box
    // disabled; the save closes the shift, not the day; no authorisation was
    // asked, so none is recorded.
    void shiftEnd()
    {
        test::TillFixture f;
        cashedUpDay(f);
        f.db().execute("UPDATE CONTROLS SET LASTSHIFTCASHUP_POINT = 100");
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        nameAuthoriser(5, 0);  // left from an authorisation elsewhere
        frmZRead w;
        w.takeInput(ShiftOpening{});  // the menu's shift end
        QVERIFY(control<QCheckBox>(w, "cheIsShiftChange")->isChecked());
        QVERIFY(!control<QLineEdit>(w, "txtOperator")->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Shift End"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        f.env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(control<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(f.env.messages().texts(), (QStringList{"Do you want to end the Shift", "Shift balances saved successfully"}));
        QCOMPARE(history(f.db(), "SHIFTENDHISTORY").section('|', 0, 4), QStringLiteral("1|101|199|1|0"));
        QCOMPARE(history(f.db(), "ZREADHISTORY"), QString());
        QCOMPARE(f.db().scalar("SELECT LASTTILLCASHUP_POINT FROM CONTROLS").toInt(), 100);
    }

    // Opened as the menu opens it, in the work area, the window saves with
    // F2 from wherever it put the keys: the shift end's operator box is
    // disabled, so its keys start elsewhere.
    void f2FromWhereTheWindowOpens_data()
    {
        QTest::addColumn<bool>("shiftEnd");
        QTest::newRow("Z read") << false;
        QTest::newRow("shift end") << true;
    }
    void f2FromWhereTheWindowOpens()
    {
        QFETCH(bool, shiftEnd);
        test::TillFixture f;
        cashedUpDay(f);
        f.db().execute("UPDATE CONTROLS SET LASTSHIFTCASHUP_POINT = 100");
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmZRead"), [] { return new frmZRead; });
        test::WorkArea area;
        QVERIFY(area.active);
        if (shiftEnd) r.showHandingOver(kShiftEnd, ShiftOpening{});
        else r.showHandingOver(kZRead, asked(5));
        QWidget* w = r.loaded(QStringLiteral("frmZRead"));
        QVERIFY(w);
        QTRY_VERIFY(QApplication::focusWidget() && w->window()->isActiveWindow()
                    && (QApplication::focusWidget() == w || w->isAncestorOf(QApplication::focusWidget())
                        || QApplication::focusWidget() == w->parentWidget()));
        f.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(f.env.messages().texts(),
                 (shiftEnd ? QStringList{"Do you want to end the Shift", "Shift balances saved successfully"}
                           : QStringList{"Do you want to save the Z-Read", "Z-Read Till balances saved successfully"}));
        QCOMPARE(history(f.db(), shiftEnd ? "SHIFTENDHISTORY" : "ZREADHISTORY").section('|', 0, 2), QStringLiteral("1|101|199"));
    }

    // The window the Z read and the shift end share takes its mode from how
    // it is opened: a Z read's opening after a shift end's is a Z read again.
    void modeGoesWithTheOpening()
    {
        test::TillFixture f;
        frmZRead w;
        w.takeInput(ShiftOpening{});
        w.takeInput(asked(5));
        QVERIFY(!control<QCheckBox>(w, "cheIsShiftChange")->isChecked());
        QVERIFY(control<QLineEdit>(w, "txtOperator")->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Z Read"));
    }
};

}  // namespace tst_zreadwindow

QM_TEST_MAIN(tst_zreadwindow::TstZReadWindow)
#include "tst_zreadwindow.moc"
