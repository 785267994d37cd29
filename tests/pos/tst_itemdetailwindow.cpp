// The item entry driven by its keys on the offscreen platform: a typed code
// and a scanned in-store barcode open the item-detail dialog, the quantity is
// changed and F3 puts the line into the sale screen's basket; Esc adds
// nothing; an unknown code is told once, also when the box is left.
#include "core/barcodes.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "itemfixture.h"
#include "pos/ui/frmitemdetail.h"
#include "pos/ui/frmsales.h"
#include "testmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace qm;
using namespace qm::pos;

namespace {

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
        WindowRegistry::instance().unloadAll();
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

}  // namespace

class TstItemDetailWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetGlobals(); }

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
        g().SearchByBarcode = true;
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
        QCOMPARE(t.sales->screen().basket().line(0).productCode, QStringLiteral("12345"));
    }
};

QM_TEST_MAIN(TstItemDetailWindow)
#include "tst_itemdetailwindow.moc"
