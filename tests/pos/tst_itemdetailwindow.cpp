// The item entry driven by its keys on the offscreen platform: a typed code
// and a scanned in-store barcode open the item-detail dialog, the quantity is
// changed and F3 puts the line into the sale screen's basket; Esc adds
// nothing; an unknown code is told once, also when the box is left.
#include "core/barcodes.h"
#include "core/lookups.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "itemfixture.h"
#include "sale/ui/frmitemdetail.h"
#include "sale/ui/frmsales.h"
#include "testmain.h"
#include "workarea.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace tst_itemdetailwindow {

using namespace qm;
using namespace qm::pos;

// Runs the steps in the item-detail dialog once it is the modal window.
void inItemDetail(std::function<void(frmItemDetail*)> steps, bool* ran)
{
    QTimer::singleShot(0, [steps, ran] {
        auto* d = qobject_cast<frmItemDetail*>(QApplication::activeModalWidget());
        QVERIFY2(d, "the item detail did not open");
        *ran = true;
        QPointer<frmItemDetail> alive(d);
        QApplication::setActiveWindow(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        steps(d);
        // A failed step leaves the dialog open: close it so the test ends.
        if (alive && alive->isVisible()) alive->close();
    });
}

QString box(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name)->text(); }

struct Till : test::ItemFixture {
    Till()
    {
        env.writeFile(QStringLiteral("Tillno.ini"), "TILLNO=1\r\n");
        env.writeFile(QStringLiteral("Printers.ini"), "IS80COLPRN=0\r\n");
        env.db().execute("UPDATE SETUP SET SEEKAUTHORIZATION = 0");
        env.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 1, 0)",
                         {Clock::today().addDays(-1), Clock::today().addDays(1)});
        product({12345, "6001234567890", "1", "115", "10"});
        auto& r = WindowRegistry::instance();
        r.registerWindow("frmSales", [] { return new frmSales; });
        r.registerWindow("frmItemDetail", [] { return new frmItemDetail; });
        r.installAsOpener();
        sales = r.window<frmSales>("frmSales");
        sales->show();
        QVERIFY(QTest::qWaitForWindowExposed(sales));
        code = sales->findChild<QLineEdit*>("txtCode");
    }
    ~Till()
    {
        setWindowOpener(nullptr);
        test::unloadAllAndWait();
    }
    void enter(const QString& text)
    {
        code->setFocus();
        code->selectAll();
        QTest::keyClicks(code, text);
        QTest::keyClick(code, Qt::Key_Return);
    }
    frmSales* sales = nullptr;
    QLineEdit* code = nullptr;
};

class TstItemDetailWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { test::resetTestSession(); }

    void typedCodeToBasketLine()
    {
        Till t;
        bool ran = false;
        inItemDetail(
            [](frmItemDetail* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Item Detail"));
                QCOMPARE(box(d, "txtDescription"), QStringLiteral("Item 12345"));
                QCOMPARE(box(d, "txtInStock"), QStringLiteral("10"));
                QCOMPARE(box(d, "txtPrice"), QStringLiteral("115.00"));
                auto* qty = d->findChild<QLineEdit*>("txtQty");
                QCOMPARE(d->focusWidget(), qty);
                QCOMPARE(box(d, "txtTotal"), QStringLiteral("115.00"));
                qty->selectAll();
                QTest::keyClicks(qty, "3");
                QTest::keyClick(qty, Qt::Key_Return);  // on to the price
                QCOMPARE(box(d, "txtTotal"), QStringLiteral("345.00"));
                QTest::keyClick(d->focusWidget(), Qt::Key_F3);
            },
            &ran);
        t.enter("12345");
        QVERIFY2(ran, qPrintable(t.env.messages().texts().join('|')));
        QCOMPARE(t.sales->screen().lineCount(), 1);
        QCOMPARE(t.sales->screen().basket().line(0).quantity, Quantity(3));
        QCOMPARE(t.sales->findChild<QLineEdit*>("txtSum")->text(), QStringLiteral("345.00"));
        QVERIFY(t.code->text().isEmpty());
        QCOMPARE(t.sales->focusWidget(), t.code);
        QCOMPARE(t.env.messages().texts().join('|'), QString());
    }

    void stickerBarcodeAndCancel()
    {
        Till t;
        test::setBranchSetting(&BranchSettings::searchByBarcode, true);
        bool ran = false;
        inItemDetail([](frmItemDetail* d) { QTest::keyClick(d->focusWidget(), Qt::Key_Escape); }, &ran);
        t.enter(MakeStickerBarcode(12345));
        QVERIFY(ran);
        QCOMPARE(t.sales->screen().lineCount(), 0);
        // The code box keeps the product code the look-up found.
        QCOMPARE(t.code->text(), QStringLiteral("12345"));
        // A short code is no barcode while only barcodes are taken.
        t.enter("123");
        QCOMPARE(t.env.messages().texts(), QStringList{"Barcode not valid. Search Using Supplier's Barcode"});
    }

    void unknownCodeToldOnce()
    {
        Till t;
        t.enter("99999");
        QCOMPARE(t.env.messages().texts(), QStringList{"Product not found"});
        QCOMPARE(t.code->text(), QStringLiteral("99999"));
        // Leaving the box does not ask again.
        t.sales->findChild<QTableView*>("dgCode")->setFocus();
        QApplication::processEvents();
        QCOMPARE(t.env.messages().texts(), QStringList{"Product not found"});
    }

    // An overflow in Accept offers Retry and Cancel: Retry runs the failed
    // step again (the question before it is not asked twice), Cancel leaves
    // the dialog open with nothing added; corrected, the line goes in.
    void overflowOffersRetryAndCancel()
    {
        Till t;
        t.env.db().execute("UPDATE SETUP SET DISABLESALEINTONEGATIVE = 1");
        noteSettingsSaved();  // as the system setup saves it: the open screen reads it again
        // Packs of a ten-thousandth of a unit at 1,000,000.00 a pack.
        t.env.db().execute("UPDATE STOCKMAST SET SELLINGPRICE = 1000000, PACKSIZE = 0.0001 WHERE PRODUCTCODE = 12345");
        auto& boxes = t.env.messages();
        boxes.answer(MsgAnswer::Yes);     // sell into negative as a return
        boxes.answer(MsgAnswer::Retry);
        boxes.answer(MsgAnswer::Cancel);
        bool ran = false;
        inItemDetail(
            [&boxes](frmItemDetail* d) {
                auto* qty = d->findChild<QLineEdit*>("txtQty");
                qty->selectAll();
                QTest::keyClicks(qty, "99999");  // a billion packs: beyond the amounts' range
                d->findChild<QPushButton*>("cmdAccept")->click();
                QVERIFY(d->isVisible());
                QCOMPARE(boxes.texts(), (QStringList{"You may not sell into negative.\rDo you want to process a sales return",
                                                     "6 Overflow", "6 Overflow"}));
                for (int i : {1, 2}) {
                    QCOMPARE(boxes.boxes[i].title, QStringLiteral("Application Error"));
                    QCOMPARE(boxes.boxes[i].icon, MsgIcon::None);
                    QCOMPARE(boxes.boxes[i].buttons, MsgButtons::RetryCancel);
                }
                qty->setFocus();
                qty->selectAll();
                QTest::keyClicks(qty, "2");
                QTest::keyClick(qty, Qt::Key_F3);
            },
            &ran);
        t.enter("12345");
        QVERIFY(ran);
        QCOMPARE(t.sales->screen().lineCount(), 1);
        QCOMPARE(t.sales->screen().basket().line(0).quantity, Quantity(2));
        QCOMPARE(t.sales->findChild<QLineEdit*>("txtSum")->text(), QStringLiteral("20,000,000,000.00"));
        QCOMPARE(boxes.boxes.size(), 3);
    }

    // A barcode scanned into the quantity box is refused once however the
    // cashier goes on (Enter to the price, Shift+Tab, F3), before any sum is
    // made of it: no overflow box; the box keeps the focus with its text
    // selected, so the next entry replaces it, and the line goes in.
    void scannedQuantityRefusedOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
        QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
        QTest::newRow("f3") << int(Qt::Key_F3) << int(Qt::NoModifier);
    }
    void scannedQuantityRefusedOnce()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Till t;
        bool ran = false;
        auto& boxes = t.env.messages();
        inItemDetail(
            [&](frmItemDetail* d) {
                auto* qty = d->findChild<QLineEdit*>("txtQty");
                qty->selectAll();
                QTest::keyClicks(qty, "372000000000268");
                QTest::keyClick(qty, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                QTest::qWait(10);
                QCOMPARE(boxes.texts(), QStringList{"Qty must not be above 99,999"});
                QCOMPARE(boxes.boxes[0].title, QStringLiteral("Sales Error"));
                QCOMPARE(QApplication::focusWidget(), qty);
                QCOMPARE(qty->selectedText(), QStringLiteral("372000000000268"));
                QCOMPARE(box(d, "txtTotal"), QStringLiteral("115.00"));
                QTest::keyClicks(qty, "2");
                QTest::keyClick(qty, Qt::Key_F3);
            },
            &ran);
        t.enter("12345");
        QVERIFY(ran);
        QCOMPARE(boxes.texts(), QStringList{"Qty must not be above 99,999"});
        QCOMPARE(t.sales->screen().lineCount(), 1);
        QCOMPARE(t.sales->screen().basket().line(0).quantity, Quantity(2));
    }

    // With parts of a unit locked, half a unit of a single-unit product is
    // one unit however Accept is given: Tab then Accept, F3, Alt+A or a
    // click straight from the quantity; the line is one unit at its price,
    // with no box.
    void acceptTakesTheQuantityAsTabDoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Tab, then F3") << "tab";
        QTest::newRow("F3") << "f3";
        QTest::newRow("Alt+A") << "alt";
        QTest::newRow("a click") << "click";
    }
    void acceptTakesTheQuantityAsTabDoes()
    {
        QFETCH(QString, how);
        Till t;
        t.env.db().execute("UPDATE SETUP SET MicroSaleLocked = 1");
        noteSettingsSaved();
        bool ran = false;
        inItemDetail(
            [&](frmItemDetail* d) {
                auto* qty = d->findChild<QLineEdit*>("txtQty");
                qty->selectAll();
                QTest::keyClicks(qty, "0.5");
                if (how == QLatin1String("tab")) {
                    QTest::keyClick(qty, Qt::Key_Tab);
                    QCOMPARE(qty->text(), QStringLiteral("1"));
                    QCOMPARE(box(d, "txtTotal"), QStringLiteral("115.00"));
                    QTest::keyClick(d->focusWidget(), Qt::Key_F3);
                } else if (how == QLatin1String("f3")) {
                    QTest::keyClick(qty, Qt::Key_F3);
                } else if (how == QLatin1String("alt")) {
                    QTest::keyClick(qty, Qt::Key_A, Qt::AltModifier);
                } else {
                    QTest::mouseClick(d->findChild<QPushButton*>("cmdAccept"), Qt::LeftButton);
                }
            },
            &ran);
        t.enter("12345");
        QVERIFY(ran);
        QCOMPARE(t.env.messages().texts().join('|'), QString());
        QCOMPARE(t.sales->screen().lineCount(), 1);
        QCOMPARE(t.sales->screen().basket().line(0).quantity, Quantity(1));
        QCOMPARE(t.sales->findChild<QLineEdit*>("txtSum")->text(), QStringLiteral("115.00"));
    }

    // A quantity Accept refuses with its own word, however Accept is given
    // (F3, Alt+A, a click, F3 from the price box): the quantity box has the
    // keys again with the refused text selected, so the next digit replaces
    // it ("2", not "abc2") and the line goes in.
    void refusedQuantitySelected_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("word");
        QTest::newRow("letters, F3") << "abc" << "f3" << "Qty must be numeric";
        QTest::newRow("letters, Alt+A") << "abc" << "alt" << "Qty must be numeric";
        QTest::newRow("letters, a click on Accept") << "abc" << "click" << "Qty must be numeric";
        // (parts of a unit not locked, or the nought would be sold as one)
        QTest::newRow("nought, F3") << "0" << "f3" << "Qty must be above zero";
        QTest::newRow("nought, Tab, F3 from the price") << "0" << "price" << "Qty must be above zero";
    }
    void refusedQuantitySelected()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, word);
        Till t;
        t.env.db().execute("UPDATE SETUP SET MicroSaleLocked = 0");
        noteSettingsSaved();
        bool ran = false;
        auto& boxes = t.env.messages();
        inItemDetail(
            [&](frmItemDetail* d) {
                auto* qty = d->findChild<QLineEdit*>("txtQty");
                qty->selectAll();
                QTest::keyClicks(qty, typed);
                if (how == QLatin1String("f3")) {
                    QTest::keyClick(qty, Qt::Key_F3);
                } else if (how == QLatin1String("alt")) {
                    QTest::keyClick(qty, Qt::Key_A, Qt::AltModifier);
                } else if (how == QLatin1String("click")) {
                    QTest::mouseClick(d->findChild<QPushButton*>("cmdAccept"), Qt::LeftButton);
                } else {
                    auto* price = d->findChild<QLineEdit*>("txtPrice");
                    QTest::keyClick(qty, Qt::Key_Tab);
                    QCOMPARE(QApplication::focusWidget(), price);
                    QTest::keyClick(price, Qt::Key_F3);
                }
                QCOMPARE(boxes.texts(), QStringList{word});
                QVERIFY(d->isVisible());
                QTRY_COMPARE(QApplication::focusWidget(), qty);
                QCOMPARE(qty->selectedText(), typed);
                QTest::keyClicks(qty, "2");
                QCOMPARE(qty->text(), QStringLiteral("2"));
                QTest::keyClick(qty, Qt::Key_F3);
            },
            &ran);
        t.enter("12345");
        QVERIFY(ran);
        QCOMPARE(boxes.texts(), QStringList{word});
        QCOMPARE(t.sales->screen().lineCount(), 1);
        QCOMPARE(t.sales->screen().basket().line(0).quantity, Quantity(2));
    }

    // Cancel leaves the code in the box selected whole: the next scan
    // replaces it and finds its product.
    void cancelLeavesTheCodeSelected()
    {
        Till t;
        bool ran = false;
        inItemDetail([](frmItemDetail* d) { QTest::keyClick(d->focusWidget(), Qt::Key_F6); }, &ran);
        t.enter("6001234567890");
        QVERIFY(ran);
        QCOMPARE(t.sales->screen().lineCount(), 0);
        // (the offscreen platform does not hand the focus back after the
        // dialog closes; a window manager does)
        QApplication::setActiveWindow(t.sales);
        QCOMPARE(t.sales->focusWidget(), t.code);
        QVERIFY(!t.code->text().isEmpty());
        QCOMPARE(t.code->selectedText(), t.code->text());
        ran = false;
        inItemDetail([](frmItemDetail* d) { QTest::keyClick(d->focusWidget(), Qt::Key_F3); }, &ran);
        QTest::keyClicks(t.code, "6001234567890");
        QTest::keyClick(t.code, Qt::Key_Return);
        QVERIFY2(ran, qPrintable(t.env.messages().texts().join('|')));
        QCOMPARE(t.sales->screen().lineCount(), 1);
        QCOMPARE(t.env.messages().texts(), QStringList{});
    }

    // After each accepted line the grid keeps the new line in view (from the
    // ninth line on the top row is the line count - 8, as far as the grid
    // scrolls) and the current cell is back on the first cell, also when the
    // cashier had moved it down the basket.
    void gridKeepsTheNewLineInView()
    {
        Till t;
        auto* grid = t.sales->findChild<QTableView*>("dgCode");
        // Rows about a tenth of the grid high, so fourteen lines need scrolling.
        grid->verticalHeader()->setDefaultSectionSize(grid->viewport()->height() / 10);
        for (int count = 1; count <= 14; ++count) {
            if (count == 11) grid->setCurrentIndex(t.sales->screen().basket().index(5, 3));
            bool ran = false;
            inItemDetail([](frmItemDetail* d) { QTest::keyClick(d->focusWidget(), Qt::Key_F3); }, &ran);
            t.enter("12345");
            QVERIFY(ran);
            QCOMPARE(t.sales->screen().lineCount(), count);
            QApplication::processEvents();
            QCOMPARE(grid->currentIndex().row(), 0);
            QCOMPARE(grid->currentIndex().column(), 0);
            const QRect last = grid->visualRect(t.sales->screen().basket().index(count - 1, 0));
            QVERIFY2(grid->viewport()->rect().contains(last), qPrintable(QString::number(count)));
            // Row count - 8 at the top, or the grid scrolled as far as it goes.
            const QScrollBar* bar = grid->verticalScrollBar();
            if (count >= 9)
                QVERIFY2(grid->rowViewportPosition(count - 8) == 0 || bar->value() == bar->maximum(), qPrintable(QString::number(count)));
        }
        QVERIFY(grid->verticalScrollBar()->value() > 0);
    }

    // A code typed and left by Tab is looked up once, on leaving.
    void leavingTheBoxLooksUp()
    {
        Till t;
        bool ran = false;
        inItemDetail([](frmItemDetail* d) { d->findChild<QPushButton*>("cmdAccept")->click(); }, &ran);
        t.code->setFocus();
        QTest::keyClicks(t.code, "6001234567890");
        t.sales->findChild<QTableView*>("dgCode")->setFocus();
        QApplication::processEvents();
        QVERIFY(ran);
        QCOMPARE(t.sales->screen().lineCount(), 1);
        QCOMPARE(t.sales->screen().basket().line(0).productCode, 12345);
    }
};

}  // namespace tst_itemdetailwindow

QM_TEST_MAIN(tst_itemdetailwindow::TstItemDetailWindow)
#include "tst_itemdetailwindow.moc"
