// A database without users. A new one gets its first administrator through
// the window the login opens before anything is typed, with the rows the
// demo's administrator has, and that administrator then logs in and sees
// the menus the demo's administrator sees; a database of the previous
// version goes to the upgrade, and a shop whose users were removed is
// refused. Two workstations making the first administrator at once make one.
#include "app/modules.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/ui/frmmenu.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "demoseed.h"
#include "security/access.h"
#include "security/firstadmin.h"
#include "security/password.h"
#include "catalogue/departments.h"
#include "catalogue/products.h"
#include "reference/branches.h"
#include "reference/locations.h"
#include "reference/tenderexchange.h"
#include "reference/vatcodes.h"
#include "saleskeys.h"
#include "security/useraccounts.h"
#include "suppliers/suppliers.h"
#include "tillcash/tradingperiods.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"
#include "windowtest.h"
#include "programrun.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace tst_firstadmin {

using namespace qm;
using namespace qm::security;

// Every subsystem's tables and the rows a database is delivered with, as the
// program makes them on a new database: no user, no branch, no product.
test::Seed newShopSeed()
{
    return {QStringLiteral("new shop without users"), [](DbConnection& db) {
                SchemaRegistry schema;
                registerSchemas(schema);
                schema.upgrade(db);
            }};
}

QStringList rows(DbConnection& db, const QString& sql)
{
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) cells << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The administrator's rows, but for what differs by design between the demo's
// and a new shop's (the names, the password and its expiry).
QStringList administratorRows(DbConnection& db)
{
    return rows(db, "SELECT USERID, POSITION, SUPERVISOR, DEACTIVATED, CREATEDBY, FISCALUSERID, GROUPID, USERRANKING FROM SYSTEMUSERS "
                    "WHERE USERID = 1") +
           rows(db, "SELECT GROUPID, GROUPNAME, GROUPCLASSID, USERID FROM POS_USERGROUPS WHERE GROUPID = 1") +
           rows(db, "SELECT USERID, SYSTEMID, USERGROUPID, USERRANKING, CREATEDBY FROM SYSTEMACCESS WHERE USERID = 1");
}

// What the main window shows an operator: each action's name, visible and enabled.
QStringList menuState(frmMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->findChildren<QAction*>())
        if (!a->objectName().isEmpty())
            out << QStringLiteral("%1 %2 %3").arg(a->objectName()).arg(a->isVisible()).arg(a->isEnabled());
    out.sort();
    return out;
}

QLineEdit* box(QWidget* w, const char* name) { return test::control<QLineEdit>(*w, name); }

void click(QWidget* w, const char* name) { QTest::mouseClick(test::control<QPushButton>(*w, name), Qt::LeftButton); }

// A workstation folder and the program's windows, on the test's database.
struct Till {
    explicit Till(test::TestEnv& e) : env(e)
    {
        env.writeFile("Tillno.ini", "Tillno=2\r\n");
        env.writeFile("Printers.ini", "POSPRINTER=\r\nIS80COLPRN=False\r\n");
        auto& registry = WindowRegistry::instance();
        registry.installAsOpener();
        registerWindows();
    }
    ~Till()
    {
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setWindowOpener(nullptr);
    }
    // Logs in through the login window; the main window it shows.
    frmMenu* logIn(QWidget* login, const QString& user, const QString& password)
    {
        box(login, "txtUserName")->setText(user);
        box(login, "txtPassword")->setText(password);
        click(login, "cmdOK");
        return qobject_cast<frmMenu*>(WindowRegistry::instance().loaded("frmMenu"));
    }
    // Logs off: the main window goes, the login comes back.
    QWidget* showLoginAgain()
    {
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return showLogin();
    }
    QWidget* showLogin()
    {
        showWindow("frmLogin");
        return WindowRegistry::instance().loaded("frmLogin");
    }
    test::TestEnv& env;
};

// Answers the next authorisation window, when it opens, with a user's name
// and password, as the supervisor at the till types them.
void authoriseNext(const QString& user, const QString& password)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String("frmAuthorise")) return;
        poll->stop();
        poll->deleteLater();
        box(w, "txtUserName")->setText(user);
        box(w, "txtPassword")->setText(password);
        click(w, "cmdOK");
    });
    poll->start();
}

class TstFirstAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useFastPasswordHashing(true); }
    void init() { test::resetTestSession(); }

    // An empty user table at the login, by what else the database holds.
    void whatAnEmptyUserTableLeadsTo_data()
    {
        QTest::addColumn<QString>("holds");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("nothing: a new database") << "new" << int(LoginOutcome::FirstAdministrator) << "first administrator"
                                                 << QStringList();
        QTest::newRow("the previous version's user tables and documents")
            << "previous" << int(LoginOutcome::UpgradePending) << "upgrade" << QStringList{kUpgradePending};
        QTest::newRow("documents: its users were removed") << "documents" << int(LoginOutcome::NoUsers) << "" << QStringList{kUsersRemoved};
        // A shop that has sold nothing yet, whose users were removed: any row a
        // user wrote in a table a shop fills.
        for (const char* row : {"product", "debtor", "ledger journal", "supplier", "user group 1"})
            QTest::newRow(qPrintable(QStringLiteral("a %1 but no sale").arg(row))) << row << int(LoginOutcome::NoUsers) << ""
                                                                               << QStringList{kUsersRemoved};
    }
    void whatAnEmptyUserTableLeadsTo()
    {
        QFETCH(QString, holds);
        QFETCH(int, outcome);
        QFETCH(QString, opened);
        QFETCH(QStringList, texts);
        test::TestEnv env({}, newShopSeed());
        DbConnection& db = env.db();
        if (holds == "documents" || holds == "previous")
            db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, TILLNO, TIMETRANS) VALUES (1, 1, 1, ?)", {Clock::today()});
        if (holds == "product") db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (12, 'Soap')");
        if (holds == "debtor") db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME) VALUES (2, 'A0002', 'Moyo')");
        if (holds == "ledger journal")
            db.execute("INSERT INTO ACC_JOURNALS (JOURNALID, JOURNAL_LINENO, TRANSDATE) VALUES (1, 1, ?)", {Clock::today()});
        if (holds == "supplier") db.execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (1, 'Wholesale')");
        if (holds == "user group 1")
            db.execute("INSERT INTO POS_USERGROUPS (GROUPID, GROUPNAME, GROUPCLASSID) VALUES (1, 'Owners', 2)");
        if (holds == "previous") {
            db.ddl("CREATE TABLE DISP_USERS (USERID INTEGER, USERNAME VARCHAR(30))");
            db.ddl("CREATE TABLE POS_USERS (USERID INTEGER, USERNAME VARCHAR(30))");
        }
        QString open;
        LoginHooks hooks;
        hooks.openUpgrade = [&] { open = "upgrade"; };
        hooks.openFirstAdministrator = [&] { open = "first administrator"; };
        QCOMPARE(int(Login::run("anybody", "secret1", hooks)), outcome);
        QCOMPARE(open, opened);
        QCOMPARE(env.messages().texts(), texts);
        // Only a new database is offered the window before anything is typed.
        open.clear();
        QCOMPARE(Login::offerFirstAdministrator(hooks), holds == "new");
        QCOMPARE(open, holds == "new" ? opened : QString());
        // And only there does the first administrator's save write anything.
        env.messages().clear();
        const auto made = createFirstAdministrator(db, {"owner", "Olive Owner", "secret1", "secret1"});
        QCOMPARE(made == FirstAdministratorOutcome::Created, holds == "new");
        if (holds != "new") QCOMPARE(env.messages().texts(), texts);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM SYSTEMUSERS").toInt(), holds == "new" ? 1 : 0);
        // Never a second row of a group id.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM POS_USERGROUPS WHERE GROUPID = 1").toInt(),
                 holds == "new" || holds == "user group 1" ? 1 : 0);
    }

    // The user window's rules hold in the first administrator's window: each
    // refusal keeps the window open with what was typed, and writes nothing.
    void theUserWindowsRulesRefuse_data()
    {
        QTest::addColumn<QStringList>("typed");  // user name, full name, password, confirmation
        QTest::addColumn<QString>("text");
        QTest::newRow("passwords differ") << QStringList{"owner", "Olive Owner", "secret1", "secret2"} << "Passwords Do Not Tally";
        QTest::newRow("password too short") << QStringList{"owner", "Olive Owner", "abcd", "abcd"}
                                            << "The minimum password size is 5 characters.";
        QTest::newRow("no user name") << QStringList{"", "Olive Owner", "secret1", "secret1"} << "Enter User name";
        QTest::newRow("a user name of blanks") << QStringList{"   ", "Olive Owner", "secret1", "secret1"} << "Enter User name";
    }
    void theUserWindowsRulesRefuse()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, text);
        test::TestEnv env({}, newShopSeed());
        Till ws(env);
        auto* w = WindowRegistry::instance().window(kFirstAdministrator.name());
        QVERIFY(w);
        w->show();
        const char* names[] = {"txtUserName", "txtFullName", "txtPassword", "txtConPass"};
        for (int i = 0; i < 4; ++i) box(w, names[i])->setText(typed[i]);
        click(w, "cmdOK");
        QCOMPARE(env.messages().texts(), QStringList{text});
        QVERIFY(WindowRegistry::instance().loaded(kFirstAdministrator.name()));
        for (int i = 0; i < 4; ++i) QCOMPARE(box(w, names[i])->text(), typed[i]);
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM SYSTEMUSERS").toInt(), 0);
    }

    // The first start on a new database: the window comes up as the login
    // shows, makes the administrator with the demo administrator's rows, and
    // hands the name to the login; the password logs in, and the menus are
    // the demo administrator's. The next start asks nothing.
    void aNewDatabaseGetsItsAdministratorAtTheFirstStart()
    {
        QStringList demoRows;
        QStringList demoMenus;
        QVariant insecureXRead;  // the one menu item a settings switch shows
        {
            test::TestEnv demo({}, test::demoShopSeed());
            Till ws(demo);
            frmMenu* menu = ws.logIn(ws.showLogin(), "admin", "admin");
            QVERIFY2(menu, qPrintable(demo.messages().texts().join(" | ")));
            demoRows = administratorRows(demo.db());
            demoMenus = menuState(menu);
            insecureXRead = demo.db().scalar("SELECT ALLOWINSECUREXREAD FROM SETUP");
        }
        test::resetTestSession();
        test::TestEnv env({}, newShopSeed());
        Till ws(env);
        bool asked = false;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != kFirstAdministrator.name()) return;
            poll.stop();
            asked = true;
            box(w, "txtUserName")->setText("owner");
            box(w, "txtFullName")->setText("Olive Owner");
            box(w, "txtPassword")->setText("Secret12");
            box(w, "txtConPass")->setText("Secret12");
            click(w, "cmdOK");
        });
        poll.start();
        QWidget* login = ws.showLogin();
        QVERIFY(login);
        QTRY_VERIFY(asked);
        QTRY_VERIFY(!WindowRegistry::instance().loaded(kFirstAdministrator.name()));
        QCOMPARE(env.messages().texts(), QStringList());
        QCOMPARE(box(login, "txtUserName")->text(), QStringLiteral("owner"));
        QCOMPARE(box(login, "txtPassword")->text(), QString());

        DbConnection& db = env.db();
        QCOMPARE(administratorRows(db), demoRows);
        QCOMPARE(rows(db, "SELECT USERNAME, FULLNAME FROM SYSTEMUSERS"), QStringList{"owner|Olive Owner"});
        QCOMPARE(db.scalar("SELECT TIMETRANS FROM SYSTEMUSERS").toDate(), Clock::today());
        QCOMPARE(db.scalar("SELECT TIMETRANS FROM SYSTEMACCESS").toDate(), Clock::today());
        const QVariant stored = db.scalar("SELECT PASSWORD FROM SYSTEMUSERS");
        QVERIFY(!stored.toString().contains("SECRET12", Qt::CaseInsensitive));
        QVERIFY(PasswordMatches("secret12", stored));
        QCOMPARE(rows(db, "SELECT NEXTUSERID, NEXTGROUPID FROM CONTROLS"), QStringList{"2|2"});

        QCOMPARE(db.execute("UPDATE SETUP SET ALLOWINSECUREXREAD = ?", {insecureXRead}), 1);
        frmMenu* menu = ws.logIn(login, "owner", "Secret12");
        QVERIFY2(menu, qPrintable(env.messages().texts().join(" | ")));
        QCOMPARE(session().user.id, 1);
        QVERIFY(menu->windowTitle().contains("Operator: Olive Owner"));
        QCOMPARE(menuState(menu), demoMenus);

        // The next start: the login alone.
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        asked = false;
        poll.start();
        QVERIFY(ws.showLogin());
        // The login's steps after it shows (the offer, queued as it showed)
        // have run once a step queued after them has.
        bool started = false;
        QTimer::singleShot(0, [&started] { started = true; });
        QTRY_VERIFY(started);
        poll.stop();
        QVERIFY(!asked);
        QVERIFY(!WindowRegistry::instance().loaded(kFirstAdministrator.name()));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM SYSTEMUSERS").toInt(), 1);
    }

    // The program itself on a new database, from a new folder: the first
    // administrator's window opens centred, as the login does; once it is
    // filled and OK pressed the program runs on, its login back with the new
    // user name and the focus in the password box; Cancel there ends it.
    void theProgramRunsOnAfterTheFirstAdministrator()
    {
        test::TestEnv env;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // SQLite's database is made in the folder at its first start; a branch
        // server's database exists, empty, beforehand.
        if (test::onPostgres()) test::writeDatabaseIni(folder.path(), env.settings());
        const auto write = [&](const char* name, const QByteArray& text) {
            QFile f(QDir(folder.path()).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write("Tillno.ini", "TILLNO=1\nSTOCKLOCATIONID=1\n");
        write("Printers.ini", "POSPRINTER=file:" + QDir(folder.path()).filePath("slips.prn").toLocal8Bit() + "\n");
        const test::ProgramRun run = test::runProgram(
            folder.path(),
            {"wait frmFirstAdministrator", "report frmFirstAdministrator", "report frmLogin",
             "type frmFirstAdministrator.txtUserName=owner", "type frmFirstAdministrator.txtFullName=Olive Owner",
             "type frmFirstAdministrator.txtPassword=Secret12", "type frmFirstAdministrator.txtConPass=Secret12",
             "click frmFirstAdministrator.cmdOK", "focusin frmLogin.txtPassword", "report frmFirstAdministrator", "report frmLogin",
             "click frmLogin.cmdCancel"},
            15000);
        const auto reports = [&](const QString& window) {
            QStringList out;
            for (const QString& line : run.output.split('\n'))
                if (line.startsWith("REPORT " + window + " ")) out << line.mid(8 + window.size());
            return out;
        };
        QVERIFY2(run.output.contains("DONE"), qPrintable(run.output));
        QCOMPARE(reports("frmFirstAdministrator").size(), 2);
        QVERIFY2(reports("frmFirstAdministrator").first().contains("centred=1"), qPrintable(run.output));
        QCOMPARE(reports("frmFirstAdministrator").last(), QStringLiteral("shown=0"));
        QCOMPARE(reports("frmLogin").size(), 2);
        QVERIFY2(reports("frmLogin").first().contains("centred=1"), qPrintable(run.output));
        QCOMPARE(reports("frmLogin").last(), QStringLiteral("shown=1 user=owner focus=txtPassword centred=1"));
        QVERIFY2(run.ended, qPrintable(run.output));
        QCOMPARE(run.exitCode, 0);
        if (test::onPostgres()) QCOMPARE(rows(env.db(), "SELECT USERID, USERNAME FROM SYSTEMUSERS"), QStringList{"1|owner"});
        else QVERIFY(QFile::exists(QDir(folder.path()).filePath("Quillomart.db")));
    }

    // A new shop's first product has a bin to be filed under: the database
    // is delivered with location 1, which the product window lists and the
    // workstation's STOCKLOCATIONID=1 names.
    void aNewShopsProductWindowOffersLocationOne()
    {
        test::TestEnv env({}, newShopSeed());
        Till ws(env);
        test::editSession([&](Session& edited) { edited.user.id = 1; });
        showWindow("frmProducts");
        QWidget* w = WindowRegistry::instance().loaded("frmProducts");
        QVERIFY(w);
        QApplication::setActiveWindow(w->window());
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        auto* bin = test::control<QComboBox>(*w, "cboBinLocation");
        QCOMPARE(bin->count(), 1);
        QCOMPARE(bin->itemText(0), reference::Locations::kDeliveredName);
        bin->setFocus();
        bin->setCurrentIndex(0);
        box(w, "txtReorderLevel")->setFocus();  // leaving the bin looks it up
        QCOMPARE(box(w, "txtBinLocationId")->text(), QStringLiteral("1"));
        QCOMPARE(env.messages().texts(), QStringList());
        QCOMPARE(rows(env.db(), "SELECT NEXTLOCATIONNO FROM CONTROLS"), QStringList{"2"});
    }

    // The IT person's guide from the first start to the first sale, on a new
    // database: the first administrator, the branch and System Setup (saved
    // as it stands, on a workstation whose printers are long "file:" paths
    // in mixed case and whose fiscal device folder is mixed case), a login
    // again, a second supervisor, the delivered standard VAT rate kept and a
    // reduced rate added, a shop section and a department, a supplier, two
    // products filed under the delivered location 1 (their saves authorised
    // by the second supervisor), the trading day, and the sale of both on the
    // sale screen, by its keys. Each step saves through the code its window
    // saves through; the login, System Setup and the sale are the windows
    // themselves. The sale's slip is written to the printer's file: the
    // shop's name, address and the date, and each line's VAT category.
    void aNewShopSellsAProductItAdds()
    {
        test::TestEnv env({}, newShopSeed());
        Till ws(env);
        QVERIFY(QDir().mkpath(env.file("Shop Files/Till One/Slips")));
        const QByteArray slips = "file:" + env.file("Shop Files/Till One/Slips/Receipts-Of-The-Day.prn").toLocal8Bit();
        const QByteArray labels = "file:" + env.file("Shop Files/Till One/Labels/Shelf-Labels-Zebra.prn").toLocal8Bit();
        QVERIFY(slips.size() > 50 && labels.size() > 50);
        const QByteArray till = "TILLNO=1\nSTOCKLOCATIONID=1\nREVMAXFILEPATH=" + env.file("RevMax/Exchange/").toLocal8Bit() + "\n";
        env.writeFile("Tillno.ini", till);
        env.writeFile("Printers.ini", "POSPRINTER=" + slips + "\nLABELPRINTER=" + labels + "\n");
        Startup::readTillSettings();
        DbConnection& db = env.db();
        QCOMPARE(createFirstAdministrator(db, {"owner", "Olive Owner", "Secret12", "Secret12"}), FirstAdministratorOutcome::Created);
        frmMenu* menu = ws.logIn(ws.showLogin(), "owner", "Secret12");
        QVERIFY2(menu, qPrintable(env.messages().texts().join(" | ")));

        // 1. The branch and System Setup, then a login again.
        QCOMPARE(reference::Branches::save(db, "1", {"Our Shop", "1 Main Road", "Centre", "Harare", "0242 000", true}),
                 reference::Branches::SaveResult::Created);
        showWindow("frmSystemSetup");
        QWidget* setup = WindowRegistry::instance().loaded("frmSystemSetup");
        QVERIFY(setup);
        QCOMPARE(box(setup, "txtPrinterName")->text(), QString::fromLocal8Bit(slips));
        click(setup, "cmdSave");
        QCOMPARE(env.messages().texts(), (QStringList{"New Branch Created", "Settings Saved"}));
        env.messages().clear();
        const QList<QByteArray> printerLines = env.readFile("Printers.ini").split('\n');
        QVERIFY(printerLines.contains("POSPRINTER=" + slips + "\r"));
        QVERIFY(printerLines.contains("LABELPRINTER=" + labels + "\r"));
        QVERIFY(env.readFile("Tillno.ini").contains("\r\nREVMAXFILEPATH=" + env.file("RevMax/Exchange/").toLocal8Bit() + "\r\n"));
        WindowRegistry::instance().unload("frmSystemSetup");
        menu = ws.logIn(ws.showLoginAgain(), "owner", "Secret12");
        QVERIFY2(menu, qPrintable(env.messages().texts().join(" | ")));
        QVERIFY2(menu->windowTitle().contains("Branch: 1 - Our Shop"), qPrintable(menu->windowTitle()));
        // 2. A second supervisor, of ranking 1.
        UserAccounts accounts;
        accounts.load();
        UserAccountForm second{"super", "Sam Super", "Supervisor", "Super123", "Super123", true, "1", "Administrators", "1"};
        QCOMPARE(accounts.loadUser(second), UserAccounts::LoadOutcome::NewUser);
        second = {"super", "Sam Super", "Supervisor", "Super123", "Super123", true, "1", "Administrators", "1"};
        QCOMPARE(accounts.save(second), UserAccounts::SaveOutcome::Created);
        // 4. The VAT codes: the delivered standard rate (code 1) kept at the
        // shop's 15 %, and a reduced rate added as code 2; 6. a shop section,
        // its department and a supplier.
        env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(reference::VatCodes::save(db, "1", "15"), reference::VatCodes::SaveResult::Updated);
        QCOMPARE(reference::VatCodes::save(db, "2", "5"), reference::VatCodes::SaveResult::Created);
        // and the tenders' exchange rates, as Tender Exchange Rates saves them
        // (authorised by the second supervisor).
        reference::TenderExchange::save(db, reference::TenderExchange::list(db), 1, 2, "1");
        // The dispensary first (section 1, as System Setup names it); what
        // the till sells lies in the other sections.
        for (const char* name : {"Dispensary", "Front Shop"}) {
            const auto number = catalogue::ShopSections::takeNumber(db);
            QVERIFY(number);
            QVERIFY(catalogue::ShopSections::save(db, QString::number(*number), name, 1));
        }
        const auto section = catalogue::ShopSections::byName(db, "Front Shop");
        QVERIFY(section);
        const auto dept = catalogue::Departments::takeNumber(db);
        QVERIFY(dept);
        catalogue::Departments::Fields department{QString::number(*dept), "Soaps", section->value("SECTIONID").toString(), "25"};
        QCOMPARE(catalogue::Departments::save(db, department), catalogue::Departments::SaveResult::Saved);
        catalogue::SupplierFields supplier{QString(), "Wholesale Ltd", "2 Depot Road", "Industrial", "Harare", "0242 111", QString()};
        QVERIFY(catalogue::Suppliers::save(db, supplier, catalogue::Suppliers::creditorSettings(db).value_or(catalogue::CreditorAccountSettings{}))
                != catalogue::Suppliers::SaveResult::Refused);
        QVERIFY(!supplier.code.isEmpty());
        // 7. The product, in the delivered location 1, its save authorised by
        // the second supervisor.
        const auto code = catalogue::Products::takeNumber(db);
        QVERIFY(code);
        catalogue::ProductFields product;
        product.productCode = QString::number(*code);
        product.barCode = "6009990001112";
        product.productName = "Bath Soap";
        product.suppCode = supplier.code;
        product.taxCode = "1";
        product.markUp = "25";
        product.reorderLevel = "5";
        product.reorderQty = "10";
        product.cost = "4.00";
        product.priceB4Tax = "5.00";
        product.selling = "5.75";
        product.packSize = "1";
        // (the Bin Location list's one name, as the product window finds it)
        const auto bin = reference::Locations::numberOf(db, reference::Locations::kDeliveredName);
        QCOMPARE(bin, std::optional<int>(1));
        product.binLocationId = QString::number(*bin);
        product.expiry = "__/__/____";
        authoriseNext("super", "Super123");
        QCOMPARE(catalogue::Products::save(db, product, int(*dept)), catalogue::SaveResult::Saved);
        // and a second one, at the reduced rate.
        const auto candle = catalogue::Products::takeNumber(db);
        QVERIFY(candle);
        product.productCode = QString::number(*candle);
        product.barCode = "6009990001129";
        product.productName = "Candle";
        product.taxCode = "2";
        product.cost = "1.60";
        product.priceB4Tax = "2.00";
        product.selling = "2.10";
        authoriseNext("super", "Super123");
        QCOMPARE(catalogue::Products::save(db, product, int(*dept)), catalogue::SaveResult::Saved);
        QCOMPARE(rows(db, "SELECT PRODUCTNAME, LOCATIONID FROM PRODUCTS WHERE PRODUCTCODE > 10 ORDER BY PRODUCTCODE"), (QStringList{"Bath Soap|1", "Candle|1"}));
        // 8. The trading day, authorised by the second supervisor.
        const QDate today = Clock::today();
        QCOMPARE(tillcash::TradingPeriods::save(db, tillcash::TradingPeriods::opening(db, today), 2, today),
                 tillcash::TradingPeriods::SaveResult::Saved);
        QCOMPARE(env.messages().texts(), (QStringList{"User Created", "Tax Code Already Exist. Overwrite (y/n)", "Tax Code updated",
                                                      "Tax Code Created", "New Supplier Created", "Start of day prepared successfully"}));
        env.messages().clear();

        // 9. The first sale, by the keys: each bar code, Enter, F3, the tender, 10, F2.
        menu->action("cmdSales")->trigger();
        QWidget* sales = WindowRegistry::instance().loaded("frmSales");
        QVERIFY(sales);
        QApplication::setActiveWindow(sales->window());
        QVERIFY(QTest::qWaitForWindowActive(sales->window()));
        for (const char* barcode : {"6009990001112", "6009990001129"}) {
            const bool scanned = test::scanIntoBasket(sales, barcode);
            QVERIFY2(scanned, qPrintable(env.messages().texts().join(" | ")));
        }
        test::userpace::press(Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), test::control<QWidget>(*sales, "cmbTType"));
        test::userpace::press(Qt::Key_Tab);
        test::userpace::type(QStringLiteral("10"));
        test::userpace::press(Qt::Key_F2);
        QVERIFY(test::pointerBack());
        QVERIFY2(env.messages().texts().isEmpty(), qPrintable(env.messages().texts().join(" | ")));
        QCOMPARE(box(sales, "txtChange")->text(), QStringLiteral("2.15"));
        QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE IN (%1, %2) AND TILLNO = 1").arg(*code).arg(*candle)),
                 QStringList{"2"});
        // The slip, in the printer's file System Setup kept: the shop, the
        // date, and each line's category behind its amount.
        QFile printed(QString::fromLocal8Bit(slips.mid(5)));
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const QString slip = QString::fromLatin1(printed.readAll());
        for (const QString& expected : {QStringLiteral("Our Shop"), QStringLiteral("1 Main Road"), QStringLiteral("Harare"),
                                        today.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" Time: ")})
            QVERIFY2(slip.contains(expected), qPrintable(expected + QStringLiteral(" not on the slip:\n") + slip));
        const QStringList slipLines = slip.split(QStringLiteral("\r\n"));
        for (const auto& [name, amount] : {std::pair{"Bath Soap", "5.75"}, std::pair{"Candle", "2.10"}}) {
            const QString line = QString::fromLatin1(name).leftJustified(23) + QString::fromLatin1(amount).rightJustified(17) + " VT";
            QVERIFY2(slipLines.contains(line), qPrintable(line + QStringLiteral(" not on the slip:\n") + slip));
        }
        // "Close (F7)" carries its Alt letter, as the cashier's guide says.
        QTest::keyClick(test::control<QWidget>(*sales, "txtCode"), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!WindowRegistry::instance().loaded("frmSales") || !WindowRegistry::instance().loaded("frmSales")->isVisible());
    }

    // Two workstations make the first administrator at once: the one that
    // inserts user 1 first keeps it; the other, held until then, is told and
    // writes nothing of its own.
    void twoWorkstationsMakeOneAdministrator()
    {
        test::TestEnv env({}, newShopSeed());
        QObject parent;
        QProcess* second = nullptr;
        {
            test::LockHolder first(env);
            AdministratorAccount account;
            account.userName = "first";
            account.fullName = "First Workstation";
            account.passwordHash = ScramblePassword("secret1");
            account.today = Clock::today();
            writeAdministrator(*first.db, account);
            second = test::startTill(env, "secondWorkstation", {{"QM_FIRSTADMIN_HELPER", "1"}}, &parent);
            QVERIFY(test::waitForLockWaiters(env.db(), 1));
            first.release();
        }
        QCOMPARE(test::tillResult(*second), QStringLiteral("%1 %2").arg(int(FirstAdministratorOutcome::CreatedElsewhere)).arg(kCreatedElsewhere));
        DbConnection& db = env.db();
        QCOMPARE(rows(db, "SELECT USERID, USERNAME FROM SYSTEMUSERS"), QStringList{"1|first"});
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM POS_USERGROUPS").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM SYSTEMACCESS").toInt(), 1);
    }

    void secondWorkstation()
    {
        // Runs only as a helper process of the test above.
        if (qEnvironmentVariable("QM_FIRSTADMIN_HELPER").isEmpty()) QSKIP("helper only");
        auto messages = std::make_shared<test::ScriptedMessages>();
        setMessageService(messages);
        useFastPasswordHashing(true);
        qm::Workstation::setProgramFolder(qEnvironmentVariable("QUILLOMART_HOME"));
        auto db = DbConnection::open(DbSettings::load());
        const auto outcome = createFirstAdministrator(*db, {"second", "Second Workstation", "secret2", "secret2"});
        printf("RESULT %d %s\n", int(outcome), qPrintable(messages->texts().join(" | ")));
        fflush(stdout);
        db->close();
    }
};

}  // namespace tst_firstadmin

QM_TEST_MAIN(tst_firstadmin::TstFirstAdmin)
#include "tst_firstadmin.moc"
