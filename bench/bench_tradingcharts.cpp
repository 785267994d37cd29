// The trading charts and the trading report on a large shop:
//   * a year's monthly chart (2,000,000 of the 5,000,000 document lines fall
//     in the year) beside a bare sum of the same year's lines grouped by day;
//   * the month's trading report from Preview to its first page laid out:
//     the stock movements rebuilt, the gross profit read, the template run
//     and its first page drawn, beside a floor of the same work done bare
//     (every stock line inserted, one grouped sum of the movements since the
//     first day, one sum of the month's sales).
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_tradingcharts
// QM_BENCH_CHARTLINES and QM_BENCH_STOCKLINES change the sizes; the data is
// built once per engine and size and, with QM_BENCH_KEEP=1, kept.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "creditors/expensesschema.h"
#include "pharmacy/pharmacyschema.h"
#include "platform/reportcontrol.h"
#include "platform/reportpages.h"
#include "platform/reporttemplate.h"
#include "reference/referenceschema.h"
#include "reports/deliveredcatalogue.h"
#include "reports/reportlauncher.h"
#include "reports/reportsschema.h"
#include "reports/stockmovements.h"
#include "reports/tradingcharts.h"
#include "stock/stockschema.h"
#include "transactions/transactionsschema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

// The sizes are read once at start-up and are part of the database name in shop(), so a run with
// another size works on its own data.
const int kLines = bench::sizeFromEnvironment("QM_BENCH_CHARTLINES", 5000000);
const int kStockLines = bench::sizeFromEnvironment("QM_BENCH_STOCKLINES", 50000);
// From 1 July 2024 to 31 December 2026: 2026 holds two fifths of the lines.
constexpr int kDays = 914;
// The chart year is half open: kYearEnd is the first day left out, which fits the ">= ? AND < ?"
// of the queries that bind the pair.
const QDate kYearStart(2026, 1, 1), kYearEnd(2027, 1, 1);
// Unlike kYearEnd, kTo is the last day included. A query that needs an exclusive end has to add a
// day to it.
const QDate kFrom(2026, 11, 1), kTo(2026, 11, 30);

// Always binds the two year limits, so the statement passed in must have exactly two placeholders,
// the start first. The plan goes to stderr and stays out of results written to stdout.
void printPlan(DbConnection& db, const QString& sql)
{
    auto rows = db.rows((db.engine() == Engine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql,
                        {kYearStart, kYearEnd});
    // SQLite answers EXPLAIN QUERY PLAN with four columns and the readable text in the last one,
    // index 3. PostgreSQL returns its plan as a single text column, index 0.
    while (rows.next())
        std::fprintf(stderr, "plan: %s\n", qPrintable(rows.value(db.engine() == Engine::SQLite ? 3 : 0).toString()));
}

// The floor for all three charts: one pass over the year's lines with no join and no filter on the
// kind of document. The sum has to stay in column 1, the column readAll() fetches.
const QString kFloor = QStringLiteral("SELECT TIMETRANS, SUM(LINETOTAL) FROM TRANSACTIONS WHERE TIMETRANS >= ? AND TIMETRANS < ? "
                                      "GROUP BY TIMETRANS");
// Serves only printPlan(), to show how the engine would run a grouped chart query with the join.
// The timed charts go through reports::monthlySales and reports::salesSplit. Grouping by the rate
// as well as the day gives up to two rows a day here, as the data holds rates 1 and 2.
const QString kChart = QStringLiteral("SELECT T.TIMETRANS, T.FOREXEXCHANGERATE, SUM(T.LINETOTAL), SUM(T.ACC_PAYMENT) FROM TRANSACTIONS T "
                                      "INNER JOIN TRANTYPE Y ON T.TRANTYPE = Y.TRANTYPE WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? "
                                      "AND Y.CATEGORYID <= 2 GROUP BY T.TIMETRANS, T.FOREXEXCHANGERATE");

// Fills an empty database in a fixed order: schema, rows, marker table, statistics, and last the
// count and the plans, so that the plans printed are those chosen with the statistics in place.
void build(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
                              pharmacy::schemaModule(), stock::schemaModule(), reports::schemaModule(),
                              creditors::expensesSchemaModule()});
    const bool sqlite = db.engine() == Engine::SQLite;
    // Turns the number source into a subquery with a lower-case alias i, one above the source's I,
    // which the day expression and both inserts use.
    const auto series = [&](int n) { return QStringLiteral(" FROM (SELECT I + 1 AS i FROM %1) s").arg(bench::numbers(db, n)); };
    // Spreads the lines evenly over the days in order of i. With 5,000,000 lines, i = 2,500,000
    // gives 2,500,000 * 914 / 5,000,000 = 457 days, which is 1 October 2025. The BIGINT cast is
    // needed on PostgreSQL because i * 914 passes the 32-bit limit at about 2.35 million lines;
    // SQLite already computes in 64 bits.
    const QString day = sqlite ? QStringLiteral("date('2024-07-01', '+' || (i * %1 / %2) || ' days')").arg(kDays).arg(kLines)
                               : QStringLiteral("DATE '2024-07-01' + CAST(CAST(i AS BIGINT) * %1 / %2 AS INTEGER)").arg(kDays).arg(kLines);
    bench::withIndexesAfter(db, {QStringLiteral("STOCKMAST"), QStringLiteral("TRANSACTIONS")}, [&] {
        Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE) "
                                  "SELECT i + 10, 1, 1, 500, 10, 14.38") +
                   series(kStockLines));
        // Cash and account sales, customer returns and goods received; a
        // line in seven at a rate of 2.
        db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, SCRIPTNO, ACCOUNTID, "
                                  "LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, FOREXEXCHANGERATE, TIMETRANS, TILLNO, TRANSNO, TRANSLINENO) "
                                  "SELECT (CAST(i AS BIGINT) * 7919) % %1 + 10, 1, 1, CASE i % 10 WHEN 0 THEN 14 WHEN 1 THEN 9 ELSE 8 END, "
                                  "1 + i % 3, 0, CASE WHEN i % 3 = 0 THEN 100 + i % 500 ELSE 0 END, "
                                  "CASE i % 10 WHEN 0 THEN 0 ELSE 10 + i % 50 END, CASE i % 10 WHEN 0 THEN 12 ELSE 0 END, 0, "
                                  "CASE WHEN i % 7 = 0 THEN 2 ELSE 1 END, %2, 1 + i % 4, i / 20, i % 20")
                       .arg(kStockLines)
                       .arg(day) +
                   series(kLines));
        // The marker is created in the same transaction as the rows. Both engines roll back table
        // creation too, so the marker cannot exist without the rows it vouches for.
        db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
        tx.commit();
    });
    // Gives the planner statistics on the loaded tables. Without them the plans, and so the
    // timings, would rest on default guesses.
    db.execute(QStringLiteral("ANALYZE"));
    // PostgreSQL refuses VACUUM inside a transaction block, so this must stay after the load has
    // committed.
    if (!sqlite) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    // Checks the share of the year: 365 of 914 days is about 1,997,000 of 5,000,000 lines.
    const qint64 inYear = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TIMETRANS >= ? AND TIMETRANS < ?"),
                                    {kYearStart, kYearEnd})
                              .toLongLong();
    std::fprintf(stderr, "%d lines (%lld in 2026) and %d stock lines built on %s in %.1f s\n", kLines, inYear, kStockLines,
                 qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
    printPlan(db, kFloor);
    printPlan(db, kChart);
}

// The databases by engine name, filled by shop() on first use. The connections opened from them
// are in the map below, which is cleared first.
std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

// Opens the engine's database on the first call and returns the same connection afterwards, so all
// benchmarks of one engine share one data set and one connection.
std::shared_ptr<DbConnection> shop(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_charts_%1_%2").arg(kLines).arg(kStockLines));
        auto c = d->open();
        // A kept database already has the marker and is used as it is; a new one is built here,
        // outside any timed section.
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) build(*c);
        conns[engine] = c;
    }
    return conns[engine];
}

// Runs a query to its last row, so a floor pays for fetching the whole result. It reads column 1,
// so the query must select at least two columns; DoNotOptimize keeps the compiler from dropping
// the read.
void readAll(DbConnection& db, const QString& sql, const QVariantList& binds)
{
    auto rows = db.rows(sql, binds);
    while (rows.next()) benchmark::DoNotOptimize(rows.value(1));
}

// Times the year's query and the chart made from it against kFloor. The All and Cash charts share
// this body and differ only in the chart value passed on.
void yearChart(benchmark::State& s, const QString& engine, reports::SalesChart chart)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    double january = 0;
    bench::interleaved(
        s, [&] { readAll(*db, kFloor, {kYearStart, kYearEnd}); },
        [&] {
            // Both steps count as chart time: reading the months and turning them into chart
            // values. The first value is January's, carried out of the lambda so that it can be
            // reported as a counter.
            const auto months = reports::monthlySales(*db, chart, 2026);
            january = reports::monthlyChart(chart, QStringLiteral("2026"), months).values[0];
        });
    s.counters["lines"] = kLines;
    s.counters["january_scaled"] = january;
}
void allSalesChart(benchmark::State& s, const QString& engine) { yearChart(s, engine, reports::SalesChart::All); }
void cashSalesChart(benchmark::State& s, const QString& engine) { yearChart(s, engine, reports::SalesChart::Cash); }

// The same comparison for the cash and account split. The call with reports:: in front is the
// library function being timed, not this benchmark of the same name.
void contributionChart(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    bench::interleaved(
        s, [&] { readAll(*db, kFloor, {kYearStart, kYearEnd}); },
        [&] { benchmark::DoNotOptimize(reports::contributionChart(QStringLiteral("2026"), reports::salesSplit(*db, 2026)).cash); });
}

// The folder is made on the first call, shared by later calls in the process, and deleted with its
// contents when the static object is destroyed at exit.
QTemporaryDir& programFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// Times the whole way from a launcher request to a drawn first page. Folder, catalogue and request
// are set up before the timed lambdas. The report works under till 99 and the floor under till 98,
// so neither touches the other's rows in TEMP_STOCKMOVEMENTS.
void tradingReport(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    Workstation::setProgramFolder(programFolder().path());
    reports::writeDeliveredCatalogue();
    reports::LauncherRequest r;
    r.title = QStringLiteral("Trading Report");
    r.branchNo = QStringLiteral("1");
    r.branchName = QStringLiteral("Main");
    r.from = kFrom;
    r.to = kTo;
    r.tillNo = 99;
    r.localBranchNo = QStringLiteral("1");
    reports::LauncherSettings settings;
    int pages = 0;
    bench::interleaved(
        s,
        [&] {
            Transaction tx(*db);
            // Clears the rows of the round before; otherwise each round would add another 50,000
            // and the floor would slow down as it went.
            db->execute(QStringLiteral("DELETE FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = 98"));
            db->execute(QStringLiteral("INSERT INTO TEMP_STOCKMOVEMENTS (TILLNO, BRANCHNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, STARTQTY, "
                                       "ENDQTY, QTYSOLD, QTYDISPENSED, COSTPRICE, SELLINGPRICE) SELECT 98, '1', PRODUCTCODE, PACKSIZE, "
                                       "WAREHOUSEID, QUANTITY, QUANTITY, 0, 0, COSTPRICE, SELLINGPRICE FROM STOCKMAST"));
            // There is no upper date: movements are summed from the first day of the month onward.
            // The condition wrapped by fewRows holds the only placeholder, matching the single
            // bound value.
            readAll(*db,
                    QStringLiteral("SELECT PRODUCTCODE, SUM(QUANTITY) FROM VIEW_STOCKMOVEMENTOTC WHERE %1 AND SCRIPTNO = 0 "
                                   "GROUP BY PRODUCTCODE, PACKSIZE, WAREHOUSEID")
                        .arg(db->dialect().fewRows(QStringLiteral("TIMETRANS >= ?"))),
                    {kFrom});
            // Adding a day turns the inclusive 30 November into an exclusive 1 December, so sales
            // at any time on the last day count. COUNT(*) comes first so that the sum is in the
            // column readAll() reads.
            readAll(*db, QStringLiteral("SELECT COUNT(*), SUM(LINETOTAL) FROM TRANSACTIONS WHERE TIMETRANS >= ? AND TIMETRANS < ?"),
                    {kFrom, kTo.addDays(1)});
            // Committing puts the cost of writing the rows into the floor; leaving the scope
            // without it would roll them back.
            tx.commit();
        },
        [&] {
            QString file;
            const reports::PreparedReport p = reports::prepareLauncherReport(*db, r, settings, file);
            ReportControl control(*db);
            control.setReportFileName(p.path);
            // Parameters are set by position, so the order of p.fields has to be kept.
            for (int i = 0; i < p.fields.size(); ++i) control.setParameterField(i, p.fields[i]);
            const ReportTemplate t = ReportTemplate::fromFile(p.path);
            ReportPages laid(t.renderParts(*db, control.parameterValues(t)));
            // Asks for page 0 only, as a preview needs just its first page. The counter reports
            // knownPages() after this, which is the pages laid out so far and not necessarily the
            // length of the report.
            laid.ensure(0);
            QImage page(laid.pageSize().toSize(), QImage::Format_RGB32);
            // A new QImage has undefined pixels, so the page is painted white before anything is
            // drawn on it.
            page.fill(Qt::white);
            QPainter painter(&page);
            laid.drawPage(0, painter, 1.0);
            pages = laid.knownPages();
        });
    s.counters["stock_lines"] = kStockLines;
    s.counters["pages_laid_out"] = pages;
}

// Where the trading report's time goes: the stock movements' build, the
// gross profit and the template's run to its first page, each timed alone.
void tradingReportParts(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    // Till 97 keeps these rows apart from those of tradingReport (99) and its floor (98).
    const reports::StockMovementsPeriod period{kFrom, kTo, QStringLiteral("1"), 97};
    double buildMs = 0, profitMs = 0, renderMs = 0;
    // Each round overwrites the three times, so the counters show the last round and not an
    // average.
    for (auto _ : s) {
        QElapsedTimer part;
        part.start();
        reports::BuildStockMovements(*db, period);
        buildMs = part.nsecsElapsed() / 1e6;
        part.restart();
        // Has to follow the build: it is given the same dates and till number as the movements
        // just rebuilt.
        const reports::GrossProfit g = reports::grossProfit(*db, kFrom, kTo, 97);
        profitMs = part.nsecsElapsed() / 1e6;
        part.restart();
        // The third part covers loading the template, setting the parameters, running it and
        // laying out page 0. Nothing is painted here, unlike in tradingReport.
        const ReportTemplate t = ReportTemplate::fromFile(ReportTemplate::locate(QStringLiteral("Reports/Trading.rpt")));
        ReportControl control(*db);
        // Each entry reads name;value;true, and its place in the list is its parameter index. The
        // two dates are written out by hand and must be changed together with kFrom and kTo.
        const QStringList fields{QStringLiteral("FROM; date(2026,11,01);true"), QStringLiteral("TO; date(2026,11,30);true"),
                                 QStringLiteral("BRANCHNAME;Main;true"), QStringLiteral("TRADING;True;true"),
                                 QStringLiteral("SALES;") + g.sales.toString() + QStringLiteral(";true"),
                                 QStringLiteral("OPENINGSTOCK;") + g.openingStock.toString() + QStringLiteral(";true"),
                                 QStringLiteral("PURCHASES;") + g.purchases.toString() + QStringLiteral(";true"),
                                 QStringLiteral("CLOSINGSTOCK;") + g.closingStock.toString() + QStringLiteral(";true"),
                                 QStringLiteral("EXPENSES;") + g.expenses.toString() + QStringLiteral(";true")};
        for (int i = 0; i < fields.size(); ++i) control.setParameterField(i, fields[i]);
        ReportPages laid(t.renderParts(*db, control.parameterValues(t)));
        laid.ensure(0);
        renderMs = part.nsecsElapsed() / 1e6;
    }
    s.counters["build_ms"] = buildMs;
    s.counters["grossprofit_ms"] = profitMs;
    s.counters["template_to_page_ms"] = renderMs;
}

}  // namespace

// The iteration counts are fixed, so the library does not repeat these long runs until a time
// target is met. tradingReport stands before tradingReportParts, and it is the one that sets the
// program folder and writes the catalogue.
QM_BOTH(allSalesChart, benchmark::kMillisecond, ->Iterations(6))
QM_BOTH(cashSalesChart, benchmark::kMillisecond, ->Iterations(6))
QM_BOTH(contributionChart, benchmark::kMillisecond, ->Iterations(6))
QM_BOTH(tradingReport, benchmark::kMillisecond, ->Iterations(4))
QM_BOTH(tradingReportParts, benchmark::kMillisecond, ->Iterations(2))

int main(int argc, char** argv)
{
    // The application object must exist before any report is drawn, because Qt needs it for fonts
    // and text. The lambda releases the connections before the databases they were opened from.
    QApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
