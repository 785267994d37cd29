// The Talkers and Stickers commands: the route the settings choose, the jobs
// and pages each route sends (the PDF back end stands in for the printers),
// the barcode's value rule, the default printer left as it was, and the
// question that clears the batch.
#include "core/barcodes.h"
#include "core/workstation.h"
#include "labelfixture.h"
#include "platform/rawprint.h"
#include "stock/labelprint.h"
#include "stock/labels.h"
#include "stock/labelsheet.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace tst_labelprint {

using namespace qm;
using namespace qm::stock;
using namespace labelfixture;

// Each test builds its own Env: a seeded database, a fresh label state and an output folder whose
// "file:" printers turn every job into files that can be listed. The default printer and the label
// state live outside the object, so the destructor puts both back for the next test.
struct Env {
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    QString dir;
    Env()
    {
        Workstation::setProgramFolder(env.folder());
        // labelState() hands out one shared object, so whatever batch or printer name an earlier
        // test left is dropped before this test fills it.
        labelState() = LabelState{};
        seed(db());
        dir = env.file(QStringLiteral("out"));
        QDir().mkpath(dir);
        // The file name tells which printer got the output. Drawn jobs appear as default-1.pdf or
        // stickers-1.pdf, numbered per job, while raw text goes to the named .prn file itself.
        platform::setDefaultPrinterName(QStringLiteral("file:") + dir + QStringLiteral("/default.prn"));
        labelState().labelPrinter = QStringLiteral("file:") + dir + QStringLiteral("/labels.prn");
        labelState().barcodePrinter = QStringLiteral("file:") + dir + QStringLiteral("/stickers.prn");
    }
    ~Env()
    {
        platform::setDefaultPrinterName(QString());
        labelState() = LabelState{};
    }
    // Sorting by name lets the result be compared with pdfs() directly. That holds up to nine
    // jobs, because "default-10.pdf" would sort before "default-2.pdf".
    QStringList files() const { return QDir(dir).entryList(QDir::Files, QDir::Name); }
    // Gives -1 for a file that cannot be opened, so a missing PDF cannot be mistaken for one with
    // 0 pages.
    int pages(const QString& pdf) const
    {
        QFile f(QDir(dir).filePath(pdf));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        // The [^s] after /Page keeps the page tree's /Pages object out of the count; without it a
        // one-page file would count as 2.
        return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    }
    // The first page's size in points, from the PDF's media box.
    QSizeF pageSize(const QString& pdf) const
    {
        QFile f(QDir(dir).filePath(pdf));
        if (!f.open(QIODevice::ReadOnly)) return {};
        // Only a box starting at 0 0 matches, so its last two numbers are the width and height.
        // With no match, or no file, the size returned is invalid and fails the comparison.
        const auto m = QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)")).match(QString::fromLatin1(f.readAll()));
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }
    QString text(const QString& pdf) const { return test::pdfTextLines(QDir(dir).filePath(pdf)).join(QLatin1Char('\n')); }
    // Both switches are written on each call, so a test that wants to change one has to state the
    // other as well. There is no WHERE, as the settings are read as one row.
    void set(bool smallTalkers, bool text) { db().execute("UPDATE SETUP SET PRINTSMALLTALKERS = ?, ISTEXTLABEL = ?", {int(smallTalkers), int(text)}); }
};

// The names a run of n drawn jobs leaves behind: pdfs("default", 3) gives default-1.pdf,
// default-2.pdf and default-3.pdf.
QStringList pdfs(const QString& base, int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i) out << QStringLiteral("%1-%2.pdf").arg(base).arg(i);
    return out;
}

class TstLabelPrint : public QObject {
    Q_OBJECT
private slots:
    // Which route a press takes, by the settings: where its output goes.
    void routeChoice_data()
    {
        QTest::addColumn<bool>("stickers");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("smallTalkers");
        QTest::addColumn<bool>("textLabels");
        QTest::addColumn<QStringList>("files");
        // A raw text job leaves two files: the printed text and, beside it, a .jobs file.
        const QStringList raw{"labels.prn", "labels.prn.jobs"};
        // The text switch is on here and the talkers are still drawn: for talkers it counts only
        // together with the small-talker switch. Stickers go by the text switch alone, as their
        // rows with small talkers on and off show.
        QTest::newRow("document talkers, full size") << false << false << false << true << pdfs("default", 3);
        QTest::newRow("document talkers, small text") << false << false << true << true << raw;
        QTest::newRow("document talkers, small drawn") << false << false << true << false << pdfs("default", 3);
        QTest::newRow("document stickers, text") << true << false << false << true << raw;
        QTest::newRow("document stickers, drawn") << true << false << true << false << pdfs("default", 7);
        // The batch set below has two lines with counts 2 and 1. Full-size talkers give one job a
        // line whatever the count, hence 2 files and not 3.
        QTest::newRow("batch talkers, full size") << false << true << false << false << pdfs("default", 2);
        QTest::newRow("batch talkers, small text") << false << true << true << true << raw;
        // Small drawn talkers from a batch leave the default printer and go to the barcode printer
        // as one job, unlike the same talkers from a document.
        QTest::newRow("batch talkers, small drawn") << false << true << true << false << QStringList{"stickers-1.pdf"};
        QTest::newRow("batch stickers, text") << true << true << false << true << raw;
        QTest::newRow("batch stickers, drawn") << true << true << false << false << QStringList{"stickers-1.pdf"};
    }
    void routeChoice()
    {
        QFETCH(bool, stickers);
        QFETCH(bool, batch);
        QFETCH(bool, smallTalkers);
        QFETCH(bool, textLabels);
        QFETCH(QStringList, files);
        Env e;
        e.set(smallTalkers, textLabels);
        // Each entry is code, count and pack size. The batch is filled for the document rows too,
        // so a document command that printed it or asked about clearing it would fail the
        // comparisons below.
        labelState().batch = {{"101", "2", "6"}, {"103", "1", "1"}};
        // The answer is set before the command runs, because the question is put and answered
        // inside the call.
        e.env.messages().answer(MsgAnswer::No);
        const QString doc = QString::number(kDocument);
        if (batch) stickers ? PrintBatchStickers(e.db(), labelState()) : PrintBatchTalkers(e.db(), labelState());
        else stickers ? PrintDocumentStickers(e.db(), labelState(), doc) : PrintDocumentTalkers(e.db(), labelState(), doc);
        // The whole folder is compared, so output that also reached one of the other printers
        // fails the row.
        QCOMPARE(e.files(), files);
        QCOMPARE(e.env.messages().texts(), batch ? QStringList{"Do you want to clear the batch"} : QStringList{});
        // Every word of every drawn label on its paper.
        for (const QString& f : files) {
            if (!f.endsWith(QLatin1String(".pdf"))) continue;
            const QList<test::PdfPage> pages = test::pdfPages(QDir(e.dir).filePath(f));
            // A PDF without pages would have no words off the paper either, so the page list is
            // checked first.
            QVERIFY2(!pages.isEmpty(), qPrintable(f));
            const QStringList off = test::pdfWordsOffPaper(pages);
            QVERIFY2(off.isEmpty(), qPrintable(f + QStringLiteral(": ") + off.join(QLatin1String("; "))));
        }
    }

    // The drawn labels' pages: a talker card, a sticker, a batch label sized
    // to its barcode.
    void pageGeometry()
    {
        Env e;
        // The batch sticker's page follows these two settings, so they are fixed here instead of
        // relying on the seeded values.
        e.db().execute("UPDATE SETUP SET BARCODEHEIGHT = 15, BARCODEWIDTH = 60");
        e.set(false, false);
        PrintDocumentTalkers(e.db(), labelState(), QString::number(kDocument));
        QCOMPARE(qRound(e.pageSize("default-1.pdf").width()), 230);
        // The tolerance lets a height rounded to 76 or to 77 points pass, both being 0.5 away from
        // 76.5.
        QVERIFY(qAbs(e.pageSize("default-1.pdf").height() - 76.5) < 0.6);
        // Removing the first talker frees its name for the first sticker. The other talkers stay,
        // so the size read next is certain to be a sticker's only for default-1.pdf.
        QFile::remove(QDir(e.dir).filePath("default-1.pdf"));
        PrintDocumentStickers(e.db(), labelState(), QString::number(kDocument));
        QCOMPARE(e.pageSize("default-1.pdf").toSize(), QSize(108, 61));
        labelState().batch = {{"101", "1", "6"}};
        e.env.messages().answer(MsgAnswer::No);
        PrintBatchStickers(e.db(), labelState());
        // 62 by 39 mm.
        QCOMPARE(e.pageSize("stickers-1.pdf").toSize(), QSize(176, 111));
    }

    void valueRule_data()
    {
        QTest::addColumn<bool>("onBarcode");
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("searchByBarcode");
        QTest::addColumn<QString>("value");
        // The expected in-store code comes from the same function the program uses, so the table
        // fixes when that code is chosen and not how it is built.
        const QString inStore = MakeStickerBarcode(101);
        // The stored barcode wins wherever its switch is on. Otherwise a document with searching
        // by barcode on gets the in-store code, and the remaining rows fall back to the product
        // code.
        QTest::newRow("stored barcode") << true << true << true << "6001234500012";
        QTest::newRow("stored barcode, batch") << true << false << true << "6001234500012";
        QTest::newRow("in-store code, document") << false << true << true << inStore;
        QTest::newRow("never in-store in the batch") << false << false << true << "101";
        QTest::newRow("product code") << false << true << false << "101";
    }
    void valueRule()
    {
        QFETCH(bool, onBarcode);
        QFETCH(bool, document);
        QFETCH(bool, searchByBarcode);
        QFETCH(QString, value);
        QCOMPARE(labelBarcodeValue(onBarcode, document, searchByBarcode, 101, QStringLiteral("6001234500012")), value);
    }

    // Document talkers and stickers: one job a label on the default printer.
    void documentRoutes()
    {
        Env e;
        e.set(false, false);
        PrintDocumentTalkers(e.db(), labelState(), QString::number(kDocument));
        // One talker a distinct code and price of the document's lines.
        QCOMPARE(e.files(), pdfs("default", 3));
        QVERIFY(e.text("default-1.pdf").contains(QStringLiteral("Soap Bar")));
        QVERIFY(e.text("default-1.pdf").contains(QStringLiteral("12.50")));
        // The folder is emptied so that the next command's files start again at 1 and can be
        // compared as a full list. files() is read once before the loop, so deleting inside it is
        // harmless to the iteration.
        for (const QString& f : e.files()) QFile::remove(QDir(e.dir).filePath(f));

        // Stickers: the lines' quantities 2, 0 and 5.
        PrintDocumentStickers(e.db(), labelState(), QString::number(kDocument));
        QCOMPARE(e.files(), pdfs("default", 7));
        // Quantities 2, 0 and 5 put the first product on stickers 1 and 2 and the Comb on 3 to 7,
        // so the last file must show the third line's product and price.
        QVERIFY(e.text("default-7.pdf").contains(QStringLiteral("Comb")));
        QVERIFY(e.text("default-7.pdf").contains(QStringLiteral("3.25")));
        QCOMPARE(e.pages("default-7.pdf"), 1);
        for (const QString& f : e.files()) QFile::remove(QDir(e.dir).filePath(f));

        // Small drawn talkers: one a stock line.
        e.set(true, false);
        // With this extra line for product 101 the expected count rises from the 3 that
        // routeChoice finds for the same switches to 4.
        line(e.db(), 101, "12", "4", "24");
        PrintDocumentTalkers(e.db(), labelState(), QString::number(kDocument));
        QCOMPARE(e.files(), pdfs("default", 4));
        // The document commands print without asking anything, as the question belongs to the
        // batch.
        QVERIFY(e.env.messages().boxes.isEmpty());
    }

    void documentNumberRefused()
    {
        Env e;
        // The document number arrives as text. A wildcard, a number with a wildcard and a piece of
        // SQL must each raise a type error (number 13) before any job is opened.
        for (const QString& text : {QStringLiteral("%"), QStringLiteral("47%"), QStringLiteral("1 OR 1=1")}) {
            try {
                PrintDocumentStickers(e.db(), labelState(), text);
                QFAIL("printed");
            } catch (const AppError& err) {
                QCOMPARE(err.number(), QStringLiteral("13"));
            }
        }
        QVERIFY(e.files().isEmpty());
    }

    // Batch stickers drawn: one job of a page a sticker, straight to the
    // barcode printer; the default printer stays; the question clears on Yes.
    void batchStickers()
    {
        Env e;
        e.set(false, false);
        labelState().batch = {{"101", "2", "6"}, {"104", "3", "1"}, {"103", "1", "1"}};
        // Noted before the first run, so that the check afterwards compares against the name the
        // printer really had.
        const QString before = platform::defaultPrinterName();
        e.env.messages().answer(MsgAnswer::No);
        PrintBatchStickers(e.db(), labelState());
        // The product without a supplier row gets none.
        QCOMPARE(e.files(), QStringList{"stickers-1.pdf"});
        // Counts 2 and 1 make 3 pages. The 3 stickers asked for product 104 drop out without
        // stopping the line after it.
        QCOMPARE(e.pages("stickers-1.pdf"), 3);
        QCOMPARE(platform::defaultPrinterName(), before);
        QCOMPARE(e.env.messages().texts(), QStringList{"Do you want to clear the batch"});
        // On No the batch keeps all its lines, including the one that printed nothing.
        QCOMPARE(labelState().batchCount(), 3);
        // Earlier messages are dropped so that the final check on the texts sees only what the
        // later runs said.
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        PrintBatchStickers(e.db(), labelState());
        QCOMPARE(e.files(), (QStringList{"stickers-1.pdf", "stickers-2.pdf"}));
        QCOMPARE(labelState().batchCount(), 0);
        e.env.messages().clear();
        // The Yes above emptied the batch, so this run ends with a message in place of the
        // question.
        PrintBatchStickers(e.db(), labelState());
        QCOMPARE(e.env.messages().texts(), QStringList{"No batches to print"});
    }

    void batchTalkers()
    {
        Env e;
        // Product 105 has no stock line and is passed over. Product 101 asks for 2 labels but
        // still gets a single talker, so both drawn routes below make 2.
        labelState().batch = {{"101", "2", "6"}, {"105", "1", "1"}, {"103", "1", "1"}};
        // Full-size: a job a line that has a stock line.
        e.set(false, false);
        e.env.messages().answer(MsgAnswer::No);
        PrintBatchTalkers(e.db(), labelState());
        QCOMPARE(e.files(), pdfs("default", 2));
        QVERIFY(e.text("default-1.pdf").contains(QStringLiteral("$12.50")));
        // Small drawn: pages in one job on the barcode printer.
        e.set(true, false);
        e.env.messages().answer(MsgAnswer::No);
        PrintBatchTalkers(e.db(), labelState());
        // The two files of the first run are still in the folder; this run adds only one, on the
        // barcode printer.
        QCOMPARE(e.files(), pdfs("default", 2) << "stickers-1.pdf");
        QCOMPARE(e.pages("stickers-1.pdf"), 2);
        // Small text: the raw job on the label printer.
        e.set(true, true);
        e.env.messages().answer(MsgAnswer::No);
        PrintBatchTalkers(e.db(), labelState());
        QVERIFY(QFile::exists(QDir(e.dir).filePath("labels.prn")));
        // Each of the three routes asks once, and since each answer is No the same batch serves
        // all three.
        QCOMPARE(e.env.messages().texts().count(QStringLiteral("Do you want to clear the batch")), 3);
        QCOMPARE(labelState().batchCount(), 3);
    }

    // A batch line carries its pack size: every kind of label of the line,
    // and the batch's list, shows the price of that pack's stock line (of
    // the first warehouse), never the single unit's; a pack size with no
    // stock line gives none.
    void batchLinePackPrice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("price");  // empty: no label
        const QStringList kinds{"listed", "raw talkers", "raw stickers", "full-size talkers", "drawn small talkers", "drawn stickers",
                                "preview"};
        for (const QString& kind : kinds) {
            QTest::newRow(qPrintable(kind + ", case of 6")) << kind << "6" << "31.05";
            QTest::newRow(qPrintable(kind + ", bottle")) << kind << "1" << "5.18";
            QTest::newRow(qPrintable(kind + ", no stock line of 12")) << kind << "12" << "";
        }
    }
    void batchLinePackPrice()
    {
        QFETCH(QString, kind);
        QFETCH(QString, pack);
        QFETCH(QString, price);
        Env e;
        juice(e.db());
        // The price switch has to be on for the preview to carry a price at all; the other values
        // give it one wide column with room for the label.
        e.db().execute("UPDATE SETUP SET SHOWPRICEONBARCODE = 1, BARCODESPERROW = 1, LABELWIDTH = 20, LABELHEIGHT = 4");
        labelState().batch = {{QString::number(kJuice), "1", pack}};
        e.env.messages().answer(MsgAnswer::No);
        QString shown;
        if (kind == "listed") {
            const QList<LabelBatchRow> rows = describeLabelBatch(e.db(), labelState());
            // The list keeps a line whose pack has no stock line. Such a row still shows its pack
            // size, but has neither the product's name nor a price.
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0].packSize, pack);
            shown = rows[0].description + QLatin1Char(' ') + (rows[0].price ? rows[0].price->toString(2) : QString());
        } else if (kind == "raw talkers" || kind == "raw stickers") {
            // Both switches on sends talkers and stickers alike down the raw text route, to the
            // same file.
            e.set(true, true);
            kind == "raw talkers" ? PrintBatchTalkers(e.db(), labelState()) : PrintBatchStickers(e.db(), labelState());
            QFile f(QDir(e.dir).filePath("labels.prn"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            shown = QString::fromLatin1(f.readAll());
        } else if (kind == "preview") {
            for (const LabelSheetItem& i : drawLabelSheet(e.db(), labelState(), 300, 127).items) shown += i.text + QLatin1Char(' ');
        } else {
            // The text switch stays off so that everything is drawn; the small-talker switch alone
            // separates the two kinds of talker.
            e.set(kind == "drawn small talkers", false);
            kind == "drawn stickers" ? PrintBatchStickers(e.db(), labelState()) : PrintBatchTalkers(e.db(), labelState());
            // The text of all PDFs is joined, so a wrong price on any of them is caught. With no
            // label there may be no file, and the text stays empty.
            for (const QString& pdf : e.files()) shown += e.text(pdf) + QLatin1Char(' ');
        }
        // Each price must show exactly when it is the row's own. 30.00 is in no row, so it must
        // never show, and for the pack of 12 all three must be absent.
        for (const QString& p : {QStringLiteral("31.05"), QStringLiteral("5.18"), QStringLiteral("30.00")})
            QVERIFY2(shown.contains(p) == (p == price), qPrintable(shown));
        QCOMPARE(shown.contains(QStringLiteral("Orange Juice"), Qt::CaseInsensitive), !price.isEmpty());
    }

    // A label printer that is not there: the batch stays, nothing asked.
    void labelPrinterNotReady()
    {
        Env e;
        e.set(true, true);
        labelState().labelPrinter = QString();
        labelState().batch = {{"101", "2", "6"}};
        // No answer is set, since neither command may get as far as the question.
        PrintBatchStickers(e.db(), labelState());
        PrintBatchTalkers(e.db(), labelState());
        QCOMPARE(e.env.messages().texts(), (QStringList{"Label printer Not Ready", "Label printer Not Ready"}));
        QCOMPARE(labelState().batchCount(), 1);
        // Nothing may fall back to the default or the barcode printer when the label printer is
        // missing.
        QVERIFY(e.files().isEmpty());
    }
};

}  // namespace tst_labelprint

// The test class with Q_OBJECT is defined in a .cpp file, so its moc file has to be included here,
// after the class.
QM_TEST_MAIN(tst_labelprint::TstLabelPrint)
#include "tst_labelprint.moc"
