// The start on a workstation: single instance, Tillno.ini, the connection
// and its failure paths, and the printer settings.
#include "core/apperror.h"
#include "core/branchservers.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/printersettings.h"
#include "core/runfiles.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "reference/referenceschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace tst_startup {

using namespace qm;

// Drives the program's start in a temporary setup and checks what it leaves behind: the globals,
// the message boxes, the windows asked for and the files on disk. A test writes the ini files it
// needs, calls Startup::Main or one of the settings readers, then compares. The lock, the schema
// pointer, the program folder and the globals belong to the process, not to a test, so tests that
// change them put them back before they end. One slot, lockProbe, does its work in a second
// process started by secondCopyIsRefused.
class TstStartup : public QObject {
    Q_OBJECT

    QStringList m_opened;
    // Replaces the window opener with one that just notes the name, so Main can run without
    // showing anything. The list is emptied first, so a later comparison sees the openings since
    // this call. The lambda holds this object, not a local of the test, and so stays valid after
    // the test function returns.
    void recordWindows()
    {
        m_opened.clear();
        setWindowOpener([this](const QString& name, WindowMode) { m_opened << name; });
    }

private Q_SLOTS:
    void tillSettings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("tillNo");
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("terminal");
        // The key's case does not matter, here "Tillno" against "TILLNO" in the rows below.
        QTest::newRow("plain") << QByteArray("Tillno=3\r\nSTOCKLOCATIONID=2\r\n") << 3 << 2 << "" << "";
        // The value is taken exactly as it stands after the "=", so the leading blank in " TID 7"
        // survives.
        QTest::newRow("card terminal as written") << QByteArray("TILLNO=2\r\nqel-eft-terminalid= TID 7\r\n") << 2 << 0 << ""
                                                  << " TID 7";
        // The reading stops at the first bad line: TILLNO=A raises the error before the terminal
        // line is reached, so the terminal stays empty.
        QTest::newRow("card terminal after a bad line") << QByteArray("TILLNO=A\r\nQEL-EFT-TERMINALID=T1\r\n") << 0 << 0
                                                        << "13 Type mismatch" << "";
        // The till number is cut to three characters before it is converted: "1234" becomes "123",
        // so till 123.
        QTest::newRow("first three characters") << QByteArray("TILLNO=1234\r\n") << 123 << 0 << "" << "";
        QTest::newRow("mixed case key") << QByteArray("TillNo=7\r\n") << 7 << 0 << "" << "";
        // The key is not trimmed: "TILLNO " with its blank is an unknown key, which is passed over
        // without an error, and the till number stays 0.
        QTest::newRow("blank before =") << QByteArray("TILLNO =3\r\n") << 0 << 0 << "" << "";
        QTest::newRow("no till line") << QByteArray("FISCALPORT=1\r\n") << 0 << 0 << "" << "";
        QTest::newRow("later line wins") << QByteArray("TILLNO=2\r\nTILLNO=5\r\n") << 5 << 0 << "" << "";
        // Unlike a bad till number, a bad location raises nothing: "12A" leaves the location at 0
        // and the reading ends normally.
        QTest::newRow("location not a number") << QByteArray("TILLNO=1\r\nSTOCKLOCATIONID=12A\r\n") << 1 << 0 << "" << "";
        // The cut comes before the conversion here too: "0045" becomes "004", which is 4 and not
        // 45.
        QTest::newRow("location first three") << QByteArray("TILLNO=1\r\nSTOCKLOCATIONID=0045\r\n") << 1 << 4 << "" << "";
        QTest::newRow("empty line") << QByteArray("TILLNO=1\r\n\r\n") << 1 << 0
                                    << "5 Invalid procedure call or argument (line 2 of %1 holds no \"=\")" << "";
        QTest::newRow("till not a number") << QByteArray("TILLNO=A1\r\n") << 0 << 0 << "13 Type mismatch" << "";
    }
    void tillSettings()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, tillNo);
        QFETCH(int, location);
        QFETCH(QString, error);
        QFETCH(QString, terminal);
        test::TestEnv env;
        env.writeFile("Tillno.ini", file);
        QString got;
        // The error is kept rather than ending the test, because the globals are compared after a
        // failure too. An empty text means nothing was thrown.
        try {
            Startup::readTillSettings();
        } catch (const AppError& e) {
            got = e.text();
        }
        // (%1: the file's path)
        QCOMPARE(got, error.contains(QLatin1String("%1")) ? error.arg(QDir::toNativeSeparators(env.file("Tillno.ini"))) : error);
        QCOMPARE(g().TillNo, tillNo);
        QCOMPARE(g().StocktakeLocationId, location);
        QCOMPARE(g().EftTerminalId, terminal);
    }

    void mainShowsTheLoginWhenConnected()
    {
        test::TestEnv env;
        recordWindows();
        SchemaRegistry schema;
        schema.add(reference::schemaModule());
        // Startup gets the address of a local registry, so the pointer has to be taken back before
        // this function ends.
        Startup::setSchema(&schema);
        env.writeFile("Tillno.ini", "Tillno=4\r\n");
        // Saved before Main runs, so that the start finds connection settings in place and does
        // not count as the first one in this folder.
        env.settings().save();
        QVERIFY(Startup::Main());
        QCOMPARE(m_opened, QStringList{"frmLogin"});
        QCOMPARE(g().TillNo, 4);
        QVERIFY(g().DbConnection && g().DbConnection->isOpen());
        QVERIFY(env.messages().boxes.isEmpty());
        // The program built the schema itself.
        QVERIFY(g().DbConnection->tableExists("CONTROLS"));
        Startup::setSchema(nullptr);
        // Gives the lock back, since the tests share one process and a later one takes it again.
        Startup::releaseSingleInstance();
    }

    // The start removes what a run of this workstation that was killed left
    // (its files named with its host and process id); a running one's stays.
    void startRemovesWhatAKilledRunLeft()
    {
        test::TestEnv env;
        recordWindows();
        env.writeFile("Tillno.ini", "Tillno=4\r\n");
        env.settings().save();
        // A short-lived child supplies a process id that did exist and is now gone.
        QProcess ended;
        ended.start("true", {});
        QVERIFY(ended.waitForStarted());
        // The id must be read before waitForFinished, because QProcess reports 0 once the process
        // has ended.
        const qint64 gone = ended.processId();
        QVERIFY(ended.waitForFinished());
        // The tag is the host name, a hyphen and the process id. The cut is at the last hyphen
        // because a host name may hold hyphens itself: "shop-pc-412" gives "shop-pc".
        const QString host = RunFiles::tag().left(RunFiles::tag().lastIndexOf('-'));
        // The parent process is sure to be another process than this one and is still there while
        // the test runs, so its tag stands for a running copy.
        const QString goneTag = host + '-' + QString::number(gone), runningTag = host + '-' + QString::number(::getppid());
        // Both tags get the same pair of files: an unfinished copy, and a record whose single line
        // is the path of that copy. The two sets differ in nothing but the process id, so that
        // alone decides what is removed.
        for (const QString& tag : {goneTag, runningTag}) {
            env.writeFile(".Monday.bak." + tag + ".part", "copy");
            env.writeFile(QFileInfo(RunFiles::recordPath("backup", tag)).fileName(),
                          (env.folder() + "/.Monday.bak." + tag + ".part\n").toUtf8());
        }
        QVERIFY(Startup::Main());
        Startup::releaseSingleInstance();
        QVERIFY(!QFile::exists(env.folder() + "/.Monday.bak." + goneTag + ".part"));
        QVERIFY(!QFile::exists(RunFiles::recordPath("backup", goneTag)));
        QVERIFY(QFile::exists(env.folder() + "/.Monday.bak." + runningTag + ".part"));
        QVERIFY(QFile::exists(RunFiles::recordPath("backup", runningTag)));
    }

    // Takes the lock here and lets a real second process try for it, as two copies on one
    // workstation would. The verdict comes back through the child's standard output.
    void secondCopyIsRefused()
    {
        test::TestEnv env;
        recordWindows();
        QVERIFY(Startup::acquireSingleInstance());
        // Another process on the same program folder.
        QProcess other;
        other.setProgram(QCoreApplication::applicationFilePath());
        // Starts this same test program again, limited to the lockProbe slot.
        other.setArguments(test::ownProgramArguments({"lockProbe"}));
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        // The folder travels in the environment, and its presence there is also what tells
        // lockProbe that it runs as the helper.
        pe.insert("QM_LOCK_PROBE_FOLDER", env.folder());
        other.setProcessEnvironment(pe);
        other.start();
        QVERIFY(other.waitForFinished(30000));
        QVERIFY2(other.readAllStandardOutput().contains("PROBE running"), "the second copy took the lock");
        Startup::releaseSingleInstance();
        // In this process, once the first copy let go, Main gets past the check.
        QVERIFY(Startup::acquireSingleInstance());
        Startup::releaseSingleInstance();
    }

    // Being a slot, it is also called in an ordinary run, where the variable is not set and it
    // skips itself.
    void lockProbe()
    {
        // Runs only as the helper process of secondCopyIsRefused.
        const QString folder = qEnvironmentVariable("QM_LOCK_PROBE_FOLDER");
        if (folder.isEmpty()) QSKIP("helper only");
        // The helper has no TestEnv, so it installs its own message service to catch the box Main
        // raises.
        auto messages = std::make_shared<test::ScriptedMessages>();
        setMessageService(messages);
        Workstation::setProgramFolder(folder);
        // The folder holds no Tillno.ini, yet the one box is about the running copy: the lock is
        // checked before the till file is read.
        QVERIFY(!Startup::Main());
        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(messages->boxes[0].text, QStringLiteral("Quillomart already running"));
        QCOMPARE(messages->boxes[0].title, QStringLiteral("Application Error"));
        QCOMPARE(messages->boxes[0].icon, MsgIcon::Stop);
        // Reached only when the checks above held, since a failed one returns from the function.
        // The parent looks for exactly this text.
        printf("PROBE running\n");
        // Standard output is a pipe here and therefore buffered; the flush hands the line over at
        // once.
        fflush(stdout);
    }

    // Main does not let the error out: it shows it in a box, returns false and opens no window.
    void missingTillFileEndsTheStart()
    {
        test::TestEnv env;
        recordWindows();
        QVERIFY(!Startup::Main());
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("53 File not found (%1)").arg(QDir::toNativeSeparators(env.file("Tillno.ini")))});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Application Error"));
        QVERIFY(m_opened.isEmpty());
        Startup::releaseSingleInstance();
    }

    void unreachableDatabase_data()
    {
        QTest::addColumn<bool>("branchFile");
        QTest::newRow("without branch servers") << false;
        QTest::newRow("with branch servers") << true;
    }
    void unreachableDatabase()
    {
        QFETCH(bool, branchFile);
        test::TestEnv env;
        recordWindows();
        env.writeFile("Tillno.ini", "Tillno=1\r\n");
        // A server name that begins with a slash is taken by the PostgreSQL client library as a
        // socket folder. This one does not exist, so the connection fails without any network.
        env.writeFile("Database.ini", "DRIVER=QPSQL\r\nSERVER=/nonexistent-socket-folder\r\nDATABASE=x\r\nUID=u\r\nPWD=topsecret\r\n");
        if (branchFile) env.writeFile("BranchServerSetup.ini", "BRANCH1=server1\r\n");
        QVERIFY(!Startup::Main());
        QCOMPARE(env.messages().boxes.size(), 1);
        const auto& box = env.messages().boxes[0];
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.icon, MsgIcon::Stop);
        // The box may carry the driver's own words, but the password from Database.ini must not be
        // among them.
        QVERIFY(!box.text.contains("topsecret"));
        // With a branch file present the user is offered the branch choice, although Main still
        // returns false. Without it no window opens.
        if (branchFile) {
            QCOMPARE(box.text, QStringLiteral("Branch Database Failed to go online. Select again from available Branches"));
            QCOMPARE(m_opened, QStringList{"frmUserBranch"});
        } else {
            QVERIFY(m_opened.isEmpty());
        }
        QVERIFY(!g().DbConnection || !g().DbConnection->isOpen());
        Startup::releaseSingleInstance();
    }

    // The SQLite file of a workstation that has its Database.ini is opened,
    // never made: a wrong path or an unmounted folder is reported with the path.
    void existingWorkstationNeedsItsFile_data()
    {
        QTest::addColumn<QByteArray>("file");  // the database file's bytes, or "-" for none
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << QByteArray("-") << "53 Database file not found: %1";
        QTest::newRow("empty") << QByteArray() << "53 Database file is empty: %1";
    }
    void existingWorkstationNeedsItsFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        test::TestEnv env;
        recordWindows();
        SchemaRegistry schema;
        schema.add(reference::schemaModule());
        Startup::setSchema(&schema);
        env.writeFile("Tillno.ini", "Tillno=1\r\n");
        // The relative path is resolved against the program folder, as the full path expected in
        // the message shows.
        env.writeFile("Database.ini", "DRIVER=QSQLITE\r\nDATABASE=mnt/shop.db\r\n");
        // The folder is made in both rows, so what is wrong is the file itself and not the way to
        // it.
        QDir(env.folder()).mkpath("mnt");
        if (file != "-") env.writeFile("mnt/shop.db", file);
        const QString path = env.file("mnt/shop.db");
        QVERIFY(!Startup::Main());
        QCOMPARE(env.messages().texts(), QStringList{text.arg(path)});
        // Main must leave the disk as it was: a missing file stays missing and an empty one stays
        // empty. The size check fits both, as QFileInfo gives 0 for a file that does not exist.
        QCOMPARE(QFileInfo(path).exists(), file != "-");
        QCOMPARE(QFileInfo(path).size(), 0);
        QVERIFY(m_opened.isEmpty());
        Startup::setSchema(nullptr);
        Startup::releaseSingleInstance();
    }

    // The first start in a program folder makes the database and notes the
    // folder as a workstation; its files are for the owner only. A stop during
    // that start (the schema failing) leaves no half-made workstation: the next
    // start makes it again.
    void firstStartMakesTheDatabase()
    {
        test::TestEnv env;
        recordWindows();
        env.writeFile("Tillno.ini", "Tillno=1\r\n");
        SchemaRegistry failing;
        failing.add(reference::schemaModule());
        // A module whose single step, version 1, throws, so that building the schema cannot be
        // completed.
        failing.add(SchemaModule{"stops", {{1, [](DbConnection&) { throw AppError(3, "Stopped"); }}}});
        Startup::setSchema(&failing);
        QVERIFY(!Startup::Main());
        // Database.ini is what marks a folder as a workstation, so it must not exist after a
        // failed first start. If it did, the next start would insist on an existing database file.
        QVERIFY(!QFile::exists(env.file("Database.ini")));
        Startup::releaseSingleInstance();
        // Drops the box of the failed start, so that the first text looked at further down belongs
        // to the later one.
        env.messages().clear();

        SchemaRegistry schema;
        schema.add(reference::schemaModule());
        Startup::setSchema(&schema);
        QVERIFY(Startup::Main());
        QCOMPARE(m_opened, QStringList{"frmLogin"});
        QVERIFY(g().DbConnection->tableExists("CONTROLS"));
        // Both owner rights must be present and none of the group's or others' rights may be.
        // Execute rights are not looked at.
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        for (const char* name : {"Quillomart.db", "Database.ini"}) {
            const auto p = QFile::permissions(env.file(name));
            QVERIFY2((p & ownerOnly) == ownerOnly && !(p & others), name);
        }
        // The database has to be closed before its file is deleted below, or this process would go
        // on holding the deleted file open.
        g().DbConnection->close();
        Startup::releaseSingleInstance();

        // Now an existing workstation: its file gone, it is not made again...
        QFile::remove(env.file("Quillomart.db"));
        // SQLite may keep a write-ahead log and its shared-memory index beside the database. They
        // go too, so that nothing of the old database is left.
        QFile::remove(env.file("Quillomart.db-wal"));
        QFile::remove(env.file("Quillomart.db-shm"));
        m_opened.clear();
        QVERIFY(!Startup::Main());
        // value(0) gives an empty string when there was no box, so the check fails cleanly instead
        // of reading past the end of the list.
        QVERIFY(env.messages().texts().value(0).startsWith("53 Database file not found: "));
        QVERIFY(!QFile::exists(env.file("Quillomart.db")));
        Startup::releaseSingleInstance();
        // ...unless asked for.
        Startup::setCreateDatabase(true);
        QVERIFY(Startup::Main());
        // The flag outlives this call of Main, so it is reset; otherwise later starts in this
        // process would be allowed to make a missing database.
        Startup::setCreateDatabase(false);
        QVERIFY(QFile::exists(env.file("Quillomart.db")));
        g().DbConnection->close();
        Startup::setSchema(nullptr);
        Startup::releaseSingleInstance();
    }

    // A program folder that cannot be written is told apart from another copy
    // holding the lock.
    void unwritableFolderIsNotAnotherCopy()
    {
        test::TestEnv env;
        recordWindows();
        // An ordinary file stands where the parent folder should be. Nothing can be created
        // beneath it, whatever rights the user running the tests has, root included.
        env.writeFile("plain-file", "x");
        const QString folder = env.file("plain-file") + "/Quillomart";
        Workstation::setProgramFolder(folder);
        QVERIFY(!Startup::Main());
        QCOMPARE(Startup::lockProblem(), Startup::LockProblem::FolderNotWritable);
        QCOMPARE(env.messages().texts(),
                 QStringList{QStringLiteral("The program folder %1 cannot be written. Quillomart needs to write its files there").arg(folder)});
        // Points the process back at the folder of this test's environment.
        Workstation::setProgramFolder(env.folder());
    }

    // Database.ini, written by hand: a blank line is passed over; a line
    // the reader cannot take, or a value of the wrong kind, stops the start
    // naming the file and the line or the key.
    void databaseSettingsLines_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");  // %1: the file's path
        // Lines that are empty or hold just blanks are skipped here, whereas an empty line in
        // Tillno.ini is an error.
        QTest::newRow("blank lines") << QByteArray("\r\nDRIVER=QPSQL\r\n   \r\nPORT=5433\r\n\r\n") << "";
        // There is no comment syntax: the line with ";" is judged like any other and fails for
        // want of "=".
        QTest::newRow("a comment") << QByteArray("DRIVER=QPSQL\r\n; the branch server\r\nPORT=5433\r\n")
                                   << "5 Invalid procedure call or argument (line 2 of %1 holds no \"=\")";
        // The whole value must be a number; it is not cut as the till number is. This message
        // names the key and value instead of the path, so it has no %1.
        QTest::newRow("a port that is no number") << QByteArray("DRIVER=QPSQL\r\nPORT=5433x\r\n")
                                                  << "13 Type mismatch (Database.ini: PORT=5433x)";
    }
    void databaseSettingsLines()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        test::TestEnv env;
        env.writeFile("Database.ini", file);
        try {
            const DbSettings s = DbSettings::load();
            // Getting this far means load threw nothing, so a row that expects an error fails
            // here.
            QCOMPARE(QString(), error);
            QCOMPARE(s.driver, QStringLiteral("QPSQL"));
            QCOMPARE(s.port, 5433);
            setBranchServer(QStringLiteral("SRV-NORTH"));
            // Setting the branch server rewrites the file: the blank lines are gone, the other
            // keys keep their order and SERVER is added at the end.
            QCOMPARE(env.readFile("Database.ini"), QByteArray("DRIVER=QPSQL\r\nPORT=5433\r\nSERVER=SRV-NORTH\r\n"));
        } catch (const AppError& e) {
            QCOMPARE(e.text(), error.contains(QLatin1String("%1")) ? error.arg(QDir::toNativeSeparators(env.file("Database.ini"))) : error);
        }
    }

    void databaseSettingsPassTls()
    {
        test::TestEnv env;
        env.writeFile("Database.ini", "DRIVER=QPSQL\r\nSSLMODE=Verify-Full\r\n");
        // The mode is accepted in any case and handed on in lower case.
        QCOMPARE(DbSettings::load().sslMode, QStringLiteral("verify-full"));
        env.writeFile("Database.ini", "DRIVER=QPSQL\r\nSSLMODE=always\r\n");
        try {
            DbSettings::load();
            // QFAIL records the failure and returns, so it does not pass through the catch below.
            QFAIL("an unknown SSLMODE was taken");
        } catch (const AppError& e) {
            QVERIFY2(e.description().contains("SSLMODE"), qPrintable(e.text()));
        }
        // The driver receives it (the test server is reached through its
        // socket, where the driver leaves TLS aside).
        if (!test::onPostgres()) return;
        DbSettings s = test::FreshDatabase::postgresServer();
        s.sslMode = QStringLiteral("prefer");
        const auto c = DbConnection::open(s);
        QVERIFY(c->database().connectOptions().contains("sslmode=prefer"));
    }

    void printerSettings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("is80");
        QTest::addColumn<QString>("pos");
        QTest::addColumn<int>("amplifier");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("keys any case") << QByteArray("posprinter=TM-T20\r\nIS80COLPRN=1\r\n") << true << "TM-T20" << 0 << QStringList{};
        // As in Tillno.ini, a blank before "=" makes a different key, so the printer name stays
        // empty.
        QTest::newRow("blank in key") << QByteArray("POSPRINTER =TM-T20\r\nIS80COLPRN=False\r\n") << false << "" << 0 << QStringList{};
        // The line is split at its first "=", so the name keeps the second one: "a=b". Without an
        // IS80COLPRN line the flag is false.
        QTest::newRow("name with =") << QByteArray("POSPRINTER=a=b\r\nPRINTFONTSIZEAMPLIFIER=2\r\n") << false << "a=b" << 2 << QStringList{};
        // The lines are taken in order: the 80-column flag before the bad line is kept, the
        // printer after it is never reached, and the error is shown in one box instead of being
        // thrown.
        QTest::newRow("bad amplifier stops") << QByteArray("IS80COLPRN=true\r\nPRINTFONTSIZEAMPLIFIER=big\r\nPOSPRINTER=X\r\n") << true << ""
                                             << 0 << QStringList{"13 Type mismatch"};
    }
    void printerSettings()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, is80);
        QFETCH(QString, pos);
        QFETCH(int, amplifier);
        QFETCH(QStringList, boxes);
        test::TestEnv env;
        env.writeFile("Printers.ini", file);
        SessionPrinters read;
        // The result is the 80-column flag, not a sign of success: the row with the bad amplifier
        // still returns true.
        QCOMPARE(LoadPrinterSettings(&read), is80);
        QCOMPARE(read.pos, pos);
        QCOMPARE(read.fontSizeAmplifier, amplifier);
        QCOMPARE(read.is80Columns, is80);
        QCOMPARE(env.messages().texts(), boxes);
    }

    void printerSettingsKeepWhatTheFileLacks()
    {
        test::TestEnv env;
        // Gives the session two values that the file does not mention, to show that reading the
        // file into a separate object leaves the session alone.
        test::editSession([&](Session& edited) {
            edited.printers.barcode = "Zebra";
            edited.printers.forcedPaperCut = true;
        });
        env.writeFile("Printers.ini", "POSPRINTER=P\r\nIS80COLPRN=False\r\nIS32COLPRN=True\r\nLABELPRINTER=L\r\n");
        SessionPrinters read;
        // An old value in the target, which the reading must clear because the file has no barcode
        // printer.
        read.barcode = "Old";
        // False because the file says IS80COLPRN=False; the reading itself succeeded, as the
        // checks below show.
        QVERIFY(!LoadPrinterSettings(&read));
        // The reading has what the file says and nothing else ...
        QCOMPARE(read.barcode, QString());
        QVERIFY(!read.forcedPaperCut);
        QVERIFY(read.is32Columns);
        QCOMPARE(read.label, QStringLiteral("L"));
        QCOMPARE(read.pos, QStringLiteral("P"));
        // ... and the session keeps the printers its login read.
        QCOMPARE(session().printers.barcode, QStringLiteral("Zebra"));
        QVERIFY(session().printers.forcedPaperCut);
        QVERIFY(!session().printers.is32Columns);
        QCOMPARE(session().printers.label, QString());
        QFile::remove(env.file("Printers.ini"));
        // The same object is used again, still holding "L" from before. Without a file the result
        // is false, the old label is cleared and a single box reports it.
        QVERIFY(!LoadPrinterSettings(&read));
        QCOMPARE(read.label, QString());
        QCOMPARE(env.messages().texts(), QStringList{"Failed to load Printer"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Application Error"));
    }
};

}  // namespace tst_startup

// The class with Q_OBJECT is declared in a source file and not in a header, so its moc output has
// to be included after it, as the next line does.
QM_TEST_GUILESS_MAIN(tst_startup::TstStartup)
#include "tst_startup.moc"
