// The ageing analysis among 50,000 debtors and 5,000,000 account lines of
// the five months after their cut-off day, each run alternately with its
// floor in one loop, on real time:
//   * the debtor run (runAgeing) at the fifth month's end, beside a bare
//     ordered read of the same lines (by account, then day) with every value
//     read;
//   * the debtor report that declares AGEING (RunLedgerReport of "Debtors
//     Balances", the preview taken as HTML), beside the same bare read;
//   * that report's two parts on their own, each beside the same bare read:
//     the ageing recalculation (RecalcDebtorAgeing with the report's account
//     range, periods and values) and the template's preview of the 50,000
//     balances it leaves (the same template and parameters, no AGEING run).
// The accounts are 2 to 50,001 (1 is the system account).
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_ageing
// Run PostgreSQL with fsync on (scripts/pg-server.sh ... --durable).
// QM_BENCH_TRANSACTIONS makes the history smaller; it is built once per
// engine and size (database "qmb_ageing_<rows>") and, with QM_BENCH_KEEP=1,
// kept for later runs. The plan of the run's read is printed.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/reportcatalogue.h"
#include "core/rowreader.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "debtors/ageing.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "platform/reportcontrol.h"
#include "platform/reporttemplate.h"
#include "reference/referenceschema.h"
#include "reports/ageinganalysis.h"
#include "reports/deliveredcatalogue.h"
#include "reports/ledgerreports.h"
#include "reports/reportsschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <array>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

const int kTransactions = bench::sizeFromEnvironment("QM_BENCH_TRANSACTIONS", 5000000);
const int kDebtors = bench::dataSize(50000, 50);
const QDate kCutOff(2024, 12, 31);
const QDate kReporting(2025, 5, 31);

void buildHistory(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
                              stock::schemaModule(), ledger::schemaModule(), catalogue::suppliers::schemaModule(),
                              debtors::schemaModule(), reports::schemaModule()});
    db.execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {kCutOff});
    db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET CUTOFF_DATE = ? WHERE ACCOUNTID = 1"), {kCutOff});
    bench::bulkInsert(db, QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, SURNAME, ONHOLD) VALUES "), 5, kDebtors,
                      [](int i, QVariantList& v) {
                          v << i + 2 << QStringLiteral("D%1").arg(i + 2, 6, 10, QLatin1Char('0')) << i % 10 << QStringLiteral("Surname") << 0;
                      });
    bench::bulkInsert(db, QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE, BASECURRENCYRATE) VALUES "),
                      5, kDebtors, [](int i, QVariantList& v) { v << i + 2 << (i % 10) * 100 << 0 << kCutOff << 1; });
    // Sales (type 10), returns (12, every seventh line) and payments (11,
    // every third) spread over the accounts and the five months.
    const QString lines = QStringLiteral(
        "INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, TENDER_TYPE, PRODUCTCODE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, "
        "BASECURRENCYRATE, DOCNO, TRANSNO, TRANSLINENO) SELECT 2 + ((I % %1) * 7919) % %1, ?, "
        "CASE WHEN I % 3 = 0 THEN 11 WHEN I % 7 = 0 THEN 12 ELSE 10 END, CASE WHEN I % 3 = 0 THEN 11 ELSE 10 END, 12, "
        "CASE WHEN I % 3 = 0 THEN 0 ELSE I % 997 END, CASE WHEN I % 3 = 0 OR I % 7 = 0 THEN I % 101 ELSE 0 END, 0, 1, I + %2, I + %2 + 1, 1 FROM ");
    bench::withIndexesAfter(db, {QStringLiteral("TRANSACTIONS")}, [&] {
        const int perMonth = kTransactions / 5;
        for (int m = 0; m < 5; ++m)
            db.execute(lines.arg(kDebtors).arg(m * perMonth) + bench::numbers(db, perMonth), {QDate(2025, 1 + m, 15)});
    });
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    db.execute(QStringLiteral("ANALYZE"));
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    std::fprintf(stderr, "history built on %s in %.1f s\n", qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

const QString kLinesRead = QStringLiteral(
    "SELECT T.ACCOUNTID, T.TIMETRANS, T.TRANTYPE, T.ACC_PAYMENT, T.DISCOUNTAMOUNT, T.LINETOTAL FROM TRANSACTIONS T "
    "WHERE T.ACCOUNTID IS NOT NULL AND T.TIMETRANS >= ? AND T.TIMETRANS <= ? ORDER BY T.ACCOUNTID, T.TIMETRANS");

void printPlan(DbConnection& db)
{
    QString sql = kLinesRead;
    sql.replace(sql.indexOf(QLatin1Char('?')), 1, QStringLiteral("'2024-12-31'"));
    sql.replace(sql.indexOf(QLatin1Char('?')), 1, QStringLiteral("'2025-05-31'"));
    QSqlQuery q = db.exec((db.engine() == Engine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql);
    std::fprintf(stderr, "plan on %s of the run's read\n", qPrintable(db.dialect().name()));
    while (q.next()) {
        const QSqlRecord r = q.record();
        std::fprintf(stderr, "   %s\n", qPrintable(r.value(r.count() - 1).toString()));
    }
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> history(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_ageing_%1").arg(kTransactions));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) buildHistory(*c);
        printPlan(*c);
        conns[engine] = c;
    }
    return conns[engine];
}

// The floor: every selected line read, value by value, in the run's order.
void bareRead(DbConnection& db)
{
    RowReader r(db, kLinesRead, {kCutOff, kReporting});
    while (r.next()) {
        benchmark::DoNotOptimize(r.int32(0));
        benchmark::DoNotOptimize(r.day(1));
        benchmark::DoNotOptimize(r.int32(2));
        benchmark::DoNotOptimize(r.money(3));
        benchmark::DoNotOptimize(r.money(4));
        benchmark::DoNotOptimize(r.money(5));
    }
}

void debtorRun(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    int rows = 0;
    bench::interleaved(s, [&] { bareRead(*db); }, [&] { rows = reports::runAgeing(*db, reports::AgeingLedger::Debtors, 4, kReporting); });
    s.counters["rows"] = rows;
}

// The program folder with the delivered report catalogue, and the report's
// request.
reports::LedgerReportRequest reportRequest()
{
    static QTemporaryDir folder;
    Workstation::setProgramFolder(folder.path());
    QFile ini(Workstation::path(QStringLiteral("QuillomartReports.ini")));
    if (ini.open(QIODevice::WriteOnly)) ini.write(reports::deliveredCatalogue());
    ini.close();
    reports::LedgerReportRequest r;
    r.frame = reports::LedgerFrame::Debtors;
    r.title = QStringLiteral("Debtors Balances");
    r.branchNo = QStringLiteral("1");
    r.branchName = QStringLiteral("Main");
    r.endDate = kReporting;
    return r;
}

void debtorReport(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    const reports::LedgerReportRequest r = reportRequest();
    qsizetype html = 0;
    ReportTemplate::setPreviewHandler([&](const QString&, const QString& h) { html = h.size(); });
    bench::interleaved(s, [&] { bareRead(*db); }, [&] { reports::RunLedgerReport(*db, r); });
    ReportTemplate::setPreviewHandler({});
    s.counters["html_kb"] = double(html) / 1024.0;
}

// The report's recalculation alone, called as the report calls it.
void debtorReportRecalc(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    const reports::LedgerReportRequest r = reports::completeLedgerRequest(reportRequest());
    const std::array<QDate, 5> p = reports::ledgerAgeingStarts(r.endDate);
    bench::interleaved(s, [&] { bareRead(*db); }, [&] {
        debtors::RecalcDebtorAgeing(*db, r.accNoFrom, r.accNoTo, p[0], r.endDate, p[1], p[2], p[3], p[4], !r.rated);
    });
    s.counters["aged"] = db->scalar(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE REP_CLBAL <> 0")).toDouble();
}

// The report's preview alone: the same template and parameter slots over the
// balances a recalculation left, without running AGEING again.
void debtorReportRender(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    const reports::LedgerReportRequest r = reports::completeLedgerRequest(reportRequest());
    const std::array<QDate, 5> p = reports::ledgerAgeingStarts(r.endDate);
    debtors::RecalcDebtorAgeing(*db, r.accNoFrom, r.accNoTo, p[0], r.endDate, p[1], p[2], p[3], p[4], !r.rated);
    const QString path = ReportTemplate::locate(catalogueTemplatePath(GetReportSetting(r.title)));
    const QStringList fields = reports::ledgerParameterSlots(ReportControl::declaredParameters(path), r);
    qsizetype html = 0;
    ReportTemplate::setPreviewHandler([&](const QString&, const QString& h) { html = h.size(); });
    bench::interleaved(s, [&] { bareRead(*db); }, [&] {
        ReportControl report(*db);
        report.reset();
        report.setDiscardSavedData(true);
        report.setPreviewWindow(ReportControl::maximised());
        for (int i = 0; i < fields.size(); ++i) report.setParameterField(i, fields[i]);
        report.setReportFileName(path);
        report.setDestination(ReportControl::Destination::Preview);
        report.run();
    });
    ReportTemplate::setPreviewHandler({});
    s.counters["html_kb"] = double(html) / 1024.0;
}

QM_BOTH(debtorRun, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(debtorReport, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(debtorReportRecalc, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(debtorReportRender, benchmark::kMillisecond, ->MinTime(3.0))

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
