// The scripts picking window driven by its keys: marks, loading the current
// and marked rows, F3, Delete, the scan box and closing without a load.
#include "answering.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/gates.h"
#include "core/windows.h"
#include "pharmacy/ui/frmscriptsinterface.h"
#include "pharmacy/ui/scriptlistmodel.h"
#include "sale/salesscreen.h"
#include "scriptfixture.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace qm;
using namespace qm::pharmacy;

namespace tst_scriptswindow {

struct WindowFixture : test::ScriptFixture {
    pos::SalesScreen sale;
    std::unique_ptr<frmScriptsInterface> w;

    explicit WindowFixture(bool shortfall = true, bool byBarcode = false)
    {
        add({.scriptNo = 5});
        add({.scriptNo = 6, .selling = "50", .shortfall = "12"});
        add({.scriptNo = 8, .selling = "40", .shortfall = "10"});
        test::setBranchSetting(&BranchSettings::searchByBarcode, byBarcode);
        w = std::make_unique<frmScriptsInterface>();
        w->takeInput(pos::ScriptsForSale{&sale, shortfall});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    ~WindowFixture() { test::setBranchSetting(&BranchSettings::searchByBarcode, false); }
    QTableView* grid() const { return w->findChild<QTableView*>(QStringLiteral("dgScripts")); }
    void key(Qt::Key k) { QTest::keyClick(grid(), k); }
    void goTo(int row) { grid()->setCurrentIndex(w->model()->index(row, 0)); }
};

class TstScriptsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Space marks and unmarks the current row (magenta); Enter loads the
    // current row and the marked ones, top to bottom, and closes the window.
    void marksAndLoad()
    {
        WindowFixture f;
        QCOMPARE(f.w->model()->scriptCount(), 3);
        QCOMPARE(f.w->model()->script(0).scriptNo, 8);
        f.goTo(2);
        f.key(Qt::Key_Space);
        QVERIFY(f.w->model()->isMarked(2));
        QCOMPARE(f.w->model()->index(2, ScriptListModel::ColScriptNo).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 255));
        f.goTo(1);
        f.key(Qt::Key_Space);
        f.key(Qt::Key_Space);
        QVERIFY(!f.w->model()->isMarked(1));
        f.goTo(0);
        QSignalSpy shown(&f.sale, &pos::SalesScreen::changed);  // the sale's window redraws on it
        f.key(Qt::Key_Return);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(f.sale.lineCount(), 2);
        QCOMPARE(f.sale.basket().line(0).scriptNo, 8);
        QCOMPARE(f.sale.basket().line(1).scriptNo, 5);
        QCOMPARE(f.registerRows(), QStringLiteral("5:1:1|8:1:1"));
        QVERIFY(!f.w->isVisible());
    }

    void whoSoldIt()
    {
        WindowFixture f;
        f.key(Qt::Key_F3);
        f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, SCRIPTNO, USERID, LINETOTAL) VALUES (300, 1, 8, 2, 10)");
        f.key(Qt::Key_F3);
        QCOMPARE(f.env.messages().texts(), (QStringList{"!!!   Script not yet sold Out   !!!", "!!!   Rx sold by Ben Phiri   !!!"}));
        QCOMPARE(f.env.messages().titles(), (QStringList{"Rx Sales", "Rx Sales"}));
    }

    // Delete takes sold scripts off the lists once authorised; one unsold
    // script among those taken stops it before anything is written.
    void deleteSoldScripts()
    {
        WindowFixture f;
        f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, SCRIPTNO, USERID, LINETOTAL) VALUES (300, 1, 8, 2, 10), "
                       "(301, 1, 6, 2, 12)");
        f.goTo(2);  // script 5, not sold
        f.key(Qt::Key_Space);
        f.goTo(0);
        f.key(Qt::Key_Delete);
        QCOMPARE(f.env.messages().texts(), QStringList{"Script not yet sold. You cannot delete such a script"});
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM SCRIPT WHERE UNPAID = 1").toInt(), 0);

        f.env.messages().clear();
        // Script 8 (current) and 6 (marked) are both sold.
        f.w->model()->setMarked(2, false);
        f.w->model()->setMarked(1, true);
        f.env.messages().answer(MsgAnswer::Yes);
        test::setAnsweringOpener([](const QString& name, WindowMode) {
            if (name == QLatin1String("frmAuthorise")) test::answerAuthorisation(2, true);
        });
        f.key(Qt::Key_Delete);
        setWindowOpener({});
        QCOMPARE(f.env.messages().texts(), (QStringList{"Are you sure you want to delete the script(s) from the list of unpaid scripts",
                                                        "2 Scripts successfully deleted from unpaid scripts"}));
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM SCRIPT WHERE UNPAID = 1 AND UNPAIDBY = 2").toInt(), 2);
        QCOMPARE(f.w->model()->scriptCount(), 1);  // the list was built again
    }

    // The scan box (barcode sites): 15 characters find and load the script.
    void scan_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");
        QTest::newRow("found") << " RX0010000006999 " << "" << 1;
        QTest::newRow("14 characters") << "RX001000000699" << "Invalid Script information" << 0;
        QTest::newRow("16 characters") << "RX00100000069999" << "Invalid Script information" << 0;
        QTest::newRow("not listed") << "RX0010000004999" << "Script not found" << 0;
    }
    void scan()
    {
        QFETCH(QString, scan);
        QFETCH(QString, message);
        QFETCH(int, lines);
        WindowFixture f(true, true);
        auto* box = f.w->findChild<QLineEdit*>(QStringLiteral("txtScanRxBarcode"));
        QVERIFY(box->isVisible() && box->isEnabled());
        box->setText(scan);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(f.env.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(f.sale.lineCount(), lines);
        if (lines) QCOMPARE(f.sale.basket().line(0).scriptNo, 6);
    }

    // The scan box follows the branch's switch as the system setup last saved
    // it on this workstation, not a copy taken when the session began.
    void scanBoxFollowsTheSavedSwitch()
    {
        test::ScriptFixture f;
        f.add({.scriptNo = 6, .selling = "50", .shortfall = "12"});
        pos::SalesScreen sale;
        auto scanBoxShown = [&] {
            frmScriptsInterface w;
            w.takeInput(pos::ScriptsForSale{&sale, true});
            w.show();
            if (!QTest::qWaitForWindowExposed(&w)) return false;
            return w.findChild<QLineEdit*>(QStringLiteral("txtScanRxBarcode"))->isVisible();
        };
        f.db().execute("UPDATE SETUP SET SEARCHBYBARCODE = 0");
        noteSettingsSaved();
        QVERIFY(!scanBoxShown());
        f.db().execute("UPDATE SETUP SET SEARCHBYBARCODE = 1");
        noteSettingsSaved();
        QVERIFY(scanBoxShown());
    }

    // Every heading and every amount and date of the list whole, inside the
    // grid with no horizontal scroll bar, at the program's font and a larger
    // one, with rows enough for the vertical scroll bar: the patient's name
    // gives way.
    void amountsAndHeadingsWhole_data()
    {
        QTest::addColumn<int>("points");  // 0: the program's font
        QTest::newRow("the program's font") << 0;
        QTest::newRow("a larger font") << 14;
    }
    void amountsAndHeadingsWhole()
    {
        QFETCH(int, points);
        test::ScriptFixture f;
        for (int n = 10; n < 40; ++n) f.add({.scriptNo = n, .selling = "2000", .shortfall = n == 12 ? "1234.5" : "60"});
        f.db().execute("UPDATE PATIENTDEPENDENTS SET DEPENDENTSURNAME = 'Mavhunga-Chidzikwe', DEPENDENTFIRSTNAME = 'Tafadzwanashe'");
        pos::SalesScreen sale;
        frmScriptsInterface w;
        if (points > 0) {
            QFont font = w.font();
            font.setPointSize(points);
            w.setFont(font);
        }
        w.takeInput(pos::ScriptsForSale{&sale, true});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::processEvents();
        auto* grid = w.findChild<QTableView*>(QStringLiteral("dgScripts"));
        QCOMPARE(w.model()->scriptCount(), 30);
        QCOMPARE(w.model()->index(27, ScriptListModel::ColAmount).data().toString(), QStringLiteral("1,234.50"));
        QCOMPARE(test::cutColumns(grid, ScriptListModel::ColPatient), QString());
        QTRY_VERIFY(!grid->horizontalScrollBar()->isVisible());
        QVERIFY(grid->verticalScrollBar()->isVisible());
        test::saveShot(w, QStringLiteral("scripts-list-%1").arg(points));
    }

    // F7 and Esc close the window without loading anything.
    void closeWithoutLoading()
    {
        WindowFixture f(false);
        f.key(Qt::Key_Escape);
        QVERIFY(!f.w->isVisible());
        QCOMPARE(f.sale.lineCount(), 0);
        QCOMPARE(f.registerRows(), QString());
    }
};

}  // namespace tst_scriptswindow

QM_TEST_MAIN(tst_scriptswindow::TstScriptsWindow)
#include "tst_scriptswindow.moc"
