// Shelf talkers and barcode stickers as raw text: the rows' bytes as the
// label printer's file sink takes them, for the document and the batch
// window, and the routes' refusals.
#include "core/sessionwriter.h"
#include "core/workstation.h"
#include "labelfixture.h"
#include "platform/rawprint.h"
#include "stock/labels.h"
#include "stock/labeltext.h"
#include "testmain.h"

#include <QFile>
#include <QtTest>

namespace tst_labeltext {

using namespace qm;
using namespace qm::stock;
using namespace labelfixture;

// Builds the bytes expected for one row of labels. Without extraLines the row holds five line
// ends: two after the names, one after the prices, one after the codes and one to close. The
// prefix comes from the shared constant, so a changed prefix passes unnoticed here; oneLabel()
// spells its bytes out for that reason.
QByteArray rowOf(const QByteArray& names, const QByteArray& prices, const QByteArray& codes, int extraLines = 0)
{
    return LabelTextPrefix + names + "\r\n\r\n" + prices + "\r\n" + codes + "\r\n" + QByteArray("\r\n").repeated(extraLines) + "\r\n";
}

QByteArray laidOut(const TextLabelLayout& layout, const QList<TextLabel>& labels)
{
    // The sink lambda holds a reference to out, so out has to be declared before the writer and
    // outlive it.
    QByteArray out;
    TextLabelWriter w(layout, [&out](const QByteArray& b) { out += b; });
    for (const TextLabel& l : labels) w.add(l);
    // Ends the output once the last label is in. The five-label case of layouts() expects a part
    // row of two here, besides the full row of three.
    w.finish();
    return out;
}

// The sample is chosen to show what the layout changes: the name comes out in capitals, 2.5 prints
// as 2.50, and the five-digit code 12345 prints as 1234.
TextLabel soap()
{
    return {QStringLiteral("Soap bar 100g"), Money::parse(QStringLiteral("2.5")), 12345, QStringLiteral("Toiletries")};
}

// Gives each test its own folder, seeded database and sink file. The label state is global, so it
// is set back both before the test and after it; otherwise one test's batch or printer names could
// reach the next.
struct Env {
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    QString sink;
    Env()
    {
        Workstation::setProgramFolder(env.folder());
        labelState() = LabelState{};
        seed(db());
        sink = QStringLiteral("file:") + env.file(QStringLiteral("labels.prn"));
    }
    ~Env() { labelState() = LabelState{}; }
    // Reads back what the file sink received. A file that is absent or cannot be opened gives the
    // same empty result as an empty one, so a test that must tell "no job" from "a job without
    // bytes" also has to look at the job names.
    QByteArray printed() const
    {
        QFile f(platform::rawPrintFile(sink));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

class TstLabelText : public QObject {
    Q_OBJECT
private slots:
    // One label a row, 20 wide, 4 lines high, prices on.
    void oneLabel_data()
    {
        // The window travels as an int, a type Qt's test tables take without registration, and is
        // cast back to LabelWindow in the test.
        QTest::addColumn<int>("window");
        QTest::addColumn<QByteArray>("price");
        QTest::newRow("document") << int(LabelWindow::Document) << QByteArray("                2.50 ");
        QTest::newRow("batch") << int(LabelWindow::Batch) << QByteArray("               $2.50 ");
    }
    void oneLabel()
    {
        QFETCH(int, window);
        QFETCH(QByteArray, price);
        // Width 20 gives cells of 21 characters, the last one a blank between neighbours. The
        // price ends at character 20: 16 blanks and "2.50" for the document, 15 blanks and "$2.50"
        // for the batch.
        const TextLabelLayout layout{1, 20, 4, true, LabelWindow(window)};
        QCOMPARE(laidOut(layout, {soap()}),
                 QByteArray("\x1b\x30\x12SOAP BAR 100G        \r\n\r\n") + price + "\r\n1234      TOILETRIES \r\n\r\n");
    }

    void layouts_data()
    {
        QTest::addColumn<int>("perRow");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("prices");
        QTest::addColumn<int>("labels");
        QTest::addColumn<QByteArray>("bytes");
        // Each text is 21 characters, the label's 20 and the parting blank, so cells can be joined
        // directly to make a row of several labels.
        const QByteArray name20 = "SOAP BAR 100G        ";
        const QByteArray code20 = "1234      TOILETRIES ";
        QTest::newRow("three a row, five labels: a full row and a part row")
            << 3 << 20.0 << 4.0 << false << 5
            << rowOf(name20 + name20 + name20, "", code20 + code20 + code20) + rowOf(name20 + name20, "", code20 + code20);
        // A row takes its height plus one line ends: 8 gives 9, which is rowOf's own five and four
        // extra. Five is also the least, as the next case shows with height 2.
        QTest::newRow("tall labels: 8 lines give 9") << 1 << 20.0 << 8.0 << false << 1 << rowOf(name20, "", code20, 4);
        QTest::newRow("height 2 still 5 lines") << 1 << 20.0 << 2.0 << false << 1 << rowOf(name20, "", code20);
        // One column less than 20 and the department is dropped whole, not cut: the cell is the
        // four digits and 16 blanks.
        QTest::newRow("width 19: the code and blanks, no department")
            << 1 << 19.0 << 4.0 << false << 1 << rowOf("SOAP BAR 100G       ", "", "1234                ");
        QTest::newRow("width 20.5 rounds to the even 20") << 1 << 20.5 << 4.0 << false << 1 << rowOf(name20, "", code20);
        // With width 3 raised to 5 the cell is 6 characters. The name keeps "SOAP " and the
        // parting blank, and the price 2.50 still fits, with one blank before it.
        QTest::newRow("width below 5 counts as 5") << 1 << 3.0 << 4.0 << true << 1 << rowOf("SOAP  ", " 2.50 ", "1234  ");
        // Zero labels a row must neither divide by zero nor loop. Each of the two labels yields a
        // row with the usual prefix and line ends but no text.
        QTest::newRow("no labels a row: a row of empty lines each") << 0 << 20.0 << 4.0 << true << 2 << rowOf("", "", "") + rowOf("", "", "");
    }
    void layouts()
    {
        QFETCH(int, perRow);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, prices);
        QFETCH(int, labels);
        QFETCH(QByteArray, bytes);
        QList<TextLabel> list;
        for (int i = 0; i < labels; ++i) list << soap();
        QCOMPARE(laidOut({perRow, width, height, prices, LabelWindow::Document}, list), bytes);
    }

    void cellContents_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qlonglong>("code");
        QTest::addColumn<bool>("department");
        QTest::addColumn<bool>("price");
        QTest::addColumn<QByteArray>("bytes");
        const int doc = int(LabelWindow::Document), batch = int(LabelWindow::Batch);
        // The literal is split after \x1b because a hex escape takes in every hex digit that
        // follows, and the B would otherwise become part of it.
        QTest::newRow("control bytes in a name are blanks")
            << doc << QString::fromLatin1("A\x1b" "B\tC") << qlonglong(12) << true << true
            << rowOf("A B C                ", "                2.50 ", "12        TOILETRIES ");
        QTest::newRow("six digits show four") << doc << "Comb" << qlonglong(987654) << true << true
                                              << rowOf("COMB                 ", "                2.50 ", "9876      TOILETRIES ");
        QTest::newRow("document without a department: the code and blanks")
            << doc << "Comb" << qlonglong(12) << false << true << rowOf("COMB                 ", "                2.50 ", "12                   ");
        // For the batch window a missing department changes the whole code line: "DEPT:" stands
        // where the code would, and 12 is not printed. The document case above keeps the code.
        QTest::newRow("batch without a department: DEPT: and no code")
            << batch << "Comb" << qlonglong(12) << false << true << rowOf("COMB                 ", "               $2.50 ", "DEPT:                ");
        // An absent price prints as 0.00 in the document window, not as blanks, while an empty
        // name gives a full cell of 21 blanks.
        QTest::newRow("no name, no price") << doc << "" << qlonglong(12) << true << false
                                           << rowOf("                     ", "                0.00 ", "12        TOILETRIES ");
        QTest::newRow("long name cut") << doc << "Extra Large Bath Towel Blue" << qlonglong(12) << true << true
                                       << rowOf("EXTRA LARGE BATH TOW ", "                2.50 ", "12        TOILETRIES ");
    }
    void cellContents()
    {
        QFETCH(int, window);
        QFETCH(QString, name);
        QFETCH(qlonglong, code);
        QFETCH(bool, department);
        QFETCH(bool, price);
        QFETCH(QByteArray, bytes);
        TextLabel l{name, price ? Money::parse(QStringLiteral("2.5")) : std::nullopt, code,
                    department ? std::optional<QString>(QStringLiteral("Toiletries")) : std::nullopt};
        // A missing department takes two forms: the document cases pass a present but null string,
        // the batch case an optional without a value. The expected code lines differ accordingly.
        if (window == int(LabelWindow::Document) && !department) l.department = QString();
        QCOMPARE(laidOut({1, 20, 4, true, LabelWindow(window)}, {l}), bytes);
    }

    // A document line of quantity 2 for a product with two stock lines, one
    // of 0 and one of 5: stickers at each stock line's price, the rows running
    // on across the lines; talkers one a stock line.
    void documentRoute()
    {
        Env e;
        line(e.db(), 101, "12", "4", "24");
        // Width 8 makes cells of 9 characters, too narrow for a department, so the code lines
        // below hold the code alone. "1,234.50" fills the 8 exactly.
        e.db().execute("UPDATE SETUP SET BARCODESPERROW = 4, LABELWIDTH = 8, LABELHEIGHT = 4, SHOWPRICEONBARCODE = 1");
        QVERIFY(printDocumentTextLabels(e.db(), e.sink, kDocument, true));
        // Both soap stock lines print the same name and code, so the price, 12.50 or 24.00, is
        // what tells them apart in the expected rows.
        const QByteArray soap6 = "SOAP BAR ", soap12 = soap6, comb = "COMB     ";
        const QByteArray p125 = "   12.50 ", p24 = "   24.00 ", p3 = "    3.00 ", code101 = "101      ", code103 = "103      ";
        // Nine stickers fall into rows of 4, 4 and 1: two for each soap stock line fill the first
        // row, then five combs. The shampoo line has quantity 0 and gives no sticker, though it
        // does get a talker below.
        QByteArray expected = rowOf(soap6 + soap6 + soap12 + soap12, p125 + p125 + p24 + p24, code101 + code101 + code101 + code101);
        expected += rowOf(comb + comb + comb + comb, p3 + p3 + p3 + p3, code103 + code103 + code103 + code103);
        expected += rowOf(comb, p3, code103);
        QCOMPARE(e.printed(), expected);
        QCOMPARE(platform::rawPrintJobNames(e.sink), QStringList{"Labels"});
        QVERIFY(e.env.messages().boxes.isEmpty());

        // The first job's file is removed so that printed() returns the talkers' bytes alone.
        QFile::remove(platform::rawPrintFile(e.sink));
        QVERIFY(printDocumentTextLabels(e.db(), e.sink, kDocument, false));
        QCOMPARE(e.printed(), rowOf(soap6 + soap12 + "SHAMPOO  " + comb, p125 + p24 + "1,234.50 " + p3, code101 + code101 + "102      " + code103));
    }

    // Batch stickers: a line without a stock line takes no place; a part
    // row is written after the last line.
    void batchRoute()
    {
        Env e;
        e.db().execute("UPDATE PRODUCTS SET DEPTID = 99 WHERE PRODUCTCODE = 103");
        e.db().execute("UPDATE SETUP SET BARCODESPERROW = 2, LABELWIDTH = 20, LABELHEIGHT = 4, SHOWPRICEONBARCODE = 0");
        LabelState s;
        // Each entry is code, sticker count and pack size. 101 gives three stickers, 105 has no
        // stock line and gives none, 103 gives one: four labels in two full rows, with no gap
        // where 105 stood.
        s.batch = {{"101", "3", "6"}, {"105", "2", "1"}, {"103", "1", "1"}};
        QVERIFY(printBatchTextLabels(e.db(), e.sink, s, true));
        const QByteArray soapName = "SOAP BAR             ", soapCode = "101       TOILETRIES ";
        QCOMPARE(e.printed(), rowOf(soapName + soapName, "", soapCode + soapCode)
                                  + rowOf(soapName + "COMB                 ", "", soapCode + "DEPT:                "));
        // The count is of batch lines, not of the six stickers asked for. Printing leaves the
        // batch as it was, including the line that printed nothing.
        QCOMPARE(s.batchCount(), 3);
    }

    void refusals()
    {
        Env e;
        LabelState s;
        // An empty batch: stickers say so, talkers stop silently.
        QVERIFY(!printBatchTextLabels(e.db(), e.sink, s, true));
        QCOMPARE(e.env.messages().texts(), QStringList{"No batches to print"});
        // The recorded messages are cleared so that the next check speaks for the talkers' call
        // alone.
        e.env.messages().clear();
        QVERIFY(!printBatchTextLabels(e.db(), e.sink, s, false));
        QVERIFY(e.env.messages().boxes.isEmpty());
        // No label printer: nothing printed, the batch kept, nothing asked.
        s.batch = {{"101", "1", "6"}};
        QVERIFY(!printBatchTextLabels(e.db(), QString(), s, true));
        QCOMPARE(e.env.messages().texts(), QStringList{"Label printer Not Ready"});
        QCOMPARE(s.batchCount(), 1);
        QVERIFY(!printDocumentTextLabels(e.db(), QString(), kDocument, true));
        QVERIFY(e.printed().isEmpty());
        // A document with no lines: a job without bytes.
        QVERIFY(printDocumentTextLabels(e.db(), e.sink, 999, true));
        QVERIFY(e.printed().isEmpty());
        // The empty bytes alone would also fit a job that was not sent; the job name proves that
        // one was.
        QCOMPARE(platform::rawPrintJobNames(e.sink), QStringList{"Labels"});
    }
};

}  // namespace tst_labeltext

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class definition.
QM_TEST_MAIN(tst_labeltext::TstLabelText)
#include "tst_labeltext.moc"
