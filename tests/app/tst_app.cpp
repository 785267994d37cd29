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
#include "workarea.h"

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
            << logIn + QStringList{"trigger frmMenu.menuLogOff", "gone frmMenu", "wait frmLogin", "report frmMenu"} << false;
    }
    void theProgramEndsWithItsLastWindow()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, ends);
        demoFolder();
        const test::ProgramRun run = test::runProgram(m_demoFolder->path(), steps, ends ? 10000 : 3000, {"--demo"});
        QVERIFY2(run.output.contains("DONE"), qPrintable(run.output));
        QCOMPARE(run.ended, ends);
        if (ends) QCOMPARE(run.exitCode, 0);
        else QVERIFY2(run.output.contains("REPORT frmMenu shown=0"), qPrintable(run.output));
    }

    // The program itself: an error no handler caught, in a window's paint,
    // in a grid's model read as the grid paints, or in a timer's step,
    // shows the standard box and ends that event alone; the program and its
    // windows live on (it ended the program with every unsaved document:
    // "terminate called after throwing an instance of 'qm::AppError'").
    void anErrorNoHandlerCaughtEndsItsEventAlone()
    {
        demoFolder();
        const QStringList steps{"wait frmLogin",        "type frmLogin.txtUserName=admin", "type frmLogin.txtPassword=admin",
                                "click frmLogin.cmdOK", "wait frmMenu",
                                "throw paint frmMenu",  "keys box=6 Overflow", "press Return", "activate frmMenu",
                                "throw data frmMenu",   "keys box=6 Overflow", "press Return", "activate frmMenu",
                                "throw timer",          "keys box=6 Overflow", "press Return", "activate frmMenu",
                                "report frmMenu",       "trigger frmMenu.cmdExit"};
        const test::ProgramRun run = test::runProgram(m_demoFolder->path(), steps, 10000, {"--demo"});
        QVERIFY2(run.output.contains("DONE"), qPrintable(run.output));
        QCOMPARE(run.output.count(QStringLiteral("KEYS box=6 Overflow")), 3);
        QVERIFY2(run.output.contains("REPORT frmMenu shown=1"), qPrintable(run.output));
        // It ended when told, as it ends every day.
        QVERIFY(run.ended);
        QCOMPARE(run.exitCode, 0);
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
        test::unloadAllAndWait();
    }

private:
    // The demo's folder, its shop made by the first run.
    void demoFolder()
    {
        if (m_demo) return;
        m_demo = std::make_unique<test::TestEnv>();
        m_demoFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_demoFolder->isValid());
        if (test::onPostgres()) test::writeDatabaseIni(m_demoFolder->path(), m_demo->settings());
    }

    std::unique_ptr<test::TestEnv> m_demo;  // the demo's database and folder, for the program's runs
    std::unique_ptr<QTemporaryDir> m_demoFolder;
};

}  // namespace tst_app

QM_TEST_MAIN(tst_app::TstApp)
#include "tst_app.moc"
