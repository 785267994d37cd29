// The report control over a 20,000-row listing, each beside its floor in one
// loop, on real time:
//   * the run up to its rows read and laid into the report's HTML (template
//     read, slots fitted, statement bound and read read-only), beside a bare
//     select of the same rows reading every column;
//   * the full PDF file, beside the same floor;
//   * the first page of the preview: the run to the preview (destination 0)
//     up to the preview window standing with its first page drawn, beside
//     the same floor;
//   * for comparison, the first page as the whole report laid out as one
//     rich-text document gives it (the report's HTML laid out on a printer's
//     page and page one drawn), beside the same floor.
// QM_BENCH_REPORT_ROWS sets another size.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_reports
#include "benchsupport.h"

#include "core/dbconnection.h"
#include "core/schema.h"
#include "platform/reportcontrol.h"
#include "platform/reportpages.h"
#include "platform/reportpreview.h"
#include "platform/reporttemplate.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <map>

using namespace qm;

namespace {

const int kRows = bench::sizeFromEnvironment("QM_BENCH_REPORT_ROWS", 20000);

const char* const kListing = R"(#title: Stock Listing
#param: From date
#param: BranchName text
#query:
SELECT ID, NAME, DAY, QTY, AMOUNT FROM RPT_LISTING WHERE DAY >= :From AND BRANCH = :BranchName ORDER BY ID
#body:
<h2>{{BranchName}}: stock from {{From|date}}</h2>
<table width="100%"><tr><th>Code</th><th>Name</th><th>Day</th><th>Qty</th><th>Value</th></tr>
{{#ROWS}}<tr><td>{{ID}}</td><td>{{NAME}}</td><td>{{DAY|date}}</td><td>{{QTY}}</td><td align="right">{{AMOUNT|money}}</td></tr>{{/ROWS}}
</table>
)";

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;
QTemporaryDir folder;

std::shared_ptr<DbConnection> listing(const QString& engine)
{
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_reports_%1").arg(kRows));
    c = d->open();
    if (!d->existedBefore() || !c->tableExists(QStringLiteral("RPT_LISTING"))) {
        c->ddl(QStringLiteral("CREATE TABLE RPT_LISTING (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), DAY {DATE}, "
                              "BRANCH VARCHAR(20), QTY {QTY}, AMOUNT {MONEY})"));
        bench::bulkInsert(*c, QStringLiteral("INSERT INTO RPT_LISTING (ID, NAME, DAY, BRANCH, QTY, AMOUNT) VALUES "), 6, kRows,
                          [](int i, QVariantList& v) {
                              v << i + 1 << QStringLiteral("Product number %1").arg(i) << QDate(2026, 1, 1).addDays(i % 300)
                                << QStringLiteral("Main") << QStringLiteral("%1.5").arg(i % 40) << QStringLiteral("%1.25").arg(i % 997);
                          });
    }
    c->exec(engine == QLatin1String("postgres") ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE")).finish();
    return c;
}

QString templateFile()
{
    const QString path = folder.filePath(QStringLiteral("Listing.rpt"));
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(kListing);
    }
    return path;
}

// The floor: every column of the same rows.
void bareSelect(DbConnection& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, NAME, DAY, QTY, AMOUNT FROM RPT_LISTING WHERE DAY >= ? AND BRANCH = ? ORDER BY ID"),
                          {QDate(2026, 1, 1), QStringLiteral("Main")});
    int rows = 0;
    while (q.next()) {
        for (int i = 0; i < 5; ++i) benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    if (rows != kRows) qFatal("floor read %d rows", rows);
}

void prepare(ReportControl& report, ReportControl::Destination to)
{
    report.reset();
    report.setDiscardSavedData(true);
    report.setPreviewWindow(ReportControl::maximised());
    report.setReportFileName(templateFile());
    report.setParameterField(0, QStringLiteral("From; date(2026,01,01);true"));
    report.setParameterField(1, QStringLiteral("BranchName;Main;true"));
    report.setDestination(to);
}

void checkRows(benchmark::State& s, const QString& html)
{
    if (html.count(QLatin1String("<tr><td>")) != kRows) s.SkipWithError("rows missing");
}

void engineRun(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = listing(engine);
    QString html;
    ReportTemplate::setPrintHandler([&html](const QString&, const QString& h) { html = h; });
    bench::interleaved(
        s, [&] { bareSelect(*db); },
        [&] {
            ReportControl report(*db);
            prepare(report, ReportControl::Destination::Printer);
            report.run();
        });
    checkRows(s, html);
    ReportTemplate::setPrintHandler({});
}

void pdfFile(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = listing(engine);
    const QString pdf = folder.filePath(QStringLiteral("Listing.pdf"));
    bench::interleaved(
        s, [&] { bareSelect(*db); },
        [&] {
            ReportControl report(*db);
            prepare(report, ReportControl::Destination::Printer);
            const ReportTemplate t = ReportTemplate::fromFile(report.reportFileName());
            t.printToPdf(*db, report.parameterValues(t), pdf);
        });
    s.counters["pdf_kb"] = double(QFileInfo(pdf).size()) / 1024.0;
}

// What the preview does before its first page shows: the run, the report's
// first page laid out and drawn, the window shown.
void firstPreviewPage(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = listing(engine);
    int known = 0;
    bench::interleaved(
        s, [&] { bareSelect(*db); },
        [&] {
            ReportControl report(*db);
            prepare(report, ReportControl::Destination::Preview);
            report.run();
            ReportPreview* shown = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<ReportPreview*>(w); p && p->isVisible()) shown = p;
            if (!shown) {
                s.SkipWithError("no preview");
                return;
            }
            known = shown->pages().knownPages();
            delete shown;
        });
    s.counters["pages_laid_out"] = known;
}

// The whole report as one rich-text document, laid out on a printer's page,
// and its first page drawn.
void wholeDocumentFirstPage(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = listing(engine);
    int pages = 0;
    bench::interleaved(
        s, [&] { bareSelect(*db); },
        [&] {
            QString html;
            ReportTemplate::setPreviewHandler([&html](const QString&, const QString& h) { html = h; });
            ReportControl report(*db);
            prepare(report, ReportControl::Destination::Preview);
            report.run();
            ReportTemplate::setPreviewHandler({});
            QPrinter printer(QPrinter::ScreenResolution);
            QTextDocument doc;
            doc.setHtml(html);
            doc.setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
            pages = doc.pageCount();
            QImage page(printer.pageRect(QPrinter::DevicePixel).size().toSize(), QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter p(&page);
            doc.drawContents(&p, QRectF(QPointF(0, 0), doc.pageSize()));
        });
    s.counters["pages"] = pages;
}

// Every page of the preview counted (what printing lays out before the
// first page goes to the printer), beside the same floor.
void allPreviewPages(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = listing(engine);
    int pages = 0;
    bench::interleaved(
        s, [&] { bareSelect(*db); },
        [&] {
            ReportControl report(*db);
            prepare(report, ReportControl::Destination::Printer);
            const ReportTemplate t = ReportTemplate::fromFile(report.reportFileName());
            ReportPages laid(t.renderParts(*db, report.parameterValues(t)));
            pages = laid.pageCount();
        });
    s.counters["pages"] = pages;
}

}  // namespace

QM_BOTH(engineRun, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(pdfFile, benchmark::kMillisecond, ->Iterations(3))
QM_BOTH(firstPreviewPage, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(allPreviewPages, benchmark::kMillisecond, ->Iterations(3))
QM_BOTH(wholeDocumentFirstPage, benchmark::kMillisecond, ->Iterations(3))

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
