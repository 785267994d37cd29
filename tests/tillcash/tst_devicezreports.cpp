// The fiscal device's Z reports, headless: the day's request and the
// reprint of a range of dates, the ticks that print the report files, the
// give-up, and a fake companion started with an argument list.
#include "core/apperror.h"
#include "core/mainwindow.h"
#include "core/workstation.h"
#include "platform/companion.h"
#include "readingsfixture.h"
#include "testmain.h"
#include "tillcash/devicezreports.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtTest>

namespace tst_devicezreports {

using namespace qm;
using namespace qm::test;
using namespace qm::tillcash;

// The fiscal device's Z reports: a folder of the test stands in for the
// exchange folder; the report files are written by the test or by a fake
// companion program.
class TstDeviceZReports : public QObject {
    Q_OBJECT

    struct Device {
        ReadingsFixture f;
        QString folder;
        QStringList printed;
        bool printerReady = true;
        int armings = 0;
        std::unique_ptr<DeviceZReportWait> wait;

        explicit Device(bool startCompanion = false)
        {
            QDir(f.env.folder()).mkpath("revmax");
            folder = f.env.file("revmax");
            DeviceZReportWait::Hooks hooks;
            hooks.print = [this](const QStringList& lines) {
                if (!printerReady) return false;
                printed << lines.join("|");
                return true;
            };
            hooks.highestTaxRate = [] { return Money::fromWhole(15); };
            hooks.today = [] { return QDate(2026, 12, 1); };
            hooks.arm = [this](bool on) { armings += on ? 1 : 0; };
            wait = std::make_unique<DeviceZReportWait>(fiscal::DeviceSettings{true, folder, startCompanion}, hooks);
        }
        QString file(const QString& name) const { return QDir(folder).filePath(name); }
        void report(int n, const QByteArray& text) const
        {
            QFile out(file(QStringLiteral("QelRevmaxZRead%1.txt").arg(n)));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text);
        }
        QByteArray request() const
        {
            QFile in(file("QelRevmaxRequest.txt"));
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }
    };

private Q_SLOTS:
    // The day's request; report files 1 and 3 at the first tick: two
    // reports printed in order, both deleted, the wait over.
    void reportFilesWithAGap()
    {
        Device d;
        d.report(1, "Z REPORT 1\r\nTOTAL 10.00\r\n");
        d.report(3, "Z REPORT 3\r\n");
        QFile stale(d.file("QelRevmaxResponse.txt"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        d.wait->requestZReport();
        QCOMPARE(d.request(), QByteArray("ZREAD\r\n15.00\r\n01/12/2026\r\n"));
        QVERIFY(!QFile::exists(d.file("QelRevmaxResponse.txt")));
        QVERIFY(d.wait->armed());
        QCOMPARE(d.wait->tick(), DeviceZReportWait::TickResult::Printed);
        QCOMPARE(d.printed, (QStringList{"Z REPORT 1|TOTAL 10.00", "Z REPORT 3"}));
        QVERIFY(!QFile::exists(d.file("QelRevmaxZRead1.txt")));
        QVERIFY(!QFile::exists(d.file("QelRevmaxZRead3.txt")));
        QVERIFY(!d.wait->armed());
    }

    // No file ever comes: the twentieth tick gives up with its message.
    void companionNeverAnswers()
    {
        Device d;
        d.wait->requestZReport();
        for (int i = 1; i < DeviceZReportWait::GiveUpPasses; ++i) QCOMPARE(d.wait->tick(), DeviceZReportWait::TickResult::Waiting);
        QVERIFY(d.wait->armed());
        QCOMPARE(d.wait->tick(), DeviceZReportWait::TickResult::GaveUp);
        QVERIFY(!d.wait->armed());
        QCOMPARE(d.f.env.messages().texts(), QStringList{"Revmax Zreport Reprint Not Responding. Try again"});
        QCOMPARE(d.f.env.messages().titles(), QStringList{"Revmax Error"});
        // A new request waits twenty ticks afresh.
        d.wait->requestZReport();
        QCOMPARE(d.wait->tick(), DeviceZReportWait::TickResult::Waiting);
    }

    // The reprint of two days: stale reports deleted, each day requested
    // once the previous one's reports have printed, then the end message.
    void reprintWalksTheDates()
    {
        Device d;
        d.report(2, "OLD\r\n");
        QVERIFY(d.wait->requestReprint(QDate(2026, 11, 29), QDate(2026, 11, 30)));
        QVERIFY(!QFile::exists(d.file("QelRevmaxZRead2.txt")));
        const QString day1 = QLocale().toString(QDate(2026, 11, 29), QLocale::ShortFormat);
        QCOMPARE(d.request(), "ZREADREPRINT\r\n" + day1.toLatin1() + "\r\n15.00\r\n");
        QCOMPARE(d.wait->tick(), DeviceZReportWait::TickResult::Waiting);
        d.report(1, "DAY 29\r\n");
        QCOMPARE(d.wait->tick(), DeviceZReportWait::TickResult::Printed);
        const QString day2 = QLocale().toString(QDate(2026, 11, 30), QLocale::ShortFormat);
        QCOMPARE(d.request(), "ZREADREPRINT\r\n" + day2.toLatin1() + "\r\n15.00\r\n");
        QVERIFY(d.wait->armed());
        QVERIFY(d.f.env.messages().texts().isEmpty());
        d.report(1, "DAY 30\r\n");
        QCOMPARE(d.wait->tick(), DeviceZReportWait::TickResult::Printed);
        QVERIFY(!d.wait->armed());
        QCOMPARE(d.printed, (QStringList{"DAY 29", "DAY 30"}));
        QCOMPARE(d.f.env.messages().texts(), QStringList{"End of RevMax Zread Printing"});

        // A From date after the To date writes nothing.
        d.f.env.messages().clear();
        QFile::remove(d.file("QelRevmaxRequest.txt"));
        QVERIFY(!d.wait->requestReprint(QDate(2026, 12, 2), QDate(2026, 12, 1)));
        QVERIFY(!QFile::exists(d.file("QelRevmaxRequest.txt")));
        QCOMPARE(d.f.env.messages().texts(), QStringList{"End of RevMax Zread Printing"});
    }

    // A printer that is not ready keeps the report for a later request.
    void printerNotReadyKeepsTheFile()
    {
        Device d;
        d.wait->requestZReport();
        d.report(1, "Z\r\n");
        d.printerReady = false;
        QCOMPARE(d.wait->tick(), DeviceZReportWait::TickResult::PrinterNotReady);
        QVERIFY(QFile::exists(d.file("QelRevmaxZRead1.txt")));
        QVERIFY(!d.wait->armed());
    }

    // The folder must be an existing absolute one; nothing is armed otherwise.
    void folderMustExist_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("relative") << "revmax";
        QTest::newRow("missing") << "/nonexistent/revmax";
        QTest::newRow("empty") << "";
    }
    void folderMustExist()
    {
        QFETCH(QString, folder);
        ReadingsFixture f;
        bool armed = false;
        DeviceZReportWait::Hooks hooks;
        hooks.highestTaxRate = [] { return Money(); };
        hooks.today = [] { return QDate(2026, 12, 1); };
        hooks.arm = [&](bool on) { armed = on; };
        DeviceZReportWait wait(fiscal::DeviceSettings{true, folder, false}, hooks);
        try {
            wait.requestZReport();
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), "76");
        }
        QVERIFY(!armed);
    }

    // A fake companion started with an argument list: it answers by
    // writing the report, which the next tick prints.
    void companionAnswers()
    {
        platform::installCompanionStarter();
        Device d(true);
        QFile script(d.file("QelRevMax.exe"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n[ \"$1\" = 1 ] && printf 'COMPANION Z\\r\\n' > \"$(dirname \"$0\")/QelRevmaxZRead1.txt.part\" && "
                     "mv \"$(dirname \"$0\")/QelRevmaxZRead1.txt.part\" \"$(dirname \"$0\")/QelRevmaxZRead1.txt\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        d.wait->requestZReport();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(d.file("QelRevmaxZRead1.txt")), 10000);
        QCOMPARE(d.wait->tick(), DeviceZReportWait::TickResult::Printed);
        QCOMPARE(d.printed, QStringList{"COMPANION Z"});
        setCompanionStarter({});
    }

    void companionMissingIsAnError()
    {
        platform::installCompanionStarter();
        Device d(true);
        try {
            d.wait->requestZReport();
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), "53");
        }
        QVERIFY(!d.wait->armed());
        QCOMPARE(d.request().left(5), QByteArray("ZREAD"));
        setCompanionStarter({});
    }

    void tillnoSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("start");  // "true", "false" or "error"
        QTest::newRow("case kept") << QByteArray("TILLNO=4\r\nRevMaxFilePath=/srv/Revmax/\r\nREVMAXLOOPONCE=True\r\n") << "/srv/Revmax/"
                                   << "true";
        QTest::newRow("cut to 200, later line wins")
            << QByteArray("REVMAXFILEPATH=/a\r\nREVMAXFILEPATH=/" + QByteArray(250, 'x') + "\r\nREVMAXLOOPONCE=0\r\n")
            << "/" + QString(199, 'x') << "false";
        QTest::newRow("no boolean") << QByteArray("REVMAXLOOPONCE=maybe\r\n") << "" << "error";
    }
    void tillnoSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, folder);
        QFETCH(QString, start);
        ReadingsFixture f;
        f.env.writeFile("Tillno.ini", ini);
        try {
            const TillnoDeviceKeys s = readTillnoDeviceKeys(f.env.file("Tillno.ini"));
            QCOMPARE(s.folder.value_or(QString()), folder);
            QCOMPARE(s.loopOnce ? QString("true") : QString("false"), start);
        } catch (const AppError&) {
            QCOMPARE(QString("error"), start);
        }
    }
};

}  // namespace tst_devicezreports

QM_TEST_GUILESS_MAIN(tst_devicezreports::TstDeviceZReports)
#include "tst_devicezreports.moc"
