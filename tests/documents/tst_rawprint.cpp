// Raw jobs to the receipt printer: the control-code jobs byte for byte, the
// slip with and without its card copies, the reprint banner, the file sink,
// the not-ready message, and a job through a CUPS raw queue where this
// machine lets a test set one up.
#include "core/globals.h"
#include "core/workstation.h"
#include "documents/receiptprint.h"
#include "documents/sliptext.h"
#include "platform/rawprint.h"
#include "testsupport.h"
#include "testmain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace tst_rawprint {

using namespace qm;
using namespace qm::documents;

// Builds a slip of n lines numbered from 1, each ended by CR LF. The line at markerLine carries
// the customer copy marker instead of its number. The default 0 matches no line, since counting
// starts at 1, and so gives a slip without card copies.
QByteArray slipOfLines(int n, int markerLine = 0)
{
    QByteArray b;
    for (int i = 1; i <= n; ++i) b += (i == markerLine ? QByteArray(".....CUSTOMER COPY.....") : "line " + QByteArray::number(i)) + "\r\n";
    return b;
}

// Puts the pieces end to end with nothing between them, so the result equals the sink's content
// only because the pieces carry their own line breaks.
QByteArray joined(const QList<QByteArray>& pieces)
{
    QByteArray b;
    for (const QByteArray& p : pieces) b += p;
    return b;
}

class TstRawPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_env;
    // Path of the file that receives the jobs; init() sets it anew from each test's own
    // environment.
    QString m_out;

    // Reads everything sent so far in this test. A sink that was never created reads as empty,
    // which missingSlipFile() relies on to show that nothing was sent.
    QByteArray printed()
    {
        QFile f(m_out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    // The environment has to exist before m_out can be taken from it, and m_out before the
    // session's printer can name it. The raw print folder is cleared because it lives outside the
    // environment: left set by rawPrintFolderSetting(), it would redirect the jobs of later tests.
    void init()
    {
        m_env = std::make_unique<test::TestEnv>();
        m_out = m_env->file(QStringLiteral("printer.prn"));
        test::editSession([&](Session& edited) { edited.printers.pos = QStringLiteral("file:") + m_out; });
        platform::setRawPrintFolder(QString());
    }
    void cleanup() { m_env.reset(); }

    void controlCodeJobs()
    {
        OpenCashDrawer();
        QCOMPARE(printed(), QByteArray::fromHex("1b700019fa"));
        // The sink is appended to, so without this removal the next comparison would see the
        // drawer bytes ahead of the cut.
        QFile::remove(m_out);
        CutReceiptPaper();
        QCOMPARE(printed(), QByteArray::fromHex("1d5631"));
        // The codes are held as text; toLatin1() turns each character into one byte, which is what
        // the hex values are compared with.
        QCOMPARE(codes::EmphasisOn.toLatin1(), QByteArray::fromHex("1b47"));
        QCOMPARE(codes::EmphasisOff.toLatin1(), QByteArray::fromHex("1b48"));
        QCOMPARE(codes::PaperCut.toLatin1(), QByteArray::fromHex("1d5631"));
        QVERIFY(m_env->messages().boxes.isEmpty());
    }

    // Every line preceded by CR LF; nothing after the last.
    void refundSendsEveryLine()
    {
        m_env->writeFile(QStringLiteral("Receipt.txt"), "one\r\ntwo\r\nthree\r\n");
        PrintRefund();
        QCOMPARE(printed(), QByteArray("\r\none\r\ntwo\r\nthree"));
    }

    void copiesSkipTheCardCopies_data()
    {
        QTest::addColumn<int>("copy");
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("firstSent");
        QTest::newRow("copy 1 sends all") << 1 << 31 << 1;
        QTest::newRow("copy 2 starts 7 lines after the marker") << 2 << 31 << 38;
        QTest::newRow("copy 3 as copy 2") << 3 << 31 << 38;
        QTest::newRow("copy 2 without card copies sends all") << 2 << 0 << 1;
    }
    void copiesSkipTheCardCopies()
    {
        QFETCH(int, copy);
        QFETCH(int, marker);
        QFETCH(int, firstSent);
        const QByteArray file = slipOfLines(50, marker);
        const QList<QByteArray> pieces = salesInvoiceJob(file, copy);
        QCOMPARE(pieces.size(), 2 * (50 - firstSent + 1));
        // Piece 0 is the break before the first line, so the first text is piece 1.
        QCOMPARE(pieces.at(1), "line " + QByteArray::number(firstSent));
        // The same through the routine and the file sink.
        m_env->writeFile(QStringLiteral("Receipt.txt"), file);
        PrintSalesINV(copy);
        QCOMPARE(printed(), joined(pieces));
    }

    // A lone carriage return ends a line when the slip is read back.
    void loneCarriageReturnSplitsLines()
    {
        QCOMPARE(joined(salesInvoiceJob("a\r\n into my \raccount\r\nb\r\n", 1)), QByteArray("\r\na\r\n into my \r\naccount\r\nb"));
    }

    // The banner text is 20 characters wide; only its indent depends on the paper, 5 blanks on
    // narrow paper and 10 otherwise.
    void reprintBanner_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QByteArray>("banner");
        QTest::newRow("32 columns") << true << QByteArray("     ********COPY********");
        QTest::newRow("40 columns") << false << QByteArray("          ********COPY********");
    }
    void reprintBanner()
    {
        QFETCH(bool, narrow);
        QFETCH(QByteArray, banner);
        test::editSession([&](Session& edited) { edited.printers.is32Columns = narrow; });
        m_env->writeFile(QStringLiteral("Receipt.txt"), "one\r\ntwo\r\n");
        Re_PrintSalesINV();
        // The banner opens the job without a break before it. The slip follows in its usual form,
        // where the CR LF ahead of "one" also ends the banner line.
        QCOMPARE(printed(), banner + "\r\none\r\ntwo");
    }

    // Jobs are appended to the sink: drawer kick, then slip.
    void fileSinkKeepsJobsInOrder()
    {
        m_env->writeFile(QStringLiteral("Receipt.txt"), "x\r\n");
        OpenCashDrawer();
        PrintSalesINV(1);
        QCOMPARE(printed(), QByteArray::fromHex("1b700019fa") + "\r\nx");
    }

    // The raw print folder makes every printer a file sink named after it.
    void rawPrintFolderSetting()
    {
        // The folder takes precedence over the printer's name, which only supplies the file name:
        // the name, blank included, plus ".prn". The result lies outside m_out, so printed()
        // cannot read it.
        platform::setRawPrintFolder(m_env->folder());
        test::editSession([&](Session& edited) { edited.printers.pos = QStringLiteral("TM-T20 Front"); });
        OpenCashDrawer();
        QFile f(m_env->file(QStringLiteral("TM-T20 Front.prn")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray::fromHex("1b700019fa"));
    }

    // A file sink whose folder does not exist cannot be opened, and this stands in for a printer
    // that is off. Each job reports on its own, so two jobs leave two messages.
    void printerNotReady()
    {
        test::editSession([&](Session& edited) { edited.printers.pos = QStringLiteral("file:") + m_env->folder() + QStringLiteral("/no/such/folder/p.prn"); });
        m_env->writeFile(QStringLiteral("Receipt.txt"), "x\r\n");
        PrintSalesINV(1);
        OpenCashDrawer();
        QCOMPARE(m_env->messages().texts(), (QStringList{"Receipt printer Not Ready", "Receipt printer Not Ready"}));
        QCOMPARE(m_env->messages().titles(), (QStringList{"Printing Error", "Printing Error"}));
        QCOMPARE(m_env->messages().boxes.at(0).icon, MsgIcon::Warning);
        // The message text comes from the caller of SendRawPrintJob, so other printers can use the
        // same path under their own name; the false result tells that caller the job was not sent.
        QVERIFY(!platform::SendRawPrintJob(session().printers.pos, "Labels", {"x"}, QStringLiteral("Label printer Not Ready")));
        QCOMPARE(m_env->messages().texts().last(), QStringLiteral("Label printer Not Ready"));
    }

    // No Receipt.txt is written here, so each of the three routines reports error 53 once. The
    // sink must stay empty even for the reprint, whose banner may not go out before the slip has
    // been read.
    void missingSlipFile()
    {
        PrintSalesINV(1);
        Re_PrintSalesINV();
        PrintRefund();
        QCOMPARE(m_env->messages().texts(), (QStringList{"53 File not found", "53 File not found", "53 File not found"}));
        QCOMPARE(m_env->messages().titles().first(), QStringLiteral("Application Error"));
        QVERIFY(printed().isEmpty());
    }

    // A raw queue on a CUPS server this test starts itself, when the machine
    // has the CUPS daemon and tools; the queue's device is a file.
    void cupsRawQueue()
    {
        // Given a list of folders, findExecutable searches those instead of PATH, which for
        // ordinary users often lacks /usr/sbin.
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/usr/bin"});
        const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {"/usr/sbin", "/usr/bin"});
        if (cupsd.isEmpty() || lpadmin.isEmpty())
            QSKIP("No CUPS daemon or lpadmin on this machine: a raw queue cannot be set up here; the file sink carries the jobs");
        // A private server on a socket in the test folder, its queue printing to a file.
        const QString dir = m_env->folder();
        const QString socket = dir + QStringLiteral("/cups.sock");
        m_env->writeFile(QStringLiteral("cupsd.conf"), ("Listen " + socket + "\nDefaultAuthType None\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                                        "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n").toLatin1());
        // CUPS refuses queues with a file: device unless FileDevice is on. The folders and logs
        // are moved into the test folder so that the daemon does not need the system's own.
        m_env->writeFile(QStringLiteral("cups-files.conf"), ("FileDevice Yes\nServerRoot " + dir + "\nStateDir " + dir + "\nCacheDir " + dir +
                                                             "\nRequestRoot " + dir + "\nTempDir " + dir + "\nErrorLog " + dir + "/error_log\n"
                                                             "AccessLog " + dir + "/access_log\nPageLog " + dir + "/page_log\n").toLatin1());
        QProcess server;
        // The -f option keeps the daemon in the foreground, so QProcess holds the real server
        // process and kill() ends it.
        server.start(cupsd, {"-f", "-c", dir + "/cupsd.conf", "-s", dir + "/cups-files.conf"});
        if (!server.waitForStarted(3000)) QSKIP("The CUPS daemon does not start for this user");
        // Listening once its socket is there (or ended, when it cannot run here).
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket) || server.state() == QProcess::NotRunning, 30000);
        // Points both this process and lpadmin, which inherits the environment, at the private
        // socket. It is process-wide, so the skip below and the end of the test unset it again.
        qputenv("CUPS_SERVER", socket.toLocal8Bit());
        const QString out = dir + QStringLiteral("/queue.out");
        // After -p, the -E option enables the queue and lets it accept jobs. No driver is named,
        // so the bytes reach the device unfiltered. If the daemon ended during the wait above,
        // this call fails and the test is skipped.
        const int rc = QProcess::execute(lpadmin, {"-p", "qmraw", "-E", "-v", "file://" + out});
        if (rc != 0) {
            server.kill();
            server.waitForFinished();
            qunsetenv("CUPS_SERVER");
            QSKIP("The private CUPS server refused the raw queue");
        }
        test::editSession([&](Session& edited) { edited.printers.pos = QStringLiteral("qmraw"); });
        OpenCashDrawer();
        // CUPS takes a job before it has printed it, so the output is reopened and compared
        // repeatedly for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT([&] { QFile f(out); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }(),
                                  QByteArray::fromHex("1b700019fa"), 10000);
        server.kill();
        server.waitForFinished();
        qunsetenv("CUPS_SERVER");
    }

    // An unknown queue is a printer that cannot be opened.
    void unknownCupsQueue()
    {
        // The socket does not exist, so the lookup cannot reach a CUPS server already running on
        // the machine and the result does not depend on its queues.
        qputenv("CUPS_SERVER", (m_env->folder() + "/no-server.sock").toLocal8Bit());
        test::editSession([&](Session& edited) { edited.printers.pos = QStringLiteral("no-such-queue"); });
        OpenCashDrawer();
        qunsetenv("CUPS_SERVER");
        QCOMPARE(m_env->messages().texts(), QStringList{"Receipt printer Not Ready"});
    }
};

}  // namespace tst_rawprint

QM_TEST_GUILESS_MAIN(tst_rawprint::TstRawPrint)
#include "tst_rawprint.moc"
