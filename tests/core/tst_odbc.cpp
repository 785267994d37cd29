// A till configured with an ODBC data source: the program reaches PostgreSQL
// through unixODBC and its PostgreSQL driver, builds its schema there and
// takes counters. Runs when QM_TEST_ODBC_DRIVER names the ODBC driver library
// and a PostgreSQL server is configured for the suite.
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/settingsrow.h"
#include "core/globals.h"
#include "core/startup.h"
#include "core/workstation.h"
#include "reference/referenceschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_odbc {

using namespace qm;

// Works through process-wide state: environment variables, the program folder, Startup's schema,
// the message service and the session in g(). The order matters: the ODBC files and variables
// stand before ConnectDatabase runs.
class TstOdbc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tillReachesPostgresThroughOdbc()
    {
        const QString driverLib = qEnvironmentVariable("QM_TEST_ODBC_DRIVER");
        if (driverLib.isEmpty() || !QFile::exists(driverLib) || qEnvironmentVariable("QM_TEST_PGPORT").isEmpty())
            QSKIP("no ODBC driver or PostgreSQL server configured for this run");

        // A fresh PostgreSQL database, then a data source PHARM pointing at it.
        QTemporaryDir folder;
        qputenv("QM_TEST_DB", "postgres");
        test::FreshDatabase fresh(folder.path());
        const DbSettings pg = fresh.settings();
        // The file closes as the lambda returns, so its text is on disk before anything reads it.
        auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        // The names chain the three files together: DSN=PHARM in Database.ini picks the [PHARM]
        // section of odbc.ini, whose Driver= must match this section's name to reach the library.
        write("odbcinst.ini", "[PostgreSQL Unicode]\nDriver=" + driverLib.toUtf8() + "\n");
        write("odbc.ini", "[PHARM]\nDriver=PostgreSQL Unicode\nServername=" + pg.server.toUtf8() + "\nPort=" +
                              QByteArray::number(pg.port) + "\nDatabase=" + pg.database.toUtf8() + "\n");
        // unixODBC takes a folder in ODBCSYSINI, where it looks for odbcinst.ini, but the path of
        // the file itself in ODBCINI.
        qputenv("ODBCSYSINI", folder.path().toUtf8());
        qputenv("ODBCINI", folder.filePath("odbc.ini").toUtf8());

        auto messages = std::make_shared<test::ScriptedMessages>();
        setMessageService(messages);
        Workstation::setProgramFolder(folder.path());
        // Only the user is given here; server, port and database come from the data source.
        write("Database.ini", "DRIVER=QODBC\r\nDSN=PHARM\r\nUID=" + pg.user.toUtf8() + "\r\n");
        SchemaRegistry schema;
        schema.add(reference::schemaModule());
        Startup::setSchema(&schema);
        const bool connected = Startup::ConnectDatabase();
        QVERIFY2(connected, qPrintable(messages->texts().join('|')));
        auto& db = *g().DbConnection;
        // The driver stays QODBC while the engine is PostgreSQL, so neither can be inferred from
        // the other.
        QCOMPARE(db.settings().driver, QStringLiteral("QODBC"));
        QCOMPARE(db.engine(), Engine::PostgreSQL);
        QCOMPARE(Counters::take(db, "NEXTTRANSACTIONNO"), 1);
        QCOMPARE(Counters::take(db, "NEXTTRANSACTIONNO"), 2);
        QVERIFY(SettingsRow::setupSwitch(db, "SEEKAUTHORIZATION", false));
        db.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, ?, ?)", {1, "Main", 1});
        // "Main" was stored and "MAIN" finds it: textEquals must ignore case on this engine too.
        QCOMPARE(db.scalar("SELECT BRANCHNO FROM BRANCHES WHERE " + db.dialect().textEquals("BRANCHNAME"), {"MAIN"}).toInt(), 1);
        // Startup was given the address of a local, so it is cleared before schema goes out of
        // scope.
        Startup::setSchema(nullptr);
        db.close();
        test::resetTestSession();
        setMessageService(nullptr);
    }
};

}  // namespace tst_odbc

QM_TEST_GUILESS_MAIN(tst_odbc::TstOdbc)
#include "tst_odbc.moc"
