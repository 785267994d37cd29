// The demo shop and a branch server as a shop's IT person sets them up: the
// demo command (--demo) seeds the demo shop on the database Database.ini
// names, on any engine, and leaves a database that holds a shop alone; a
// database that does not exist is the standard error box; and two
// workstations, each with its own program folder, Database.ini and till
// number, sell into one PostgreSQL database.
#include "app/modules.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "core/keyvaluefile.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/ui/frmmenu.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "security/password.h"
#include "testmain.h"
#include "saleskeys.h"
#include "testsupport.h"
#include "windowtest.h"
#include "programrun.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace tst_branchserver {

using namespace qm;

using test::writeDatabaseIni;

// Rows of the tables a demo shop fills, table by table.
QStringList rowCounts(DbConnection& db)
{
    QStringList out;
    for (const char* table : {"SYSTEMUSERS", "SYSTEMACCESS", "POS_USERGROUPS", "BRANCHES", "PRODUCTS", "STOCKMAST", "SUPPLIERS",
                              "DEBTORS", "TRANSACTIONS", "TRANSACTIONTOTALS", "ACC_GLTRANSACTIONS", "ACC_ACCOUNTNAMES", "SETUP",
                              "CONTROLS", "TRANTYPE", "POS_SYSTEMMODULES"})
        out << QStringLiteral("%1=%2").arg(QLatin1String(table)).arg(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt());
    return out;
}

template <class T = QLineEdit>
T* child(QWidget* w, const char* name)
{
    return test::control<T>(*w, name);
}

// Logs in through the login window the start showed; the main window.
frmMenu* logIn(const QString& user, const QString& password)
{
    auto& registry = WindowRegistry::instance();
    if (registry.loaded("frmMenu")) {
        registry.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (!registry.loaded("frmLogin")) showWindow("frmLogin");
    QWidget* login = registry.loaded("frmLogin");
    child(login, "txtUserName")->setText(user);
    child(login, "txtPassword")->setText(password);
    QTest::mouseClick(child<QPushButton>(login, "cmdOK"), Qt::LeftButton);
    auto* menu = qobject_cast<frmMenu*>(registry.loaded("frmMenu"));
    if (menu) {
        QApplication::setActiveWindow(menu);
        if (!QTest::qWaitForWindowActive(menu)) return nullptr;
    }
    return menu;
}

// The README's first sale, by the keys, as the till operator: Paracetamol
// (2000000000268, 5.59), Enter, F3, Alt+T at Cash, Tab, 10, F2. The change
// shown, or what went wrong.
QString firstSale(frmMenu* menu)
{
    menu->action("cmdSales")->trigger();
    QWidget* sales = WindowRegistry::instance().loaded("frmSales");
    if (!sales) return QStringLiteral("no sale screen");
    QApplication::setActiveWindow(sales->window());
    if (!QTest::qWaitForWindowActive(sales->window())) return QStringLiteral("the sale screen is not active");
    if (!test::scanIntoBasket(sales, "2000000000268")) return QStringLiteral("the item did not go in");
    test::userpace::press(Qt::Key_T, Qt::AltModifier);
    auto* tender = child<QComboBox>(sales, "cmbTType");
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == tender; })) return QStringLiteral("no tender list");
    test::userpace::press(Qt::Key_Tab);
    test::userpace::type(QStringLiteral("10"));
    test::userpace::press(Qt::Key_F2);
    if (!test::pointerBack()) return QStringLiteral("the save never ended");
    return child(sales, "txtChange")->text();
}

class TstBranchServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { security::useFastPasswordHashing(true); }
    void init() { test::resetTestSession(); }
    void cleanup()
    {
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --demo on a database that holds no shop, its tables made or not: the
    // whole demo shop, whose users
    // log in and whose first sale saves; --demo again changes nothing and
    // says why in one line naming the database.
    void theDemoCommandSeedsTheDatabaseItIsGiven_data()
    {
        QTest::addColumn<bool>("tables");
        QTest::newRow("an empty database") << false;
        QTest::newRow("a new database the program has started on") << true;
    }
    void theDemoCommandSeedsTheDatabaseItIsGiven()
    {
        QFETCH(bool, tables);
        test::TestEnv env;
        writeDatabaseIni(env.folder(), env.settings());
        SchemaRegistry schema;
        registerSchemas(schema);
        if (tables) schema.upgrade(env.db());
        const DemoPreparation first = prepareDemoWorkstation(schema);
        QVERIFY(first.seeded);
        QCOMPARE(first.note, QString());
        QVERIFY(QFile::exists(env.file("Tillno.ini")));
        QVERIFY(QFile::exists(env.file("Printers.ini")));

        auto& registry = WindowRegistry::instance();
        registry.installAsOpener();
        registerWindows();
        Startup::readTillSettings();
        for (const auto& [user, password] : {std::pair{"admin", "admin"}, std::pair{"super", "super"}, std::pair{"till", "till1"}}) {
            const bool loggedIn = logIn(user, password);
            QVERIFY2(loggedIn, qPrintable(QString(user) + ": " + env.messages().texts().join(" | ")));
        }
        env.messages().clear();
        QCOMPARE(firstSale(qobject_cast<frmMenu*>(registry.loaded("frmMenu"))), QStringLiteral("4.41"));
        QCOMPARE(env.messages().texts(), QStringList());
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = 37 AND TILLNO = 1 AND USERID = 2").toInt(), 1);

        const QStringList before = rowCounts(env.db());
        const DemoPreparation again = prepareDemoWorkstation(schema);
        QVERIFY(!again.seeded);
        QCOMPARE(again.note, QStringLiteral("--demo: %1 already holds a shop; no demo rows were added").arg(DbSettings::load().describe()));
        QVERIFY(!again.note.contains('\n'));
        QCOMPARE(rowCounts(env.db()), before);
        setWindowOpener(nullptr);
    }

    // A database the server does not have: the standard error box, from the
    // start as from the demo command.
    void aMissingDatabaseIsTheStandardErrorBox()
    {
        if (!test::onPostgres()) QSKIP("a database server's case (PostgreSQL)");
        test::TestEnv env;
        DbSettings missing = env.settings();
        missing.database = QStringLiteral("qm_no_such_shop");
        writeDatabaseIni(env.folder(), missing);
        env.writeFile("Tillno.ini", "Tillno=1\r\n");
        QStringList opened;
        setWindowOpener([&](const QString& name, WindowMode) { opened << name; });
        QVERIFY(!Startup::Main());
        Startup::releaseSingleInstance();
        QCOMPARE(env.messages().boxes.size(), 1);
        const Message box = env.messages().boxes.first();
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.icon, MsgIcon::Stop);
        QVERIFY2(box.text.startsWith("-2147467259 ") && box.text.contains("database \"qm_no_such_shop\" does not exist"),
                 qPrintable(box.text));
        QVERIFY(opened.isEmpty());
        setWindowOpener(nullptr);

        SchemaRegistry schema;
        registerSchemas(schema);
        try {
            prepareDemoWorkstation(schema);
            QFAIL("the demo command reached a database that does not exist");
        } catch (const AppError& e) {
            QCOMPARE(e.number() + ' ' + e.description(), box.text);
        }
    }

    // The branch server: two workstations' program folders, each with its
    // own Database.ini naming the one database and its own till number; the
    // first seeds the demo shop with --demo, the second starts the same way
    // and finds the shop; the till operator sells on each, and both sales
    // are in the one database under their tills.
    void twoWorkstationsSellIntoOneDatabase()
    {
        if (!test::onPostgres()) QSKIP("a branch server's case (PostgreSQL)");
        test::TestEnv env;
        QTemporaryDir front, back;
        QVERIFY(front.isValid() && back.isValid());
        const QList<std::pair<QTemporaryDir*, int>> tills{{&front, 1}, {&back, 2}};
        QStringList results;
        for (const auto& [folder, till] : tills) {
            writeDatabaseIni(folder->path(), env.settings());
            writeKeyValueFile(QDir(folder->path()).filePath("Tillno.ini"), {{"TILLNO", QString::number(till)}, {"STOCKLOCATIONID", "1"}});
            QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
            for (const QString& name : pe.keys())
                if (name.startsWith(QLatin1String("QUILLOMART_DB_"))) pe.remove(name);
            pe.insert("QUILLOMART_HOME", folder->path());
            pe.insert("QM_BRANCH_WORKSTATION", "1");
            pe.insert("QT_QPA_PLATFORM", "offscreen");
            QProcess p;
            p.setProcessEnvironment(pe);
            p.setProgram(QCoreApplication::applicationFilePath());
            p.setArguments(test::ownProgramArguments({"workstation"}));
            p.start();
            results << test::tillResult(p);
        }
        QCOMPARE(results, (QStringList{"seeded | 1 4.41", "--demo: " + env.settings().describe() +
                                                             " already holds a shop; no demo rows were added | 2 4.41"}));
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM SYSTEMUSERS").toInt(), 3);
        QStringList sales;
        QSqlQuery q = env.db().exec("SELECT TILLNO, COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS WHERE PRODUCTCODE = 37 AND USERID = 2 "
                                    "AND TIMETRANS >= ? GROUP BY TILLNO ORDER BY TILLNO",
                                    {QDate::currentDate()});
        while (q.next()) sales << q.value(0).toString() + "=" + q.value(1).toString();
        QCOMPARE(sales, (QStringList{"1=1", "2=1"}));
    }

    void workstation()
    {
        // Runs only as a helper process of the test above: the program's
        // start with --demo in the folder QUILLOMART_HOME names.
        if (qEnvironmentVariable("QM_BRANCH_WORKSTATION").isEmpty()) QSKIP("helper only");
        auto messages = std::make_shared<test::ScriptedMessages>();
        setMessageService(messages);
        qm::Workstation::setProgramFolder(qEnvironmentVariable("QUILLOMART_HOME"));
        static SchemaRegistry schema;
        registerSchemas(schema);
        Startup::setSchema(&schema);
        WindowRegistry::instance().installAsOpener();
        registerWindows();
        QString result;
        try {
            const DemoPreparation demo = prepareDemoWorkstation(schema);
            result = demo.seeded ? QStringLiteral("seeded") : demo.note;
            if (!Startup::Main()) throw AppError(-1, QStringLiteral("the start showed no login"));
            frmMenu* menu = logIn("till", "till1");
            if (!menu) throw AppError(-1, QStringLiteral("no main window"));
            result += QStringLiteral(" | %1 %2").arg(session().tillNo).arg(firstSale(menu));
        } catch (const AppError& e) {
            result += " | " + e.text();
        }
        if (!messages->boxes.isEmpty()) result += " | " + messages->texts().join(" | ");
        printf("RESULT %s\n", qPrintable(result));
        fflush(stdout);
        WindowRegistry::instance().unloadAll();
        Startup::releaseSingleInstance();
    }
};

}  // namespace tst_branchserver

QM_TEST_MAIN(tst_branchserver::TstBranchServer)
#include "tst_branchserver.moc"
