// The program as a whole: every subsystem's tables build on a new database in
// the order the program registers them, the demo rows go in, and a real login
// through the login window shows the main window.
#include "app/modules.h"
#include "core/globals.h"
#include "core/reportcatalogue.h"
#include "core/workstation.h"
#include "core/schema.h"
#include "core/textcheck.h"
#include "core/ui/frmmenu.h"
#include "core/ui/windowregistry.h"
#include "demoseed.h"
#include "security/password.h"
#include "testsupport.h"
#include "testmain.h"
#include "programrun.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace tst_app {

using namespace qm;

class TstApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The demo users' passwords are hashed with the smallest work factors (a
    // login verifies with the factors its hash was made with): the
    // interactive ones cost a tenth of a second and 64 MB each time.
    void initTestCase() { security::useFastPasswordHashing(true); }
    void cleanupTestCase()
    {
        m_demoFolder.reset();
        m_demo.reset();
    }
    // A box takes no more than its column holds, typed key by key (the
    // name boxes of the record windows as well as plain edits), so SQLite
    // never keeps what PostgreSQL would refuse.
    void editsHoldNoMoreThanTheirColumns_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("department name") << "frmDepartments" << "cboDeptName" << "DEPARTMENTS" << "DEPTNAME";
        QTest::newRow("location name") << "frmLocations" << "cboLocationName" << "STOCKLOCATIONS" << "LOCATIONNAME";
        QTest::newRow("debtor title") << "frmDebtorAccount" << "cboTitle" << "DEBTORS" << "TITLE";
        QTest::newRow("debtor class") << "frmAccountClasses" << "cboClassName" << "DEBTOR_CLASSES" << "CLASSNAME";
        QTest::newRow("module name") << "frmModules" << "cboModuleName" << "POS_SYSTEMMODULES" << "MODULENAME";
        QTest::newRow("VAT registration") << "frmControlVariables" << "txtVatReg" << "CONTROLS" << "VATREGNO";
        QTest::newRow("currency symbol") << "frmSystemSetup" << "txtCurrencySymbol" << "SETUP" << "CURRENCYSYMBOL";
        QTest::newRow("tender type") << "frmTranType" << "txtTenderType" << "TRANTYPE" << "TENDERTYPE";
        QTest::newRow("supplier street") << "frmSupplier" << "TxtStreet" << "SUPPLIERS" << "SUPPLIERSTREET";
        QTest::newRow("account type") << "frmAccAccountTypes" << "txtTypeName" << "ACC_ACCOUNTTYPES" << "TYPENAME";
    }
    void editsHoldNoMoreThanTheirColumns()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, table);
        QFETCH(QString, column);
        // The rows only open a window and type, so they share one demo
        // database that refuses writes.
        test::TestEnv env({}, test::demoShopSeed(), test::DbUse::SharedReadOnly);
        test::editSession([&](Session& edited) { edited.user.id = 1; });
        auto& registry = WindowRegistry::instance();
        registry.installAsOpener();
        registerWindows();
        const int length = textColumnLength(env.db(), table, column);
        QVERIFY(length > 0);
        showWindow(window);
        QWidget* w = registry.loaded(window);
        QVERIFY(w);
        QObject* found = w->findChild<QObject*>(control);
        QVERIFY2(found, qPrintable(control));
        QLineEdit* edit = qobject_cast<QLineEdit*>(found);
        if (auto* combo = qobject_cast<QComboBox*>(found)) edit = combo->lineEdit();
        QVERIFY(edit);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QString(length + 15, QLatin1Char('w')));
        QCOMPARE(edit->text().size(), length);
        registry.unloadAll();
        setWindowOpener(nullptr);
    }

    // A workstation installed for a new shop (no --demo) gets the delivered
    // report catalogue, so its report menus list their reports; a shop's own
    // catalogue is never written over.
    void anOrdinaryStartInstallsTheReportCatalogue()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString before = Workstation::programFolder();
        Workstation::setProgramFolder(folder.path());
        const QString path = QDir(folder.path()).filePath("QuillomartReports.ini");
        prepareWorkstation();
        QVERIFY(QFile::exists(path));
        QVERIFY(!reportTitles(QStringLiteral("[STOCK]"), QStringLiteral("Reports")).isEmpty());
        QFile own(path);
        QVERIFY(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
        own.write("[STOCK]\r\nOur Own,Own.rpt\r\n[END]\r\n");
        own.close();
        prepareWorkstation();
        QCOMPARE(reportTitles(QStringLiteral("[STOCK]"), QStringLiteral("Reports")), QStringList{"Our Own"});
        Workstation::setProgramFolder(before);
    }

    void newDatabaseBuildsAndUpgradesAgain()
    {
        test::TestEnv env;
        SchemaRegistry schema;
        registerSchemas(schema);
        QVERIFY(makeDemoDatabase(env.db(), schema));
        // A second start finds everything in place.
        schema.upgrade(env.db());
        for (const char* table : {"SETUP", "CONTROLS", "SYSTEMUSERS", "TRANSACTIONS", "PRODUCTS", "ACC_ACCOUNTNAMES",
                                  "CREDITOR_BALS", "DEBTORS"})
            QVERIFY2(env.db().tableExists(table), table);
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM BRANCHES WHERE LOCAL <> 0").toInt(), 1);
    }

    // The program itself, started as a process: it ends when the last window
    // the operator can see is gone (the login's Cancel, Esc or close box, the
    // main window's Exit), and runs on while the login comes back after a
    // log off. One demo folder serves every row; the first row makes its shop.
    void theProgramEndsWithItsLastWindow_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("ends");
        const QStringList logIn{"wait frmLogin", "type frmLogin.txtUserName=admin", "type frmLogin.txtPassword=admin",
                                "click frmLogin.cmdOK", "wait frmMenu"};
        QTest::newRow("Cancel at the login") << QStringList{"wait frmLogin", "click frmLogin.cmdCancel"} << true;
        QTest::newRow("Esc at the login") << QStringList{"wait frmLogin", "key frmLogin=Escape"} << true;
        QTest::newRow("the login's close box") << QStringList{"wait frmLogin", "close frmLogin"} << true;
        QTest::newRow("Exit in the main window") << logIn + QStringList{"trigger frmMenu.cmdExit"} << true;
        QTest::newRow("log off: the login comes back")
            << logIn + QStringList{"trigger frmMenu.menuLogOff", "settle 1000", "report frmMenu", "wait frmLogin"} << false;
    }
    void theProgramEndsWithItsLastWindow()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, ends);
        if (!m_demo) {
            m_demo = std::make_unique<test::TestEnv>();
            m_demoFolder = std::make_unique<QTemporaryDir>();
            QVERIFY(m_demoFolder->isValid());
            if (test::onPostgres()) test::writeDatabaseIni(m_demoFolder->path(), m_demo->settings());
        }
        const test::ProgramRun run = test::runProgram(m_demoFolder->path(), steps, ends ? 10000 : 3000, {"--demo"});
        QVERIFY2(run.output.contains("DONE"), qPrintable(run.output));
        QCOMPARE(run.ended, ends);
        if (ends) QCOMPARE(run.exitCode, 0);
        else QVERIFY2(run.output.contains("REPORT frmMenu shown=0"), qPrintable(run.output));
    }

    // The till by the keys, in the program itself started as a process: six
    // cash sales in a row, each next code typed a quarter of a second after
    // F2 while the sale's progress window is on view; the code reaches the
    // code box (the main window keeps the activation) and opens its item.
    // Then F2 on the voided screen: Enter takes its box down and the next
    // scan opens its item. Then a medical aid's script, the refused
    // shortfall: after its box the code box has the keys, and F2 saves.
    void theTillKeepsItsKeysAsTheProgramRuns()
    {
        if (!m_demo) {
            m_demo = std::make_unique<test::TestEnv>();
            m_demoFolder = std::make_unique<QTemporaryDir>();
            QVERIFY(m_demoFolder->isValid());
            if (test::onPostgres()) test::writeDatabaseIni(m_demoFolder->path(), m_demo->settings());
        }
        const QString scan = QStringLiteral("typed 2000000001784");  // White Rice 1kg, 2.64
        // A step that closes a modal window lets it go before the next one;
        // the main window is made active again, as a desktop does. Alt+T
        // shows the Tender button's press before the list takes the keys.
        const QStringList item{"press Return", "wait frmItemDetail"};
        const QStringList accept{"press F3", "settle 200", "activate frmMenu", "settle 100"};
        const QStringList dismiss{"press Escape", "settle 200", "activate frmMenu", "settle 100"};
        QStringList steps{"wait frmLogin", "type frmLogin.txtUserName=till", "type frmLogin.txtPassword=till1", "click frmLogin.cmdOK",
                          "wait frmMenu", "trigger frmMenu.cmdSales", "wait frmSales", "activate frmMenu", "settle 100", scan};
        for (int sale = 1; sale <= 6; ++sale)
            steps << item << accept << "press Alt+T" << "focus cmbTType" << "press Tab" << "focus txtTendered" << "typed 20" << "press F2" << "settle 250" << "keys" << scan
                  << "keys";
        steps << item << dismiss << "press F6" << "press F2" << "settle 300" << "press Return" << "settle 300" << "keys" << scan << item
              << dismiss << "press F6";
        steps << "press F11" << "press Alt+M" << "wait frmScriptsInterface" << "press Down" << "press Return" << "settle 300"
              << "activate frmMenu" << "settle 100" << "press F11" << "press Alt+O" << "settle 300" << "press Return" << "settle 300" << "keys"
              << "press F2" << "settle 250" << "keys";
        const test::ProgramRun run = test::runProgram(m_demoFolder->path(), steps, 3000, {"--demo"});
        QVERIFY2(run.output.contains("DONE"), qPrintable(run.output));
        QStringList keys;
        for (const QString& line : run.output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("KEYS "))) keys << line.trimmed();
        const QString onView = QStringLiteral("KEYS active=frmMenu focus=txtCode text=%1 progress=1 selected=");
        QStringList expected;
        for (int sale = 1; sale <= 6; ++sale) expected << onView.arg(QString()) << onView.arg(QStringLiteral("2000000001784"));
        const QString afterBox = QStringLiteral("KEYS active=frmMenu focus=txtCode text= progress=0 selected=");
        expected << afterBox;                                // "No products have been selected for the sale"
        expected << afterBox << onView.arg(QString());      // the refused shortfall, then F2 saved
        QCOMPARE(keys.size(), expected.size());
        for (qsizetype i = 0; i < keys.size(); ++i) QCOMPARE(keys.at(i), expected.at(i));
    }

    // The till lock by the keys: the operator's password and Enter end it,
    // and the keys are back in the sale screen's code box, the code left
    // there selected, so the next scan replaces it; also a scan typed while
    // the password is still being checked lands there.
    void theLockGivesTheKeysBack()
    {
        const QStringList steps = logIn("till", "till1") + saleScreenWithCodeLeft()
                                  + QStringList{"trigger frmMenu.menuLockTill", "wait frmLock", "settle 200", "keys", "typed till1",
                                                "press Return", "settle 300", "activate frmMenu", "keys", "typed 2000000000862", "keys",
                                                // again, the scan typed at once while the check runs
                                                "trigger frmMenu.menuLockTill", "wait frmLock", "settle 200",
                                                "typed till1", "pressahead Return=2000000000268", "settle 500", "activate frmMenu",
                                                "settle 100", "keys"};
        const QStringList keys = keysSeen(runDemo(steps));
        QCOMPARE(keys, (QStringList{kCodeLeft, "KEYS active=frmLock focus=txtPassword text= progress=0 selected=", kCodeLeft,
                                    scanned("2000000000862"), scanned("2000000000268")}));
    }

    // Every till window that opens in the main window from the P.O.S menu,
    // closed by Esc: the keys are back in the sale screen's code box with
    // the code left there selected, and a scan 0.3 s later replaces it. The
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
        QStringList steps = logIn("super", "super") + saleScreenWithCodeLeft()
                            + QStringList{"trigger frmMenu." + command, "wait frmItemDetail", "settle 200", "press Escape", "settle 200"};
        if (authorised) steps << authorisedBy("admin") << "click frmAuthorise.cmdOK";
        steps << "wait " + window << "settle 300" << "activate frmMenu" << "press Escape" << "settle 300" << "keys"
              << "typed 2000000000862" << "keys";
        const QStringList keys = keysSeen(runDemo(steps));
        QCOMPARE(keys, (QStringList{kCodeLeft, kCodeLeft, scanned("2000000000862")}));
    }

    // Reprint (F9) on the sale screen, the last invoice looked up in its
    // preview after the supervisor's authorisation and closed by Esc: the
    // keys are back in the code box, the text left there selected.
    void theKeysComeBackToTheCodeBoxAfterTheReprint()
    {
        const QStringList steps = logIn("till", "till1")
                                  + QStringList{"trigger frmMenu.cmdSales", "wait frmSales", "activate frmMenu", "settle 100", "typed rice",
                                                "press F9", "settle 300", "keys", "press Tab", "press Return"}
                                  + authorisedBy("super")
                                  + QStringList{"click frmAuthorise.cmdOK", "wait frmInvoicePreview", "settle 300", "activate frmInvoicePreview",
                                                "press Escape", "settle 300", "activate frmMenu", "keys", "typed 2000000000862", "keys"};
        const QStringList keys = keysSeen(runDemo(steps));
        QCOMPARE(keys, (QStringList{"KEYS box=Print Last Invoice", "KEYS active=frmMenu focus=txtCode text=rice progress=0 selected=rice",
                                    scanned("2000000000862")}));
    }

    // Two cash pick-ups in a row by the keys: once the first is saved the
    // keys are in Amount Out, its 0.00 selected, so the next amount typed
    // 0.3 s later replaces it.
    void theNextPickUpIsTypedAtOnce()
    {
        const QStringList steps = logIn("super", "super") + QStringList{"trigger frmMenu.menuCashPickUp"} + authorisedBy("admin")
                                  + QStringList{"click frmAuthorise.cmdOK", "wait frmCashOut", "settle 300", "activate frmMenu", "focus cboTType",
                                                "press Tab", "typed 40", "press Tab", "typed 7", "press Tab", "typed To bank", "press Alt+G",
                                                "settle 300", "keys", "typed 25", "keys"};
        const QStringList keys = keysSeen(runDemo(steps));
        QCOMPARE(keys, (QStringList{"KEYS active=frmMenu focus=txtAmountOut text=0.00 progress=0 selected=0.00",
                                    "KEYS active=frmMenu focus=txtAmountOut text=25 progress=0 selected="}));
    }

    // A code left in the sale screen's box is looked up as the keys leave
    // the box for a command: its item opens once, in front with the keys,
    // and once it is closed the command's own window (or its step) follows,
    // in front with the keys. A command that abandons (Close) looks nothing
    // up.
    void aCodeLeftIsLookedUpOnceBeforeTheCommand_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("looksUp");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("Alt+T: the tender list") << QStringList{"press Alt+T"} << true << QStringList{"settle 300", "keys"}
                                                 << QStringList{"KEYS active=frmMenu focus=cmbTType text= progress=0 selected="};
        QTest::newRow("Open Cash Drawer") << QStringList{"press Alt+P", "press O"} << true
                                          << QStringList{"wait frmOpenDrawerNoSale", "settle 300", "keys", "typed super", "keys"}
                                          << QStringList{"KEYS active=frmMenu focus=txtUserName text= progress=0 selected=",
                                                         "KEYS active=frmMenu focus=txtUserName text=super progress=0 selected="};
        QTest::newRow("Lock Till") << QStringList{"press Alt+P", "press L"} << true << QStringList{"wait frmLock", "settle 300", "keys"}
                                   << QStringList{"KEYS active=frmLock focus=txtPassword text= progress=0 selected="};
        QTest::newRow("Alt+C: the sale screen closes") << QStringList{"press Alt+C"} << false << QStringList{"settle 300", "report frmSales"}
                                                        << QStringList{"REPORT frmSales shown=0"};
        QTest::newRow("F11: the script keys, Esc puts them away")
            << QStringList{"press F11"} << true << QStringList{"settle 300", "keys", "press Escape", "settle 300", "visible frmSales.fmeScript", "keys"}
            << QStringList{"KEYS active=frmMenu focus=cmdShortFall text= progress=0 selected=", "VISIBLE fmeScript=0",
                           "KEYS active=frmMenu focus=txtCode text=189 progress=0 selected=189"};
    }
    void aCodeLeftIsLookedUpOnceBeforeTheCommand()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, looksUp);
        QFETCH(QStringList, after);
        QFETCH(QStringList, seen);
        // (The main window made active again where the offscreen platform
        // leaves the activation nowhere as the item closes; not where the
        // command's own window has it by then.)
        const bool ownWindow = after.first().startsWith(QLatin1String("wait frmLock"));
        const QStringList item = QStringList{"wait frmItemDetail", "settle 200", "keys", "press Escape", "settle 300"}
                                 + (ownWindow ? QStringList{} : QStringList{"activate frmMenu", "settle 100"});
        const QStringList steps = logIn("till", "till1") + saleScreenWithCodeLeft() + command + (looksUp ? item : QStringList{}) + after;
        QStringList lines;
        for (const QString& line : runDemo(steps).output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("KEYS ")) || line.startsWith(QLatin1String("STUCK ")) || line.startsWith(QLatin1String("REPORT "))
                || line.startsWith(QLatin1String("VISIBLE ")))
                lines << line.trimmed();
        const QStringList expected =
            QStringList{kCodeLeft} + (looksUp ? QStringList{"KEYS active=frmItemDetail focus=txtQty text=1 progress=0 selected=1"} : QStringList{})
            + seen;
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
        QStringList steps = logIn("admin", "admin") + QStringList{"trigger frmMenu." + command} + authorise
                            + QStringList{"click frmAuthorise.cmdOK", "wait " + window, "settle 300", "activate frmMenu", "settle 100", "keys", "typed 37",
                                          "press Return", "wait frmDrugDetails", "press Return", "settle 300", "activate frmMenu",
                                          "settle 100", "press F3", "settle 200", "press F2"}
                            + authorise + QStringList{"focus txtUserName", "press Tab", "focus txtPassword", "pressahead Return=189", "settle 800",
                                                      "activate frmMenu", "settle 100", "keys"};
        const QStringList keys = keysSeen(runDemo(steps));
        QCOMPARE(keys.size(), 2);
        // (The document's progress window may still be on view: it prints a moment later.)
        QCOMPARE(QString(keys.last()).remove(QRegularExpression(" progress=\\d")), QStringLiteral("KEYS active=frmMenu focus=txtProduct text=189 selected="));
    }

    // The report windows whose first control, the branch list, is disabled
    // as the menu opens them (the stocktake reports, the system logs), in
    // the program itself: the keys are the window's at once, without a
    // click into it. F7 closes the stocktake reports; F12 runs the system
    // logs' preview (the demo's catalogue lists none: the template is not
    // found, and its box says so), then F7 closes the window.
    void theReportWindowsHaveTheirKeysAsTheyOpen()
    {
        if (!m_demo) {
            m_demo = std::make_unique<test::TestEnv>();
            m_demoFolder = std::make_unique<QTemporaryDir>();
            QVERIFY(m_demoFolder->isValid());
            if (test::onPostgres()) test::writeDatabaseIni(m_demoFolder->path(), m_demo->settings());
        }
        const QStringList steps{"wait frmLogin", "type frmLogin.txtUserName=admin", "type frmLogin.txtPassword=admin", "click frmLogin.cmdOK",
                                "wait frmMenu", "activate frmMenu", "settle 200",
                                "trigger frmMenu.menuStockTakeReps", "wait frmReportsAll", "settle 300", "keys", "press F7", "settle 300",
                                "report frmReportsAll",
                                "trigger frmMenu.mnuSysLogs", "wait frmReportsAll", "settle 300", "keys", "press F12", "settle 2000", "keys",
                                "press Return", "settle 300", "press F7", "settle 300", "report frmReportsAll"};
        const test::ProgramRun run = test::runProgram(m_demoFolder->path(), steps, 3000, {"--demo"});
        QVERIFY2(run.output.contains("DONE"), qPrintable(run.output));
        QStringList seen;
        for (const QString& line : run.output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("KEYS ")) || line.startsWith(QLatin1String("REPORT "))) seen << line.trimmed();
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen.at(0), QStringLiteral("KEYS active=frmMenu focus=dtpSDate text= progress=0 selected="));
        QVERIFY2(seen.at(1).startsWith(QLatin1String("REPORT frmReportsAll shown=0")), qPrintable(seen.at(1)));
        QCOMPARE(seen.at(2), QStringLiteral("KEYS active=frmMenu focus=dtpSDate text= progress=0 selected="));
        QVERIFY2(seen.at(3).startsWith(QLatin1String("KEYS box=53 ")), qPrintable(seen.at(3)));
        QVERIFY2(seen.at(4).startsWith(QLatin1String("REPORT frmReportsAll shown=0")), qPrintable(seen.at(4)));
    }

    void demoLoginShowsTheMainWindow()
    {
        test::TestEnv env;
        SchemaRegistry schema;
        registerSchemas(schema);
        makeDemoDatabase(env.db(), schema);
        env.writeFile("Tillno.ini", "Tillno=2\r\n");
        env.writeFile("Printers.ini", "POSPRINTER=\r\nIS80COLPRN=False\r\n");
        auto& registry = WindowRegistry::instance();
        registry.installAsOpener();
        registerWindows();
        showWindow("frmLogin");
        QWidget* login = registry.loaded("frmLogin");
        QVERIFY(login);
        QLineEdit* user = login->findChild<QLineEdit*>("txtUserName");
        QLineEdit* password = login->findChild<QLineEdit*>("txtPassword");
        QVERIFY(user && password);
        QTest::keyClicks(user, "admin");
        QTest::keyClicks(password, "admin");
        QPushButton* ok = login->findChild<QPushButton*>("cmdOK");
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        auto* menu = qobject_cast<frmMenu*>(registry.loaded("frmMenu"));
        QVERIFY2(menu, qPrintable(env.messages().texts().join(" | ")));
        QVERIFY(menu->windowTitle().contains("Demo Branch"));
        QVERIFY(menu->windowTitle().contains("Administrator"));
        QCOMPARE(session().user.id, 1);
        // The progress window was shown and hidden again, and stays loaded.
        QVERIFY(registry.loaded("frmProgress"));
        QVERIFY(!registry.loaded("frmProgress")->isVisible());
        QVERIFY(menu->action("menuProducts"));
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM SYSTEMLOGS WHERE USERID = 1").toInt(), 1);
        registry.unloadAll();
    }

private:
    static QStringList logIn(const char* user, const char* password)
    {
        return {"wait frmLogin", QStringLiteral("type frmLogin.txtUserName=%1").arg(QLatin1String(user)),
                QStringLiteral("type frmLogin.txtPassword=%1").arg(QLatin1String(password)), "click frmLogin.cmdOK", "wait frmMenu"};
    }
    // The sale screen with a code left in its box, selected: a scan whose
    // item the cashier closed by Esc (White Rice 1kg, code 189).
    static QStringList saleScreenWithCodeLeft()
    {
        return {"trigger frmMenu.cmdSales", "wait frmSales", "activate frmMenu", "settle 100", "typed 2000000001784", "press Return",
                "wait frmItemDetail", "press Escape", "settle 200", "activate frmMenu", "settle 100", "keys"};
    }
    // The authorisation box, filled in with one of the demo's people.
    static QStringList authorisedBy(const char* user)
    {
        return {"wait frmAuthorise", QStringLiteral("type frmAuthorise.txtUserName=%1").arg(QLatin1String(user)),
                QStringLiteral("type frmAuthorise.txtPassword=%1").arg(QLatin1String(user))};
    }
    static inline const QString kCodeLeft = QStringLiteral("KEYS active=frmMenu focus=txtCode text=189 progress=0 selected=189");
    static QString scanned(const char* code)
    {
        return QStringLiteral("KEYS active=frmMenu focus=txtCode text=%1 progress=0 selected=").arg(QLatin1String(code));
    }
    // The program on the demo shop: one demo folder for every run, or a new
    // one for this run.
    test::ProgramRun runDemo(const QStringList& steps, bool fresh = false)
    {
        if (fresh) {
            m_demoFolder.reset();
            m_demo.reset();
        }
        if (!m_demo) {
            m_demo = std::make_unique<test::TestEnv>();
            m_demoFolder = std::make_unique<QTemporaryDir>();
            if (test::onPostgres()) test::writeDatabaseIni(m_demoFolder->path(), m_demo->settings());
        }
        return test::runProgram(m_demoFolder->path(), steps, 3000, {"--demo"});
    }
    static QStringList keysSeen(const test::ProgramRun& run)
    {
        if (!run.output.contains(QLatin1String("DONE"))) qWarning().noquote() << run.output.right(3000);
        QStringList keys;
        for (const QString& line : run.output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("KEYS ")) || line.startsWith(QLatin1String("STUCK "))) keys << line.trimmed();
        return keys;
    }

    std::unique_ptr<test::TestEnv> m_demo;  // the demo's database and folder, for the program's runs
    std::unique_ptr<QTemporaryDir> m_demoFolder;
};

}  // namespace tst_app

QM_TEST_MAIN(tst_app::TstApp)
#include "tst_app.moc"
