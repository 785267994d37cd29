// The debtor balance walk, the ageing run and the account chooser's look-ups
// on a large ledger, each run alternately with its floor in one loop, on
// real (wall-clock) time:
//   * CalcDebtorPeriodBalances for one account with 10,000 transactions
//     among 5,000,000, beside a single-row select by the account index;
//   * RecalcDebtorAgeing over 50,000 debtors, beside a bare COUNT(*) over the
//     whole transactions table;
//   * the chooser's look-up of an account by number (letter case aside), its
//     first page of a surname search and of an empty search, beside a
//     single-row select by primary key.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 QM_BENCH_SQLITE_DIR=/keep ./bench_debtors
// QM_BENCH_DEBTORS and QM_BENCH_TRANSACTIONS make the ledger smaller (or
// larger); it is built once per engine and size (database "qmb_debtors_<rows>")
// and, with QM_BENCH_KEEP=1, kept for later runs.
#include "benchsupport.h"

#include "core/dbconnection.h"
#include "core/schema.h"
#include "debtors/accountsearch.h"
#include "debtors/ageing.h"
#include "debtors/balancewalk.h"
#include "debtors/debtorsschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {


// The database name holds the transaction count alone, so a kept ledger needs rebuilding after
// QM_BENCH_DEBTORS changes.
const int kDebtors = bench::sizeFromEnvironment("QM_BENCH_DEBTORS", 50000);
const int kTransactions = bench::sizeFromEnvironment("QM_BENCH_TRANSACTIONS", 5000000);
constexpr int kBusyAccount = 2;
// One row in 500, capped at 10,000: 5,000,000 transactions give 10,000 and 100,000 give 200. The
// lower bound of 1 matters below 500 transactions, because buildLedger divides by this number.
const int kBusyRows = std::max(1, std::min(10000, kTransactions / 500));
const QDate kFirstDay(2023, 1, 1);
// Stored as LASTAGEINGDAY by the build and passed to the balance walk, so changing it needs a
// rebuilt ledger.
const QDate kAgeingDay(2024, 5, 31);

// Writes multi-row INSERT statements of up to 1,000 rows and commits after 250,000, so 5,000,000
// rows take 20 transactions of 250 statements. The callback returns one bracketed row for an index
// counted from 0. Values go in as literal text without binding, so the callback must quote its own
// strings. With zero rows nothing is run.
void insertInChunks(DbConnection& db, const QString& head, int rows, const std::function<QString(int)>& row)
{
    constexpr int kPerStatement = 1000;
    constexpr int kPerTransaction = 250000;
    for (int done = 0; done < rows;) {
        Transaction tx(db);
        const int end = std::min(rows, done + kPerTransaction);
        while (done < end) {
            QString sql = head;
            // An estimate of 96 characters a row; longer rows still work, at the price of a
            // reallocation.
            sql.reserve(head.size() + kPerStatement * 96);
            // Shortens the last statement so that it stops at the transaction's share or at the
            // row count.
            const int n = std::min(kPerStatement, end - done);
            for (int k = 0; k < n; ++k) {
                if (k) sql += QLatin1Char(',');
                sql += row(done + k);
            }
            db.execute(sql);
            done += n;
        }
        tx.commit();
    }
}

void buildLedger(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), pos::transactionsSchemaModule(), debtors::schemaModule()});
    // A build that stopped part-way has committed some chunks but has no marker table, so the next
    // run comes here again. Clearing the tables keeps those rows from being inserted twice.
    // Account 1 stays.
    db.execute(QStringLiteral("DELETE FROM TRANSACTIONS"));
    db.execute(QStringLiteral("DELETE FROM DEBTOR_BALS WHERE ACCOUNTID > 1"));
    db.execute(QStringLiteral("DELETE FROM DEBTORS WHERE ACCOUNTID > 1"));
    db.execute(QStringLiteral("DELETE FROM TRANTYPE"));
    db.execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {kAgeingDay});
    // kTypes further down draws on these four numbers; a type added there needs a row here.
    const QString types = QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE) "
                                         "VALUES (1, 'ACCOUNT SALE', 'Sales', 1, 'Account Sale', 1), "
                                         "(2, 'SALES RETURN', 'Returns', 2, 'Return', 1), "
                                         "(6, 'ACCOUNT PAYMENT', 'Payments', 6, 'Account Payment', 1), "
                                         "(20, 'DEBIT JOURNAL', 'Journals', 11, 'Debit Journal', 1)");
    db.execute(types);
    insertInChunks(db,
                   QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, FIRSTNAME, SURNAME, STREET, CREDITLIMIT, "
                                  "ONHOLD, DEFAULTTENDERTYPE, GLACCOUNTID) VALUES "),
                   kDebtors, [](int i) {
                       // Starts at 2 because account 1 was kept. For id 2 the row reads A000002
                       // with the surname Dlamini2: 2 % 16 picks the stem and 2 % 977 the number.
                       // That makes 16 * 977 = 15,632 different surnames, so at full size about
                       // three debtors share one.
                       const int id = i + 2;
                       // Surnames spread over the alphabet, some sharing a beginning.
                       static const char* stems[] = {"Smith", "Naidoo", "Dlamini", "Botha", "Moyo", "Pillay", "Van Wyk", "Khumalo",
                                                     "Jacobs", "Ndlovu", "Olivier", "Zulu", "Fourie", "Mokoena", "Le Roux", "Adams"};
                       return QStringLiteral("(%1,'A%2',1,'First','%3%4','Street',5000,0,8,0)")
                           .arg(id)
                           .arg(id, 6, 10, QLatin1Char('0'))
                           .arg(QLatin1String(stems[id % 16]))
                           .arg(id % 977);
                   });
    // Opening balances lie between 0.50 and 2999.50; index 100 gives 3700 % 3000, so 700.50.
    insertInChunks(db, QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, BASECURRENCYRATE) VALUES "),
                   kDebtors, [](int i) { return QStringLiteral("(%1,%2.50,0,1)").arg(i + 2).arg((i * 37) % 3000); });
    // The mix in each block of 20 rows: twelve of type 1, five of type 6, one of type 2 and two of
    // type 20.
    static const int kTypes[20] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6, 6, 6, 6, 6, 2, 20, 20};
    // At full size the step is 500, so rows 0, 500, 1000 and so on go to account 2. The rest are
    // scattered over 3 to 50,001; row 1 goes to 3 + 7919 = 7922. The remainder by kDebtors - 1
    // leaves the busy account out and needs at least two debtors. The product reaches about 39.6
    // billion, hence the qint64.
    insertInChunks(db,
                   QStringLiteral("INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, TENDER_TYPE, PRODUCTCODE, LINETOTAL, "
                                  "ACC_PAYMENT, DISCOUNTAMOUNT, BASECURRENCYRATE, TRANSNO) VALUES "),
                   kTransactions, [](int i) {
                       // A ledger grows day by day; the busy account has every 500th row.
                       const int account = i % (kTransactions / kBusyRows) == 0 ? kBusyAccount
                                                                                : 3 + int((qint64(i) * 7919) % (kDebtors - 1));
                       // Spreads the rows in index order over 730 days: row 2,500,000 falls on 1
                       // January 2024 and the last on 30 December 2024. 5,000,000 * 730 is beyond
                       // 32 bits, so the index is widened before the product.
                       const QDate day = kFirstDay.addDays(qint64(i) * 730 / kTransactions);
                       const int type = kTypes[i % 20];
                       // Type 1 has its amount in LINETOTAL, types 6 and 2 in ACC_PAYMENT, and
                       // type 20 has zero in both. Row 1000 is type 1 with 1000 % 997 = 3, so
                       // 3.25; row 32 is type 6 with 32.50.
                       const QString total = type == 1 ? QStringLiteral("%1.25").arg(i % 997) : QStringLiteral("0");
                       const QString paid = type == 6 ? QStringLiteral("%1.50").arg(i % 500)
                                            : type == 2 ? QString::number(i % 50) : QStringLiteral("0");
                       const QString discount = (type == 1 && i % 10 == 0) ? QStringLiteral("1.5") : QStringLiteral("0");
                       // %3 stands twice, so the type is also the tender type. The order of the
                       // arg calls matters, as each fills the lowest place number left; the call
                       // with three texts fills %4 to %6.
                       return QStringLiteral("(%1,'%2',%3,%3,12,%4,%5,%6,1,%7)")
                           .arg(account)
                           .arg(day.toString(Qt::ISODate))
                           .arg(type)
                           .arg(total, paid, discount)
                           .arg(i + 1);
                   });
    // Tells later runs that the ledger is complete, so it has to come after the last insert.
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    db.execute(QStringLiteral("ANALYZE"));
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE TRANSACTIONS")).finish();
    std::fprintf(stderr, "ledger built on %s in %.1f s\n", qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

// Benchmarks on the same engine share one connection and one ledger, including what ageing writes
// to it.
std::shared_ptr<DbConnection> ledger(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_debtors_%1").arg(kTransactions));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) buildLedger(*c);
        conns[engine] = c;
    }
    return conns[engine];
}

// Reads from accounts 3 to 1002, clear of the busy one. The date bound is the ledger's first day,
// so it shuts out no row.
void floorSingleRow(DbConnection& db, int i)
{
    benchmark::DoNotOptimize(db.scalar(db.dialect().limit(QStringLiteral("SELECT LINETOTAL FROM TRANSACTIONS WHERE ACCOUNTID = ? AND TIMETRANS >= ?"), 1),
                                       {3 + (i % 1000), kFirstDay}));
}

void floorByKey(DbConnection& db, int i)
{
    benchmark::DoNotOptimize(db.scalar(QStringLiteral("SELECT ACCOUNTNO FROM DEBTORS WHERE ACCOUNTID = ?"), {2 + i % kDebtors}));
}

void balanceWalk(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = ledger(engine);
    // Day 729 after the first is the last one with rows, so the period takes in the whole ledger.
    const QDate start = kFirstDay, end = kFirstDay.addDays(729);
    const auto range = debtors::fetchRangeFor(start, end, kAgeingDay);
    int i = 0;
    bench::interleaved(
        s, [&] { floorSingleRow(*db, i++); },
        [&] {
            // Set up afresh in each round, so that no result carries over into the next.
            Money opening = Money(100), closing;
            debtors::CalcDebtorPeriodBalances(*db, kBusyAccount, range.from, range.to, start, end, kAgeingDay, opening, closing);
            benchmark::DoNotOptimize(closing);
        });
    // Items are transactions, not walks, so the rate reads as rows per second.
    s.SetItemsProcessed(s.iterations() * kBusyRows);
    s.counters["rows"] = kBusyRows;
}

void ageing(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = ledger(engine);
    bench::interleaved(
        s, [&] { benchmark::DoNotOptimize(db->scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS"))); },
        [&] {
            // As text, A000000 and ZZZ enclose the account numbers of the build. The dates are the
            // first and last day of May 2024, then the first days of the four months before it,
            // going backwards.
            debtors::RecalcDebtorAgeing(*db, QStringLiteral("A000000"), QStringLiteral("ZZZ"), QDate(2024, 5, 1), QDate(2024, 5, 31),
                                        QDate(2024, 4, 1), QDate(2024, 3, 1), QDate(2024, 2, 1), QDate(2024, 1, 1), true);
        });
    s.SetItemsProcessed(s.iterations() * kDebtors);
    // Read after the loop, outside the timing; zero would show that no debtor has a non-zero
    // REP_CLBAL.
    s.counters["written"] = db->scalar(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE REP_CLBAL <> 0")).toDouble();
}

// The chooser's look-up by account number as typed (lower case).
void chooserByNumber(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = ledger(engine);
    int i = 0;
    bench::interleaved(
        s, [&] { floorByKey(*db, i); },
        [&] {
            // Steps of 7919 keep successive look-ups off neighbouring accounts: i = 1 asks for
            // a007922, which is stored as A007922.
            const int id = 3 + (i++ * 7919) % (kDebtors - 1);
            const QString no = QStringLiteral("a%1").arg(id, 6, 10, QLatin1Char('0'));
            benchmark::DoNotOptimize(db->scalar(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS D WHERE ") +
                                                    db->dialect().textEquals(QStringLiteral("D.ACCOUNTNO")),
                                                {no}));
        });
}

// The chooser's first page for a typed surname beginning, and for the empty
// search it opens with.
void chooserPage(benchmark::State& s, const QString& engine, bool empty)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = ledger(engine);
    // Beginnings of the surname stems used in buildLedger; "mo" fits both Moyo and Mokoena. They
    // must change together with the stems, and the 8 below with their count.
    static const char* typed[] = {"smi", "NAI", "dla", "Bo", "mo", "pil", "van", "khu"};
    int i = 0;
    bench::interleaved(
        s, [&] { floorByKey(*db, i); },
        [&] {
            // For the empty search typed[i++ % 8] is not evaluated, so i stays 0 and the floor
            // reads account 2 in each round.
            const auto rows = debtors::chooserPage(*db, empty ? QString() : QString::fromLatin1(typed[i++ % 8]), true, nullptr, 200);
            // Without this, a search that finds nothing would pass for a fast one.
            if (rows.isEmpty()) s.SkipWithError("no accounts");
        });
}

void chooserSurname(benchmark::State& s, const QString& engine) { chooserPage(s, engine, false); }
void chooserEmpty(benchmark::State& s, const QString& engine) { chooserPage(s, engine, true); }

}  // namespace

// The searches and the walk repeat for a minimum time; ageing, which goes through the whole
// ledger, is held to three iterations.
QM_BOTH(chooserByNumber, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(chooserSurname, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(chooserEmpty, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(balanceWalk, benchmark::kMillisecond, ->MinTime(1.0))
QM_BOTH(ageing, benchmark::kMillisecond, ->Iterations(3))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The connection map is emptied first, so that no connection kept here outlives its
    // BenchDatabase.
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
