// Every till window of the P.O.S menu, in the program itself worked by the
// keys from the sale screen with a code left in its box: where the keys are
// once the window is closed.
#include "security/password.h"
#include "testmain.h"
#include "tillkeys.h"

#include <QtTest>

namespace tst_tillwindows {

using namespace qm;
using namespace qm::test::tillkeys;

class TstTillWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { security::useFastPasswordHashing(true); }
    void cleanupTestCase() { m_shop.reset(); }

    // Every till window that opens in the main window from the P.O.S menu,
    // closed by Esc: the keys are back in the sale screen's code box with
    // the code left there selected, and the next scan replaces it. The
    // code is looked up once first, as the keys leave the box for the
    // command: its item, closed by Esc, then the window.
    void theKeysComeBackToTheCodeBoxAfterEachTillWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("authorised");
        QTest::newRow("Till Float") << "menuTillFloat" << "frmTillFloat" << true;
        QTest::newRow("Cash Pick Up") << "menuCashPickUp" << "frmCashOut" << true;
        QTest::newRow("Start Of Day") << "mnuStartOfDay" << "frmStartOfDay" << true;
        QTest::newRow("Till Cash-Up") << "menuBanking" << "frmDayEndBanking" << true;
        QTest::newRow("Z-Read") << "mnuZread" << "frmZRead" << true;
        QTest::newRow("X-Read") << "mnuXread" << "frmDayEnd" << true;
        QTest::newRow("Print Z-read") << "mnuPrintZread" << "frmZreadReprint" << true;
        QTest::newRow("Tender Exchange Rates") << "mnuTenderExchange" << "frmTenderExchange" << true;
        QTest::newRow("Promo Price Mass") << "mnuPromoMass" << "frmSalesPromotions" << false;
        QTest::newRow("Med Aid Payments Reconciliation") << "mnuMedicalAPayments" << "frmAccPayments" << false;
        QTest::newRow("Quotation") << "menuQuation" << "frmQuotationMain" << true;
        QTest::newRow("Backup") << "mnuBackup" << "frmBackUp" << true;
        QTest::newRow("Open Cash Drawer") << "menuOpenDrawer" << "frmOpenDrawerNoSale" << false;
    }
    void theKeysComeBackToTheCodeBoxAfterEachTillWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(bool, authorised);
        QStringList steps = logIn("super", "super") + saleScreenWithCodeLeft() + QStringList{"trigger frmMenu." + command} + itemClosed(false);
        if (authorised) steps << authorisedBy("admin") << "click frmAuthorise.cmdOK";
        steps << "wait " + window << "activate frmMenu" << "keysin " + window << "press Escape" << "gone " + window << keysAre(kCodeLeft)
              << "typed 2000000000862" << keysAre(scanned("2000000000862"));
        const QStringList keys = keysSeen(m_shop.run(steps));
        QCOMPARE(keys, (QStringList{kCodeLeft, kCodeLeft, scanned("2000000000862")}));
    }

    // A menu of the main window opened by its letter and backed out by Esc
    // (Alt+P, Down three times, Esc, Esc), fifteen times over, and the menu
    // bar taken by Alt alone and given back by Esc: each time the keys are
    // back in the code box with the code left there selected, so the scan
    // typed next replaces it. (Which way the menu bar takes the keys, for
    // its menu or for itself, is the window system's doing: both.)
    void aMenuBackedOutLeavesTheCodeSelected()
    {
        const QStringList backedOut{"press Alt+P", "press Down", "press Down", "press Down", "press Escape", "press Escape", keysAre(kCodeLeft)};
        QStringList steps = logIn("till", "till1") + saleScreenWithCodeLeft();
        for (int i = 0; i < 15; ++i) steps << backedOut;
        // (Esc once the bar has the keys, as the operator sees it take them.)
        steps << "press Alt" << "until focus=" << "press Escape" << keysAre(kCodeLeft) << "typed 2000000000862" << keysAre(scanned("2000000000862"));
        const QStringList keys = keysSeen(m_shop.run(steps));
        QCOMPARE(keys, QStringList(17, kCodeLeft) << scanned("2000000000862"));
    }

private:
    test::tillkeys::DemoShop m_shop;
};

}  // namespace tst_tillwindows

QM_TEST_MAIN(tst_tillwindows::TstTillWindows)
#include "tst_tillwindows.moc"
