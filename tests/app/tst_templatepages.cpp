// Every report template the program ships, over the demo shop, drawn by
// every way a document leaves the program: written straight to a PDF file
// (where the workstation prints to a folder: a stock document's save and its
// Reprint), printed on a printer (the default printer, or Print in the
// preview; a PDF printer stands in for the paper) and shown in the preview.
// Each is drawn on a page of the orientation its layout chose, every word of
// it and each page's number on the paper. The statements the templates run
// are tested on both engines elsewhere; drawing them is the same on either.
#include "app/modules.h"
#include "demoseed.h"
#include "platform/reportpages.h"
#include "platform/reportpreview.h"
#include "templatesamples.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

namespace tst_templatepages {

using namespace qm;
using namespace qm::test::templates;

// The words a report's pages show: its HTML's text.
QStringList wordsOf(const ReportParts& parts)
{
    QTextDocument doc;
    doc.setHtml(parts.html());
    QString text = doc.toPlainText();
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    words.removeDuplicates();
    return words;
}

// Where a report's name and text are drawn from: the demo shop, its sample
// rows and sample values of the parameters.
struct Rendered {
    ReportTemplate report;
    QMap<QString, QVariant> params;
    ReportParts parts;
};

class TstTemplatePages : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    void render(test::TestEnv& env, const QString& name, const QString& text, Rendered& out)
    {
        DbConnection& db = env.db();
        fillSampleRows(db);
        out.report = ReportTemplate::fromText(text);
        QString missing;
        out.params = sampleParameters(db, name, out.report, true, &missing);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no sample for %1 of %2").arg(missing, name)));
        out.parts = out.report.renderParts(db, out.params);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_dir.isValid());
    }

    void everyTemplateOnItsPage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QList<std::pair<QString, QString>> all = shipped();
        for (const auto& [name, text] : all) QTest::newRow(qPrintable(name)) << name << text;
        QVERIFY2(all.size() >= 27 + 6, qPrintable(QString::number(all.size())));
    }
    void everyTemplateOnItsPage()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        test::TestEnv env({}, test::demoShopSeed());
        Rendered r;
        render(env, name, text, r);
        if (QTest::currentTestFailed()) return;
        const QStringList words = wordsOf(r.parts);
        // The layout alone, as the preview makes it: the orientation it chose.
        ReportPages laidOut(r.parts, ReportPages::a4());
        const int count = laidOut.pageCount();
        const bool landscape = laidOut.landscape();
        QCOMPARE(laidOut.pageSize().width() > laidOut.pageSize().height(), landscape);

        // Straight to a PDF file, as a document printed where the
        // workstation prints to a folder (its first page not laid out yet).
        const QString file = m_dir.filePath(name + QStringLiteral(" file.pdf"));
        r.report.printToPdf(env.db(), r.params, file);
        QStringList faults = test::pdfPageFaults(test::pdfPages(file), count, landscape, words);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("written to a file:\n") + faults.join(QLatin1Char('\n'))));

        // On a printer, as the default printer prints a report: the pages
        // laid out for its paper (a PDF printer with A4).
        const QString printed = m_dir.filePath(name + QStringLiteral(" printer.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            printer.setPageSize(QPageSize(QPageSize::A4));
            ReportPages pages(r.parts, printer.pageLayout().pageSize().size(QPageSize::Point));
            pages.print(printer);
        }
        faults = test::pdfPageFaults(test::pdfPages(printed), count, landscape, words);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("printed:\n") + faults.join(QLatin1Char('\n'))));

        // The preview shows the page turned as its layout is, and its Print
        // draws the same pages.
        ReportPreview preview(std::make_shared<ReportPages>(r.parts, ReportPages::a4()), r.report.title());
        preview.show();
        const QImage shown = preview.shownImage();
        QCOMPARE(shown.width() > shown.height(), landscape);
        const QString fromPreview = m_dir.filePath(name + QStringLiteral(" preview.pdf"));
        bool asked = false;
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            answer.stop();
            asked = true;
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(fromPreview);
            dialog->done(QDialog::Accepted);
        });
        answer.start();
        QAction* print = preview.findChild<QAction*>(QStringLiteral("previewPrint"));
        QVERIFY(print);
        print->trigger();
        answer.stop();
        QVERIFY(asked);
        faults = test::pdfPageFaults(test::pdfPages(fromPreview), count, landscape, words);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("printed from the preview:\n") + faults.join(QLatin1Char('\n'))));
    }
};

}  // namespace tst_templatepages

QM_TEST_MAIN(tst_templatepages::TstTemplatePages)
#include "tst_templatepages.moc"
