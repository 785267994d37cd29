// The reading windows driven as a supervisor drives them: the X reading's
// inputs, operator look-up and keys; the Z-read print window's list, the
// taking of a reading, its preview and print, and the fiscal device's report
// printed by the window's timer.
#include "windowtest.h"
#include "core/windows.h"
#include "core/ui/windowregistry.h"
#include "platform/reporttemplate.h"
#include "readingsfixture.h"
#include "security/access.h"
#include "testmain.h"
#include "core/ui/frmprogress.h"
#include "tillcash/ui/frmdayend.h"
#include "tillcash/ui/frmzreadreprint.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_readingswindows {

using namespace qm;
using namespace qm::test;
using namespace qm::test::readingsfixture;
using namespace qm::tillcash;

using qm::test::control;

// The user pick list stands in: it records the search it is handed and hands
// back the user named in answer (nothing when answer is empty). Like the
// opener it replaces, it never shows, so the focus stays where it was: asked
// to show, it is gone at once.
class FakeUserNames : public ui::FormWindow, public ui::ResultOf<security::UserEntry>, public ui::InputOf<security::UserSearch> {
public:
    FakeUserNames() : FormWindow(QStringLiteral("frmUserNames"), QString()) {}
    void takeInput(const security::UserSearch& s) override
    {
        searches << s.text;
        if (!answer.isEmpty()) setResult({0, answer, QString()});
    }
    void setVisible(bool visible) override
    {
        if (!visible) return FormWindow::setVisible(false);
        QTimer::singleShot(0, this, [this] {
            QHideEvent gone;
            QCoreApplication::sendEvent(this, &gone);
            unload();
        });
    }
    static inline QStringList searches;
    static inline QString answer;
};

struct PickList {
    QStringList& searches = FakeUserNames::searches;
    QString& answer = FakeUserNames::answer;
    PickList()
    {
        searches.clear();
        answer.clear();
        WindowRegistry::instance().registerWindow(security::kUserNames, [] { return new FakeUserNames; });
    }
};

void seedReadings(ReadingsFixture& f)
{
    f.savedZRead(1, 100, 199, 1, 3);
    f.savedZRead(2, 500, 510, 2, 0);
    f.tender(500, 1, kCash, kCash, "50.00", "8.25");
}

QStringList gridRow(QTableWidget* g, int row)
{
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c) out << (g->item(row, c) ? g->item(row, c)->text() : QString());
    return out;
}

class TstReadingsWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void xReadWindow()
    {
        ReadingsFixture f;
        f.line(10452, 1, kCash, kCash, "125.00", "0", "0", 0, QTime(8, 15, 2));
        f.line(10453, 2, kCash, kCash, "10.00");
        PickList pick;
        frmDayEnd w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* search = control<QLineEdit>(w, "txtOperatorSearchStr");
        auto* op = control<QLineEdit>(w, "txtOperator");
        auto* name = control<QLineEdit>(w, "txtFullName");
        auto* type = control<QComboBox>(w, "cboRepType");
        QCOMPARE(w.windowTitle(), "X - Read ");
        QCOMPARE(control<QDateEdit>(w, "dtpSDate")->date(), QDate(2026, 12, 1));
        QCOMPARE(control<QDateEdit>(w, "dtpEndDate")->date(), QDate(2026, 12, 1));
        QCOMPARE(op->text(), "ALL");
        QCOMPARE(name->text(), "");
        QCOMPARE(type->currentText(), "Summary");
        QCOMPARE(search->maxLength(), 9);

        // Leaving the pick list without a choice changes nothing.
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(pick.searches, QStringList{""});
        QCOMPARE(op->text(), "ALL");

        // A user chosen by name; a deactivated one falls back to ALL.
        pick.answer = "cashier1";
        search->setFocus();
        QTest::keyClicks(search, "cas");
        QTest::keyClick(search, Qt::Key_Tab);
        QCOMPARE(pick.searches.last(), "cas");
        QCOMPARE(op->text(), "CASHIER1");
        QCOMPARE(name->text(), "Cashier One");
        QCOMPARE(search->text(), "");
        pick.answer = "MAX";
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Tab);
        QCOMPARE(op->text(), "ALL");
        QCOMPARE(name->text(), "");
        pick.answer = "CASHIER1";
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Tab);
        QCOMPARE(op->text(), "CASHIER1");
        // "all" in any case without the pick list.
        const int asked = pick.searches.size();
        search->setFocus();
        QTest::keyClicks(search, "aLl");
        QTest::keyClick(search, Qt::Key_Tab);
        QCOMPARE(pick.searches.size(), asked);
        QCOMPARE(op->text(), "ALL");
        QCOMPARE(search->text(), "aLl");

        // F2 prints the reading of the operator chosen before.
        pick.answer = "BEN";
        search->clear();
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Tab);
        QCOMPARE(op->text(), "BEN");
        type->setCurrentIndex(0);
        QTest::keyClick(type, Qt::Key_F2);
        QCOMPARE(f.env.messages().texts(), QStringList{"X Read Extracted Successfully"});
        QCOMPARE(f.jobs(), QStringList{"Receipt"});
        const QString printed = QString::fromLatin1(f.printed());
        QVERIFY(printed.contains("Operator: Ben Phiri"));
        QVERIFY(!printed.contains("Cashier One"));
        QVERIFY(control<QDateEdit>(w, "dtpSDate")->hasFocus());

        // On a fiscal printer the printer's X report comes first.
        setBranchSetting(&BranchSettings::isFiscalPrinter, true);
        control<QPushButton>(w, "cmdPrint")->click();
        const QStringList log = fiscal::FiscalSimulator::shared().device(1).log;
        QVERIFY2(log.size() > 3 && log.at(1) == "ReportDaily(0|0)", qPrintable(log.join(", ")));
        QVERIFY(log.contains("OpenBon(|)"));
        setBranchSetting(&BranchSettings::isFiscalPrinter, false);

        QTest::keyClick(type, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // F2 does what a click on Print could do: nothing while Print is
    // disabled, the reading once it is enabled again.
    void xReadKeyFollowsPrint()
    {
        ReadingsFixture f;
        f.line(10452, 1, kCash, kCash, "125.00");
        frmDayEnd w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* print = control<QPushButton>(w, "cmdPrint");
        auto* type = control<QComboBox>(w, "cboRepType");
        print->setEnabled(false);
        QTest::keyClick(type, Qt::Key_F2);
        QCOMPARE(f.env.messages().texts(), QStringList());
        QCOMPARE(f.jobs(), QStringList());
        print->setEnabled(true);
        // The reading's closing message comes with the progress window put
        // away, and the window keeps the activation.
        QList<bool> progressAtBox;
        f.env.messages().onShow = [&progressAtBox](const Message&) {
            bool onView = false;
            for (QWidget* t : QApplication::topLevelWidgets()) onView = onView || (qobject_cast<frmProgress*>(t) && t->isVisible());
            progressAtBox << onView;
        };
        QTest::keyClick(type, Qt::Key_F2);
        f.env.messages().onShow = nullptr;
        QCOMPARE(f.env.messages().texts(), QStringList{"X Read Extracted Successfully"});
        QCOMPARE(progressAtBox, QList<bool>{false});
        QCOMPARE(f.jobs(), QStringList{"Receipt"});
        QTRY_COMPARE(QApplication::activeWindow(), &w);
    }

    void zReadPrintWindow()
    {
        ReadingsFixture f;
        seedReadings(f);
        f.env.writeFile("Tillno.ini", "TILLNO=4\r\n");
        QStringList previews;
        ReportTemplate::setPreviewHandler([&](const QString& title, const QString&) { previews << title; });
        frmZreadReprint w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* grid = control<QTableWidget>(w, "dgZread");
        QCOMPARE(w.windowTitle(), "Z-Read Print");
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(gridRow(grid, 0), (QStringList{"", "2", "500", "510", "Ben Phiri", "", "01/12/2026"}));
        QCOMPARE(gridRow(grid, 1), (QStringList{"", "1", "100", "199", "Cashier One", "Sue Mwale", "01/12/2026"}));
        QVERIFY(!control<QPushButton>(w, "cmdReprint")->isEnabled());

        // Nothing taken (no row current: leaving the grid, as Preview does
        // first, takes none): Preview warns and Print refuses.
        grid->setCurrentItem(nullptr);
        control<QPushButton>(w, "cmdPreview")->click();
        QCOMPARE(f.env.messages().texts(), QStringList{"Select the Z-Read to Print"});
        f.env.messages().clear();

        // Enter takes the row and previews it: the two templates in turn.
        grid->setFocus();
        grid->setCurrentCell(0, 2);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(previews, (QStringList{"Z-Read Validation", "Z-Read"}));
        QCOMPARE(w.SelectedZReadId, 2);
        QCOMPARE(w.SelectedTransFrom, qint64(500));
        QCOMPARE(w.SelectedTransTo, qint64(510));

        // A range without readings: one empty row; taking it is an error
        // and keeps the reading taken.
        control<QDateEdit>(w, "dtpSDate")->setDate(QDate(2026, 11, 1));
        control<QDateEdit>(w, "dtpEDate")->setDate(QDate(2026, 11, 2));
        control<QPushButton>(w, "cmdRefresh")->click();
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(gridRow(grid, 0), QStringList(7));
        grid->setFocus();
        grid->setCurrentCell(0, 2);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
        QCOMPARE(w.SelectedTransFrom, qint64(500));
        f.env.messages().clear();

        // Leaving the grid, then Print: the 40-column slip of the reading taken.
        control<QDateEdit>(w, "dtpSDate")->setFocus();
        control<QPushButton>(w, "cmdPrint")->click();
        QCOMPARE(f.env.messages().texts(), QStringList());
        QCOMPARE(f.jobs(), QStringList{"Receipt"});
        QVERIFY(f.env.readFile("Zread.txt").startsWith("Cash:"));
        QCOMPARE(w.SelectedZReadId, 0);  // leaving the empty row
        ReportTemplate::setPreviewHandler({});
    }

    // The list shows every number and date whole inside it, with a few
    // readings and with readings enough for the vertical scroll bar: it no
    // longer scrolls sideways, the authoriser's name gives way.
    void zReadListShowsEveryDateWhole_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("a few readings") << 3;
        QTest::newRow("readings enough for a scroll bar") << 30;
    }
    void zReadListShowsEveryDateWhole()
    {
        QFETCH(int, rows);
        ReadingsFixture f;
        const QDate day(2026, 12, 16);
        for (int i = 0; i < rows; ++i) f.savedZRead(i + 1, 1234500 + 100 * i, 1234599 + 100 * i, 1 + i % 2, 3, day);
        frmZreadReprint w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        control<QDateEdit>(w, "dtpSDate")->setDate(day);
        control<QDateEdit>(w, "dtpEDate")->setDate(day);
        control<QPushButton>(w, "cmdRefresh")->click();
        auto* grid = control<QTableWidget>(w, "dgZread");
        QCOMPARE(grid->rowCount(), rows);
        QCOMPARE(grid->item(0, 6)->text(), QStringLiteral("16/12/2026"));
        QApplication::processEvents();
        QCOMPARE(test::cutColumns(grid, 5), QString());
        QTRY_VERIFY(!grid->horizontalScrollBar()->isVisible());
        QCOMPARE(grid->verticalScrollBar()->isVisible(), rows > 8);
        test::saveShot(w, QStringLiteral("zread-list-%1").arg(rows));
    }

    // The list opens with the focus on its first row: leaving it by Tab or
    // by a button's Alt key takes that reading, so Preview shows it.
    void zReadPrintTakesTheFirstRowOnLeaving_data()
    {
        QTest::addColumn<QList<int>>("keys");  // with Alt when above Qt::AltModifier
        const int alt = int(Qt::AltModifier);
        QTest::newRow("alt+v") << QList<int>{alt | Qt::Key_V};
        QTest::newRow("tab, alt+v") << QList<int>{Qt::Key_Tab, alt | Qt::Key_V};
        QTest::newRow("tab, tab, enter") << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return};
    }
    void zReadPrintTakesTheFirstRowOnLeaving()
    {
        QFETCH(QList<int>, keys);
        ReadingsFixture f;
        f.savedZRead(1, 100, 199, 1, 3);
        f.env.writeFile("Tillno.ini", "TILLNO=4\r\n");
        QStringList previews;
        ReportTemplate::setPreviewHandler([&](const QString& title, const QString&) { previews << title; });
        frmZreadReprint w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* grid = control<QTableWidget>(w, "dgZread");
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->currentRow(), 0);
        for (int k : keys) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k & ~int(Qt::KeyboardModifierMask)),
                            Qt::KeyboardModifiers(k & int(Qt::KeyboardModifierMask)));
            QApplication::processEvents();
        }
        QTRY_COMPARE(previews, (QStringList{"Z-Read Validation", "Z-Read"}));
        QCOMPARE(f.env.messages().texts().join('|'), QString());
        QCOMPARE(w.SelectedZReadId, 1);
        QCOMPARE(w.SelectedTransTo, qint64(199));
        ReportTemplate::setPreviewHandler({});
    }

    // With the fiscal device: Print writes the day's request and the timer
    // prints the report the companion leaves; the reprint button walks the
    // dates; a device that never answers gives up.
    void deviceReportsByTimer()
    {
        ReadingsFixture f;
        seedReadings(f);
        g().IsRevMax = true;
        QDir(f.env.folder()).mkpath("RevMax");
        const QString folder = f.env.file("RevMax");
        f.env.writeFile("Tillno.ini", ("TILLNO=4\r\nREVMAXFILEPATH=" + folder + "/\r\nREVMAXLOOPONCE=False\r\n").toLatin1());
        frmZreadReprint w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.RevMaxFolder, folder + "/");
        QVERIFY(control<QPushButton>(w, "cmdReprint")->isEnabled());
        auto* timer = w.findChild<QTimer*>("timerQelRevMaxZRead");
        QVERIFY(timer && !timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        timer->setInterval(5);

        // No row current: leaving the grid for Print takes no reading.
        control<QTableWidget>(w, "dgZread")->setCurrentItem(nullptr);
        control<QPushButton>(w, "cmdPrint")->click();
        QVERIFY(timer->isActive());
        QFile request(folder + "/QelRevmaxRequest.txt");
        QVERIFY(request.open(QIODevice::ReadOnly));
        QVERIFY(request.readAll().startsWith("ZREAD\r\n"));
        QCOMPARE(f.env.messages().texts(), QStringList{"Select The Z-Read To Print"});
        f.env.writeFile("RevMax/QelRevmaxZRead1.txt", "DEVICE Z\r\n");
        QTRY_VERIFY(!timer->isActive());
        QVERIFY(!QFile::exists(folder + "/QelRevmaxZRead1.txt"));
        QCOMPARE(f.jobs(), QStringList{"RevMaxZReport"});
        QVERIFY(f.printed().startsWith("DEVICE Z\r\n"));

        // Nothing ever comes: twenty ticks, then the message.
        f.env.messages().clear();
        control<QDateEdit>(w, "dtpEDate")->setDate(QDate(2026, 12, 2));
        control<QPushButton>(w, "cmdReprint")->click();
        QVERIFY(timer->isActive());
        QTRY_VERIFY(!timer->isActive());
        QCOMPARE(f.env.messages().texts(), QStringList{"Revmax Zreport Reprint Not Responding. Try again"});

        // Closing the window stops an armed wait.
        control<QPushButton>(w, "cmdReprint")->click();
        QVERIFY(timer->isActive());
        control<QPushButton>(w, "cmdClose")->click();
        QVERIFY(!timer->isActive());
        g().IsRevMax = false;
    }
};

}  // namespace tst_readingswindows

QM_TEST_MAIN(tst_readingswindows::TstReadingsWindows)
#include "tst_readingswindows.moc"
