// The ledger listings on 2,000 accounts and 5,000,000 ledger rows (two
// years of postings, spread over every account), each alternately in one
// loop with its floor:
//   - a month's balances of every account (opening, period, closing) into
//     this workstation's rows, beside a bare grouped sum of the month's rows
//     per account; the months before the one before today's are closed
//     first, untimed (the time the first close took goes to stderr), so the
//     opening reads their totals;
//   - a year's profit and loss statement, detailed, beside a bare grouped
//     sum of the year's rows per account.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_ledgerlistings
// QM_BENCH_ACCOUNTS and QM_BENCH_GLROWS change the sizes; the data is built
// once per engine and size and, with QM_BENCH_KEEP=1, kept.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "core/workstation.h"
#include "ledger/ledgerschema.h"
#include "ledger/monthtotals.h"
#include "reference/referenceschema.h"
#include "reports/ledgerlistings.h"
#include "reports/reportsschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

const int kAccounts = bench::sizeFromEnvironment("QM_BENCH_ACCOUNTS", 2000);
const int kRows = bench::sizeFromEnvironment("QM_BENCH_GLROWS", 5000000);
constexpr int kDays = 730;  // from 1 January 2025 to 31 December 2026
const QDate kMonthFrom(2026, 11, 1), kMonthTo(2026, 11, 30);
const QDate kYearFrom(2026, 1, 1), kYearTo(2026, 12, 31);

const QString kMonthFloor = QStringLiteral(
    "SELECT ACCOUNTID, SUM(DR_AMOUNT), SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE TRANSDATE >= ? AND TRANSDATE <= ? GROUP BY ACCOUNTID");

void printPlans(DbConnection& db)
{
    const QString range = QStringLiteral("%1 >= ? AND %1 <= ? AND V.ISCASHACC = 0").arg(db.dialect().byteOrder(QStringLiteral("V.ACCOUNTNO")));
    const QString accounts =
        QStringLiteral(" AND T.ACCOUNTID IN (SELECT V.ACCOUNTID FROM VIEW_ACCACCOUNTNAMES V WHERE %1) GROUP BY T.ACCOUNTID").arg(range);
    bench::printPlan(db, QStringLiteral("the earlier movement"),
                     QStringLiteral("SELECT T.ACCOUNTID, SUM(T.MOVEMENT) FROM (SELECT ACCOUNTID, MOVEMENT FROM ACC_GLMONTHTOTALS "
                                    "WHERE MONTHSTART < ? UNION ALL SELECT ACCOUNTID, DR_AMOUNT - CR_AMOUNT FROM "
                                    "ACC_GLTRANSACTIONS WHERE TRANSDATE >= ? AND TRANSDATE < ?) T WHERE 1 = 1") +
                         accounts,
                     {kMonthFrom, kMonthFrom, kMonthFrom, QStringLiteral("0"), QStringLiteral("999")});
    bench::printPlan(db, QStringLiteral("the period's movement"),
                     QStringLiteral("SELECT T.ACCOUNTID, SUM(T.DR_AMOUNT), SUM(T.CR_AMOUNT) FROM ACC_GLTRANSACTIONS T "
                                    "WHERE T.TRANSDATE >= ? AND T.TRANSDATE <= ?") +
                         accounts,
                     {kMonthFrom, kMonthTo, QStringLiteral("0"), QStringLiteral("999")});
    bench::printPlan(db, QStringLiteral("the statement"),
                     QStringLiteral("SELECT AN.ACCOUNTID, AN.ACCOUNTYPEID, AN.ACCOUNTNAME, SUM(T.DR_AMOUNT), SUM(T.CR_AMOUNT), "
                                    "SUM(CASE WHEN T.TRANSDATE < ? THEN T.DR_AMOUNT ELSE 0 END) FROM ACC_GLTRANSACTIONS T "
                                    "INNER JOIN ACC_ACCOUNTNAMES AN ON AN.ACCOUNTID = T.ACCOUNTID WHERE T.TRANSDATE >= ? AND T.TRANSDATE <= ? "
                                    "AND AN.ACCOUNTYPEID IN (1, 4, 11) GROUP BY AN.ACCOUNTID, AN.ACCOUNTYPEID, AN.ACCOUNTNAME ORDER BY AN.ACCOUNTID"),
                     {kYearTo, kYearFrom, kYearTo});
    bench::printPlan(db, QStringLiteral("the month's floor"), kMonthFloor, {kMonthFrom, kMonthTo});
}

QList<SchemaModule> modules()
{
    return {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
            stock::schemaModule(),     ledger::schemaModule(),           catalogue::suppliers::schemaModule(),
            debtors::schemaModule(),   reports::schemaModule()};
}

void build(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, modules());
    const bool sqlite = db.engine() == Engine::SQLite;
    const auto series = [&](int n) { return QStringLiteral(" FROM (SELECT I + 1 AS i FROM %1) s").arg(bench::numbers(db, n)); };
    const QString text = sqlite ? QStringLiteral("CAST(%1 AS TEXT)") : QStringLiteral("CAST(%1 AS VARCHAR)");
    // Rows are appended day after day, as documents post.
    const QString day = sqlite ? QStringLiteral("date('2025-01-01', '+' || (i * %1 / %2) || ' days')").arg(kDays).arg(kRows)
                               : QStringLiteral("DATE '2025-01-01' + CAST(CAST(i AS BIGINT) * %1 / %2 AS INTEGER)").arg(kDays).arg(kRows);
    bench::withIndexesAfter(db, {QStringLiteral("ACC_ACCOUNTNAMES"), QStringLiteral("ACC_GLTRANSACTIONS")}, [&] {
        Transaction tx(db);
        // Numbers 100-000 upwards, ten sub-accounts a main number; one in
        // twenty sales, one in twenty cost of sales, half of them expenses,
        // one in fifty a cash book.
        db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC) "
                                  "SELECT i, %1, SUBSTR(%2, 2, 3), CASE WHEN i % 20 = 0 THEN 1 WHEN i % 20 = 1 THEN 11 "
                                  "WHEN i % 2 = 0 THEN 4 ELSE 2 END, 'Account ' || %3, CASE WHEN i % 50 = 3 THEN 1 ELSE 0 END")
                       .arg(text.arg(QStringLiteral("100 + i / 10")), text.arg(QStringLiteral("1000 + i % 10")), text.arg(QStringLiteral("i"))) +
                   series(kAccounts));
        db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTBALS (ACCOUNTID, OPENINGBALANCE_DR, OPENINGBALANCE_CR) "
                                  "SELECT i, CASE WHEN i % 3 = 0 THEN 1000 ELSE 0 END, CASE WHEN i % 3 = 1 THEN 750 ELSE 0 END") +
                   series(kAccounts));
        db.execute(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (BRANCHNO, JOURNALID, JOURNAL_LINENO, TRANSDATE, ACCOUNTID, DR_AMOUNT, "
                                  "CR_AMOUNT) SELECT 1, i / 2, i % 2, %1, (CAST(i AS BIGINT) * 7919) % %2 + 1, "
                                  "CASE WHEN i % 2 = 0 THEN 12.5 + i % 100 ELSE 0 END, CASE WHEN i % 2 = 1 THEN 12.5 + i % 100 ELSE 0 END")
                       .arg(day)
                       .arg(kAccounts) +
                   series(kRows));
        db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
        tx.commit();
    });
    db.execute(QStringLiteral("ANALYZE"));
    if (!sqlite) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    std::fprintf(stderr, "%d accounts and %d ledger rows built on %s in %.1f s\n", kAccounts, kRows, qPrintable(db.dialect().name()),
                 t.elapsed() / 1000.0);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> shop(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_listings_%1_%2").arg(kAccounts).arg(kRows));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) build(*c);
        // A data set kept from an earlier run is brought up to this schema.
        bench::upgradeSchema(*c, modules());
        QElapsedTimer t;
        t.start();
        const int closed = ledger::closeLedgerMonths(*c, qMin(kMonthFrom, ledger::firstMonthKeptOpen(Clock::today())));
        std::fprintf(stderr, "%d ledger months closed on %s in %.1f s\n", closed, qPrintable(c->dialect().name()), t.elapsed() / 1000.0);
        printPlans(*c);
        conns[engine] = c;
    }
    return conns[engine];
}

qint64 readAll(DbConnection& db, const QString& sql, const QVariantList& binds)
{
    auto rows = db.rows(sql, binds);
    qint64 n = 0;
    while (rows.next()) ++n;
    return n;
}

void monthBalances(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    int accounts = 0;
    bench::interleaved(
        s, [&] { readAll(*db, kMonthFloor, {kMonthFrom, kMonthTo}); },
        [&] { accounts = reports::BuildAccountBalances(*db, 99, {kMonthFrom, kMonthTo, QStringLiteral("0"), QStringLiteral("999"), false, true}); });
    s.counters["accounts"] = accounts;
    s.counters["rows"] = kRows;
}

void yearStatement(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    bench::interleaved(
        s, [&] { readAll(*db, kMonthFloor, {kYearFrom, kYearTo}); },
        [&] { reports::BuildProfitAndLoss(*db, 99, kYearFrom, kYearTo, true); });
    s.counters["rows"] = kRows;
}

}  // namespace

QM_BOTH(monthBalances, benchmark::kMillisecond, ->Iterations(6))
QM_BOTH(yearStatement, benchmark::kMillisecond, ->Iterations(6))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
