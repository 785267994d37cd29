// The system setup: the SETUP row and the workstation files it writes (byte
// for byte), its checks, the keys of the files it does not own, and the
// window driven through its widgets.
#include "core/globals.h"
#include "core/printersettings.h"
#include "core/session.h"
#include "core/workstation.h"
#include "reference/referenceschema.h"
#include "reference/systemsetup.h"
#include "reference/ui/frmsystemsetup.h"
#include "testsupport.h"
#include "testmain.h"

#include <QDir>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_systemsetup {

using namespace qm;
using reference::SetupField;
using reference::SetupForm;
using reference::SystemSetup;

// Builds a form that passes the checks of a save, so a test can spoil one field and know that
// field caused the outcome. The till values carry stray blanks and small letters, which lets a
// save show which of them it trims and upper-cases.
SetupForm sampleForm()
{
    SetupForm f;
    // Gives each check column an explicit false first, so a box not set to true below still has an
    // entry in the map; the saved PRINTGRNS of 0 is one of these.
    for (const auto& field : SystemSetup::fields()) {
        if (field.kind == reference::SetupColumn::CheckOneZero || field.kind == reference::SetupColumn::CheckTrueFalse)
            f.checks[field.field] = false;
    }
    f.checks[SetupField::SeekAuthorization] = true;
    f.checks[SetupField::PoleDisplay] = true;
    f.checks[SetupField::RoundOffPrices] = true;
    // The two copy counts differ, 2 for invoices and 3 for receipts, so a mix-up of their columns
    // would show in the saved row.
    f.texts = {{SetupField::InvoiceCopies, "2"},          {SetupField::DispensaryCode, "qel2871"}, {SetupField::DispensarySectionId, "4"},
               {SetupField::MixtureProductCode, "12"}, {SetupField::BackupLocation, "/srv/backup"}, {SetupField::ReceiptCopies, "3"},
               {SetupField::PasswordExpiryDays, "45"}, {SetupField::CurrencySymbol, "$"}};
    // Filled by position, in the order the file lines come out: till number, two fiscal ports,
    // baud rate, two printer types, the RevMax flag and its folder. A member added in the middle
    // of the struct would shift the values after it.
    f.till = {" 3a ", "com1 ", "0", "9600", " 1", "2 ", true, "c:\\RevMax\\Out\\"};
    // By position too: receipt printer, 80 columns, 32 columns, label printer.
    f.printers = {"Epson_TM", true, false, "zebra"};
    return f;
}

// Qt runs each private slot as a test, and a slot ending in _data supplies the rows for the slot
// it is named after. Each test builds its own TestEnv and prepares there the files and settings it
// needs, so a test should not count on what another one wrote.
class TstSystemSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Goes round twice: a form is saved and compared with the row and both files, then read back
    // and saved again. The second pass shows that the readers understand what the save writes.
    void writesRowAndFiles()
    {
        test::TestEnv env({reference::schemaModule()});
        // TRANSDATE is compared to the second further down, which works only with a fixed clock.
        Clock::setFixed(QDateTime(QDate(2026, 5, 4), QTime(10, 11, 12)));
        SetupForm f = sampleForm();
        QCOMPARE(SystemSetup::save(env.db(), f, 7).result, SystemSetup::SaveResult::Saved);
        QCOMPARE(env.messages().texts(), QStringList{"Settings Saved"});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("System Settings"));
        QCOMPARE(env.messages().boxes[0].icon, MsgIcon::Information);
        // The till number " 3a " becomes 3A and "com1 " becomes COM1, but the printer types " 1"
        // and "2 " go out with their blanks. Flags are written as True or False, and each line
        // ends in CR LF, the last one included.
        QCOMPARE(env.readFile("Tillno.ini"),
                 QByteArray("Tillno=3A\r\nFISCALPORT=COM1\r\nFISCALPORT2=0\r\nBAUDRATE=9600\r\nPRINTERTYPEID= 1\r\n"
                            "PRINTER2TYPEID=2 \r\nISREVMAX=True\r\nREVMAXFILEPATH=c:\\RevMax\\Out\\\r\n"));
        QCOMPARE(env.readFile("Printers.ini"), QByteArray("POSPRINTER=Epson_TM\r\nIS80COLPRN=True\r\nIS32COLPRN=False\r\nLABELPRINTER=zebra\r\n"));
        // The checks below read the values by their position in this column list, so a new column
        // belongs at the end or the indexes must move with it.
        const auto row = env.db().firstRow(
            "SELECT SEEKAUTHORIZATION, USEPOLEDISPLAY, ROUNDOFFPRICE, PRINTGRNS, ACCINVCOPIES, ACCRECEIPTCOPIES, PROFESSIONALCODE, "
            "DISPENSARYSECTIONID, MIXTUREPRODCODE, BUP_PATH, PASSWORDEXPIRYDAYS, CURRENCYSYMBOL, USERID, TRANSDATE, "
            "AUTHORIZEDSTELSEWHERE FROM SETUP");
        QVERIFY(row);
        QCOMPARE(row->value(0).toInt(), 1);
        QCOMPARE(row->value(1).toInt(), 1);
        QCOMPARE(row->value(2).toInt(), 1);
        QCOMPARE(row->value(3).toInt(), 0);
        QCOMPARE(row->value(4).toInt(), 2);
        QCOMPARE(row->value(5).toInt(), 3);
        QCOMPARE(row->value(6).toString(), QStringLiteral("qel2871"));
        QCOMPARE(row->value(7).toInt(), 4);
        QCOMPARE(row->value(8).toInt(), 12);
        QCOMPARE(row->value(9).toString(), QStringLiteral("/srv/backup"));
        QCOMPARE(row->value(10).toInt(), 45);
        QCOMPARE(row->value(11).toString(), QStringLiteral("$"));
        // The 7 is the user id handed to the save, not a value of the form.
        QCOMPARE(row->value(12).toInt(), 7);
        QCOMPARE(row->value(13).toDateTime(), QDateTime(QDate(2026, 5, 4), QTime(10, 11, 12)));
        QCOMPARE(row->value(14).toInt(), 1);  // a column the window does not own

        // Read back as the window reads them and saved again: the same files.
        SetupForm again;
        // Fills only the part of the form that comes from the row. The till and printer parts live
        // in the files and are read separately below.
        QVERIFY(SystemSetup::loadSetup(env.db(), again));
        QCOMPARE(again.texts.value(SetupField::DispensaryCode), QStringLiteral("qel2871"));
        QCOMPARE(again.checks.value(SetupField::PoleDisplay), true);
        QCOMPARE(again.checks.value(SetupField::PrintGrns), false);
        again.till = SystemSetup::readTillFile(env.file("Tillno.ini"));
        again.printers = SystemSetup::readPrintersFile(env.file("Printers.ini"));
        QCOMPARE(again.till.tillNo, QStringLiteral("3A"));
        // The file holds " 1" after the first save; reading it drops the blank.
        QCOMPARE(again.till.printerType, QStringLiteral("1"));
        QVERIFY(again.till.isRevMax);
        QCOMPARE(again.printers.posPrinter, QStringLiteral("Epson_TM"));
        QVERIFY(again.printers.is80Col);
        QVERIFY(!again.printers.is32Col);
        SystemSetup::save(env.db(), again, 7);
        // Differs from the first save in the two printer type lines only, as the reader trimmed
        // them: "PRINTERTYPEID= 1" is now "PRINTERTYPEID=1", and the "2 " has lost its blank as
        // well.
        QCOMPARE(env.readFile("Tillno.ini"),
                 QByteArray("Tillno=3A\r\nFISCALPORT=COM1\r\nFISCALPORT2=0\r\nBAUDRATE=9600\r\nPRINTERTYPEID=1\r\n"
                            "PRINTER2TYPEID=2\r\nISREVMAX=True\r\nREVMAXFILEPATH=c:\\RevMax\\Out\\\r\n"));
        QCOMPARE(env.readFile("Printers.ini"), QByteArray("POSPRINTER=Epson_TM\r\nIS80COLPRN=True\r\nIS32COLPRN=False\r\nLABELPRINTER=zebra\r\n"));
    }

    // Keys that other parts of the program read and that the window does not
    // show stay in the files, after the window's own lines.
    void keepsKeysItDoesNotOwn()
    {
        test::TestEnv env({reference::schemaModule()});
        // Mixes one key the window owns, TILLNO in another letter case, with three it does not own
        // and a line without an equals sign.
        env.writeFile("TILLNO.INI", "stocklocationid=4\r\nTILLNO=9\r\nQEL-EFT-TERMINALID=T77\r\nnot a setting\r\nREVMAXSERIALNO=SN1\r\n");
        env.writeFile("Printers.ini", "GRAPHICTILLPRINTER=True\r\nPOSPRINTER=OLD\r\nPRINTFONTSIZEAMPLIFIER=2\r\n");
        SetupForm f = sampleForm();
        SystemSetup::save(env.db(), f, 1);
        // Needs a file system that tells letter cases apart; on one that does not, Tillno.ini
        // would be found under the name TILLNO.INI.
        QVERIFY(!QFile::exists(env.file("Tillno.ini")));  // the file keeps its name on disk
        // The old TILLNO=9 is matched whatever its case and replaced by Tillno=3A, not kept as a
        // second line. The three foreign keys follow in their old order and spelling, and the line
        // that is not a setting is dropped.
        QCOMPARE(env.readFile("TILLNO.INI"),
                 QByteArray("Tillno=3A\r\nFISCALPORT=COM1\r\nFISCALPORT2=0\r\nBAUDRATE=9600\r\nPRINTERTYPEID= 1\r\n"
                            "PRINTER2TYPEID=2 \r\nISREVMAX=True\r\nREVMAXFILEPATH=c:\\RevMax\\Out\\\r\n"
                            "stocklocationid=4\r\nQEL-EFT-TERMINALID=T77\r\nREVMAXSERIALNO=SN1\r\n"));
        // GRAPHICTILLPRINTER stood before POSPRINTER in the old file and now comes after the
        // window's four lines.
        QCOMPARE(env.readFile("Printers.ini"), QByteArray("POSPRINTER=Epson_TM\r\nIS80COLPRN=True\r\nIS32COLPRN=False\r\nLABELPRINTER=zebra\r\n"
                                                          "GRAPHICTILLPRINTER=True\r\nPRINTFONTSIZEAMPLIFIER=2\r\n"));
    }

    // The reader finds a value by its key, not by its line, so files edited by hand in another
    // order still load.
    void readsKeysInAnyOrderAndCase()
    {
        test::TestEnv env({reference::schemaModule()});
        env.writeFile("Tillno.ini", "isrevmax=1\r\nrevmaxfilepath= d:\\dev\\ \r\nBaudRate=19200\r\ntillno=004\r\nPrinterTypeId=3\r\n");
        const auto t = SystemSetup::readTillFile(env.file("Tillno.ini"));
        // The till number is text: its leading zeros survive.
        QCOMPARE(t.tillNo, QStringLiteral("004"));
        QCOMPARE(t.baudRate, QStringLiteral("19200"));
        QCOMPARE(t.printerType, QStringLiteral("3"));
        // A flag written as 1 counts as set, just like the True that the save writes.
        QVERIFY(t.isRevMax);
        QCOMPARE(t.revMaxPath, QStringLiteral(" d:\\dev\\ "));  // a folder as written
        // A key that is missing from the file reads as an empty string and raises no error.
        QCOMPARE(t.fiscalPort, QString());
    }

    // What names a file, a folder or a print queue is shown and saved as
    // written, letter case and length, by a save that changes nothing: the
    // receipt and label printers, the fiscal device's folder, and the keys of
    // printers and folders the window carries over; the till number and the
    // fiscal ports keep their rules (trimmed, upper-cased).
    void foldersAndPrintersKeptAsWritten_data()
    {
        QTest::addColumn<QString>("posPrinter");
        QTest::addColumn<QString>("labelPrinter");
        QTest::addColumn<QString>("deviceFolder");
        QTest::newRow("long file paths in mixed case")
            << "file:/home/Shop/.local/share/Quillomart/Slips/Till-One/Receipts.prn"
            << "file:/home/Shop/.local/share/Quillomart/Labels/Zebra-GK420d/Shelf Labels.prn" << "/home/Shop/RevMax/Exchange/Out/";
        QTest::newRow("queue names") << "Epson_TM-T88V" << "Zebra_GK420d" << "/mnt/RevMax/";
        // The folder is 200 characters long: 5 for "/Dev/", 194 letters and the closing slash.
        // This row also covers an empty label printer.
        QTest::newRow("a folder as long as the till reads") << "file:/x/y.prn" << "" << "/Dev/" + QString(194, 'a') + "/";
    }
    void foldersAndPrintersKeptAsWritten()
    {
        QFETCH(QString, posPrinter);
        QFETCH(QString, labelPrinter);
        QFETCH(QString, deviceFolder);
        test::TestEnv env({reference::schemaModule()});
        // Already laid out as a save writes it, with the window's keys first in their fixed order
        // and spelling and the foreign keys after them. Only then can a save that changes nothing
        // be expected to give back the same bytes.
        const QByteArray till = "Tillno=1\r\nFISCALPORT=COM1\r\nFISCALPORT2=0\r\nBAUDRATE=9600\r\nPRINTERTYPEID=1\r\nPRINTER2TYPEID=\r\n"
                                "ISREVMAX=True\r\nREVMAXFILEPATH=" + deviceFolder.toLatin1() +
                                "\r\nSTOCKLOCATIONID=1\r\nEXPORTFOLDER=/home/Shop/Export\r\nREMOVABLEDRIVE=/media/Shop/USB Stick\r\n";
        const QByteArray printers = "POSPRINTER=" + posPrinter.toLatin1() + "\r\nIS80COLPRN=False\r\nIS32COLPRN=False\r\nLABELPRINTER=" +
                                    labelPrinter.toLatin1() +
                                    "\r\nBARCODEPRINTER=Zebra_Barcodes\r\nDEFAULTPRINTER=file:/home/Shop/Default.prn\r\n"
                                    "REPORTPRINTER=pdf:/home/Shop/Printouts\r\n";
        env.writeFile("Tillno.ini", till);
        env.writeFile("Printers.ini", printers);
        test::editSession([&](Session& edited) { edited.user.id = 1; });
        reference::frmSystemSetup w;
        w.show();
        // A box here would mean that the load failed, and the comparisons below would then look at
        // boxes that were never filled.
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(w.findChild<QLineEdit*>("txtPrinterName")->text(), posPrinter);
        QCOMPARE(w.findChild<QLineEdit*>("txtLabelPrn")->text(), labelPrinter);
        QCOMPARE(w.findChild<QLineEdit*>("txtRevMaxPath")->text(), deviceFolder);
        // No box has been edited, so a difference in the files can come only from loading or
        // saving them.
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Settings Saved"});
        QCOMPARE(env.readFile("Tillno.ini"), till);
        QCOMPARE(env.readFile("Printers.ini"), printers);
        // What the till reads from them at its next login.
        QCOMPARE(workstationDeviceKeys().folder, deviceFolder);
        SessionPrinters read;
        // Reads through the loader in core, not through readPrintersFile, so the key names and
        // values written by the window are also tested against the code that uses them.
        LoadPrinterSettings(&read);
        QCOMPARE(read.pos, posPrinter);
        QCOMPARE(read.label, labelPrinter);
    }

    // Each row replaces three texts of the sample form. An empty message stands for a successful
    // save, and mixtureAfter is the text the form holds after the call, since the save may change
    // it.
    void checks_data()
    {
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("mixture");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("message");  // empty: saved
        // For a row that saves, the -1 is only a filler: the test compares the focus in the
        // refused case alone.
        QTest::addColumn<int>("focus");        // -1: none
        QTest::addColumn<QString>("mixtureAfter");
        QTest::newRow("copies -1") << "-1" << "12" << "1" << "Invalid Number of Copies" << int(SetupField::InvoiceCopies) << "12";
        QTest::newRow("copies letters") << "two" << "12" << "1" << "Invalid Number of Copies" << int(SetupField::InvoiceCopies) << "12";
        // With the -1 row this fixes the lower bound: no copies at all is accepted, one below it
        // is refused.
        QTest::newRow("copies 0") << "0" << "12" << "1" << "" << -1 << "12";
        // The section is checked whatever the mixture's code held.
        QTest::newRow("mixture letters, section letters") << "1" << "abc" << "xyz" << "Invalid Dispensary Department ID"
                                                          << int(SetupField::DispensarySectionId) << "0";
        // Letters in the mixture's code are no error; the save turns them into 0 and goes on.
        QTest::newRow("mixture letters") << "1" << "abc" << "2" << "" << -1 << "0";
        QTest::newRow("section letters") << "1" << "12" << "x1" << "Invalid Dispensary Department ID" << int(SetupField::DispensarySectionId) << "12";
        // An empty section id is allowed, while one with a letter in it is refused.
        QTest::newRow("section empty") << "1" << "12" << "" << "" << -1 << "12";
        // A scan, or a number beyond what the box holds, in its words.
        QTest::newRow("copies a scan") << "2000000000268" << "12" << "1" << "Copies for Account Invoice must not be above 999,999"
                                       << int(SetupField::InvoiceCopies) << "12";
        // A number that is too large is treated differently from letters: it is refused with a
        // message and stays in the form as typed, where "abc" would have become 0.
        QTest::newRow("mixture a scan") << "1" << "6001234567890" << "1" << "Mixture Prod Code must not be above 999,999,999"
                                        << int(SetupField::MixtureProductCode) << "6001234567890";
        // Has more digits than a 64-bit integer can hold, yet is still reported as above the limit
        // and not as an invalid id.
        QTest::newRow("section over-long") << "1" << "12" << "99999999999999999999999" << "Disp Section ID must not be above 999,999,999"
                                           << int(SetupField::DispensarySectionId) << "12";
        QTest::newRow("copies over-long") << "99999999999999999999999" << "12" << "1" << "Copies for Account Invoice must not be above 999,999"
                                          << int(SetupField::InvoiceCopies) << "12";
    }
    void checks()
    {
        QFETCH(QString, copies);
        QFETCH(QString, mixture);
        QFETCH(QString, section);
        QFETCH(QString, message);
        QFETCH(int, focus);
        QFETCH(QString, mixtureAfter);
        test::TestEnv env({reference::schemaModule()});
        // The other fields keep the sample's valid values, so the message can come only from the
        // three texts set below.
        SetupForm f = sampleForm();
        f.texts[SetupField::InvoiceCopies] = copies;
        f.texts[SetupField::MixtureProductCode] = mixture;
        f.texts[SetupField::DispensarySectionId] = section;
        if (message == "13") {
            QVERIFY_THROWS_EXCEPTION(AppError, SystemSetup::save(env.db(), f, 1));
            QCOMPARE(f.texts.value(SetupField::MixtureProductCode), mixtureAfter);
            QVERIFY(env.messages().boxes.isEmpty());
            QVERIFY(!QFile::exists(env.file("Tillno.ini")));
            return;
        }
        // The form is passed as a variable because the save writes into it. The mixture's code is
        // therefore compared after the call, for saved and refused rows alike: a refused section
        // id still leaves "abc" turned into 0.
        const auto outcome = SystemSetup::save(env.db(), f, 1);
        QCOMPARE(f.texts.value(SetupField::MixtureProductCode), mixtureAfter);
        if (message.isEmpty()) {
            QCOMPARE(outcome.result, SystemSetup::SaveResult::Saved);
            QCOMPARE(env.messages().texts(), QStringList{"Settings Saved"});
            QVERIFY(QFile::exists(env.file("Tillno.ini")));
        } else {
            QCOMPARE(outcome.result, SystemSetup::SaveResult::Invalid);
            // The outcome names the field at fault; the window uses this to put the cursor into
            // the right box.
            QCOMPARE(outcome.focus, std::optional<SetupField>(SetupField(focus)));
            QCOMPARE(env.messages().texts(), QStringList{message});
            QCOMPARE(env.messages().boxes[0].title, QStringLiteral("System Settings Error"));
            QCOMPARE(env.messages().boxes[0].icon, MsgIcon::Warning);
            // No till file existed beforehand, so its absence shows that a refused save stopped
            // before writing it.
            QVERIFY(!QFile::exists(env.file("Tillno.ini")));
            // 1 is the count the row starts with.
            QCOMPARE(env.db().scalar("SELECT ACCINVCOPIES FROM SETUP").toInt(), 1);
        }
    }

    // The files are written only once the row is saved: a value the row cannot
    // take, or a missing row, leaves the workstation's files as they were.
    void filesFollowTheRow()
    {
        test::TestEnv env({reference::schemaModule()});
        // A file from before the save. The sample form would replace it with Tillno=3A and seven
        // more lines, so any write would be noticed.
        env.writeFile("Tillno.ini", "TILLNO=1\r\n");
        SetupForm f = sampleForm();
        f.texts[SetupField::ReceiptCopies] = "three";
        const auto refused = SystemSetup::save(env.db(), f, 1);
        QCOMPARE(refused.result, SystemSetup::SaveResult::Invalid);
        // Both copy boxes share the message "Invalid Number of Copies", so only the focus tells
        // that the receipts are meant.
        QCOMPARE(refused.focus, std::optional<SetupField>(SetupField::ReceiptCopies));
        QCOMPARE(env.messages().texts(), QStringList{"Invalid Number of Copies"});
        // The first fault has to be put right, or the save would report it again and not reach the
        // expiry days.
        f.texts[SetupField::ReceiptCopies] = "1";
        f.texts[SetupField::PasswordExpiryDays] = "2000000000268";
        // The message list grows with each box, so it is emptied before each save whose messages
        // are compared as a whole.
        env.messages().clear();
        QCOMPARE(SystemSetup::save(env.db(), f, 1).focus, std::optional<SetupField>(SetupField::PasswordExpiryDays));
        QCOMPARE(env.messages().texts(), QStringList{"Password Expiry Days must not be above 9,999"});
        QCOMPARE(env.readFile("Tillno.ini"), QByteArray("TILLNO=1\r\n"));
        // The invoice copies of 2 were valid, but one refused field keeps the whole row from being
        // written.
        QCOMPARE(env.db().scalar("SELECT ACCINVCOPIES FROM SETUP").toInt(), 1);

        env.db().execute("DELETE FROM SETUP");
        env.messages().clear();
        // Starts from a fresh sample, because the form still holds the refused expiry days and
        // would be stopped before the missing row is noticed.
        f = sampleForm();
        QCOMPARE(SystemSetup::save(env.db(), f, 1).result, SystemSetup::SaveResult::NoSetupRow);
        QCOMPARE(env.messages().texts(), QStringList{"Record not found"});
        QCOMPARE(env.readFile("Tillno.ini"), QByteArray("TILLNO=1\r\n"));
        QVERIFY(!QFile::exists(env.file("Printers.ini")));
    }

    // One window goes through loading, a good save and two refused ones. The steps build on each
    // other: what an earlier step leaves in the boxes is part of the next save.
    void window()
    {
        test::TestEnv env({reference::schemaModule()});
        env.writeFile("Tillno.ini", "TILLNO=2\r\nSTOCKLOCATIONID=3\r\nISREVMAX=false\r\n");
        env.writeFile("Printers.ini", "POSPRINTER=receipt\r\nIS32COLPRN=1\r\n");
        // Two values a plain reading could get wrong: the NULL expiry days must show as 0, and the
        // 3, neither 0 nor 1, must still tick its box.
        env.db().execute("UPDATE SETUP SET PASSWORDEXPIRYDAYS = NULL, PROFESSIONALCODE = 'P1', USEFOREXFACTOR = 3");
        // The 5 is found again in USERID once the window has saved.
        test::editSession([&](Session& edited) { edited.user.id = 5; });
        reference::frmSystemSetup w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("System Setup"));
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(w.findChild<QLineEdit*>("txtPasswordExpiryDays")->text(), QStringLiteral("0"));
        QCOMPARE(w.findChild<QLineEdit*>("txtDispensaryCode")->text(), QStringLiteral("P1"));
        QVERIFY(w.findChild<QCheckBox*>("cheUseForex")->isChecked());
        QCOMPARE(w.findChild<QLineEdit*>("txtTillNo")->text(), QStringLiteral("2"));
        QCOMPARE(w.findChild<QLineEdit*>("txtPrinterName")->text(), QStringLiteral("receipt"));
        QVERIFY(w.findChild<QCheckBox*>("che32ColPrinter")->isChecked());
        QVERIFY(!w.findChild<QCheckBox*>("cheIsRevMax")->isChecked());

        auto* till = w.findChild<QLineEdit*>("txtTillNo");
        till->clear();
        QTest::keyClicks(till, "7");
        QTest::mouseClick(w.findChild<QCheckBox*>("chePrintOn80Col"), Qt::LeftButton);
        // Unlike a copy count, expiry days that are not a number are not refused: they are saved
        // as 0, and the box shows the 0 as well.
        w.findChild<QLineEdit*>("txtPasswordExpiryDays")->setText("soon");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Settings Saved"});
        QCOMPARE(w.findChild<QLineEdit*>("txtPasswordExpiryDays")->text(), QStringLiteral("0"));
        // Keys the old file did not have are written with empty values, the lower-case false comes
        // back as False, and the foreign STOCKLOCATIONID moves behind the window's lines.
        QCOMPARE(env.readFile("Tillno.ini"),
                 QByteArray("Tillno=7\r\nFISCALPORT=\r\nFISCALPORT2=\r\nBAUDRATE=\r\nPRINTERTYPEID=\r\nPRINTER2TYPEID=\r\n"
                            "ISREVMAX=False\r\nREVMAXFILEPATH=\r\nSTOCKLOCATIONID=3\r\n"));
        // The first True comes from the click above, the second from the 1 that the file held.
        QCOMPARE(env.readFile("Printers.ini"), QByteArray("POSPRINTER=receipt\r\nIS80COLPRN=True\r\nIS32COLPRN=True\r\nLABELPRINTER=\r\n"));
        QCOMPARE(env.db().scalar("SELECT USERID FROM SETUP").toInt(), 5);
        QCOMPARE(env.db().scalar("SELECT PASSWORDEXPIRYDAYS FROM SETUP").toInt(), 0);

        env.messages().clear();
        w.findChild<QLineEdit*>("txtCopies")->setText("-1");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Invalid Number of Copies"});
        // The refused text is selected, so the next figure typed replaces it.
        QCOMPARE(w.findChild<QLineEdit*>("txtCopies")->selectedText(), QStringLiteral("-1"));
        // Asks the window for its focus child, which Qt remembers even while the window is not the
        // active one; hasFocus on the box would need an active window.
        QCOMPARE(w.focusWidget(), w.findChild<QLineEdit*>("txtCopies"));

        // A refused section id: its own box gets the focus, its text selected.
        env.messages().clear();
        // The copies are made valid again first, as otherwise their message would come up in place
        // of the section's.
        w.findChild<QLineEdit*>("txtCopies")->setText("1");
        w.findChild<QLineEdit*>("txtDispenseSectionID")->setText("x1");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Invalid Dispensary Department ID"});
        QCOMPARE(w.focusWidget(), w.findChild<QLineEdit*>("txtDispenseSectionID"));
        QCOMPARE(w.findChild<QLineEdit*>("txtDispenseSectionID")->selectedText(), QStringLiteral("x1"));
    }

    // No Tillno.ini is written here. The error is raised while the window is being built, before
    // any call to show.
    void missingTillFileStopsTheLoad()
    {
        test::TestEnv env({reference::schemaModule()});
        reference::frmSystemSetup w;
        // The message gives the path in the platform's own notation, so the expected text has to
        // be converted in the same way.
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("53 File not found (%1)").arg(QDir::toNativeSeparators(env.file("Tillno.ini")))});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Application Error"));
        // The copies box holds 1, the count the row starts with, so the failed till file does not
        // leave this box empty.
        QCOMPARE(w.findChild<QLineEdit*>("txtCopies")->text(), QStringLiteral("1"));
    }
};

}  // namespace tst_systemsetup

// The moc file is included below because the Q_OBJECT class is defined in a source file and not in
// a header; without it the class would have no meta-object code and the program would not link.
QM_TEST_MAIN(tst_systemsetup::TstSystemSetup)
#include "tst_systemsetup.moc"
