// The interest charge and the settlement discount runs among 50,000 debtors
// and 5,000,000 document lines, 200,000 of them in the period, each run
// alternately with its floor in one loop, on real time:
//   * the interest run over the 5,000 accounts that owed at the period's end
//     (every tenth), beside a bare grouped sum of the period's payments by
//     account and the same bare writes (the counters, 5,000 rows, 5,000
//     balance updates) in one transaction;
//   * the discount run over one class of 5,000 accounts, beside a bare
//     grouped sum of the class's period sales by account and the same bare
//     writes.
// The accounts are 2 to 50,001 (1 is the system account).
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_periodruns
// Run PostgreSQL with fsync on (scripts/pg-server.sh ... --durable).
// QM_BENCH_TRANSACTIONS makes the history smaller; it is built once per
// engine and size (database "qmb_periodruns_<rows>") and, with
// QM_BENCH_KEEP=1, kept for later runs. The plans of the runs' reads are printed.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "debtors/debtorpostings.h"
#include "debtors/debtorsschema.h"
#include "debtors/periodruns.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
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
const int kInPeriod = std::min(200000, kTransactions / 25);
const int kDebtors = bench::dataSize(50000, 50);
constexpr int kClass = 3;
const QDate kLastDay(2025, 5, 31);
const QDate kCutOff(2025, 6, 30);

void buildHistory(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
                              documents::schemaModule(), ledger::schemaModule(), debtors::schemaModule()});
    db.execute(QStringLiteral("UPDATE CONTROLS SET LASTDAY = ?, INTERESTPERCENT = 2, EXCHANGERATE = 1"), {kLastDay});
    // Classes 0 to 9 in turn; every tenth account owed at the period's end.
    bench::bulkInsert(db, QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, SURNAME, ONHOLD) VALUES "), 5, kDebtors,
                      [](int i, QVariantList& v) {
                          v << i + 2 << QStringLiteral("D%1").arg(i + 2, 6, 10, QLatin1Char('0')) << i % 10 << QStringLiteral("Surname") << 0;
                      });
    bench::bulkInsert(db, QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) VALUES "), 4,
                      kDebtors, [](int i, QVariantList& v) { v << i + 2 << (i % 10 == 0 ? 1000 : 0) << 1000 << kLastDay; });
    // Sales (type 10) and payments (type 11, every third line) spread over
    // the accounts: the history before the period, then the period's lines.
    const QString lines = QStringLiteral(
        "INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, TENDER_TYPE, PRODUCTCODE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, "
        "DOCNO, TRANSNO, TRANSLINENO) SELECT 2 + ((I % %1) * 7919) % %1, ?, CASE WHEN I % 3 = 0 THEN 11 ELSE 10 END, "
        "CASE WHEN I % 3 = 0 THEN 11 ELSE 10 END, CASE WHEN I % 3 = 0 THEN 2 ELSE 12 END, CASE WHEN I % 3 = 0 THEN 0 ELSE I % 997 END, "
        "CASE WHEN I % 3 = 0 THEN I % 101 ELSE 0 END, 0, I + %2, I + %2 + 1, 1 FROM ");
    bench::withIndexesAfter(db, {QStringLiteral("TRANSACTIONS")}, [&] {
        db.execute(lines.arg(kDebtors).arg(0) + bench::numbers(db, kTransactions - kInPeriod), {QDate(2025, 3, 15)});
        db.execute(lines.arg(kDebtors).arg(kTransactions - kInPeriod) + bench::numbers(db, kInPeriod), {QDate(2025, 6, 15)});
    });
    db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = ?, NEXTSALESINVNO = ?"), {kTransactions + 10, kTransactions + 10});
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    db.execute(QStringLiteral("ANALYZE"));
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    std::fprintf(stderr, "history built on %s in %.1f s\n", qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

void printPlan(DbConnection& db, const QString& sql)
{
    QSqlQuery q = db.exec((db.engine() == Engine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql);
    std::fprintf(stderr, "plan on %s of %s\n", qPrintable(db.dialect().name()), qPrintable(sql.left(120)));
    while (q.next()) {
        const QSqlRecord r = q.record();
        std::fprintf(stderr, "   %s\n", qPrintable(r.value(r.count() - 1).toString()));
    }
}

// The period's reads with their days written in (EXPLAIN plans no bound values).
QString paymentsRead() { return QStringLiteral("SELECT ACCOUNTID, SUM(ACC_PAYMENT) FROM TRANSACTIONS WHERE TIMETRANS >= '2025-06-01' AND TIMETRANS < '2025-07-01' AND COALESCE(DISCOUNTAMOUNT, 0) = 0 AND ACCOUNTID IS NOT NULL GROUP BY ACCOUNTID"); }

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> history(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_periodruns_%1").arg(kTransactions));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) buildHistory(*c);
        printPlan(*c, paymentsRead());
        printPlan(*c, QStringLiteral("SELECT T.ACCOUNTID, SUM(T.LINETOTAL) FROM TRANSACTIONS T INNER JOIN DEBTOR_BALS B ON B.ACCOUNTID = T.ACCOUNTID "
                                     "WHERE T.TIMETRANS >= '2025-06-01' AND T.TIMETRANS < '2025-07-01' AND T.PRODUCTCODE >= 10 AND "
                                     "T.ACCOUNTID IN (SELECT ACCOUNTID FROM DEBTORS WHERE CLASSCODE = 3) AND T.TIMETRANS >= ")
                               + c->dialect().dayAfter(QStringLiteral("B.CUTOFF_DATE")) + QStringLiteral(" GROUP BY T.ACCOUNTID"));
        conns[engine] = c;
    }
    test::editSession([&](Session& edited) {
        edited.user.id = 1;
        edited.branch.branchNo = QStringLiteral("1");
    });
    return conns[engine];
}

const debtors::PostingClerk kClerk{1, 1, QStringLiteral("1")};

// The bare writes of a run of n rows on the accounts given: the two counters,
// the rows in statements of 200, a balance update each; one transaction.
void bareWrites(DbConnection& db, const QList<int>& accounts, int productCode, bool charge)
{
    Transaction tx(db);
    const qint64 doc = Counters::take(db, QStringLiteral("NEXTSALESINVNO"), int(accounts.size()));
    const qint64 trans = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"), int(accounts.size()));
    for (qsizetype from = 0; from < accounts.size(); from += 200) {
        QString sql = QStringLiteral("INSERT INTO TRANSACTIONS (ACCOUNTID, TRANTYPE, TENDER_TYPE, PRODUCTCODE, LINETOTAL, ACC_PAYMENT, DOCNO, "
                                     "TRANSNO, TRANSLINENO, TIMETRANS) VALUES ");
        QVariantList binds;
        for (qsizetype i = from; i < std::min(accounts.size(), from + 200); ++i) {
            if (i > from) sql += QLatin1Char(',');
            sql += QStringLiteral("(?, 37, 37, ?, ?, ?, ?, ?, 1, ?)");
            binds << accounts[i] << productCode << (charge ? 20 : 0) << (charge ? 0 : 20) << doc + i << trans + i << kCutOff;
        }
        db.execute(sql, binds);
    }
    for (int a : accounts)
        db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = COALESCE(CURRENT_BALANCE, 0) + CAST(? AS NUMERIC(19,4)) WHERE ACCOUNTID = ?"),
                   {charge ? QStringLiteral("20") : QStringLiteral("-20"), a});
    tx.commit();
}

void bareInterest(DbConnection& db)
{
    QList<int> owing;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID FROM DEBTOR_BALS WHERE OPENING_BALANCE > 0"));
        while (q.next()) owing << q.value(0).toInt();
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID, SUM(ACC_PAYMENT) FROM TRANSACTIONS WHERE TIMETRANS >= ? AND TIMETRANS < ? "
                                         "GROUP BY ACCOUNTID"),
                          {kLastDay.addDays(1), kCutOff.addDays(1)});
    while (q.next()) benchmark::DoNotOptimize(q.value(1));
    q.finish();
    bareWrites(db, owing, 1, true);
}

void bareDiscount(DbConnection& db)
{
    QList<int> earning;
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.ACCOUNTID, SUM(T.LINETOTAL) FROM TRANSACTIONS T WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? "
                                         "AND T.ACCOUNTID IN (SELECT ACCOUNTID FROM DEBTORS WHERE CLASSCODE = ?) GROUP BY T.ACCOUNTID"),
                          {kLastDay.addDays(1), kCutOff.addDays(1), kClass});
    while (q.next()) earning << q.value(0).toInt();
    q.finish();
    bareWrites(db, earning, 4, false);
}

void interestRun(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    int rows = 0;
    bench::interleaved(
        s, [&] { bareInterest(*db); },
        [&] {
            const auto r = debtors::runInterest(*db, debtors::InterestInput{QStringLiteral("2"), kCutOff, 37, Rate(1)}, kClerk, {},
                                                [](const QString&) { return true; });
            rows = int(r.rows.size());
        });
    s.counters["rows"] = rows;
}

void discountRun(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    int rows = 0;
    bench::interleaved(
        s, [&] { bareDiscount(*db); },
        [&] {
            const auto r = debtors::runDiscount(*db, debtors::DiscountInput{kClass, Money(5), kLastDay.addDays(1), kCutOff}, kClerk, {},
                                                [](const QString&) { return true; });
            rows = int(r.rows.size());
        });
    s.counters["rows"] = rows;
}

QM_BOTH(interestRun, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(discountRun, benchmark::kMillisecond, ->MinTime(3.0))

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
