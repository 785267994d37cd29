// Reports laid out a page at a time: every row on exactly one page, in order,
// the heading on the first page and the end on the last; the first page laid
// out without the rest; the rows' table reopened on later pages with the
// first page's columns, style sheet and column captions; listings that keep
// every amount and date whole; the same pages in a PDF file as in
// the preview, whose paging keys and count follow the pages laid out.
#include "platform/reportpages.h"
#include "platform/reportpreview.h"
#include "testsupport.h"
#include "testmain.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QRegularExpression>
#include <QAction>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

namespace tst_reportpages {

using namespace qm;

// Row i's marker, unique as a piece of text ("R0007X" is in no other row).
QString marker(int i) { return QStringLiteral("R%1X").arg(i, 4, 10, QLatin1Char('0')); }

ReportParts parts(const QString& head, const QString& row, int rows, const QString& tail)
{
    ReportParts p{head, {}, tail};
    for (int i = 0; i < rows; ++i) p.rows << QString(row).replace(QLatin1String("%M"), marker(i));
    return p;
}

// The text of each page of a PDF file, as pdftotext gives it.
QStringList pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QList<QTextTable*> tables(QTextDocument* doc)
{
    QList<QTextTable*> out;
    std::function<void(QTextFrame*)> walk = [&](QTextFrame* f) {
        for (QTextFrame* c : f->childFrames()) {
            if (auto* t = qobject_cast<QTextTable*>(c)) out << t;
            walk(c);
        }
    };
    walk(doc->rootFrame());
    return out;
}

// Where the columns of a table's row begin (the left of each cell's text).
QList<int> columnStarts(QTextDocument* doc, QTextTable* t, int row)
{
    QList<int> out;
    for (int c = 0; c < t->columns(); ++c)
        out << qRound(doc->documentLayout()->blockBoundingRect(t->cellAt(row, c).firstCursorPosition().block()).left());
    return out;
}

class TstReportPages : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Each layout of a report's parts: its pages hold every row once, in
    // order, the heading on the first page and the end on the last; the PDF
    // file has the same pages, each numbered at its foot.
    void everyRowOnOnePage_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("captions");  // the table's caption rows, which every page repeats
        QTest::newRow("table with captions") << R"(<h2>HEADING</h2><table width="100%" border="1"><tr><th>Code</th><th>Name</th></tr>)"
                                             << "<tr><td>%M</td><td>Product of the shop</td></tr>" << 300 << "</table><p>ENDING</p>" << 1;
        QTest::newRow("rows as paragraphs") << "<h1>HEADING</h1>" << "<p>%M a line</p>" << 250 << "<p>ENDING</p>" << 0;
        QTest::newRow("cells left open") << "<p>HEADING</p><table><tr><th>A<th>B" << "<tr><td>%M<td>x" << 200 << "</table><p>ENDING</p>" << 1;
        QTest::newRow("rows in a table body") << "<p>HEADING</p><table><thead><tr><th>A</th></tr></thead><tbody>"
                                              << "<tr><td>%M</td></tr>" << 200 << "</tbody></table><p>ENDING</p>" << 1;
        QTest::newRow("a single row") << "<h1>HEADING</h1><table>" << "<tr><td>%M</td></tr>" << 1 << "</table><p>ENDING</p>" << 0;
        QTest::newRow("no rows") << "<h1>HEADING</h1><table>" << "" << 0 << "</table><p>ENDING</p>" << 0;
    }
    void everyRowOnOnePage()
    {
        QFETCH(QString, head);
        QFETCH(QString, row);
        QFETCH(int, rows);
        QFETCH(QString, tail);
        QFETCH(int, captions);
        ReportPages pages(parts(head, row, rows, tail));
        const int count = pages.pageCount();
        QVERIFY(pages.complete());
        QVERIFY(count >= 1);
        if (rows > 100) QVERIFY2(count > 2, qPrintable(QString::number(count)));
        // The groups of pages follow each other without a gap.
        int expected = 0;
        for (int i = 0; i < count; ++i) {
            const ReportPages::RowRange r = pages.rowsOfPage(i);
            QVERIFY(r.first == expected || (i > 0 && r.first == pages.rowsOfPage(i - 1).first));
            expected = r.end;
        }
        QCOMPARE(expected, rows);
        // A later page's table starts with the captions' rows (left open
        // or not), then a row of the report.
        if (row.startsWith(QLatin1String("<tr")))
            for (int i = 1; i < count; ++i) {
                const int first = pages.rowsOfPage(i).first;
                if (first == pages.rowsOfPage(i - 1).first) continue;
                const QList<QTextTable*> t = tables(pages.documentOf(i));
                QVERIFY(!t.isEmpty());
                QCOMPARE(t.first()->cellAt(captions, 0).firstCursorPosition().block().text(), marker(first));
                if (captions > 0) QVERIFY(!t.first()->cellAt(0, 0).firstCursorPosition().block().text().startsWith(QLatin1Char('R')));
            }

        const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
        {
            QPdfWriter writer(pdf);
            pages.print(writer);
        }
        const QStringList texts = pdfPages(pdf);
        QCOMPARE(texts.size(), count);
        for (int i = 0; i < rows; ++i) {
            int on = -1;
            for (int p = 0; p < count; ++p)
                if (texts.at(p).contains(marker(i))) {
                    QVERIFY2(on < 0, qPrintable(marker(i) + " twice"));
                    on = p;
                }
            QVERIFY2(on >= 0, qPrintable(marker(i) + " missing: " + texts.first().left(600)));
            const ReportPages::RowRange r = pages.rowsOfPage(on);
            QVERIFY2(i >= r.first && i < r.end, qPrintable(marker(i)));
        }
        QVERIFY(texts.first().contains(QLatin1String("HEADING")));
        QVERIFY(texts.last().contains(QLatin1String("ENDING")));
        for (int p = 0; p < count; ++p) {
            if (p > 0) QVERIFY2(!texts.at(p).contains(QLatin1String("HEADING")), qPrintable(texts.at(p)));
            if (p + 1 < count) QVERIFY(!texts.at(p).contains(QLatin1String("ENDING")));
            const QStringList lines = texts.at(p).trimmed().split(QLatin1Char('\n'));
            QCOMPARE(lines.last().trimmed(), QString::number(p + 1));
        }
    }

    // A row taller than a page runs on over the pages it needs; the rows
    // around it keep their places.
    void longRowRunsOn()
    {
        ReportParts p = parts("<h1>HEADING</h1><table>", "<tr><td>%M</td></tr>", 60, "</table>");
        QString lines;
        for (int i = 0; i < 150; ++i) lines += QStringLiteral("line %1<br>").arg(i);
        p.rows[30] = QStringLiteral("<tr><td>LONG ") + lines + QStringLiteral("</td></tr>");
        ReportPages pages(std::move(p));
        const int count = pages.pageCount();
        int longFirst = -1, longPages = 0;
        for (int i = 0; i < count; ++i) {
            const ReportPages::RowRange r = pages.rowsOfPage(i);
            if (r.first <= 30 && 30 < r.end) {
                if (longFirst < 0) longFirst = i;
                ++longPages;
            }
        }
        QVERIFY(longPages >= 2);
        QCOMPARE(pages.rowsOfPage(count - 1).end, 60);
    }

    // Asking for the first page of a long report lays out that page and not
    // the rest.
    void firstPageAlone()
    {
        ReportPages pages(parts("<h2>HEADING</h2><table width=\"100%\">", "<tr><td>%M</td><td>Name</td><td>1.00</td></tr>", 20000,
                                "</table>"));
        QVERIFY(pages.ensure(0));
        QVERIFY(!pages.complete());
        QVERIFY2(pages.knownPages() <= 2, qPrintable(QString::number(pages.knownPages())));
        const ReportPages::RowRange first = pages.rowsOfPage(0);
        QCOMPARE(first.first, 0);
        QVERIFY(first.end > 10 && first.end < 200);
        QVERIFY(!pages.ensure(-1));
    }

    // On later pages the rows stand in the table the heading opened: the
    // same attributes, the first page's column widths and its style sheet.
    void laterPagesKeepTheTable()
    {
        ReportPages pages(parts("<style>td.code { color: #ff0000; }</style><h2>HEADING</h2>"
                                "<table width=\"80%\" border=\"1\"><tr><th>Code</th><th>A much longer caption</th><th>Value</th></tr>",
                                "<tr><td class=\"code\">%M</td><td>Name</td><td align=\"right\">12.50</td></tr>", 400, "</table>"));
        QVERIFY(pages.ensure(1));
        QTextDocument* first = pages.documentOf(0);
        const QList<QTextTable*> firstTables = tables(first);
        QCOMPARE(firstTables.size(), 1);
        const QTextTable* t1 = firstTables.first();
        const QList<int> columns1 = columnStarts(first, firstTables.first(), t1->rows() - 1);
        const QRectF frame1 = first->documentLayout()->frameBoundingRect(firstTables.first());
        const qreal border1 = t1->format().border();
        QVERIFY(border1 > 0);

        QTextDocument* second = pages.documentOf(1);
        const QList<QTextTable*> secondTables = tables(second);
        QCOMPARE(secondTables.size(), 1);
        QTextTable* t2 = secondTables.first();
        QCOMPARE(t2->columns(), 3);
        QCOMPARE(t2->format().border(), border1);  // (the first page's document is gone now)
        QCOMPARE(columnStarts(second, t2, 1), columns1);
        QCOMPARE(second->documentLayout()->frameBoundingRect(t2).width(), frame1.width());
        // The captions head the later page too, then the rows of the report.
        QCOMPARE(t2->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("A much longer caption"));
        QCOMPARE(t2->cellAt(1, 0).firstCursorPosition().block().text(), marker(pages.rowsOfPage(1).first));
        QCOMPARE(t2->cellAt(1, 0).firstCursorPosition().charFormat().foreground().color(), QColor(0xff, 0, 0));
    }

    // Listings as the shipped templates lay them out, over several pages:
    // every page repeats the column captions, and no amount, date or word
    // of a cell breaks (each such cell keeps to one line; the PDF text has
    // them whole).
    void listingsKeepTheirCells_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("whole");
        QTest::addColumn<bool>("landscape");  // the columns do not fit across the page upright
        QTest::newRow("stock value")
            << R"(<h2 align="center">Stock Value</h2><p align="center">Main Branch</p><p align="center">From 01/12/2026 To 16/12/2026</p>
<table width="100%" border="1" cellspacing="0" cellpadding="2">
<tr><th align="left">Code</th><th align="left">Description</th><th align="right">Pack</th><th align="right">Store</th>
<th align="right">Opening Qty</th><th align="right">Unit Cost</th><th align="right">Opening Value</th>
<th align="right">Sold</th><th align="right">Dispensed</th>
<th align="right">Closing Qty</th><th align="right">Unit Cost</th><th align="right">Closing Value</th></tr>
)" << R"(<tr><td>%M</td><td>Paracetamol Tablets 500mg Blister Pack</td><td align="right">100</td><td align="right">1</td>
<td align="right">12,345.5</td><td align="right">1,227.4000</td><td align="right">1,151,227.40</td>
<td align="right">-1,234</td><td align="right">0</td>
<td align="right">11,111</td><td align="right">1,227.4000</td><td align="right">1,227,227.40</td></tr>
)" << QStringList{"Opening Value", "Closing Value", "Dispensed"} << QStringList{"1,151,227.40", "1,227,227.40", "1,227.4000", "12,345.5"} << true;
        QTest::newRow("ledger balances")
            << R"(<h2 align="center">Main Branch</h2><h3 align="center">General Ledger Account Balances</h3>
<table width="100%" border="1" cellspacing="0" cellpadding="2">
<tr><th align="left">Account No</th><th align="left">Account Name</th><th align="right">Opening</th><th align="right">Debits</th><th align="right">Credits</th><th align="right">Closing</th></tr>
)" << R"(<tr><td>%M</td><td>Sundry Debtors Control Account of the Main Branch</td><td align="right">-1,227.40</td><td align="right">1,227,227.40</td><td align="right">11,227,227.40</td><td align="right">-1,111,227.40</td></tr>
)" << QStringList{"Account Name", "Closing"} << QStringList{"-1,227.40", "1,227,227.40", "11,227,227.40", "-1,111,227.40"} << false;
        QTest::newRow("expenses by effective date")
            << R"(<h2 align="center">Expenses By Effective Date</h2>
<table width="100%">
<tr><td>Branch: Main Branch</td><td align="right">Effective from 01/12/2026 to 16/12/2026</td></tr>
</table>
<table width="100%" border="1" cellspacing="0" cellpadding="2">
<tr><th align="left">Journal</th><th align="left">Line</th><th align="left">Effective</th><th align="left">Supplier</th><th align="left">Type</th><th align="left">Description</th><th align="left">Operator</th><th align="left">Captured</th><th align="right">Amount</th><th align="right">Journal Total</th></tr>
)" << R"(<tr><td>%M</td><td>1</td><td>16/12/2026</td><td>Sparkle Cleaning Services</td><td>Cleaning</td><td>Description of the office cleaning</td><td>Administrator</td><td>16/12/2026</td><td align="right">1,227.40</td><td align="right">11,227.40</td></tr>
)" << QStringList{"Description", "Journal Total", "Captured"} << QStringList{"16/12/2026", "1,227.40", "11,227.40", "Description", "Administrator"} << true;
    }
    void listingsKeepTheirCells()
    {
        QFETCH(QString, head);
        QFETCH(QString, row);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, whole);
        QFETCH(bool, landscape);
        const int rows = 90;
        ReportPages pages(parts(head, row, rows, "</table><p>ENDING</p>"));
        const int count = pages.pageCount();
        QVERIFY2(count >= 2, qPrintable(QString::number(count)));
        QCOMPARE(pages.landscape(), landscape);
        static const QRegularExpression unbroken(QStringLiteral("^-?[0-9][0-9,]*(\\.[0-9]+)?$|^[0-9]{2}/[0-9]{2}/[0-9]{4}$|^[A-Za-z]+$"));
        for (int p = 0; p < count; ++p) {
            QTextDocument* doc = pages.documentOf(p);
            const QList<QTextTable*> t = tables(doc);
            QVERIFY(!t.isEmpty());
            QTextTable* listing = t.last();
            // The captions head the table on every page.
            for (int c = 0; c < listing->columns(); ++c) {
                const QString text = listing->cellAt(0, c).firstCursorPosition().block().text();
                QVERIFY2(!text.isEmpty() && !text.startsWith(QLatin1Char('R')), qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(text)));
            }
            // The table takes the page's width.
            const qreal width = doc->documentLayout()->frameBoundingRect(listing).width();
            const qreal room = pages.pageSize().width() - 2 * doc->rootFrame()->frameFormat().margin();
            QVERIFY2(width > room * 0.97 && width <= room + 4, qPrintable(QStringLiteral("page %1: %2 of %3").arg(p + 1).arg(width).arg(room)));
            for (int r = 0; r < listing->rows(); ++r)
                for (int c = 0; c < listing->columns(); ++c) {
                    const QTextBlock b = listing->cellAt(r, c).firstCursorPosition().block();
                    if (!unbroken.match(b.text()).hasMatch()) continue;
                    QVERIFY2(b.layout()->lineCount() == 1, qPrintable(QStringLiteral("page %1 row %2: \"%3\" broken").arg(p + 1).arg(r).arg(b.text())));
                }
        }

        const QString pdf = m_dir.filePath(QStringLiteral("listing.pdf"));
        {
            QPdfWriter writer(pdf);
            pages.print(writer);
        }
        if (qEnvironmentVariableIsSet("QM_KEEP_PDF")) QFile::copy(pdf, qEnvironmentVariable("QM_KEEP_PDF") + QLatin1String(QTest::currentDataTag()) + ".pdf");
        const QStringList texts = pdfPages(pdf);
        QCOMPARE(texts.size(), count);
        for (int p = 0; p < count; ++p)
            for (const QString& caption : captions) QVERIFY2(texts.at(p).contains(caption), qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(texts.at(p))));
        const QString all = texts.join(QLatin1Char('\n'));
        for (const QString& w : whole)
            QVERIFY2(all.count(w) >= rows, qPrintable(QStringLiteral("%1 whole %2 times of %3").arg(w).arg(all.count(w)).arg(rows)));
    }

    // A voucher too wide for the page upright (a return whose lines have
    // long codes and names that break nowhere), drawn with nothing laid
    // out before: straight to a PDF file (a document printed where the
    // workstation prints to a folder), on a printer (a PDF printer stands in
    // for paper) and from the preview's pages. Each page of it is turned as
    // its layout is, every figure on the paper: the costs and values right
    // of the quantity, the totals, the heading's right-hand side, the page's
    // number.
    void aTurnedDocumentPrintedWhole_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("straight to a file") << "file";
        QTest::newRow("on a printer") << "printer";
        QTest::newRow("after the preview") << "preview";
    }
    void aTurnedDocumentPrintedWhole()
    {
        QFETCH(QString, how);
        const QString head = R"(<h2 align="center">Goods Returned Voucher</h2>
<table width="100%">
<tr><td>Transaction No: 31</td><td align="right">Return No: 6</td></tr>
<tr><td>Supplier: Coastline Packaging (7)</td><td align="right">Date: 16/12/2026</td></tr>
</table>
<table width="100%" border="1" cellspacing="0" cellpadding="2">
<tr><th align="left">Code</th><th align="left">Description</th><th align="right">Pack</th><th align="right">Qty</th><th align="right">Unit Cost</th><th align="right">Value</th></tr>
)";
        const QString row = R"(<tr><td>%MPARACETAMOL500MGBLISTER</td><td>ParacetamolTablets500mgBlisterPackOfTwelve</td><td align="right">12</td><td align="right">1</td><td align="right">0.8333</td><td align="right">0.83</td></tr>
)";
        const QString tail = R"(</table>
<table width="100%">
<tr><td align="right">Total: 2.50</td></tr>
<tr><td align="right">VAT: 0.33</td></tr>
</table>)";
        const ReportParts report = parts(head, row, 3, tail);
        const QStringList figures{"Return No: 6", "Date: 16/12/2026", "Unit Cost", "Value", "0.8333", "0.83", "Total: 2.50", "VAT: 0.33"};
        const QString pdf = m_dir.filePath(QStringLiteral("voucher %1.pdf").arg(how));
        int count = 0;
        bool landscape = false;
        if (how == QLatin1String("file")) {
            ReportPages pages(report);
            QPdfWriter writer(pdf);
            pages.print(writer);
            count = pages.pageCount();
            landscape = pages.landscape();
        } else if (how == QLatin1String("printer")) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A4));
            ReportPages pages(report, printer.pageLayout().pageSize().size(QPageSize::Point));
            pages.print(printer);
            count = pages.pageCount();
            landscape = pages.landscape();
        } else {
            auto pages = std::make_shared<ReportPages>(report);
            ReportPreview preview(pages, QStringLiteral("Goods Returned Voucher"));
            QVERIFY(preview.shownImage().width() > preview.shownImage().height());
            QPdfWriter writer(pdf);
            pages->print(writer);
            count = pages->pageCount();
            landscape = pages->landscape();
        }
        QVERIFY(landscape);
        QCOMPARE(count, 1);
        const QList<test::PdfPage> read = test::pdfPages(pdf);
        QStringList words;
        for (const QString& f : figures) words << f.split(QLatin1Char(' '));
        const QStringList faults = test::pdfPageFaults(read, count, landscape, words);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The figures read as the page shows them, each whole on its line.
        const QString lines = pdfPages(pdf).join(QLatin1Char('\n')).simplified();
        for (const QString& f : figures) QVERIFY2(lines.contains(f), qPrintable(f + QStringLiteral(" in ") + lines));
    }

    // A table as wide as the page whose columns fit stays upright, however
    // its columns round to whole pixels (three short columns, as a Z
    // reading's, turned the page once); one whose cells do not fit is turned.
    void turnedOnlyWhenTheColumnsDoNotFit_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("landscape");
        const QString table = R"(<h2 align="center">Main Branch</h2><h3 align="center">Z-Read 1 - 31</h3>
<table width="100%" border="1" cellspacing="0" cellpadding="2">
<tr><th align="left">Operator</th><th align="left">Tender</th><th align="right">Amount</th></tr>
)";
        QTest::newRow("three columns") << table << R"(<tr><td>Till Operator</td><td>Cash</td><td align="right">3,143.41</td></tr>
)" << false;
        QTest::newRow("three columns, other figures") << table << R"(<tr><td>Till Operator %M</td><td>Credit Card</td><td align="right">1,227.40</td></tr>
)" << false;
        QTest::newRow("cells that break nowhere") << table << R"(<tr><td>TillOperatorOfTheMainBranchAtTheFrontDesk%M</td><td>CreditCardOfTheMainBranchBankAccountNumberOne</td><td align="right">1,227.40</td></tr>
)" << true;
    }
    void turnedOnlyWhenTheColumnsDoNotFit()
    {
        QFETCH(QString, head);
        QFETCH(QString, row);
        QFETCH(bool, landscape);
        ReportPages pages(parts(head, row, 3, "</table>"));
        pages.pageCount();
        QCOMPARE(pages.landscape(), landscape);
    }

    // Another page opens at its top, whichever way it is turned to (the
    // keys from wherever the focus is, the tool bar, the page box); the
    // same page keeps its place.
    void anotherPageOpensAtItsTop()
    {
        auto pages = std::make_shared<ReportPages>(parts("<h2>HEADING</h2><table>", "<tr><td>%M</td></tr>", 300, "</table>"));
        ReportPreview preview(pages, QStringLiteral("Listing"));
        preview.resize(700, 500);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto* scroll = preview.findChild<QScrollArea*>();
        QVERIFY(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        const auto toTheFoot = [&] {
            bar->setValue(bar->maximum());
            QVERIFY(bar->value() > 0);
        };
        toTheFoot();
        // Page Down where the focus is when the preview opens (its page box).
        preview.activateWindow();
        QTRY_VERIFY(preview.focusWidget());
        QTest::keyClick(preview.focusWidget(), Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(preview.focusWidget(), Qt::Key_PageUp);
        QCOMPARE(preview.currentPage(), 0);
        QTest::keyClick(preview.focusWidget(), Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 1);
        toTheFoot();
        QAction* next = nullptr;
        for (QAction* a : preview.findChildren<QAction*>())
            if (a->text() == QLatin1String("Next page")) next = a;
        QVERIFY(next);
        next->trigger();
        QCOMPARE(preview.currentPage(), 2);
        QCOMPARE(bar->value(), 0);
        toTheFoot();
        auto* pageBox = preview.findChild<QSpinBox*>(QStringLiteral("previewPage"));
        pageBox->setValue(1);
        QCOMPARE(preview.currentPage(), 0);
        QCOMPARE(bar->value(), 0);
        toTheFoot();
        const int foot = bar->value();
        preview.showPage(0);  // the same page: the place stays
        QCOMPARE(bar->value(), foot);
    }

    // A page wider than the window is shown at the window's width, its right
    // edge clear of the scroll bar (a screen 1024 wide), until the operator
    // zooms; a page that fits keeps its size.
    void aPageWiderThanTheWindowFitsItsWidth()
    {
        auto pages = std::make_shared<ReportPages>(parts("<h2>HEADING</h2><table>", "<tr><td>%M</td></tr>", 300, "</table>"));
        ReportPreview preview(pages, QStringLiteral("Listing"));
        const qreal pageWidth = pages->pageSize().width();
        preview.resize(int(pageWidth * 0.8), 500);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto* scroll = preview.findChild<QScrollArea*>();
        QVERIFY(scroll);
        QTRY_VERIFY(preview.zoom() < 1.0);
        const int shown = preview.findChild<QLabel*>(QStringLiteral("previewPageImage"))->width();
        QVERIFY2(shown <= scroll->viewport()->width(), qPrintable(QStringLiteral("%1 in %2").arg(shown).arg(scroll->viewport()->width())));
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        // Wide enough: the page at its own size.
        preview.resize(int(pageWidth) + 100, 500);
        QTRY_COMPARE(preview.zoom(), 1.0);
        // The operator's zoom stands.
        preview.resize(int(pageWidth * 0.8), 500);
        QTRY_VERIFY(preview.zoom() < 1.0);
        for (QAction* a : preview.findChildren<QAction*>())
            if (a->text() == QLatin1String("Zoom in")) a->trigger();
        const qreal zoomed = preview.zoom();
        preview.resize(int(pageWidth * 0.7), 500);
        QApplication::processEvents();
        QCOMPARE(preview.zoom(), zoomed);
    }

    // The keys where they are as the preview opens, in its page box: Home
    // and End go to the first and the last page (not to the ends of the
    // box's text), Page Down and Page Up turn a page; a number typed in the
    // box still goes to that page.
    void homeAndEndFromThePageBox()
    {
        auto pages = std::make_shared<ReportPages>(parts("<h2>HEADING</h2><table>", "<tr><td>%M</td></tr>", 300, "</table>"));
        ReportPreview preview(pages, QStringLiteral("Listing"));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.activateWindow();
        QTRY_VERIFY(preview.focusWidget());
        auto* pageBox = preview.findChild<QSpinBox*>(QStringLiteral("previewPage"));
        QCOMPARE(preview.focusWidget(), static_cast<QWidget*>(pageBox));
        const int count = pages->pageCount();
        QVERIFY(count > 2);
        QTest::keyClick(pageBox, Qt::Key_End);
        QCOMPARE(preview.currentPage(), count - 1);
        QCOMPARE(pageBox->value(), count);
        QTest::keyClick(pageBox, Qt::Key_PageUp);
        QCOMPARE(preview.currentPage(), count - 2);
        QTest::keyClick(pageBox, Qt::Key_Home);
        QCOMPARE(preview.currentPage(), 0);
        QCOMPARE(pageBox->value(), 1);
        QTest::keyClick(pageBox, Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 1);
        pageBox->selectAll();
        QTest::keyClicks(pageBox, QStringLiteral("3"));
        QTest::keyClick(pageBox, Qt::Key_Return);
        QCOMPARE(preview.currentPage(), 2);
        QTest::keyClick(pageBox, Qt::Key_Home);
        QCOMPARE(preview.currentPage(), 0);
    }

    // The preview shows the first page at once and counts the rest while it
    // waits; the keys page through; printing lays out the same pages.
    void previewPages()
    {
        auto pages = std::make_shared<ReportPages>(parts("<h2>HEADING</h2><table>", "<tr><td>%M</td></tr>", 3000, "</table>"));
        ReportPreview preview(pages, QStringLiteral("Listing"));
        QCOMPARE(preview.windowTitle(), QStringLiteral("Listing"));
        QCOMPARE(preview.currentPage(), 0);
        QVERIFY(!pages->complete());
        QVERIFY(preview.pageText().endsWith(QLatin1Char('+')));
        const QImage shown = preview.shownImage();
        QVERIFY(!shown.isNull());
        QImage blank(shown.size(), shown.format());
        blank.fill(Qt::white);
        QVERIFY(shown != blank);

        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 1);
        QTest::keyClick(&preview, Qt::Key_PageUp);
        QTest::keyClick(&preview, Qt::Key_PageUp);
        QCOMPARE(preview.currentPage(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(pages->complete(), 60000);
        const int count = pages->pageCount();
        QTRY_COMPARE(preview.pageText(), QStringLiteral("Page 1 of %1").arg(count));
        QTest::keyClick(&preview, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(preview.currentPage(), count - 1);
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), count - 1);

        // A page drawn for the preview and for paper comes from one layout:
        // drawn at the same scale, the pixels agree.
        QImage again(shown.size(), QImage::Format_RGB32);
        again.fill(Qt::white);
        {
            QPainter p(&again);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            pages->drawPage(count - 1, p, preview.zoom() * preview.devicePixelRatioF());
        }
        again.setDevicePixelRatio(preview.shownImage().devicePixelRatio());
        QCOMPARE(preview.shownImage().convertToFormat(QImage::Format_RGB32), again);
    }
};

}  // namespace tst_reportpages

QM_TEST_MAIN(tst_reportpages::TstReportPages)
#include "tst_reportpages.moc"
