// The main window's load (settings switches, login log, workstation settings,
// card terminal initialisation) and its close, against a window of named
// controls.
#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/workstation.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QFileInfo>
#include <QtTest>

namespace tst_mainwindow {

using namespace qm;

// Stands in for the main window's controls by keeping a pair of flags per control name, so a test
// can run the load without a real window and then look at the result. Captions and the window's
// own enabled state are stubbed out and record nothing.
class Controls : public MainWindowControls {
public:
    // Public so that tests can compare both flags of a control at once through value(), which
    // yields false, false for a name that isn't there.
    QMap<QString, QPair<bool, bool>> c;  // enabled, visible
    Controls()
    {
        // These start enabled and visible, so a load that hides one leaves a visible trace.
        for (const char* n : {"cmdStkPrepare", "mnuStocktakeClose", "mnuManufacture", "mnuUtilities", "sepUtils", "mnuShop2Reports"})
            c.insert(QLatin1String(n), {true, true});
        // Starts hidden, the reverse of the others, so that the load showing it can be told apart
        // from the load leaving it alone.
        c.insert(QStringLiteral("mnuXread"), {true, false});
    }
    // The && stops before c[n] for an unknown name, so operator[] never inserts one and the call
    // returns false. For a known name the comma expression assigns the flag and then yields true,
    // so switching a control off still reports success.
    bool setControlEnabled(const QString& n, bool e) override { return c.contains(n) && (c[n].first = e, true); }
    bool setControlVisible(const QString& n, bool v) override { return c.contains(n) && (c[n].second = v, true); }
    // An unknown name reads as disabled, because value() falls back to a default pair of two false
    // flags.
    bool isControlEnabled(const QString& n) const override { return c.value(n).first; }
    bool isControlVisible(const QString& n) const override { return c.value(n).second; }
    void setCaption(const QString&) override {}
    QString caption() const override { return {}; }
    void setWindowEnabled(bool) override {}
    bool isWindowEnabled() const override { return true; }
};

// The tables that each test's environment is built with. ELECTRONICFUNDS is not among them, so
// cardTerminal creates it itself.
QList<SchemaModule> modules() { return {reference::schemaModule(), security::schemaModule()}; }

class TstMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after every test function and every data row. The starter set in
    // cardTerminal captures that function's locals by reference, so it must not outlive the call.
    void cleanup() { setCompanionStarter(nullptr); }

    // With the SETUP row gone the load must still finish without a message and fall back to
    // default settings.
    void noSettingsRow()
    {
        test::TestEnv env(modules());
        // FISCALPORT stands on the second line here, where a fiscal till would apply it, so the
        // port of 0 expected below comes from the till not being fiscal and not from the line's
        // position.
        env.writeFile("Tillno.ini", "Tillno=1\r\nFISCALPORT=4\r\n");
        env.db().execute("DELETE FROM SETUP");
        Controls w;
        MainWindow::load(w);
        QVERIFY(env.messages().boxes.isEmpty());
        const BranchSettings& settings = branchSettings(env.db());
        QVERIFY(settings.seekAuthorisation);
        QVERIFY(settings.authoriseElsewhere);
        QVERIFY(!settings.authorisedByTwo);
        QVERIFY(!settings.isFiscalPrinter);
        QCOMPARE(g().FiscalPort, 0);  // not fiscal: not read
        // Both menus keep the flags that the Controls constructor gave them.
        QCOMPARE(w.c.value("mnuXread"), qMakePair(true, false));
        QCOMPARE(w.c.value("mnuShop2Reports"), qMakePair(true, true));
    }

    // Two independent choices are covered: the code decides siteHidden, and the match between
    // session till and reporting till decides shop2.
    void switches_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<int>("reportingTill");
        QTest::addColumn<int>("till");
        QTest::addColumn<bool>("siteHidden");
        QTest::addColumn<bool>("shop2");
        // The code matches whatever its case, and tills 3 and 3 agree, so the site's controls are
        // hidden and the second shop's reports stay.
        QTest::newRow("site code in small letters, till 3 reports") << QVariant("qel2871") << 3 << 3 << true << true;
        QTest::newRow("other code, another till") << QVariant("ABC") << 3 << 4 << false << false;
        // The typed but null QVariant binds as SQL NULL. Tills 0 and 0 are equal, yet shop2 is
        // false: a reporting till of 0 matches nobody.
        QTest::newRow("no code, till 0") << QVariant(QMetaType::fromType<QString>()) << 0 << 0 << false << false;
    }
    void switches()
    {
        QFETCH(QVariant, code);
        QFETCH(int, reportingTill);
        QFETCH(int, till);
        QFETCH(bool, siteHidden);
        QFETCH(bool, shop2);
        test::TestEnv env(modules());
        env.writeFile("Tillno.ini", "Tillno=1\r\n");
        // Several values are the opposite of the defaults seen in noSettingsRow, such as
        // AUTHORIZEDBYTWO = 1 and AUTHORIZEDSTELSEWHERE = 0, so passing shows that they were read
        // from the row.
        env.db().execute("UPDATE SETUP SET PROFESSIONALCODE = ?, REPORTINGTILL = ?, ALLOWINSECUREXREAD = 1, AUTHORIZEDBYTWO = 1, "
                         "AUTHORIZEDSTELSEWHERE = 0, PASSWORDEXPIRYDAYS = 45, PRINTTAXINVOICE = 1, ACCRECEIPTCOPIES = 2",
                         {code, reportingTill});
        // Must come before the load, which compares this number with REPORTINGTILL. The file says
        // till 1, so in the first row the match on 3 can only come from the session.
        test::editSession([&](Session& edited) { edited.tillNo = till; });
        Controls w;
        MainWindow::load(w);
        QVERIFY(env.messages().boxes.isEmpty());
        // These five go together: one code hides or keeps them all.
        for (const char* n : {"cmdStkPrepare", "mnuStocktakeClose", "mnuManufacture", "mnuUtilities", "sepUtils"})
            QCOMPARE(w.c.value(QLatin1String(n)).second, !siteHidden);
        // Unlike the five above, this menu has its enabled flag switched along with its
        // visibility.
        QCOMPARE(w.c.value("mnuShop2Reports"), qMakePair(shop2, shop2));
        QCOMPARE(w.c.value("mnuXread").second, true);
        const BranchSettings& settings = branchSettings(env.db());
        QVERIFY(settings.authorisedByTwo);
        QVERIFY(!settings.authoriseElsewhere);
        QCOMPARE(settings.passwordExpiryDays, 45);
        // Receipts of the back office print without the sales screen opened first.
        QVERIFY(settings.printTaxInvoice);
        QCOMPARE(settings.accReceiptCopies, 2);
    }

    // An empty receipt-copies setting signs in all the same: no copies.
    void nullReceiptCopies()
    {
        test::TestEnv env(modules());
        env.writeFile("Tillno.ini", "Tillno=1\r\n");
        // Only the receipt copies are NULL. The other two columns get real values, so the checks
        // below can tell one empty field from a row that was not read.
        env.db().execute("UPDATE SETUP SET ACCRECEIPTCOPIES = NULL, PASSWORDEXPIRYDAYS = 30, REPORTINGTILL = 5");
        test::editSession([&](Session& edited) { edited.tillNo = 5; });
        Controls w;
        MainWindow::load(w);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(branchSettings(env.db()).accReceiptCopies, 0);
        QCOMPARE(branchSettings(env.db()).passwordExpiryDays, 30);
        // The settings after it were read, and the load went on.
        QCOMPARE(w.c.value("mnuShop2Reports"), qMakePair(true, true));
        // One log row shows that the login was recorded despite the empty setting.
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM SYSTEMLOGS").toInt(), 1);
    }

    void tillSettings_data()
    {
        QTest::addColumn<bool>("fiscal");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("fiscalPort");
        QTest::addColumn<int>("baudRate");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("revMax");
        // FISCALPORT on line one leaves the port at 0, while BAUDRATE and ISREVMAX on the
        // following lines are applied.
        QTest::newRow("fiscal: first line passed over") << true << QByteArray("FISCALPORT=5\r\nBAUDRATE=9600\r\nISREVMAX=true\r\n")
                                                        << 0 << 9600 << "1" << true;
        // The same FISCALPORT=5 counts once another line precedes it. A baud rate that isn't a
        // number becomes 0 without a message.
        QTest::newRow("fiscal: later line applied") << true << QByteArray("Tillno=1\r\nFISCALPORT=5\r\nBAUDRATE=x\r\n") << 5 << 0 << "1"
                                                    << false;
        // The location is cut to three characters, so 1234 becomes 123, and the port stays 0.
        QTest::newRow("not fiscal: fiscal keys ignored") << false << QByteArray("FISCALPORT=5\r\nSTOCKLOCATIONID=1234\r\n") << 0 << 0
                                                         << "123" << false;
        // A location of 0 ends up as 1, the same value the fiscal rows get with no STOCKLOCATIONID
        // line at all.
        QTest::newRow("location 0") << false << QByteArray("STOCKLOCATIONID=0\r\n") << 0 << 0 << "1" << false;
    }
    void tillSettings()
    {
        QFETCH(bool, fiscal);
        QFETCH(QByteArray, file);
        QFETCH(int, fiscalPort);
        QFETCH(int, baudRate);
        QFETCH(QString, location);
        QFETCH(bool, revMax);
        test::TestEnv env(modules());
        env.writeFile("Tillno.ini", file);
        // Set before the load, since this flag decides whether the port and baud rate are taken
        // from the file.
        env.db().execute("UPDATE SETUP SET ISFISCALPRINTER = ?", {fiscal ? 1 : 0});
        Controls w;
        MainWindow::load(w);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(g().FiscalPort, fiscalPort);
        QCOMPARE(g().BaudRate, baudRate);
        QCOMPARE(g().StockLocationId, location);
        QCOMPARE(g().IsRevMax, revMax);
    }

    void badYesNoStopsTheLoad()
    {
        test::TestEnv env(modules());
        // The bad value comes first and a valid location second, so the location shows whether
        // reading went on.
        env.writeFile("Tillno.ini", "ISREVMAX=maybe\r\nSTOCKLOCATIONID=7\r\n");
        Controls w;
        MainWindow::load(w);
        // Comparing the whole list also proves that there was exactly one message.
        QCOMPARE(env.messages().titles(), QStringList{"Application Error"});
        QCOMPARE(g().StockLocationId, QStringLiteral("1"));  // the line after the bad one was not read
        // The login was logged before the file was read.
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM SYSTEMLOGS").toInt(), 1);
    }

    void loginLog()
    {
        test::TestEnv env(modules());
        env.writeFile("Tillno.ini", "Tillno=1\r\n");
        // A user id other than the system id of 1 keeps the two columns from being confused in the
        // checks below.
        test::editSession([&](Session& edited) { edited.user.id = 7; });
        Controls w;
        MainWindow::load(w);
        const auto row = env.db().firstRow("SELECT LOGINID, SYSTEMID, USERID, LOGINTIME, LOGOUTTIME FROM SYSTEMLOGS");
        QVERIFY(row);
        QCOMPARE(row->value(1).toInt(), 1);
        QCOMPARE(row->value(2).toInt(), 7);
        QVERIFY(!row->value(3).isNull());
        // A null logout time marks the session as still open.
        QVERIFY(row->value(4).isNull());
        // The load remembers the id of the row it inserted. Closing needs it to find that row
        // again.
        QCOMPARE(MainWindow::sessionLoginId(), row->value(0).toLongLong());
        // The same operator logs in on another till afterwards; closing here
        // stamps this session's row only.
        env.openSecond()->execute("INSERT INTO SYSTEMLOGS (SYSTEMID, USERID, LOGINTIME) VALUES (1, 7, ?)", {QDateTime::currentDateTime()});
        // Other windows open: the question; No keeps the program, the row is stamped.
        env.messages().answer(MsgAnswer::No);
        // The count of 2 brings up the question, and No makes the call return false. The logout
        // time is written all the same.
        QVERIFY(!MainWindow::closeProcedure(2));
        QCOMPARE(env.messages().texts(), QStringList{"Other module(s) are still open. Do you want to exit"});
        QCOMPARE(env.messages().titles(), QStringList{"Exiting"});
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Question);
        QVERIFY(g().DbConnection->isOpen());
        QVERIFY(!env.db().scalar("SELECT LOGOUTTIME FROM SYSTEMLOGS WHERE LOGINID = ?", {row->value(0)}).isNull());
        // The row still open is the one inserted through the second connection. Both rows have
        // system 1 and user 7, so stamping by user instead of by LOGINID would leave 0 here.
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM SYSTEMLOGS WHERE LOGOUTTIME IS NULL").toInt(), 1);
        // A count of 1 closes without the question and also closes the connection, so the database
        // checks have to come before this call.
        QVERIFY(MainWindow::closeProcedure(1));
        QVERIFY(!g().DbConnection->isOpen());
    }

    void noProgramRowNoLog()
    {
        test::TestEnv env(modules());
        env.writeFile("Tillno.ini", "Tillno=1\r\n");
        // The login row depends on a SYSTEMS row. Without one the load skips the log quietly and
        // the session's login id is 0.
        env.db().execute("DELETE FROM SYSTEMS");
        Controls w;
        MainWindow::load(w);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM SYSTEMLOGS").toInt(), 0);
        QCOMPARE(MainWindow::sessionLoginId(), 0);
        MainWindow::recordLogout();  // nothing to stamp, no error
        QVERIFY(env.messages().boxes.isEmpty());
    }

    void logOffWithOtherWindows()
    {
        test::TestEnv env(modules());
        // Logging off differs from closing: with a count of 2 it is refused outright with a Stop
        // message, and no answer is asked for.
        QVERIFY(!MainWindow::canLogOff(2));
        QCOMPARE(env.messages().texts(), QStringList{"Other module(s) are still open"});
        QCOMPARE(env.messages().titles(), QStringList{"Error"});
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Stop);
        QVERIFY(MainWindow::canLogOff(1));
    }

    void cardTerminal_data()
    {
        QTest::addColumn<bool>("terminalRow");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("terminal");  // the session's, as the program read the file at start
        QTest::addColumn<QString>("request");  // "" : no request file
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("errors");
        // The request expected for an empty terminal id: the field is still there with nothing
        // after the equals sign, and the line ends in CR LF.
        const QString empty = QStringLiteral("choice=3#terminalId=#transactionId=0#transactionAmount=1#init=1#currency=00\r\n");
        // A terminal id alone is not enough. Without the table row nothing is written or started,
        // and no error is shown.
        QTest::newRow("no terminal row") << false << QByteArray("QEL-EFT-TERMINALID=T1\r\n") << "T1" << "" << "" << 0;
        QTest::newRow("empty terminal id") << true << QByteArray("Tillno=1\r\n") << "" << empty << "SocketClient" << 0;
        // EFTCOMPANION replaces the default program, SocketClient.
        QTest::newRow("terminal id and companion setting")
            << true << QByteArray("QEL-EFT-TERMINALID=TID-0042\r\nEFTCOMPANION=/opt/eft/client\r\n") << "TID-0042"
            << "choice=3#terminalId=TID-0042#transactionId=0#transactionAmount=1#init=1#currency=00\r\n"
            << "/opt/eft/client" << 0;
        // An id holding characters such as < or # would break into the request's own fields, so it
        // gives one error, no request file and no program start.
        QTest::newRow("terminal id with markup") << true << QByteArray("QEL-EFT-TERMINALID=T1</x>#choice=9\r\n") << "T1</x>#choice=9"
                                                 << "" << "" << 1;
        // The session's terminal is the one initialised: the main window
        // does not read the file's again.
        QTest::newRow("the session's terminal") << true << QByteArray("QEL-EFT-TERMINALID=T9\r\n") << "T2"
                                                << "choice=3#terminalId=T2#transactionId=0#transactionAmount=1#init=1#currency=00\r\n"
                                                << "SocketClient" << 0;
    }
    void cardTerminal()
    {
        QFETCH(bool, terminalRow);
        QFETCH(QByteArray, file);
        QFETCH(QString, terminal);
        QFETCH(QString, request);
        QFETCH(QString, program);
        QFETCH(int, errors);
        test::TestEnv env(modules());
        env.writeFile("Tillno.ini", file);
        // The load takes the terminal id from the session, so it has to be in place first.
        test::editSession([&](Session& edited) { edited.eftTerminalId = terminal; });
        env.db().execute("CREATE TABLE ELECTRONICFUNDS (REQUESTMEDTHODID INTEGER)");
        if (terminalRow) env.db().execute("INSERT INTO ELECTRONICFUNDS (REQUESTMEDTHODID) VALUES (1)");
        // Present in every case, so the "no terminal row" case has a table that isn't empty: it is
        // the value 1 that counts, not just any row.
        env.db().execute("INSERT INTO ELECTRONICFUNDS (REQUESTMEDTHODID) VALUES (2)");
        QStringList started;
        QStringList args;
        // Replaces the real program start with a recorder. Returning true reports a successful
        // start; started grows with each call, so a second start would fail the comparison below.
        setCompanionStarter([&](const QString& p, const QStringList& a) {
            started << p;
            args = a;
            return true;
        });
        Controls w;
        MainWindow::load(w);
        QCOMPARE(env.messages().boxes.size(), errors);
        // An empty expected request covers both the missing row and the refused id, and in both
        // the companion must not run.
        if (request.isEmpty()) {
            QVERIFY(!QFile::exists(env.file("EftExchange/EftRequest.xml")));
            QVERIFY(started.isEmpty());
            return;
        }
        // In the exchange folder, which only the workstation's user reads.
        QCOMPARE(QString::fromUtf8(env.readFile("EftExchange/EftRequest.xml")), request);
        const auto others = QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(!(QFileInfo(env.file("EftExchange")).permissions() & others));
        QVERIFY(!(QFileInfo(env.file("EftExchange/EftRequest.xml")).permissions() & others));
        // A path starting with a slash is used as it stands. A bare name is looked up in the
        // till's own folder, so SocketClient becomes env.file("SocketClient").
        const QString expectedProgram = program.startsWith('/') ? program : env.file(program);
        QCOMPARE(started, QStringList{expectedProgram});
        // The companion gets a single argument, the absolute path of the request file, so it does
        // not depend on the working directory.
        QCOMPARE(args, QStringList{QFileInfo(env.file("EftExchange/EftRequest.xml")).absoluteFilePath()});
    }
};

}  // namespace tst_mainwindow

// The test class has Q_OBJECT inside a .cpp file, so the moc output has to be included at the end
// of this same file, after the class is defined.
QM_TEST_MAIN(tst_mainwindow::TstMainWindow)
#include "tst_mainwindow.moc"
