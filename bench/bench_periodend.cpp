// The period-end runs among 50,000 debtors, 5,000 suppliers and 5,000,000
// ledger lines (4,500,000 of the debtors', 500,000 of the suppliers'), each
// run alternately with its floor in one loop, on real time. The lines fall
// on three days: 15 March 2025 (before the year closed), 15 June 2026 (in
// it and in the month prepared) and 10 January 2027 (after it). Floors:
//   * the month-end preparation (June 2026) beside a bare grouped sum of the
//     month's lines by supplier and by account and a bare update of every
//     balance row of both ledgers, in one transaction;
//   * the year-end run (2026 closed, a later year opened each time) beside a
//     bare grouped sum of the lines since the year began by supplier and by
//     account and the same bare updates;
//   * the reversal (every tenth debtor closed at 31 October 2009, To that
//     day so the rows stay selected, the debtors' period open from From
//     before each run) beside a bare grouped sum of those
//     accounts' lines after it and a bare update of their balance rows.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_periodend
// Run PostgreSQL with fsync on (scripts/pg-server.sh ... --durable).
// QM_BENCH_TRANSACTIONS makes the history smaller; it is built once per
// engine and size (database "qmb_periodend_<rows>") and, with QM_BENCH_KEEP=1,
// kept for later runs. The plans of the runs' reads are printed.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "debtors/debtormessagingschema.h"
#include "debtors/debtorsschema.h"
#include "debtors/periodend.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

const int kTransactions = bench::sizeFromEnvironment("QM_BENCH_TRANSACTIONS", 5000000);
const int kSupplierLines = kTransactions / 10;
const int kDebtorLines = kTransactions - kSupplierLines;
const int kDebtors = bench::dataSize(50000, 50);
const int kSuppliers = bench::dataSize(5000, 50);
const QDate kBefore(2025, 3, 15);
const QDate kInYear(2026, 6, 15);
const QDate kAfter(2027, 1, 10);
const QDate kLastDay(2026, 5, 31);  // the month prepared is June 2026
const QDate kCutOff(2026, 6, 30);
const QDate kYearStart(2026, 1, 1);
const QDate kYearEnd(2026, 12, 31);

void buildHistory(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
                              stock::schemaModule(), ledger::schemaModule(), catalogue::suppliers::schemaModule(),
                              debtors::schemaModule(), debtors::messagingSchemaModule()});
    db.execute(QStringLiteral("UPDATE CONTROLS SET LASTDAY = ?, LASTAGEINGDAY = ?"), {kLastDay, kYearStart.addDays(-1)});
    db.execute(QStringLiteral("DELETE FROM DEBTOR_BALS"));
    db.execute(QStringLiteral("DELETE FROM ACC_FISCALPERIODS"));
    db.execute(QStringLiteral("DELETE FROM ACC_ACCOUNTINGPERIODS"));
    db.execute(QStringLiteral("INSERT INTO ACC_FISCALPERIODS (FISCALSTART, FISCALEND, USERID, AUTHORIZEDBY) VALUES (?, ?, 1, 1)"),
               {kYearStart, kYearEnd});
    for (int p = 1; p <= 13; ++p) {
        const QDate start = kYearStart.addMonths(p - 1);
        db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID) VALUES (?, ?, ?, 1)"),
                   {p, start, start.addMonths(1).addDays(-1)});
    }
    // Accounts 2 to 50,001, each a debtor's record and its balance row;
    // every tenth closed at the reversal's day.
    bench::bulkInsert(db, QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, SURNAME, ONHOLD) VALUES "), 5, kDebtors,
                      [](int i, QVariantList& v) { v << i + 2 << QStringLiteral("D%1").arg(i + 2, 7, 10, QLatin1Char('0')) << 1 + i % 10
                                                     << QStringLiteral("Debtor %1").arg(i + 2) << 0; });
    bench::bulkInsert(db, QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) VALUES "), 4,
                      kDebtors, [](int i, QVariantList& v) {
                          v << i + 2 << 100 << 100 << (i % 10 == 0 ? QDate(2009, 10, 31) : kYearStart.addDays(-1));
                      });
    bench::bulkInsert(db, QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) VALUES "), 4,
                      kSuppliers, [](int i, QVariantList& v) { v << i + 1 << 500 << 500 << kYearStart.addDays(-1); });
    // Debtors: sales (type 10) and payments (type 11, every third line);
    // suppliers: goods received (9), payments (21, every fourth) and
    // returns (18, every tenth). 60% of each before the year, 30% in June
    // 2026, 10% after the year.
    const QString debtorLines = QStringLiteral(
        "INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, PRODUCTCODE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, DOCNO, TRANSNO, "
        "TRANSLINENO) SELECT 2 + ((I % %1) * 7919) % %1, ?, CASE WHEN I % 3 = 0 THEN 11 ELSE 10 END, 12, "
        "CASE WHEN I % 3 = 0 THEN 0 ELSE I % 997 END, CASE WHEN I % 3 = 0 THEN I % 101 ELSE 0 END, 0, I + %2, I + %2, 1 FROM ");
    const QString supplierLines = QStringLiteral(
        "INSERT INTO TRANSACTIONS (SUPPLIERCODE, TIMETRANS, TRANTYPE, PRODUCTCODE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, DOCNO, TRANSNO, "
        "TRANSLINENO) SELECT 1 + ((I % %1) * 7919) % %1, ?, CASE WHEN I % 10 = 0 THEN 18 WHEN I % 4 = 0 THEN 21 ELSE 9 END, 12, "
        "I % 991, CASE WHEN I % 4 = 0 OR I % 10 = 0 THEN I % 97 ELSE 0 END, 0, I + %2, I + %2, 1 FROM ");
    bench::withIndexesAfter(db, {QStringLiteral("TRANSACTIONS")}, [&] {
        qint64 offset = 0;
        for (const auto& [share, day] : {std::pair{6, kBefore}, std::pair{3, kInYear}, std::pair{1, kAfter}}) {
            const int d = kDebtorLines / 10 * share;
            db.execute(debtorLines.arg(kDebtors).arg(offset) + bench::numbers(db, d), {day});
            offset += d;
            const int s = kSupplierLines / 10 * share;
            db.execute(supplierLines.arg(kSuppliers).arg(offset) + bench::numbers(db, s), {day});
            offset += s;
        }
    });
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    db.execute(QStringLiteral("ANALYZE"));
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    std::fprintf(stderr, "history built on %s in %.1f s\n", qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

void printPlan(DbConnection& db, const QString& sql)
{
    QSqlQuery q = db.exec((db.engine() == Engine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql);
    std::fprintf(stderr, "plan on %s of %s\n", qPrintable(db.dialect().name()), qPrintable(sql.left(160)));
    while (q.next()) {
        const QSqlRecord r = q.record();
        std::fprintf(stderr, "   %s\n", qPrintable(r.value(r.count() - 1).toString()));
    }
}

const QString kMovement = QStringLiteral("(COALESCE(T.LINETOTAL, 0) - COALESCE(T.ACC_PAYMENT, 0) - COALESCE(T.DISCOUNTAMOUNT, 0))");
const QString kSupplierMovement =
    QStringLiteral("(CASE WHEN Y.CATEGORYID = 3 THEN COALESCE(T.LINETOTAL, 0) ELSE 0 - COALESCE(T.ACC_PAYMENT, 0) END)");

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> history(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_periodend_%1").arg(kTransactions));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) buildHistory(*c);
        // The runs' reads, with their days written in (EXPLAIN plans no bound values).
        printPlan(*c, QStringLiteral("SELECT T.ACCOUNTID, SUM(CASE WHEN T.TIMETRANS < '2027-01-01' THEN ") + kMovement + QStringLiteral(" ELSE 0 END), SUM(")
                          + kMovement
                          + QStringLiteral(") FROM TRANSACTIONS T INNER JOIN DEBTOR_BALS B ON B.ACCOUNTID = T.ACCOUNTID WHERE T.TIMETRANS >= "
                                           "'2026-01-01' GROUP BY T.ACCOUNTID"));
        printPlan(*c, QStringLiteral("SELECT T.SUPPLIERCODE, SUM(") + kSupplierMovement
                          + QStringLiteral(") FROM TRANSACTIONS T INNER JOIN CREDITOR_BALS C ON C.SUPPLIERCODE = T.SUPPLIERCODE "
                                           "INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE WHERE Y.CATEGORYID IN (3, 4, 7) AND "
                                           "T.TIMETRANS >= '2026-06-01' AND T.TIMETRANS < '2026-07-01' GROUP BY T.SUPPLIERCODE"));
        printPlan(*c, QStringLiteral("SELECT T.ACCOUNTID, SUM(") + kMovement
                          + QStringLiteral(") FROM TRANSACTIONS T INNER JOIN DEBTOR_BALS B ON B.ACCOUNTID = T.ACCOUNTID WHERE "
                                           "B.CUTOFF_DATE >= '2009-10-31' AND B.CUTOFF_DATE < '2009-11-01' AND T.TIMETRANS >= '2009-11-01' "
                                           "GROUP BY T.ACCOUNTID"));
        conns[engine] = c;
    }
    return conns[engine];
}

void drain(QSqlQuery q)
{
    while (q.next()) benchmark::DoNotOptimize(q.value(1));
}

// The floor of the two ledgers' runs: the grouped sums of the lines from
// `from` (to `to`, when valid) and an update of every balance row.
void bareLedgers(DbConnection& db, const QDate& from, const QDate& to)
{
    Transaction tx(db);
    const QString upTo = to.isValid() ? QStringLiteral(" AND TIMETRANS < ?") : QString();
    QVariantList days{from};
    if (to.isValid()) days << to.addDays(1);
    drain(db.exec(QStringLiteral("SELECT SUPPLIERCODE, SUM(LINETOTAL - ACC_PAYMENT) FROM TRANSACTIONS WHERE SUPPLIERCODE IS NOT NULL AND "
                                 "TIMETRANS >= ?") + upTo + QStringLiteral(" GROUP BY SUPPLIERCODE"),
                  days));
    drain(db.exec(QStringLiteral("SELECT ACCOUNTID, SUM(LINETOTAL - ACC_PAYMENT - DISCOUNTAMOUNT) FROM TRANSACTIONS WHERE ACCOUNTID > 0 AND "
                                 "TIMETRANS >= ?") + upTo + QStringLiteral(" GROUP BY ACCOUNTID"),
                  days));
    db.execute(QStringLiteral("UPDATE CREDITOR_BALS SET CURRENT_BALANCE = OPENING_BALANCE"));
    db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = OPENING_BALANCE"));
    tx.commit();
}

void monthEndPrepare(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    bench::interleaved(
        s, [&] { bareLedgers(*db, kLastDay.addDays(1), kCutOff); },
        [&] {
            if (!debtors::prepareMonthEnd(*db, kCutOff, {}).completed) s.SkipWithError("not run");
        });
}

void yearEnd(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    const debtors::YearEndSetup setup = debtors::loadYearEnd(*db, QDate(2027, 1, 20));
    bench::interleaved(
        s, [&] { bareLedgers(*db, kYearStart, QDate()); },
        [&] {
            // Each time a year after the newest: the roll is the same work.
            const int year = db->scalar(QStringLiteral("SELECT MAX(FISCALEND) FROM ACC_FISCALPERIODS")).toDate().year() + 1;
            const debtors::YearEndInput in{kYearStart, kYearEnd, QDate(year, 1, 1), QDate(year, 12, 31), setup.nextPeriods, 1, 0, QDate(2027, 1, 20)};
            if (!debtors::runYearEnd(*db, in, [](const debtors::RunMessage&) { return true; }, {}).completed) s.SkipWithError("not run");
        },
        // Before each round the period is open from the year's first day again.
        [&] { db->execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {kYearStart.addDays(-1)}); });
}

void reversal(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    const QDate fixed = debtors::reversedCutOff();
    const QDate from = fixed.addDays(-30);
    // Every tenth account closed at the fixed day again (the year-end moved them).
    db->execute(QStringLiteral("UPDATE DEBTOR_BALS SET CUTOFF_DATE = ? WHERE (ACCOUNTID - 2) % 10 = 0"), {fixed});
    // The reworked period lies in the open debtors period: before each round
    // the period is open from From on, as the run finds it in a shop (each
    // round closes it to To); the shop's own last ageing day is put back after.
    const QVariant lastAgeing = db->scalar(QStringLiteral("SELECT LASTAGEINGDAY FROM CONTROLS"));
    bench::interleaved(
        s,
        [&] {
            Transaction tx(*db);
            drain(db->exec(QStringLiteral("SELECT T.ACCOUNTID, SUM(T.LINETOTAL - T.ACC_PAYMENT - T.DISCOUNTAMOUNT) FROM TRANSACTIONS T "
                                          "INNER JOIN DEBTOR_BALS B ON B.ACCOUNTID = T.ACCOUNTID WHERE B.CUTOFF_DATE = ? AND T.TIMETRANS >= ? "
                                          "GROUP BY T.ACCOUNTID"),
                           {fixed, fixed.addDays(1)}));
            db->execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = OPENING_BALANCE WHERE CUTOFF_DATE = ?"), {fixed});
            tx.commit();
        },
        [&] {
            if (!debtors::reverseOpeningBalances(*db, from, fixed, [](const debtors::RunMessage&) { return true; }, {}).completed)
                s.SkipWithError("not run");
        },
        [&] { db->execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {from.addDays(-1)}); });
    db->execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {lastAgeing});
}

QM_BOTH(monthEndPrepare, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(yearEnd, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(reversal, benchmark::kMillisecond, ->MinTime(3.0))

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
