// Shelf labels without windows: Printers.ini as the label windows read it,
// the proposed number of labels, the batch and its limits, the product check,
// the document number, the label settings' reader, refusals and writer, the
// label sheet's positions, the barcode pictures and the raw label job.
#include "core/apperror.h"
#include "core/keyvaluefile.h"
#include "core/sessionwriter.h"
#include "core/workstation.h"
#include "labelfixture.h"
#include "platform/rawprint.h"
#include "reference/labelsettings.h"
#include "stock/barcodedrawing.h"
#include "stock/labels.h"
#include "stock/labelsheet.h"
#include "testmain.h"

#include <QFile>
#include <QtTest>

namespace tst_labels {

using namespace qm;
using namespace qm::stock;
using namespace labelfixture;

// A lighter fixture than one for printing: a seeded database, the program folder set to the test's
// own folder, and the shared label state reset before and after. Most tests work on a LabelState
// of their own and need Env for the database and the recorded messages.
struct Env {
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        Workstation::setProgramFolder(env.folder());
        labelState() = LabelState{};
        seed(db());
    }
    ~Env() { labelState() = LabelState{}; }
};

// Writes each item as text@x,y in millimetres, so that content, position and order can be compared
// in one list. A picture has no text to show and appears as [barcode]; whole millimetres print
// without decimals, as in "101@3,12".
QStringList itemTexts(const LabelSheet& sheet)
{
    QStringList out;
    for (const LabelSheetItem& i : sheet.items)
        out << QStringLiteral("%1@%2,%3").arg(i.kind == LabelSheetItem::Kind::Text ? i.text : QStringLiteral("[barcode]")).arg(i.xMm).arg(i.yMm);
    return out;
}

class TstLabels : public QObject {
    Q_OBJECT
private slots:
    void printersFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("batchWindow");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("barcode");
        // The names before the reading: "old" for both.
        QTest::newRow("key in small letters") << QByteArray("labelprinter=Zebra\r\n") << true << "Zebra" << "old";
        QTest::newRow("blanks after = kept") << QByteArray("LABELPRINTER=  Zebra 2 \r\n") << true << "  Zebra 2 " << "old";
        // Everything before the "=" is the key, blanks included, so "LABELPRINTER " matches
        // nothing and the old name stays.
        QTest::newRow("blank before = is another key") << QByteArray("LABELPRINTER =Zebra\r\n") << true << "old" << "old";
        // The line is split at its first "="; the rest, with any further "=", belongs to the name.
        // Sinks of the "file:" kind can therefore have one in their path.
        QTest::newRow("= in the value") << QByteArray("LABELPRINTER=file:/tmp/a=b.prn\r\n") << true << "file:/tmp/a=b.prn" << "old";
        QTest::newRow("later line wins") << QByteArray("LABELPRINTER=First\r\nLABELPRINTER=Second\r\n") << true << "Second" << "old";
        QTest::newRow("lines without = skipped")
            << QByteArray("\r\n[printers]\r\nBARCODEPRINTER=Sticky\r\n\r\nLABELPRINTER=Zebra\r\n") << true << "Zebra" << "Sticky";
        QTest::newRow("document window reads no barcode printer")
            << QByteArray("BARCODEPRINTER=Sticky\nLABELPRINTER=Zebra\n") << false << "Zebra" << "old";
        // A key with nothing after the "=" is still a reading: it replaces the old name with an
        // empty one, unlike a key that is absent.
        QTest::newRow("empty value") << QByteArray("LABELPRINTER=\r\nBARCODEPRINTER=\r\n") << true << "" << "";
    }
    void printersFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, batchWindow);
        QFETCH(QString, label);
        QFETCH(QString, barcode);
        Env e;
        // reloadLabelPrinters takes no path. Env made this folder the program folder, so the file
        // is written where it is looked for.
        e.env.writeFile(QStringLiteral("Printers.ini"), file);
        LabelState s;
        s.labelPrinter = QStringLiteral("old");
        s.barcodePrinter = QStringLiteral("old");
        reloadLabelPrinters(s, batchWindow);
        QCOMPARE(s.labelPrinterName(), label);
        QCOMPARE(s.barcodePrinterName(), barcode);
        // Lines that are skipped, such as blank ones and section headings, are passed over in
        // silence.
        QVERIFY(e.env.messages().boxes.isEmpty());
    }

    void printersFileMissing()
    {
        Env e;
        // No Printers.ini is written in this test. The failure is reported in a message, not
        // thrown, and the name already held survives it.
        LabelState s;
        s.labelPrinter = QStringLiteral("Zebra");
        reloadLabelPrinters(s, true);
        QCOMPARE(e.env.messages().texts(), QStringList{"Failed to load Printer"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Application Error"});
        QCOMPARE(s.labelPrinterName(), QStringLiteral("Zebra"));
    }

    // Until a reading found the keys, the session's printers stand.
    void printersFromSession()
    {
        Session session;
        session.printers.label = QStringLiteral("SessionLabel");
        session.printers.barcode = QStringLiteral("SessionBarcode");
        // The session is begun before the names are asked for, because a fresh LabelState holds
        // none of its own and falls back to the session's.
        beginSession(session);
        LabelState s;
        QCOMPARE(s.labelPrinterName(), QStringLiteral("SessionLabel"));
        QCOMPARE(s.barcodePrinterName(), QStringLiteral("SessionBarcode"));
        // The session does not belong to the LabelState, so it is ended by hand to keep its
        // printers out of the tests that follow.
        endSession();
    }

    // Other settings files still stop at a line without "=".
    void settingsFilesStillStop()
    {
        Env e;
        // The blank second line is the one without "=". The line after it is well formed, so its
        // absence from the keys shows that reading stopped and did not skip.
        e.env.writeFile(QStringLiteral("Tillno.ini"), "TILLNO=3\r\n\r\nFISCALPORT=1\r\n");
        QStringList keys;
        try {
            readKeyValueFile(e.env.file(QStringLiteral("Tillno.ini")), [&](const QString& k, const QString&) { keys << k; });
            QFAIL("no error at the blank line");
        } catch (const AppError& err) {
            QCOMPARE(err.number(), QStringLiteral("5"));
        }
        // The callback is run as each line is read, so TILLNO has been delivered by the time the
        // error comes. A caller must expect to have part of the file when this fails.
        QCOMPARE(keys, QStringList{"TILLNO"});
    }

    void proposedCount_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<int>("count");
        // The count is the quantity divided by the pack size, rounded to a whole number with
        // halves going to the even neighbour. The two half cases below go different ways: 2.5 down
        // to 2 and 3.5 up to 4.
        QTest::newRow("24 on 6: 4 packs") << "24" << "6" << 4;
        QTest::newRow("15 on 6: 2.5 to the even 2") << "15" << "6" << 2;
        QTest::newRow("21 on 6: 3.5 to the even 4") << "21" << "6" << 4;
        QTest::newRow("9 on 6: 1.5 to 2") << "9" << "6" << 2;
        // 1 / 6 is about 0.17 and rounds to 0. The proposal of 1 is kept for quantities of zero or
        // less, so a small stock can propose fewer labels than none at all.
        QTest::newRow("1 on 6: under half a pack") << "1" << "6" << 0;
        QTest::newRow("nothing in stock: 1") << "0" << "6" << 1;
        QTest::newRow("below nothing: 1") << "-3" << "6" << 1;
        QTest::newRow("part packs") << "7.5" << "2.5" << 3;
    }
    void proposedCount()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, pack);
        QFETCH(int, count);
        // Quantity::parse gives an optional that is dereferenced unchecked, so every quantity and
        // pack in the table has to be a valid number.
        QCOMPARE(proposedLabelCount(*Quantity::parse(quantity), *Quantity::parse(pack)), count);
    }

    void batchLimits_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("smallTalkers");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("message");
        // The outcomes travel through the table as int, which spares the enum a metatype
        // declaration.
        const int added = int(LabelAddOutcome::Added), full = int(LabelAddOutcome::Full), nothing = int(LabelAddOutcome::Nothing);
        // The limit is 18 lines, or 300 with small talkers. It counts lines of the batch, not the
        // labels they ask for.
        QTest::newRow("18th line") << 17 << false << "101" << added << 18 << false;
        QTest::newRow("19th line refused") << 18 << false << "101" << full << 18 << true;
        QTest::newRow("empty code, room left") << 5 << false << "" << nothing << 5 << false;
        // The room is checked before the code: on a full batch even an empty code brings the
        // message, while with room left it does nothing and says nothing.
        QTest::newRow("empty code on a full batch") << 18 << false << "" << full << 18 << true;
        QTest::newRow("19th line with small talkers") << 18 << true << "101" << added << 19 << false;
        QTest::newRow("300th line with small talkers") << 299 << true << "101" << added << 300 << false;
        QTest::newRow("301st line refused") << 300 << true << "101" << full << 300 << true;
        // Adding looks nothing up, so a code that is no number can sit in the batch. sheetFailures
        // shows what the drawing does when it meets one.
        QTest::newRow("a code nobody found is kept as typed") << 0 << false << "abc" << added << 1 << false;
    }
    void batchLimits()
    {
        QFETCH(int, before);
        QFETCH(bool, smallTalkers);
        QFETCH(QString, code);
        QFETCH(int, outcome);
        QFETCH(int, after);
        QFETCH(bool, message);
        Env e;
        LabelState s;
        // The lines are appended directly, past addToLabelBatch, so that the batch stands at the
        // wanted size before the one call under test.
        for (int i = 0; i < before; ++i) s.batch.append({QString::number(i), QStringLiteral("1"), QStringLiteral("1")});
        QCOMPARE(int(addToLabelBatch(s, {code, QStringLiteral("2"), QStringLiteral("6")}, smallTalkers)), outcome);
        QCOMPARE(s.batchCount(), after);
        if (outcome == int(LabelAddOutcome::Added)) {
            // The new line goes to the end with its three texts exactly as given. This is checked
            // only when it was added, as otherwise the last line is one of the fillers or missing.
            QCOMPARE(s.batch.last().code, code);
            QCOMPARE(s.batch.last().count, QStringLiteral("2"));
            QCOMPARE(s.batch.last().packSize, QStringLiteral("6"));
        }
        QCOMPARE(e.env.messages().texts(), message ? QStringList{"You have reached the maximum batch size"} : QStringList{});
        if (message) QCOMPARE(e.env.messages().boxes.first().icon, MsgIcon::Stop);
    }

    void productCheck_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("packAfter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        const int notNumeric = int(LabelProductCheck::Outcome::NotNumeric), notFound = int(LabelProductCheck::Outcome::NotFound),
                  found = int(LabelProductCheck::Outcome::Found);
        // A code that is no number ends the check at once: no message, and the pack text "x" is
        // handed back as it was.
        QTest::newRow("no number: nothing") << "soap" << "x" << notNumeric << "x" << "" << 0;
        QTest::newRow("empty: nothing") << "" << "" << notNumeric << "" << "" << 0;
        // The proposed count follows the rule of proposedLabelCount, applied to the stock of the
        // pack size asked for.
        QTest::newRow("found on its pack") << "101" << "6" << found << "6" << "Soap Bar" << 4;
        QTest::newRow("half rounds even") << "102" << "6" << found << "6" << "Shampoo" << 2;
        // With a numeric code, a pack that is no number is replaced by 1 before the lookup.
        // Product 103 has a stock line for that pack, with nothing in stock, so the proposal is 1.
        QTest::newRow("none in stock proposes 1") << "103" << "abc" << found << "1" << "Comb" << 1;
        // The same replacement can turn a known product into one not found: 101 is found on its
        // pack of 6 but not on a pack of 1. The replaced pack is still returned.
        QTest::newRow("pack no number becomes 1, then not found") << "101" << "" << notFound << "1" << "" << 0;
        QTest::newRow("system rows never found") << "7" << "1" << notFound << "1" << "" << 0;
        QTest::newRow("no stock line") << "105" << "1" << notFound << "1" << "" << 0;
    }
    void productCheck()
    {
        QFETCH(QString, code);
        QFETCH(QString, pack);
        QFETCH(int, outcome);
        QFETCH(QString, packAfter);
        QFETCH(QString, name);
        QFETCH(int, count);
        Env e;
        // The result carries the pack size actually used, which may differ from the text passed
        // in, so a caller has to take it from here.
        const LabelProductCheck c = checkLabelProduct(e.db(), code, pack);
        QCOMPARE(int(c.outcome), outcome);
        QCOMPARE(c.packSize, packAfter);
        QCOMPARE(c.productName, name);
        QCOMPARE(c.proposedCount, count);
        // Of the outcomes in this table only NotFound speaks to the user.
        const bool message = outcome == int(LabelProductCheck::Outcome::NotFound);
        QCOMPARE(e.env.messages().texts(), message ? QStringList{"Product not found"} : QStringList{});
        if (message) QCOMPARE(e.env.messages().titles(), QStringList{"Labels"});
    }

    // A barcode scanned into the product code's box, or any code beyond a
    // record's number, is refused in words, never an overflow.
    void productCodeBeyondARecordsNumber()
    {
        Env e;
        // The last code is the smallest one refused, one above 999,999,999, and it would still fit
        // in 32 bits: the limit is the nine digits, not the integer type. The 23-digit code is too
        // long even for 64 bits and must get the same words.
        for (const QString code : {"99999999999", "2000000000268", "99999999999999999999999", "1000000000"}) {
            // Cleared on each pass, so that the comparison proves exactly one message a code.
            e.env.messages().clear();
            const LabelProductCheck c = checkLabelProduct(e.db(), code, QStringLiteral("1"));
            QCOMPARE(c.outcome, LabelProductCheck::Outcome::BeyondLimit);
            QCOMPARE(e.env.messages().texts(), QStringList{"Product Code must not be above 999,999,999"});
            QCOMPARE(e.env.messages().titles(), QStringList{"Labels"});
        }
    }

    void documentNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << "4711" << true << 4711;
        // Blanks around the number are dropped before it is read.
        QTest::newRow("blanks around") << " 12 " << true << 12;
        // The largest 32-bit signed value is the last one accepted; the row after it is one higher
        // and must be refused, not wrapped to a negative number.
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
        QTest::newRow("decimals") << "12.5" << false << 0;
        QTest::newRow("wildcard") << "%" << false << 0;
        QTest::newRow("letters") << "12a" << false << 0;
        QTest::newRow("statement text") << "1 OR 1=1" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
    }
    void documentNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, number);
        Env e;
        LabelState s;
        // A number set beforehand, to show that a refused text leaves the earlier preview as it
        // was and does not reset it to 0.
        s.previewTransNo = 5;
        QCOMPARE(previewDocument(s, text), valid);
        QCOMPARE(s.previewTransNo, valid ? number : 5);
        QCOMPARE(e.env.messages().texts(), valid ? QStringList{} : QStringList{"Invalid Document No"});
        if (!valid) QCOMPARE(e.env.messages().titles(), QStringList{"Preview Error"});
    }

    void previewOfAnEmptyBatch()
    {
        Env e;
        LabelState s;
        // The refusal of an empty batch must not disturb the document chosen earlier, so the 9 is
        // expected back after the first call.
        s.previewTransNo = 9;
        QVERIFY(!previewBatch(s));
        QCOMPARE(e.env.messages().texts(), QStringList{"No batches to print"});
        QCOMPARE(s.previewTransNo, 9);
        s.batch.append({QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("6")});
        QVERIFY(previewBatch(s));
        // Previewing the batch resets the document number to 0, the value that stands for no
        // document when the sheet is drawn.
        QCOMPARE(s.previewTransNo, 0);
    }

    void departmentName()
    {
        Env e;
        QCOMPARE(GetDepartmentName(e.db(), 5), QStringLiteral("Toiletries"));
        // A department that yields no name gives an empty string and not an error. QCOMPARE treats
        // a null and an empty QString as equal, so either would pass.
        QCOMPARE(GetDepartmentName(e.db(), 6), QString());
        QCOMPARE(GetDepartmentName(e.db(), 99), QString());
    }

    void settingsRefusals_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        using F = reference::LabelSettingsField;
        // The first column is the position in the boxes array of the test below; the last is the
        // field the refusal must name.
        QTest::newRow("barcode height empty") << 0 << "" << "Invalid Barcode Height" << int(F::BarcodeHeight);
        QTest::newRow("barcode width letters") << 1 << "wide" << "Invalid Barcode Width" << int(F::BarcodeWidth);
        QTest::newRow("rows per page") << 2 << "1.2.3" << "Invalid number of Label rows per page" << int(F::LabelRowsPerPage);
        QTest::newRow("label width") << 3 << "64mm" << "Invalid Label Width" << int(F::LabelWidth);
        // The last field is reached only after the other four have been accepted, so this row also
        // shows that the sample values are valid.
        QTest::newRow("labels per row empty after four passed") << 4 << "" << "Invalid number of Labels Per Row" << int(F::LabelsPerRow);
        // A scan, or a number longer than any, in a size's own words.
        QTest::newRow("barcode height a scan") << 0 << "2000000000268" << "Barcode Height (mm) must not be above 999,999" << int(F::BarcodeHeight);
        QTest::newRow("label width over-long") << 3 << "99999999999999999999999" << "Label Width (mm) must not be above 999,999"
                                               << int(F::LabelWidth);
        QTest::newRow("labels per row a scan") << 4 << "6001234567890" << "Labels Per Row must not be above 999,999" << int(F::LabelsPerRow);
    }
    void settingsRefusals()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, focus);
        Env e;
        // All five sizes start valid, so the refusal can come only from the fields overwritten
        // below.
        reference::LabelSettingsForm f{"15", "50", "8", "64", "3"};
        // Pointers into the form, in the order of the table's first column. Changing the order
        // here means changing the numbers there.
        QString* boxes[] = {&f.barcodeHeight, &f.barcodeWidth, &f.labelRowsPerPage, &f.labelWidth, &f.labelsPerRow};
        *boxes[field] = text;
        // A later field that fails too is not reached.
        if (field < 4) f.labelsPerRow = QStringLiteral("x");
        // Parsing stops at the first bad field in form order. For field 0 the labels per row are
        // "x" as well, yet the refusal names the barcode height.
        const auto parsed = reference::parseLabelSettings(f);
        // The result holds either settings or a refusal, and this pair of checks makes sure that a
        // refused form yields no settings that could be saved.
        QVERIFY(!parsed.settings);
        QVERIFY(parsed.refusal);
        QCOMPARE(parsed.refusal->message, message);
        QCOMPARE(parsed.refusal->field, reference::LabelSettingsField(focus));
    }

    void settingsSaved()
    {
        Env e;
        // Fractions, negative numbers, zero and grouped thousands all pass the parser, which
        // refuses only what is no number or too large. The drawing code therefore has to cope with
        // sizes such as -5.
        reference::LabelSettingsForm f{"15.5", "-5", "0", "1,000.25", "2.5"};
        f.showBarcode = true;
        f.barcodeOnBarcode = true;
        // The form goes the whole way round: parsed, saved, read back and turned into a form
        // again. What is compared is what a user would see on opening the settings afterwards.
        const auto parsed = reference::parseLabelSettings(f);
        QVERIFY(parsed.settings);
        QVERIFY(reference::saveLabelSettings(e.db(), *parsed.settings));
        const auto read = reference::readLabelSettings(e.db());
        QVERIFY(read);
        const reference::LabelSettingsForm back = reference::labelSettingsForm(*read);
        QCOMPARE(back.barcodeHeight, QStringLiteral("15.5"));
        QCOMPARE(back.barcodeWidth, QStringLiteral("-5"));
        QCOMPARE(back.labelRowsPerPage, QStringLiteral("0"));
        // The grouping comma is accepted on the way in but is not put back on the way out.
        QCOMPARE(back.labelWidth, QStringLiteral("1000.25"));
        QCOMPARE(back.labelsPerRow, QStringLiteral("2"));  // 2.5 to the even 2
        QVERIFY(back.showBarcode && back.barcodeOnBarcode);
        // The switches left off are checked as well, so one written to another's column would
        // show.
        QVERIFY(!back.showPrice && !back.printSmallTalkers && !back.textLabels);
    }

    // A switch kept as another non-zero value reads ticked and goes back as 1.
    void switchesWrittenAsOne()
    {
        Env e;
        e.db().execute("UPDATE SETUP SET SHOWPRICEONBARCODE = 5, ISTEXTLABEL = -1, SHOWBARCODE = 0");
        const auto read = reference::readLabelSettings(e.db());
        QVERIFY(read->showPrice && read->textLabels && !read->showBarcode);
        // The settings are saved just as they were read. The switches are held as true or false,
        // so the 5 and the -1 are already lost by then and both go back as 1.
        QVERIFY(reference::saveLabelSettings(e.db(), *read));
        QCOMPARE(e.db().scalar("SELECT SHOWPRICEONBARCODE FROM SETUP").toInt(), 1);
        QCOMPARE(e.db().scalar("SELECT ISTEXTLABEL FROM SETUP").toInt(), 1);
        QCOMPARE(e.db().scalar("SELECT SHOWBARCODE FROM SETUP").toInt(), 0);
    }

    void settingsWithoutARow()
    {
        Env e;
        e.db().execute("DELETE FROM SETUP");
        QVERIFY(!reference::readLabelSettings(e.db()));
        // Parsing needs no row in SETUP and succeeds; it is only the saving that must report
        // false.
        const auto parsed = reference::parseLabelSettings({"1", "2", "3", "4", "5"});
        QVERIFY(!reference::saveLabelSettings(e.db(), *parsed.settings));
        // Saving changes an existing row and does not insert one, so the table must still be
        // empty.
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM SETUP").toInt(), 0);
    }

    // Row height 35 (280 mm over 8 rows), three labels of 64 mm a row, a box
    // 127 mm high: three rows, nine labels, then the drawing stops.
    void sheetPositions()
    {
        Env e;
        // The arguments after the database are labels per row, label width and rows per page, then
        // the switches for the barcode picture, the price and the stored barcode.
        settings(e.db(), 3, "64", "8", false, true, false);
        LabelState s;
        // Twelve labels are asked for and nine fit. Rows start at 0, 35 and 70 mm, and a fourth
        // would run from 105 to 140, past the 127 mm of the box. Running out of room is not an
        // error.
        s.batch.append({QStringLiteral("101"), QStringLiteral("12"), QStringLiteral("6")});
        const LabelSheet sheet = drawLabelSheet(e.db(), s, 280, 127);
        QVERIFY(!sheet.error);
        // Name, price and code per label.
        QCOMPARE(sheet.items.size(), 27);
        const QStringList t = itemTexts(sheet);
        // Within a label the text starts 3 mm in, with the name at 4, the price at 8 and the code
        // at 12 mm down.
        QCOMPARE(t.mid(0, 3), (QStringList{"Soap Bar@3,4", "12.50@3,8", "101@3,12"}));
        // The second label of the second row.
        QCOMPARE(t.mid(12, 3), (QStringList{"Soap Bar@67,39", "12.50@67,43", "101@67,47"}));
        // The ninth label, third row and third column: 3 + 2 x 64 = 131 across and 12 + 2 x 35 =
        // 82 down.
        QCOMPARE(t.last(), QStringLiteral("101@131,82"));
    }

    void sheetContents_data()
    {
        QTest::addColumn<bool>("showBarcode");
        QTest::addColumn<bool>("showPrice");
        QTest::addColumn<bool>("barcodeOnBarcode");
        QTest::addColumn<QStringList>("first");
        // Without a price its place at 8 mm stays empty; the code does not move up from 12.
        QTest::newRow("code as text") << false << false << false << QStringList{"Shampoo@3,4", "102@3,12"};
        // The third switch picks which value is shown, the stored barcode or the product code. The
        // first decides whether that value appears as a picture or as text.
        QTest::newRow("barcode as text") << false << false << true << QStringList{"Shampoo@3,4", "6001234500029@3,12"};
        QTest::newRow("price grouped") << false << true << false << QStringList{"Shampoo@3,4", "1,234.50@3,8", "102@3,12"};
        QTest::newRow("barcode picture") << true << false << true << QStringList{"Shampoo@3,4", "[barcode]@3,12"};
    }
    void sheetContents()
    {
        QFETCH(bool, showBarcode);
        QFETCH(bool, showPrice);
        QFETCH(bool, barcodeOnBarcode);
        QFETCH(QStringList, first);
        Env e;
        settings(e.db(), 2, "90", "10", showBarcode, showPrice, barcodeOnBarcode);
        LabelState s;
        s.batch.append({QStringLiteral("102"), QStringLiteral("1"), QStringLiteral("6")});
        const LabelSheet sheet = drawLabelSheet(e.db(), s, 300, 127);
        QVERIFY(!sheet.error);
        // The full list is compared, so a batch count of 1 must give exactly one label and nothing
        // more.
        QCOMPARE(itemTexts(sheet), first);
        if (showBarcode) {
            // The barcode is the last item of its label, in the place the code's text would
            // otherwise take.
            const BarcodePicture& p = sheet.items.last().picture;
            QVERIFY(!p.isNull());
            QCOMPARE(p.sizeMm, QSizeF(50, 15));
        }
    }

    // Lines whose product is missing, has no stock line or no supplier row
    // give no label; a count of 0 none; the batch goes before the document.
    void sheetSources()
    {
        Env e;
        settings(e.db(), 4, "50", "10", false, false, false);
        LabelState s;
        // A document is chosen as well, so the first drawing below shows that a batch, when there
        // is one, wins over it.
        s.previewTransNo = kDocument;
        // Of these five lines only the last gives labels. The skipped ones take no place on the
        // sheet either: the first Comb stands in the top left corner, and the second is one label
        // width of 50 mm to its right.
        s.batch = {{"999", "3", "1"}, {"104", "2", "1"}, {"105", "1", "1"}, {"101", "0", "6"}, {"103", "2", "1"}};
        QCOMPARE(itemTexts(drawLabelSheet(e.db(), s, 300, 127)), (QStringList{"Comb@3,4", "103@3,12", "Comb@53,4", "103@53,12"}));
        // Without a batch the document: quantity 2, 0 and 5, its own prices.
        s.batch.clear();
        settings(e.db(), 4, "50", "10", false, true, false);
        const QStringList doc = itemTexts(drawLabelSheet(e.db(), s, 300, 127));
        // Quantities 2, 0 and 5 make seven labels of three items each: name, price and code.
        QCOMPARE(doc.size(), 7 * 3);
        QCOMPARE(doc.mid(0, 3), (QStringList{"Soap Bar@3,4", "12.50@3,8", "101@3,12"}));
        // Index 6 is the third label, at 3 + 2 x 50 = 103 mm. It already belongs to the Comb,
        // since the line with quantity 0 leaves no gap, and 3.25 is the price on the document.
        QCOMPARE(doc.mid(6, 3), (QStringList{"Comb@103,4", "3.25@103,8", "103@103,12"}));
        // A document without lines draws nothing; no document, nothing.
        s.previewTransNo = 1;
        QVERIFY(drawLabelSheet(e.db(), s, 300, 127).items.isEmpty());
        // With neither a batch nor a document number there is nothing to look up, and the sheet
        // comes back empty without an error.
        s.previewTransNo = 0;
        QVERIFY(drawLabelSheet(e.db(), s, 300, 127).items.isEmpty());
    }

    void sheetFailures()
    {
        Env e;
        LabelState s;
        // No labels a row: each label only moves to the next row.
        settings(e.db(), 0, "50", "10", false, false, false);
        // The count of 50 is far more than the rows can hold, so the drawing must also come to an
        // end although it places nothing.
        s.batch = {{"101", "50", "6"}};
        LabelSheet sheet = drawLabelSheet(e.db(), s, 300, 127);
        QVERIFY(!sheet.error);
        QVERIFY(sheet.items.isEmpty());
        // No rows a page: division by zero, nothing drawn.
        settings(e.db(), 2, "50", "0", false, false, false);
        sheet = drawLabelSheet(e.db(), s, 300, 127);
        QVERIFY(sheet.error);
        QCOMPARE(sheet.error->number(), QStringLiteral("11"));
        // A batch code that is no number stops there; what was placed stays.
        settings(e.db(), 2, "50", "10", false, false, false);
        // The bad code stands between two good lines: the first is expected on the sheet, and the
        // third must not be, although it is valid.
        s.batch = {{"101", "1", "6"}, {"abc", "1", "1"}, {"102", "1", "6"}};
        sheet = drawLabelSheet(e.db(), s, 300, 127);
        QVERIFY(sheet.error);
        QCOMPARE(sheet.error->number(), QStringLiteral("13"));
        QCOMPARE(itemTexts(sheet), (QStringList{"Soap Bar@3,4", "101@3,12"}));
    }

    void barcodes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("in-store code of 15 digits") << "200101000012500" << true;
        QTest::newRow("product code") << "101" << true;
        QTest::newRow("stored barcode as stored") << "ABC-12 x/9" << true;
        // Characters up to the end of Latin-1 can be encoded. The euro sign lies outside it
        // (U+20AC), so that value gives no picture at all rather than a replaced character.
        QTest::newRow("latin-1 letters") << QString::fromUtf8("Caf\u00e9") << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("beyond latin-1") << QString::fromUtf8("\u20ac5") << false;
    }
    void barcodes()
    {
        QFETCH(QString, value);
        QFETCH(bool, drawn);
        // The height comes before the width in the arguments, while the QSizeF compared below has
        // the width first.
        const BarcodePicture p = renderBarcode(value, 15, 50);
        QCOMPARE(!p.isNull(), drawn);
        // The size asked for is kept even when no picture could be drawn.
        QCOMPARE(p.sizeMm, QSizeF(50, 15));
        if (!drawn) return;
        // The image's own size in millimetres is the size asked for.
        QCOMPARE(qRound(p.image.width() * 1000.0 / p.image.dotsPerMeterX()), 50);
        QCOMPARE(qRound(p.image.height() * 1000.0 / p.image.dotsPerMeterY()), 15);
        // Black bars on white, from edge to edge of the symbol.
        QCOMPARE(p.image.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(p.image.pixelColor(p.image.width() - 1, p.image.height() - 1), QColor(Qt::black));
        // Bars and spaces: a Code 128 symbol of the shortest value has 3 x 6
        // bars and spaces at least (start, a character, the check, stop).
        int changes = 0;
        // Counts colour changes along the top row of pixels; each one is an edge between a bar and
        // a space.
        for (int x = 1; x < p.image.width(); ++x) changes += p.image.pixelColor(x, 0) != p.image.pixelColor(x - 1, 0);
        QVERIFY2(changes >= 18, qPrintable(QString::number(changes)));
        // Each column is one colour from top to bottom.
        for (int x = 0; x < p.image.width(); x += 7) QCOMPARE(p.image.pixelColor(x, p.image.height() / 2), p.image.pixelColor(x, 0));
        // Same value, same picture; another value, another.
        QCOMPARE(renderBarcode(value, 15, 50).image, p.image);
        // One more character has to change the bars, so a picture that ignored part of the value
        // would fail.
        QVERIFY(renderBarcode(value + QLatin1Char('1'), 15, 50).image != p.image);
    }

    void barcodeSizes()
    {
        QVERIFY(renderBarcode(QStringLiteral("101"), 0, 50).isNull());
        // A width of -5 can be saved in the settings, as settingsSaved shows, so a size of zero or
        // below must give a null picture and not an attempt to draw.
        QVERIFY(renderBarcode(QStringLiteral("101"), 15, -5).isNull());
        const BarcodePicture small = renderBarcode(QStringLiteral("101"), 7.5, 25.25);
        // The image has 12 pixels a millimetre: 25.25 x 12 = 303 and 7.5 x 12 = 90, so fractions
        // of a millimetre are not rounded away first.
        QCOMPARE(small.image.size(), QSize(303, 90));
    }

    void rawLabelJob()
    {
        Env e;
        const QString sink = e.env.file(QStringLiteral("labels.prn"));
        {
            // The job lives in a block of its own so that it is finished and its file closed
            // before the file is read back.
            platform::RawPrintJob job;
            QVERIFY(openLabelJob(job, QStringLiteral("file:") + sink));
            // labelPrinterText turns the text into single bytes for the printer. The sample has a
            // letter within Latin-1, two characters beyond it and one that no Western code page
            // has.
            job.write(labelPrinterText(QString::fromUtf8("Caf\u00e9 \u20ac1 \u2014 \u4e2d")));
        }
        QFile f(sink);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The bytes are Windows-1252: E9 for the accented e, 80 for the euro and 97 for the dash,
        // with "?" for the Chinese character. The literal is split after \x80 because the 1 would
        // otherwise be read as part of the hex number.
        QCOMPARE(f.readAll(), QByteArray("Caf\xe9 \x80" "1 \x97 ?"));
        QCOMPARE(platform::rawPrintJobNames(QStringLiteral("file:") + sink), QStringList{"Labels"});
        QVERIFY(e.env.messages().boxes.isEmpty());
    }

    void missingLabelPrinter()
    {
        Env e;
        // Raw output is directed into the test's folder, so that a job opened by mistake would
        // leave a .prn file for the last check to find.
        platform::setRawPrintFolder(e.env.folder());
        platform::RawPrintJob job;
        QVERIFY(!openLabelJob(job, QString()));
        // Put back before the comparisons, because a failing QCOMPARE leaves the function at once
        // and the setting would carry over to other tests.
        platform::setRawPrintFolder(QString());
        QCOMPARE(e.env.messages().texts(), QStringList{"Label printer Not Ready"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Printing Error"});
        QVERIFY(QDir(e.env.folder()).entryList({"*.prn"}).isEmpty());
    }
};

}  // namespace tst_labels

QM_TEST_MAIN(tst_labels::TstLabels)
#include "tst_labels.moc"
