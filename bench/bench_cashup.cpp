// The cash-up's reads over a trading period of 100,000 documents among
// 5,000,000 lines (50 lines and 1.5 tender records a document, 20 operators),
// each run alternately with its floor in one loop, on real time:
//   * an operator's tender load (the tenders used since the cash-up point
//     with the banked amounts), and
//   * ComputeCashUpTotals for one operator (the grouped takings and the
//     stores into the open rows),
// beside the floor of a bare grouped sum of one operator's tender records
// over the same range.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_cashup
// QM_BENCH_DOCUMENTS and QM_BENCH_LINES_PER_DOCUMENT change the size.
#include "benchsupport.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "documents/documentsschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "tillcash/cashup.h"
#include "tillcash/tillcashschema.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <map>

using namespace qm;

namespace {


// Both sizes can be set from the environment, and their product is passed to the bulk insert as an
// int, so it has to stay below 2,147,483,648; the defaults give 100,000 * 50 = 5,000,000 lines.
const int kDocuments = bench::sizeFromEnvironment("QM_BENCH_DOCUMENTS", 100000);
const int kLinesPerDocument = bench::sizeFromEnvironment("QM_BENCH_LINES_PER_DOCUMENT", 50);
constexpr int kOperators = 20;
// Document n belongs to operator 1 + n % 20, so operator 7 has documents 6, 26, 46 and so on:
// 5,000 by default. They are all even, so each carries both tenders, and none is a multiple of 25
// or 40, so all are of type 8.
constexpr int kOperator = 7;
constexpr int kFirst = 1001;
const QDate kDay(2026, 3, 10);

// Kept for the whole process, so both benchmarks on an engine share one filled database.
std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

// Gives the engine's connection, filling the database on first use only. A database left by an
// earlier run is used as it stands, so a change to the rows below shows only once that database is
// gone.
std::shared_ptr<DbConnection> period(const QString& engine)
{
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    // Both sizes are in the name, so runs of different sizes never share a data set.
    d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_cashup_%1_%2").arg(kDocuments).arg(kLinesPerDocument));
    c = d->open();
    if (!d->existedBefore()) {
        bench::upgradeSchema(*c, {reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(),
                                  documents::schemaModule(), tillcash::tradingPeriodsSchemaModule(), tillcash::schemaModule()});
        for (int u = 1; u <= kOperators; ++u)
            c->execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (?, ?, ?)"),
                       {u, QStringLiteral("OP%1").arg(u), QStringLiteral("Operator %1").arg(u)});
        // The cash-up point is the number just before the first document (1000), and the next
        // number is the one after the last (101001), so the whole set lies in the open period.
        c->execute(QStringLiteral("UPDATE CONTROLS SET LASTTILLCASHUP_POINT = ?, NEXTTRANSACTIONNO = ?"),
                   {kFirst - 1, kFirst + kDocuments});
        c->execute(QStringLiteral("UPDATE SETUP SET REPORTCASHPICKUPS = 0"));
        // Cash sales, every tenth a dollar and cash split, every 25th a
        // return of type 14, every 40th an account payment.
        auto typeOf = [](int doc) { return doc % 25 == 0 ? 14 : doc % 40 == 0 ? 11 : 8; };
        bench::bulkInsert(*c,
                          QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, TRANSNO, "
                                         "TRANSLINENO, USERID, TIMETRANS, LINETOTAL) VALUES "),
                          10, kDocuments * kLinesPerDocument, [&](int i, QVariantList& v) {
                              const int doc = i / kLinesPerDocument;
                              v << QStringLiteral("1") << 1000 + i % 5000 << typeOf(doc) << typeOf(doc) << (doc % 40 == 0 ? 45 : 0)
                                << kFirst + doc << 1 + i % kLinesPerDocument << 1 + doc % kOperators << kDay << 10;
                          });
        // One cash record for each document, then a second tender for every even one. Record
        // 100,003 gives document (100,003 - 100,000) * 2 = 6, numbered 1007, of operator 7.
        const int records = kDocuments + kDocuments / 2;
        bench::bulkInsert(*c,
                          QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, AMOUNTTENDERED, CHANGEAMOUNT, "
                                         "TENDEREXCHANGE, USERID, TIMETRANS, DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID) VALUES "),
                          10, records, [&](int i, QVariantList& v) {
                              const int doc = i < kDocuments ? i : (i - kDocuments) * 2;
                              const bool dollar = i >= kDocuments;
                              // Cash is 520 less 20 change, 500 net, which equals 50 lines of 10
                              // at the default size only.
                              v << kFirst + doc << (dollar ? 3 : 8) << (dollar ? QStringLiteral("20") : QStringLiteral("520"))
                                << (dollar ? QStringLiteral("0") : QStringLiteral("20")) << (dollar ? 2 : 1) << 1 + doc % kOperators
                                << QDateTime(kDay, QTime(12, 0)) << QStringLiteral("1") << typeOf(doc) << (doc % 40 == 0 ? 45 : 0);
                          });
        for (int tender : {3, 8})
            c->execute(QStringLiteral("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, ZREADID) "
                                      "VALUES (1, ?, ?, 100, 0)"),
                       {kOperator, tender});
        // Gives the planner statistics on the freshly loaded tables before anything is timed.
        c->exec(QStringLiteral("ANALYZE")).finish();
    }
    return c;
}

// By default this sums 5,000 records a tender for operator 7: 2,500,000 for tender 8 and 100,000
// for tender 3, with no exchange rate applied.
void floorGroupedSum(DbConnection& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT TENDERTYPE, SUM(AMOUNTTENDERED - CHANGEAMOUNT) FROM TRANSACTIONTOTALS "
                                         "WHERE TRANSNO BETWEEN ? AND ? AND USERID = ? GROUP BY TENDERTYPE"),
                          {kFirst, kFirst + kDocuments - 1, kOperator});
    while (q.next()) benchmark::DoNotOptimize(q.value(1));
}

void tenderLoad(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = period(engine);
    bench::interleaved(
        s, [&] { floorGroupedSum(*db); },
        [&] {
            const auto tenders = tillcash::CashUp::operatorTenders(*db, kOperator, kFirst, tillcash::CashUpMode::DayEnd);
            // Tenders 3 and 8 are the only ones seeded, so any other count fails the run instead
            // of timing the wrong work.
            if (tenders.size() != 2) s.SkipWithError("tenders missing");
        });
}

void computeTotals(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = period(engine);
    // The global holds a share of the connection, so it is reset after the loop; otherwise the
    // connection would outlive the clearing of the maps in main.
    g().DbConnection = db;
    bench::interleaved(
        s, [&] { floorGroupedSum(*db); },
        [&] {
            // OP7 is the seeded user name of kOperator, and the two must change together.
            if (tillcash::ComputeCashUpTotals(*db, QStringLiteral("OP7"), 3, QStringLiteral("1")) != tillcash::ComputeResult::Stored)
                s.SkipWithError("no totals");
        });
    g().DbConnection.reset();
}

}  // namespace

QM_BOTH(tenderLoad, benchmark::kMillisecond, ->MinTime(1.0))
QM_BOTH(computeTotals, benchmark::kMillisecond, ->MinTime(1.0))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        // Connections are let go before the databases they were opened from.
        conns.clear();
        dbs.clear();
    });
}
