// The report catalogue reader, barcode input and sticker barcodes, and the
// branch server file with the server setting it writes.
#include "core/apperror.h"
#include "core/barcodes.h"
#include "core/branchservers.h"
#include "core/dbsettings.h"
#include "core/keyvaluefile.h"
#include "core/reportcatalogue.h"
#include "menutesting.h"
#include "testsupport.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtTest>

namespace tst_mainwindowlogic {

using namespace qm;

// Feeds small catalogues, typed texts, item codes and ini files to the functions under test and
// compares the exact results. QtTest calls a slot whose name ends in _data first, then runs the
// slot of the same name once for each row, and QFETCH reads that row's columns by name. The
// catalogue parsing, barcode input and sticker slots work on values in memory. The others build
// their own TestEnv, write ini files through it and read back what the functions return, leave in
// the file or report in message boxes. The class has no fields, so the default locale set at the
// start is the one thing the slots share through it.
class TstMainWindowLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The default locale is process-wide and QtTest runs this slot before the tests, so a
    // QLocale() made later has a comma between groups and a point for decimals, whatever the
    // machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void catalogueTitles_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("CR LF") << QByteArray("[POS]\r\nDaily,d.rpt\r\nWeekly,w.rpt\r\n[END]\r\n") << "[POS]" << QStringList{"Daily", "Weekly"};
        QTest::newRow("CR alone") << QByteArray("[POS]\rDaily,d.rpt\rWeekly,w.rpt\r[END]\r") << "[POS]" << QStringList{"Daily", "Weekly"};
        // With no carriage return the whole text counts as one line, which is not equal to the
        // header, so the section is never found.
        QTest::newRow("line feed alone ends no line") << QByteArray("[POS]\nDaily,d.rpt\n[END]\n") << "[POS]" << QStringList{};
        QTest::newRow("header in small letters") << QByteArray("[pos]\r\nDaily,d.rpt\r\n[END]\r\n") << "[POS]" << QStringList{};
        QTest::newRow("header with a trailing blank") << QByteArray("[POS] \r\nDaily,d.rpt\r\n[END]\r\n") << "[POS]" << QStringList{};
        // A repeated header adds to the list: reading goes on after the first [END] and takes B
        // from the second [POS], while S under [STOCK] is left out.
        QTest::newRow("header twice") << QByteArray("[POS]\r\nA,a\r\n[END]\r\n[STOCK]\r\nS,s\r\n[END]\r\n[POS]\r\nB,b\r\n[END]\r\n") << "[POS]"
                                      << QStringList{"A", "B"};
        QTest::newRow("end in small letters") << QByteArray("[POS]\r\nA,a\r\n[end]\r\nX,x\r\n") << "[POS]" << QStringList{"A"};
        QTest::newRow("end in mixed letters") << QByteArray("[POS]\r\nA,a\r\n[EnD]\r\nX,x\r\n") << "[POS]" << QStringList{"A"};
        // The end mark has to fill its line exactly, though in any case: with a blank after it the
        // line is passed over like a note and X is still taken.
        QTest::newRow("end with a trailing blank runs on") << QByteArray("[POS]\r\nA,a\r\n[END] \r\nX,x\r\n") << "[POS]" << QStringList{"A", "X"};
        // Another header does not close a section. [STOCK] has no comma, so it gives no title; S
        // is taken, the first [END] stops the reading, and G is not reached.
        QTest::newRow("no end: the next sections too")
            << QByteArray("[POS]\r\nA,a\r\n[STOCK]\r\nS,s\r\n[END]\r\n[GL]\r\nG,g\r\n[END]\r\n") << "[POS]" << QStringList{"A", "S"};
        // One empty title is expected here, which is not the same as the empty list of the rows
        // that find nothing.
        QTest::newRow("entry starting with a comma") << QByteArray("[POS]\r\n,x.rpt\r\n[END]\r\n") << "[POS]" << QStringList{""};
        QTest::newRow("blanks kept in titles") << QByteArray("[POS]\r\n Daily ,d.rpt\r\n[END]\r\n") << "[POS]" << QStringList{" Daily "};
        QTest::newRow("notes and blank lines") << QByteArray("[POS]\r\nnote\r\n\r\nA,a\r\n[END]\r\n") << "[POS]" << QStringList{"A"};
        QTest::newRow("last line without an end") << QByteArray("[POS]\r\nA,a\r\nB,b") << "[POS]" << QStringList{"A", "B"};
        QTest::newRow("entries above the first header") << QByteArray("Top,t.rpt\r\n[POS]\r\nA,a\r\n[END]\r\n") << "[POS]" << QStringList{"A"};
        QTest::newRow("missing section") << QByteArray("[POS]\r\nA,a\r\n[END]\r\n") << "[STOCK]" << QStringList{};
        QTest::newRow("empty section") << QByteArray("[STOCKTAKE]\r\n[END]\r\n") << "[STOCKTAKE]" << QStringList{};
    }
    void catalogueTitles()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(QString, header);
        QFETCH(QStringList, titles);
        // The qm:: is needed: inside the class the plain name finds this slot, which takes no
        // arguments and hides the function under test.
        QCOMPARE(qm::catalogueTitles(catalogue, header), titles);
    }

    void catalogueFile_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::newRow("trailing blanks removed") << "Daily" << "Daily.rpt";
        QTest::newRow("leading blanks kept") << "Weekly" << "  Weekly.rpt";
        // The lookup ignores sections. Shared stands under [STOCK] and again under [POS], and the
        // earlier entry wins.
        QTest::newRow("first in the file, any section") << "Shared" << "First.rpt";
        QTest::newRow("blanks before the comma must match") << " Padded " << "Padded.rpt";
        // Not found is an empty string. QCOMPARE takes a null and an empty QString as equal, so
        // the row does not tell the two apart.
        QTest::newRow("without the blanks: not found") << "Padded" << "";
        QTest::newRow("case counts") << "daily" << "";
        QTest::newRow("above the first header") << "Top" << "Top.rpt";
        // The line is split at its first comma, so "Comma,a,b.rpt" gives the title Comma and the
        // file a,b.rpt.
        QTest::newRow("commas in the file name") << "Comma" << "a,b.rpt";
        QTest::newRow("missing") << "Nothing" << "";
    }
    void catalogueFile()
    {
        QFETCH(QString, title);
        QFETCH(QString, file);
        const QByteArray catalogue = "Top,Top.rpt\r\n[STOCK]\r\nShared,First.rpt\r\n[END]\r\n[POS]\r\nDaily,Daily.rpt   \r\n"
                                     "Weekly,  Weekly.rpt\r\n Padded ,Padded.rpt\r\nShared,Second.rpt\r\nComma,a,b.rpt\r\n[END]\r\n";
        QCOMPARE(qm::catalogueFile(catalogue, title), file);
    }

    void GetReportSettingReadsTheFile()
    {
        test::TestEnv env({}, test::DbUse::SharedReadOnly);  // files alone: no database work
        QCOMPARE(GetReportSetting("Daily"), QString());
        QCOMPARE(env.messages().boxes.size(), 1);  // no catalogue: the standard error box
        QCOMPARE(env.messages().boxes.first().title, QStringLiteral("Application Error"));
        // The box from the first call is dropped here, so that the last check speaks for the
        // second call alone.
        env.messages().clear();
        env.writeFile("QuillomartReports.ini", "[POS]\r\nDaily,Daily.rpt  \r\n[END]\r\n");
        QCOMPARE(GetReportSetting("Daily"), QStringLiteral("Daily.rpt"));
        QVERIFY(env.messages().boxes.isEmpty());
    }

    void unreadableCatalogueKeepsTheList()
    {
        test::TestEnv env({}, test::DbUse::SharedReadOnly);  // files alone: no database work
        test::ControlsScope scope;
        // A folder under the catalogue's name passes a test for existence but fails to open for
        // reading, which reaches the read error and not the missing file.
        QVERIFY(QDir(env.folder()).mkdir("QuillomartReports.ini"));  // exists, but cannot be read as a file
        QCOMPARE(reportTitles("[POS]", "Reports Error"), QStringList());
        QCOMPARE(env.messages().boxes.size(), 1);
        // The title is the standard one, not the "Reports Error" handed to reportTitles.
        QCOMPARE(env.messages().boxes.first().title, QStringLiteral("Application Error"));
        QVERIFY(scope.controls->log.isEmpty());
    }

    void barcodeInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("barcode");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("EAN-13 with blanks") << "  4006381333931  " << true << "4006381333931";
        QTest::newRow("six digits") << "123456" << false << "123456";
        QTest::newRow("seven digits") << "1234567" << true << "1234567";
        QTest::newRow("a letter") << "123A567" << false << "123A567";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("blanks only") << "       " << false << "";
        // The blanks go before the length is counted: eight characters as typed, six after
        // trimming, one short of the seven needed.
        QTest::newRow("six digits padded to eight") << " 123456 " << false << "123456";
        QTest::newRow("sign") << "-1234567" << true << "-1234567";
        QTest::newRow("group separators") << "1,234,567" << true << "1,234,567";
        QTest::newRow("decimal") << "12345.67" << true << "12345.67";
        // Length is counted in characters, not digits: this text has five digits but is seven
        // characters long and reads as one number.
        QTest::newRow("exponent") << "1.50e10" << true << "1.50e10";
        QTest::newRow("two decimal points") << "1.2.3.45" << false << "1.2.3.45";
        // Thirty digits are far beyond a 64-bit integer, so the test for a number must not depend
        // on an integer conversion, and the text must come back digit for digit.
        QTest::newRow("thirty digits") << "123456789012345678901234567890" << true << "123456789012345678901234567890";
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661\u0662\u0663\u0664\u0665\u0666\u0667") << false
                                             << QString::fromUtf8("\u0661\u0662\u0663\u0664\u0665\u0666\u0667");
    }
    void barcodeInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, barcode);
        QFETCH(QString, trimmed);
        // The call also trims its argument in place, so it has to run before the comparison of
        // text below.
        QCOMPARE(IsBarcodeInput(text), barcode);
        QCOMPARE(text, trimmed);
    }

    // The rows show four pieces: 20, the first three digits of the code, the code padded to seven,
    // and up to three digits from the third one on, both short pieces padded with zeros to three.
    // 1234 gives 20, 123, 0001234, 034. Codes of one or two digits take their last digit for the
    // final piece: 10 ends in 000 and 5 in 005.
    void stickerBarcode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("barcode");
        QTest::newRow("1234") << 1234 << "201230001234034";
        QTest::newRow("98765") << 98765 << "209870098765765";
        QTest::newRow("1234567") << 1234567 << "201231234567345";
        QTest::newRow("10") << 10 << "200100000010000";
        QTest::newRow("5") << 5 << "200050000005005";
        QTest::newRow("9999999") << 9999999 << "209999999999999";
        // Padding never cuts: an eight-digit code is kept whole in the middle, which makes the
        // barcode 16 digits long instead of 15.
        QTest::newRow("eight digits") << 12345678 << "2012312345678345";
    }
    void stickerBarcode()
    {
        QFETCH(int, code);
        QFETCH(QString, barcode);
        QCOMPARE(MakeStickerBarcode(code), barcode);
        // mid counts from 0, so 5 is the sixth character. Longer codes are left out because seven
        // characters cannot hold them: 12345678 would read back as 1234567.
        if (code <= 9999999) QCOMPARE(MakeStickerBarcode(code).mid(5, 7).toInt(), code);  // positions 6 to 12
    }

    void branchServerFile_data()
    {
        QTest::addColumn<QByteArray>("file");  // empty: no file
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("branches");  // BRANCH=SERVER
        QTest::addColumn<bool>("fails");
        QTest::newRow("no file") << QByteArray() << "11" << QStringList{} << false;
        QTest::newRow("version and branches") << QByteArray("WINDOWSVERSION=6\r\nnorth=srv-north\r\nSouth=Db-South\r\n") << "6"
                                              << QStringList{"NORTH=SRV-NORTH", "SOUTH=DB-SOUTH"} << false;
        // The first line is used up as the version line whatever its key, so north is lost and the
        // version stays at the default 11.
        QTest::newRow("first line a branch") << QByteArray("north=srv-north\r\nsouth=srv-south\r\n") << "11" << QStringList{"SOUTH=SRV-SOUTH"}
                                             << false;
        QTest::newRow("version not a number") << QByteArray("WINDOWSVERSION=ten\r\neast=e\r\n") << "11" << QStringList{"EAST=E"} << false;
        // The split is at the first =, so the server keeps the second one: HOST=1.
        QTest::newRow("server with = in it") << QByteArray("WINDOWSVERSION=10\r\nwest=host=1\r\n") << "10" << QStringList{"WEST=HOST=1"} << false;
        // Reading stops with an error at the bad line: north, read before it, stays in the setup,
        // and south after it is never reached.
        QTest::newRow("line without =") << QByteArray("WINDOWSVERSION=10\r\nnorth=n\r\nbroken\r\nsouth=s\r\n") << "10" << QStringList{"NORTH=N"}
                                        << true;
    }
    void branchServerFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, version);
        QFETCH(QStringList, branches);
        QFETCH(bool, fails);
        test::TestEnv env({}, test::DbUse::SharedReadOnly);  // files alone: no database work
        if (!file.isEmpty()) env.writeFile("BranchServerSetup.ini", file);
        // Declared outside the try, so that what was read before an error can still be compared
        // afterwards.
        BranchServerSetup setup;
        bool failed = false;
        try {
            readBranchServerSetup(setup);
        } catch (const AppError& e) {
            failed = true;
            QCOMPARE(e.number(), QStringLiteral("5"));
        }
        QCOMPARE(failed, fails);
        QCOMPARE(setup.windowsVersion, version);
        QStringList got;
        for (const BranchServer& b : setup.branches) got << b.branch + "=" + b.server;
        // Lists are compared in order, so the branches must come out in the order of the file.
        QCOMPARE(got, branches);
    }

    void branchServerWrittenIntoTheSettings()
    {
        test::TestEnv env({}, test::DbUse::SharedReadOnly);  // files alone: no database work
        env.writeFile("Database.ini", "DRIVER=QPSQL\r\nDATABASE=shop\r\nSERVER=old-host\r\nPORT=5432\r\nUID=till\r\nPWD=s3cret\r\n");
        setBranchServer("SRV-NORTH");
        // The whole file is compared, so the other keys, their order and the line ends must
        // survive the change of server.
        QCOMPARE(env.readFile("Database.ini"),
                 QByteArray("DRIVER=QPSQL\r\nDATABASE=shop\r\nSERVER=SRV-NORTH\r\nPORT=5432\r\nUID=till\r\nPWD=s3cret\r\n"));
        const DbSettings s = DbSettings::load();
        QCOMPARE(s.server, QStringLiteral("SRV-NORTH"));
        QCOMPARE(s.password, QStringLiteral("s3cret"));
        QCOMPARE(s.port, 5432);
        // The file holds the database password, so neither the group nor other users may have the
        // read bit after the write; the masked result must be empty.
        QCOMPARE(QFile::permissions(env.file("Database.ini")) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        // A file without the key gets it; no file gets the defaults with it.
        env.writeFile("Database.ini", "DRIVER=QPSQL\r\n");
        setBranchServer("SRV-SOUTH");
        QCOMPARE(env.readFile("Database.ini"), QByteArray("DRIVER=QPSQL\r\nSERVER=SRV-SOUTH\r\n"));
        // Removed so that the next call starts with no file and has to create one.
        QFile::remove(env.file("Database.ini"));
        setBranchServer("SRV-EAST");
        QCOMPARE(DbSettings::load().server, QStringLiteral("SRV-EAST"));
        // The driver was QPSQL in the file just removed, so QSQLITE shows that the new settings
        // come from the defaults and not from the earlier file.
        QCOMPARE(DbSettings::load().driver, QStringLiteral("QSQLITE"));
    }
};

}  // namespace tst_mainwindowlogic

QM_TEST_GUILESS_MAIN(tst_mainwindowlogic::TstMainWindowLogic)
#include "tst_mainwindowlogic.moc"
