// The keys in the program itself, started as a process on the demo shop and
// worked by the keys the way a cashier or supervisor types them: where the
// keys are after each window, and what a code typed at once becomes.
#include "security/password.h"
#include "testmain.h"
#include "tillkeys.h"

#include <QtTest>

namespace tst_tillkeys {

using namespace qm;
using namespace qm::test::tillkeys;

// A KEYS line with the parts the expected one leaves out (the progress window
// where its timer decides) left out too.
QString withoutWhatIsNotChecked(const QString& seen, const QString& expected)
{
    QString line = seen;
    if (!expected.contains(QLatin1String(" progress="))) line.remove(QRegularExpression(QStringLiteral(" progress=\\d")));
    return line;
}

class TstTillKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { security::useFastPasswordHashing(true); }
    void cleanupTestCase() { m_shop.reset(); }

    // The till by the keys, in the program itself started as a process: six
    // cash sales in a row, each next code typed as soon as F2 has put the
    // keys back, while the sale's progress window is on view; the code reaches the
    // code box (the main window keeps the activation) and opens its item.
    // Then F2 on the voided screen: Enter takes its box down and the next
    // scan opens its item. Then a medical aid's script, the refused
    // shortfall: after its box the code box has the keys, and F2 saves.
    void theTillKeepsItsKeysAsTheProgramRuns()
    {
        const QString scan = QStringLiteral("typed 2000000001784");  // White Rice 1kg, 2.64
        // Each step waits for what the last one did: a window up or gone,
        // the keys where they go; the main window is made active again as a
        // desktop does when a modal window closes.
        const QString onView = QStringLiteral("KEYS active=frmMenu focus=txtCode text=%1 progress=1 selected=");
        const QString afterBox = QStringLiteral("KEYS active=frmMenu focus=txtCode text= progress=0 selected=");
        const QStringList item{"press Return", "wait frmItemDetail", "until active=frmItemDetail|focus=txtQty"};
        const QStringList backHome{"gone frmItemDetail", "activate frmMenu", "until focus=txtCode"};
        const QStringList accept = QStringList{"press F3"} + backHome;
        const QStringList dismiss = QStringList{"press Escape"} + backHome;
        QStringList steps{"wait frmLogin", "type frmLogin.txtUserName=till", "type frmLogin.txtPassword=till1", "click frmLogin.cmdOK",
                          "wait frmMenu", "trigger frmMenu.cmdSales", "wait frmSales", "activate frmMenu", "until focus=txtCode", scan};
        // The code typed once the save has put the keys back, its progress
        // window still on view: it reaches the code box (whether the progress
        // window has gone by the time it is read is the timer's business).
        for (int sale = 1; sale <= 6; ++sale)
            steps << item << accept << "press Alt+T" << "focus cmbTType" << "press Tab" << "focus txtTendered" << "typed 20" << "press F2"
                  << keysAre(onView.arg(QString())) << scan << "keys focus=txtCode|text=2000000001784";
        steps << item << dismiss << "press F6" << "press F2" << "until box=No products have been selected for the sale*" << "press Return"
              << keysAre(afterBox) << scan << item << dismiss << "press F6";
        steps << "press F11" << "press Alt+M" << "wait frmScriptsInterface" << "keysin frmScriptsInterface" << "press Down" << "press Return"
              << "gone frmScriptsInterface" << "activate frmMenu" << "keysin frmSales" << "press F11" << "press Alt+O" << "until box=*" << "press Return" << keysAre(afterBox) << "press F2"
              << keysAre(onView.arg(QString()));
        const test::ProgramRun run = m_shop.run(steps);
        QVERIFY2(run.output.contains("DONE"), qPrintable(run.output));
        QStringList keys;
        for (const QString& line : run.output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("KEYS "))) keys << line.trimmed();
        QStringList expected;
        for (int sale = 1; sale <= 6; ++sale) expected << onView.arg(QString()) << QStringLiteral("KEYS active=frmMenu focus=txtCode text=2000000001784 selected=");
        expected << afterBox;                                // "No products have been selected for the sale"
        expected << afterBox << onView.arg(QString());      // the refused shortfall, then F2 saved
        QCOMPARE(keys.size(), expected.size());
        for (qsizetype i = 0; i < keys.size(); ++i) QCOMPARE(withoutWhatIsNotChecked(keys.at(i), expected.at(i)), expected.at(i));
    }

    // The till lock by the keys: the operator's password and Enter end it,
    // and the keys are back in the sale screen's code box, the code left
    // there selected, so the next scan replaces it; also a scan typed while
    // the password is still being checked lands there. (The code left is
    // looked up first each time, its item closed by Esc.)
    void theLockGivesTheKeysBack()
    {
        const QString locked = QStringLiteral("KEYS active=frmLock focus=txtPassword text= progress=0 selected=");
        const QStringList steps = logIn("till", "till1") + saleScreenWithCodeLeft() + QStringList{"trigger frmMenu.menuLockTill"} + itemClosed(false)
                                  + QStringList{"wait frmLock", keysAre(locked), "typed till1", "press Return", "gone frmLock", "activate frmMenu",
                                                keysAre(kCodeLeft), "typed 2000000000862", keysAre(scanned("2000000000862")),
                                                // again, the scan typed at once while the check runs
                                                "trigger frmMenu.menuLockTill"}
                                  + itemClosed(false)
                                  + QStringList{"wait frmLock", untilKeys(locked), "typed till1", "pressahead Return=2000000000268", "gone frmLock",
                                                "activate frmMenu", keysAre(scanned("2000000000268"))};
        const QStringList keys = keysSeen(m_shop.run(steps));
        QCOMPARE(keys, (QStringList{kCodeLeft, locked, kCodeLeft, scanned("2000000000862"), scanned("2000000000268")}));
    }

    // Reprint (F9) on the sale screen, the last invoice looked up in its
    // preview after the supervisor's authorisation and closed by Esc: the
    // keys are back in the code box, the text left there selected.
    void theKeysComeBackToTheCodeBoxAfterTheReprint()
    {
        const QString left = QStringLiteral("KEYS active=frmMenu focus=txtCode text=rice progress=0 selected=rice");
        const QStringList steps = logIn("till", "till1")
                                  + QStringList{"trigger frmMenu.cmdSales", "wait frmSales", "activate frmMenu", "until focus=txtCode", "typed rice",
                                                "press F9", "keys box=Print Last Invoice", "press Tab", "press Return"}
                                  + authorisedBy("super")
                                  + QStringList{"click frmAuthorise.cmdOK", "wait frmInvoicePreview", "activate frmInvoicePreview",
                                                "keysin frmInvoicePreview", "press Escape", "gone frmInvoicePreview", "activate frmMenu",
                                                keysAre(left), "typed 2000000000862", keysAre(scanned("2000000000862"))};
        const QStringList keys = keysSeen(m_shop.run(steps));
        QCOMPARE(keys, (QStringList{"KEYS box=Print Last Invoice", left, scanned("2000000000862")}));
    }

    // Two cash pick-ups in a row by the keys: once the first is saved the
    // keys are back at the tender, where the next pick-up starts, no tender
    // chosen; a code typed at once (the next customer's, the window left open
    // over the till) is said to be no tender once, stays in the box, selected,
    // and comes to no amount out (Tab leaves the keys there); a tender typed
    // over it takes the keys on to Amount Out, empty for the amount typed
    // next.
    void aCodeTypedAtOnceAfterAPickUpIsNoTender()
    {
        const QString atTender = QStringLiteral("KEYS active=frmMenu focus=cboTType text= progress=0 selected=");
        const QString atAmount = QStringLiteral("KEYS active=frmMenu focus=txtAmountOut text= progress=0 selected=");
        const QString next = QStringLiteral("KEYS active=frmMenu focus=txtAmountOut text=25 progress=0 selected=");
        const QStringList steps = logIn("super", "super") + QStringList{"trigger frmMenu.menuCashPickUp"} + authorisedBy("admin")
                                  + QStringList{"click frmAuthorise.cmdOK", "wait frmCashOut", "activate frmMenu", "focus cboTType",
                                                "press Tab", "typed 40", "press Tab", "typed 7", "press Tab", "typed To bank", "press Alt+G",
                                                keysAre(atTender), "typed 72", "press Return", "keys box=Tender Type Not Found",
                                                "press Return", keysAre(atTender), "press Tab", keysAre(atTender), "typed Cash", "press Tab",
                                                keysAre(atAmount), "typed 25", keysAre(next)};
        const QStringList keys = keysSeen(m_shop.run(steps));
        QCOMPARE(keys, (QStringList{atTender, "KEYS box=Tender Type Not Found", atTender, atTender, atAmount, next}));
    }

    // A code left in the sale screen's box is looked up as the keys leave
    // the box for a command: its item opens once, in front with the keys,
    // and once it is closed the command's own window (or its step) follows,
    // in front with the keys. A command that abandons (Close) looks nothing
    // up.
    void aCodeLeftIsLookedUpOnceBeforeTheCommand_data()
    {
        // What follows the command: steps, and the lines it is to print
        // ("KEYS …" waits until the keys are so and prints them; "REPORT
        // frmSales …" reports the sale screen; "VISIBLE fmeScript=…" waits
        // until the script keys are so and prints it).
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("looksUp");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("Alt+T: the tender list") << QStringList{"press Alt+T"} << true
                                                 << QStringList{"KEYS active=frmMenu focus=cmbTType text= progress=0 selected="};
        QTest::newRow("Open Cash Drawer") << QStringList{"press Alt+P", "press O"} << true
                                          << QStringList{"wait frmOpenDrawerNoSale", "KEYS active=frmMenu focus=txtUserName text= progress=0 selected=",
                                                         "typed super", "KEYS active=frmMenu focus=txtUserName text=super progress=0 selected="};
        QTest::newRow("Lock Till") << QStringList{"press Alt+P", "press L"} << true
                                   << QStringList{"wait frmLock", "KEYS active=frmLock focus=txtPassword text= progress=0 selected="};
        QTest::newRow("Alt+C: the sale screen closes") << QStringList{"press Alt+C"} << false
                                                        << QStringList{"gone frmSales", "REPORT frmSales shown=0"};
        QTest::newRow("F11: the script keys, Esc puts them away")
            << QStringList{"press F11"} << true
            << QStringList{"KEYS active=frmMenu focus=cmdShortFall text= progress=0 selected=", "press Escape", "VISIBLE fmeScript=0",
                           "KEYS active=frmMenu focus=txtCode text=189 progress=0 selected=189"};
    }
    void aCodeLeftIsLookedUpOnceBeforeTheCommand()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, looksUp);
        QFETCH(QStringList, after);
        const QString itemUp = QStringLiteral("KEYS active=frmItemDetail focus=txtQty text=1 progress=0 selected=1");
        // (The main window made active again where the offscreen platform
        // leaves the activation nowhere as the item closes; not where the
        // command's own window has it by then.)
        const bool ownWindow = after.first().startsWith(QLatin1String("wait frmLock"));
        const QStringList item = QStringList{"wait frmItemDetail", keysAre(itemUp), "press Escape", "gone frmItemDetail"}
                                 + (ownWindow ? QStringList{} : QStringList{"activate frmMenu"});
        QStringList steps = logIn("till", "till1") + saleScreenWithCodeLeft() + command + (looksUp ? item : QStringList{});
        QStringList expected = QStringList{kCodeLeft} + (looksUp ? QStringList{itemUp} : QStringList{});
        for (const QString& a : after) {
            if (a.startsWith(QLatin1String("KEYS "))) steps << keysAre(a);
            else if (a.startsWith(QLatin1String("REPORT frmSales"))) steps << QStringLiteral("report frmSales");
            else if (a.startsWith(QLatin1String("VISIBLE "))) steps << QStringLiteral("visible frmSales.") + a.mid(8);
            else steps << a;
            if (a.startsWith(QLatin1String("KEYS ")) || a.startsWith(QLatin1String("REPORT ")) || a.startsWith(QLatin1String("VISIBLE "))) expected << a;
        }
        QStringList lines;
        for (const QString& line : m_shop.run(steps).output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("KEYS ")) || line.startsWith(QLatin1String("STUCK ")) || line.startsWith(QLatin1String("REPORT "))
                || line.startsWith(QLatin1String("VISIBLE ")))
                lines << line.trimmed();
        QVERIFY2(lines == expected, qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // A stock document with one line saved by F2 and the second person's
    // name and password: the code typed straight after Enter, while the
    // password is checked and the document saves, reaches the product box
    // for the next line.
    void keysTypedWhileADocumentSavesReachItsWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::newRow("write-off") << "menuBreakages" << "frmBreakages";
        QTest::newRow("purchase return") << "cmdReturnSkt" << "frmPurchaseReturn";
    }
    void keysTypedWhileADocumentSavesReachItsWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        const QStringList authorise = authorisedBy("super");
        // (The document's progress window may still be on view: it prints a moment later.)
        const QString reached = QStringLiteral("KEYS active=frmMenu focus=txtProduct text=189 selected=");
        QStringList steps = logIn("admin", "admin") + QStringList{"trigger frmMenu." + command} + authorise
                            + QStringList{"click frmAuthorise.cmdOK", "wait " + window, "activate frmMenu", "until focus=txtProduct", "typed 37",
                                          "press Return", "wait frmDrugDetails", "keysin frmDrugDetails", "press Return", "gone frmDrugDetails",
                                          "activate frmMenu", "keysin " + window, "press F3", "until focus=txtProduct|text=", "press F2"}
                            + authorise + QStringList{"focus txtUserName", "press Tab", "focus txtPassword", "pressahead Return=189",
                                                      "gone frmAuthorise", "activate frmMenu", keysAre(reached)};
        const QStringList keys = keysSeen(m_shop.run(steps));
        QCOMPARE(keys.size(), 1);
        QCOMPARE(QString(keys.last()).remove(QRegularExpression(" progress=\\d")), reached);
    }

    // The report windows whose first control, the branch list, is disabled
    // as the menu opens them (the stocktake reports, the system logs), in
    // the program itself: the keys are the window's at once, without a
    // click into it. F7 closes the stocktake reports; F12 runs the system
    // logs' preview (the demo's catalogue lists none: the template is not
    // found, and its box says so), then F7 closes the window.
    void theReportWindowsHaveTheirKeysAsTheyOpen()
    {
        const QString onBranchList = QStringLiteral("KEYS active=frmMenu focus=dtpSDate text= progress=0 selected=");
        const QStringList steps{"wait frmLogin", "type frmLogin.txtUserName=admin", "type frmLogin.txtPassword=admin", "click frmLogin.cmdOK",
                                "wait frmMenu", "activate frmMenu",
                                "trigger frmMenu.menuStockTakeReps", "wait frmReportsAll", keysAre(onBranchList), "press F7", "gone frmReportsAll",
                                "report frmReportsAll",
                                "trigger frmMenu.mnuSysLogs", "wait frmReportsAll", keysAre(onBranchList), "press F12", "keys box=53 *",
                                "press Return", untilKeys(onBranchList), "press F7", "gone frmReportsAll", "report frmReportsAll"};
        const test::ProgramRun run = m_shop.run(steps);
        QVERIFY2(run.output.contains("DONE"), qPrintable(run.output));
        QStringList seen;
        for (const QString& line : run.output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("KEYS ")) || line.startsWith(QLatin1String("REPORT "))) seen << line.trimmed();
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen.at(0), onBranchList);
        QVERIFY2(seen.at(1).startsWith(QLatin1String("REPORT frmReportsAll shown=0")), qPrintable(seen.at(1)));
        QCOMPARE(seen.at(2), onBranchList);
        QVERIFY2(seen.at(3).startsWith(QLatin1String("KEYS box=53 ")), qPrintable(seen.at(3)));
        QVERIFY2(seen.at(4).startsWith(QLatin1String("REPORT frmReportsAll shown=0")), qPrintable(seen.at(4)));
    }

private:
    test::tillkeys::DemoShop m_shop;
};

}  // namespace tst_tillkeys

QM_TEST_MAIN(tst_tillkeys::TstTillKeys)
#include "tst_tillkeys.moc"
