// The return picker driven by its keys on the offscreen platform: a sale
// looked up, a line chosen through the editor, the refund basket handed to
// the sales screen by F2; the messages of a number no sale has and of an
// empty reason; Esc handing nothing over.
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "modalsteps.h"
#include "sale/salesscreen.h"
#include "sale/ui/frmsales.h"
#include "returns/ui/frmsalesreturn.h"
#include "core/ui/frmprogress.h"
#include "returnfixture.h"
#include "testmain.h"
#include "testsupport.h"
#include "userpace.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QHeaderView>
#include <QStyle>
#include <QtTest>

namespace tst_returnwindow {

using namespace qm;
using namespace qm::pos;
using qm::test::child;
using qm::test::inNextModal;
namespace shop = qm::test::shop;
namespace rt = qm::test::returns;

struct Fixture {
    test::TestEnv env{rt::modules(), rt::seeded()};
    SalesScreen screen;
    Fixture()
    {
        Clock::setFixed(QDateTime(rt::kShopDay, QTime(10, 30, 0)));
        shop::tillGlobals();
        WindowRegistry::instance().registerWindow(kSalesReturn, [] { return new frmSalesReturn; });
        WindowRegistry::instance().installAsOpener();
    }
    ~Fixture()
    {
        setWindowOpener(nullptr);
        WindowRegistry::instance().unloadAll();
        Clock::setFixed(QDateTime());
    }
};

QString cell(QTableView* grid, int row, int column) { return grid->model()->index(row, column).data().toString(); }

// Leaves a box as Tab does, so its focus-out handler runs.
void tabFrom(QWidget* w)
{
    w->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w, Qt::Key_Tab);
}

class tst_ReturnWindow : public QObject {
    Q_OBJECT
private slots:
    void chooseALineAndReturnIt();
    void messagesAndCancel();
    void f10OnTheSaleScreen();
    void aBranchsLinesOfTheSaleNumberAreNotOffered();
};

void tst_ReturnWindow::chooseALineAndReturnIt()
{
    Fixture f;
    const qint64 sale = rt::sell(f.env.db(), {shop::line(101, "10.00", "3"), shop::line(102, "20.00", "1")});
    bool done = false;
    inNextModal([&](QWidget* w) {
        auto closeAnyway = qScopeGuard([w] { if (w->isVisible()) w->close(); });
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Sales Returns"));
        auto* transNo = child<QLineEdit>(w, "txtTransno");
        auto* grid = child<QTableView>(w, "dgReturns");
        auto* reason = child<QLineEdit>(w, "txtReturnReason");
        auto* qty = child<QLineEdit>(w, "txtReturnQty");
        auto* price = child<QLineEdit>(w, "txtReturnPrice");
        auto* total = child<QLineEdit>(w, "txtTotal");
        QCOMPARE(total->text(), QStringLiteral("0.00"));
        QVERIFY(!child<QFrame>(w, "fmeQty")->isVisible());
        // The sale's lines, its operator and its tender.
        transNo->setFocus();
        QTest::keyClicks(transNo, QString::number(sale));
        tabFrom(transNo);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(cell(grid, 0, 1), QStringLiteral("101"));
        QCOMPARE(cell(grid, 0, 2), QStringLiteral("Product 101"));
        QCOMPARE(cell(grid, 0, 4), QStringLiteral("3"));
        QCOMPARE(cell(grid, 0, 5), QStringLiteral("0"));
        QCOMPARE(cell(grid, 1, 6), QStringLiteral("20.00"));
        QVERIFY(grid->isColumnHidden(7) && grid->isColumnHidden(8) && grid->isColumnHidden(10));
        // The quantity captions show whole.
        for (int c : {4, 5}) {
            const QString caption = grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            const QHeaderView* header = grid->horizontalHeader();
            QVERIFY2(header->sectionSize(c) >= QFontMetrics(header->font()).horizontalAdvance(caption)
                                                    + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin),
                     qPrintable(caption));
        }
        QCOMPARE(child<QLineEdit>(w, "txtTransDate")->text(), QStringLiteral("15/06/2026"));
        QCOMPARE(child<QComboBox>(w, "cmbTType")->currentText(), QStringLiteral("CASH"));
        QCOMPARE(QApplication::focusWidget(), reason);
        // The reason, then the first line opens on Enter in the grid.
        QTest::keyClicks(reason, QStringLiteral("Wrong size"));
        tabFrom(reason);
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->currentIndex().row(), 0);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(child<QFrame>(w, "fmeQty")->isVisible());
        QCOMPARE(QApplication::focusWidget(), qty);
        // 5 is more than was sold: back to 3 with the message.
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("5"));
        tabFrom(qty);
        QCOMPARE(qty->text(), QStringLiteral("3.00"));
        qty->setText(QStringLiteral("2"));
        price->setFocus();
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("9.50"));
        QTest::keyClick(price, Qt::Key_Return);
        QVERIFY(!child<QFrame>(w, "fmeQty")->isVisible());
        QCOMPARE(cell(grid, 0, 5), QStringLiteral("2"));
        QCOMPARE(grid->model()->index(0, 5).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QCOMPARE(cell(grid, 0, 6), QStringLiteral("9.50"));
        QCOMPARE(cell(grid, 0, 9), QStringLiteral("19.00"));
        QCOMPARE(total->text(), QStringLiteral("19.00"));
        QCOMPARE(grid->currentIndex().row(), 1);  // on to the next line
        done = true;
        QTest::keyClick(grid, Qt::Key_F2);
    });
    frmSalesReturn::pick(f.screen);
    QVERIFY(done);
    QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmSalesReturn")));
    QCOMPARE(f.env.messages().texts(),
             QStringList{QStringLiteral("Invalid quantity. Quantity must not be greater than quantity originally sold")});
    // The refund basket.
    const SaleState& s = f.screen.state();
    QVERIFY(s.returnOnly);
    QCOMPARE(s.returnTransId, QString::number(sale));
    QCOMPARE(s.returnReason, QStringLiteral("Wrong size"));
    QCOMPARE(s.totals.sum, *Money::parse(QStringLiteral("19")));
    QCOMPARE(f.screen.lineCount(), 1);
    QCOMPARE(f.screen.basket().line(0).quantity, *Quantity::parse(QStringLiteral("2")));
    QCOMPARE(f.screen.basket().line(0).price, *Money::parse(QStringLiteral("9.5")));
    QCOMPARE(f.screen.basket().line(0).returnOfLine, 1);
    QCOMPARE(s.reprintTenderId, int(shop::Cash));
}

// At the central branch (3 here), by the keys: the sale's number typed in
// the picker, where branch 7's account sale of the same number (its file
// brought it under its own number) holds a line of 15.00 on A100. The
// picker lists the central's cash sale alone, in its cash tender, with no
// account: the branch's goods sold on account elsewhere are never refunded
// here in cash.
void tst_ReturnWindow::aBranchsLinesOfTheSaleNumberAreNotOffered()
{
    Fixture f;
    const qint64 sale = rt::sell(f.env.db(), {shop::line(101, "10.00")});
    f.env.db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, "
                                      "SELLINGPRICE, LINETOTAL, TRANTYPE, TENDER_TYPE, ACCOUNTID, USERID, TIMETRANS) "
                                      "VALUES ('7', ?, 1, 102, 1, 1, 1, 15, 15, ?, ?, ?, 4, ?)"),
                       {sale, int(shop::AccountSale), int(shop::AccountSale), shop::kDebtorId, rt::kShopDay});
    bool done = false;
    inNextModal([&](QWidget* w) {
        auto closeAnyway = qScopeGuard([w] { if (w->isVisible()) w->close(); });
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* transNo = child<QLineEdit>(w, "txtTransno");
        auto* grid = child<QTableView>(w, "dgReturns");
        transNo->setFocus();
        QTest::keyClicks(transNo, QString::number(sale));
        tabFrom(transNo);
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(cell(grid, 0, 1), QStringLiteral("101"));
        QCOMPARE(cell(grid, 0, 6), QStringLiteral("10.00"));
        QCOMPARE(child<QComboBox>(w, "cmbTType")->currentText(), QStringLiteral("CASH"));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(w, "txtReturnReason"));
        done = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    frmSalesReturn::pick(f.screen);
    QVERIFY(done);
    QVERIFY2(f.env.messages().boxes.isEmpty(), qPrintable(f.env.messages().texts().join('|')));
}

void tst_ReturnWindow::messagesAndCancel()
{
    Fixture f;
    const qint64 sale = rt::sell(f.env.db(), {shop::line(101, "10.00")});
    bool done = false;
    inNextModal([&](QWidget* w) {
        auto closeAnyway = qScopeGuard([w] { if (w->isVisible()) w->close(); });
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* transNo = child<QLineEdit>(w, "txtTransno");
        auto* reason = child<QLineEdit>(w, "txtReturnReason");
        // A number no sale has.
        transNo->setFocus();
        QTest::keyClicks(transNo, QStringLiteral("4242"));
        tabFrom(transNo);
        QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("Transaction Not found. It way have been returned previously")});
        QVERIFY(transNo->text().isEmpty());
        // Text that is no number: nothing happens.
        f.env.messages().clear();
        transNo->setFocus();
        QTest::keyClicks(transNo, QStringLiteral("abc"));
        tabFrom(transNo);
        QVERIFY(f.env.messages().boxes.isEmpty());
        // The sale; Enter on an empty reason is refused and keeps the focus.
        transNo->setText(QString::number(sale));
        tabFrom(transNo);
        QCOMPARE(QApplication::focusWidget(), reason);
        QTest::keyClick(reason, Qt::Key_Return);
        QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("Please capture the reason for the reaturn")});
        QCOMPARE(f.env.messages().titles(), QStringList{QStringLiteral("Sales Retun Error")});
        QCOMPARE(QApplication::focusWidget(), reason);
        // Blanks pass Enter but not Return.
        f.env.messages().clear();
        QTest::keyClicks(reason, QStringLiteral("   "));
        QTest::keyClick(child<QPushButton>(w, "cmdReturn"), Qt::Key_F2);
        QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("Please input the reason for the return")});
        QVERIFY(w->isVisible());
        QVERIFY(reason->text().isEmpty());
        done = true;
        QTest::keyClick(reason, Qt::Key_Escape);
    });
    frmSalesReturn::pick(f.screen);
    QVERIFY(done);
    QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmSalesReturn")));
    QVERIFY(!f.screen.state().returnOnly);
    QCOMPARE(f.screen.lineCount(), 0);
}

void tst_ReturnWindow::f10OnTheSaleScreen()
{
    // F10 on the sale screen: the picker, then the return is written and
    // the screen is ready for the next sale.
    Fixture f;
    f.env.db().execute(QStringLiteral("UPDATE SETUP SET MIXTUREPRODCODE = 0"));
    f.env.writeFile(QStringLiteral("Tillno.ini"), "TILLNO=1\r\n");
    f.env.writeFile(QStringLiteral("Printers.ini"), "IS80COLPRN=0\r\n");
    auto& r = WindowRegistry::instance();
    r.registerWindow(QStringLiteral("frmSales"), [] { return new frmSales; });
    r.registerWindow(QStringLiteral("frmProgress"), [] { return new frmProgress; });
    const qint64 sale = rt::sell(f.env.db(), {shop::line(101, "10.00", "2")});
    auto* sales = r.window<frmSales>(QStringLiteral("frmSales"));
    sales->show();
    sales->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(sales));
    test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
    test::setBranchSetting(&BranchSettings::printTaxInvoice, false);  // no receipt printer here
    bool done = false;
    // In the picker: the sale, a reason, the first line opened with the
    // quantity typed (none: left at 0.00), Enter on the price, then F2.
    const auto returnLine = [&](const QString& quantity) {
        inNextModal([&, quantity](QWidget* w) {
            auto closeAnyway = qScopeGuard([w] { if (w->isVisible()) w->close(); });
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            QCOMPARE(w->objectName(), QStringLiteral("frmSalesReturn"));
            auto* transNo = child<QLineEdit>(w, "txtTransno");
            auto* reason = child<QLineEdit>(w, "txtReturnReason");
            auto* grid = child<QTableView>(w, "dgReturns");
            transNo->setFocus();
            QTest::keyClicks(transNo, QString::number(sale));
            tabFrom(transNo);
            QTest::keyClicks(reason, QStringLiteral("Not wanted"));
            tabFrom(reason);
            // From the line on, as the cashier types: each key once the
            // window has taken the one before (Enter moves the keys on).
            QCOMPARE(QApplication::focusWidget(), grid);
            test::userpace::press(Qt::Key_Return);
            auto* qty = child<QLineEdit>(w, "txtReturnQty");
            QCOMPARE(QApplication::focusWidget(), qty);
            if (!quantity.isEmpty()) {
                qty->selectAll();
                test::userpace::type(quantity);
            }
            test::userpace::press(Qt::Key_Return);  // on to the price
            QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(w, "txtReturnPrice"));
            test::userpace::press(Qt::Key_Return);
            done = true;
            test::userpace::press(Qt::Key_F2);
        });
        QTest::keyClick(sales->findChild<QLineEdit*>(QStringLiteral("txtCode")), Qt::Key_F10);
    };
    returnLine(QString());
    QVERIFY(done);
    QVERIFY2(f.env.messages().boxes.isEmpty(), qPrintable(f.env.messages().texts().join('|')));
    // Nothing chosen: the screen was emptied and nothing written.
    QCOMPARE(f.env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO <> ?"), {sale}).toInt(), 0);
    QCOMPARE(sales->screen().lineCount(), 0);

    // Again, with both units chosen.
    done = false;
    returnLine(QStringLiteral("2"));
    QVERIFY(done);
    QVERIFY2(f.env.messages().boxes.isEmpty(), qPrintable(f.env.messages().texts().join('|')));
    const auto row = f.env.db().firstRow(QStringLiteral("SELECT QUANTITY, ACC_PAYMENT, TRANTYPE FROM TRANSACTIONS WHERE TRANSNO <> ?"), {sale});
    QVERIFY(row);
    QCOMPARE(Money::fromVariant(row->value(0)), *Money::parse(QStringLiteral("2")));
    QCOMPARE(Money::fromVariant(row->value(1)), *Money::parse(QStringLiteral("20")));
    QCOMPARE(row->value(2).toInt(), int(rt::PosReturn));
    QCOMPARE(f.env.db().scalar(QStringLiteral("SELECT RETURNREASON FROM TRANSACTIONTOTALS WHERE TRANSNO <> ?"), {sale}).toString(),
             QStringLiteral("Not wanted"));
    QCOMPARE(sales->screen().lineCount(), 0);
    QVERIFY(!sales->state().returnOnly);
    // The progress box goes about a second later.
    QTRY_VERIFY_WITH_TIMEOUT(!r.loaded(QStringLiteral("frmProgress")) || !r.loaded(QStringLiteral("frmProgress"))->isVisible(), 3000);
}

}  // namespace tst_returnwindow

QM_TEST_MAIN(tst_returnwindow::tst_ReturnWindow)
#include "tst_returnwindow.moc"
