// Creditor transactions management's listing and a creditor payment's save,
// each run alternately with its floor in one loop, on real time:
//   * the listing of one supplier (balance brought forward, total owing and
//     the grid's record set) with 5,000 rows since the last ageing day among
//     5,000,000, beside a bare indexed select of those rows;
//   * for comparison, the same listing read twice (the totals on their own,
//     then the record set), beside the same floor;
//   * a payment's save (balance, type, counters, journal of two rows, the
//     money line, one transaction), beside the same bare statements in one
//     transaction.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_creditors
// Run PostgreSQL with fsync on (scripts/pg-server.sh ... --durable).
// QM_BENCH_TRANSACTIONS makes the history smaller; it is built once per
// engine and size (database "qmb_creditors_<rows>") and, with QM_BENCH_KEEP=1,
// kept for later runs.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/counters.h"
#include "core/dataenvironment.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "creditors/creditorledger.h"
#include "creditors/creditorpayments.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

// The size also goes into the database name in history(), so a run with 50,000 rows builds a
// history of its own beside the one with 5,000,000.
const int kTransactions = bench::sizeFromEnvironment("QM_BENCH_TRANSACTIONS", 5000000);
// Supplier codes run from 1 to 2000. paymentSave() draws on codes 100 to 1899, so a smaller number
// here would leave some of its balance updates without a row to change.
constexpr int kSuppliers = 2000;
constexpr int kBusySupplier = 7;
constexpr int kBusyRecent = 5000;
// Row days count from here and reach 729 at most, which is 30 December 2025, so kToday falls after
// the whole history.
const QDate kFirstDay(2024, 1, 1);
const QDate kAgeingDay(2025, 11, 30);  // day 699 of 730
const QDate kToday(2025, 12, 31);

// Calls row() with 0, 1, 2 and so on up to rows - 1 and joins the returned texts into multi-row
// inserts. The texts go into the SQL as they are, so row() must return a complete bracketed tuple
// with its own quotes, and head must end just before the first tuple. With rows at 0 nothing is
// executed.
void insertInChunks(DbConnection& db, const QString& head, int rows, const std::function<QString(int)>& row)
{
    constexpr int kPerStatement = 1000;
    constexpr int kPerTransaction = 250000;
    // Only the inner loop advances done; each outer pass is one transaction. 5,000,000 rows make
    // 20 transactions of 250 statements, and the 2,000 suppliers make one transaction of two
    // statements.
    for (int done = 0; done < rows;) {
        Transaction tx(db);
        const int end = std::min(rows, done + kPerTransaction);
        while (done < end) {
            QString sql = head;
            sql.reserve(head.size() + kPerStatement * 96);
            // The last statement of a transaction may be short: with 2,500 rows the sizes are
            // 1000, 1000 and 500.
            const int n = std::min(kPerStatement, end - done);
            for (int k = 0; k < n; ++k) {
                if (k) sql += QLatin1Char(',');
                sql += row(done + k);
            }
            db.execute(sql);
            // Moves on only after the statement has run, because row(done + k) above counts from
            // the start of the current statement.
            done += n;
        }
        tx.commit();
    }
}

// Fills an empty database in dependent order: the schema, then the settings and accounts a payment
// needs, then the history, and the marker table only when the rows are in. The row values come
// from the row number alone, so both engines get the same data.
void buildHistory(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
                              stock::schemaModule(), ledger::schemaModule(), debtors::schemaModule(),
                              catalogue::suppliers::schemaModule()});
    // The same date that bareRows() compares with, so that the listing and its floor can start
    // from the same day.
    db.execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {kAgeingDay});
    insertInChunks(db, QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID) VALUES "), kSuppliers,
                   [](int i) { return QStringLiteral("(%1,'Supplier %1',0)").arg(i + 1); });
    // With 2,000 suppliers i % 5000 is simply i, so supplier 7 (i = 6) opens at 6.25.
    insertInChunks(db, QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES "), kSuppliers,
                   [](int i) { return QStringLiteral("(%1,%2.25,100000)").arg(i + 1).arg(i % 5000); });
    db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME) "
                              "VALUES (51, '2200', '001', 3, 'Trade Creditors'), (52, '1200', '001', 2, 'Bank')"));
    // A payment, type 21, debits account 51 and credits account 52. barePayment() writes these two
    // account numbers as constants, so they must change together.
    db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE) VALUES (21, 51, 5, 'DR'), "
                              "(21, 52, 5, 'CR')"));
    // The history grows day by day over two years; the busy supplier has
    // every 500th row before the ageing day and 5,000 rows after it.
    const int recentFrom = int(qint64(kTransactions) * kFirstDay.daysTo(kAgeingDay.addDays(1)) / 730);
    // At full size recentFrom is 5,000,000 * 700 / 730 = 4,794,520, which leaves 205,480 rows and
    // a step of 41. In a small history the division gives 0, and the lower bound of 1 keeps the
    // remainder and division by recentStep below valid.
    const int recentStep = std::max(1, (kTransactions - recentFrom) / kBusyRecent);
    // Picked by the last digit of the row number. Type 9 carries a line total, types 21 and 18
    // carry a payment, and the others have 0 in both columns. The step of 41 shares no factor with
    // 10, so the busy supplier's recent rows pass through the whole table.
    static const int kTypes[10] = {9, 9, 9, 9, 21, 21, 18, 17, 10, 10};
    insertInChunks(db,
                   QStringLiteral("INSERT INTO TRANSACTIONS (SUPPLIERCODE, TIMETRANS, TRANTYPE, PRODUCTCODE, LINETOTAL, ACC_PAYMENT, "
                                  "DOCNO, TRANSNO, TRANSLINENO) VALUES "),
                   kTransactions, [&](int i) {
                       // The second test stops after 5,000 picks: at full size the last one lies
                       // 4,999 * 41 = 204,959 rows past recentFrom.
                       const bool busy = i < recentFrom ? i % 500 == 0 : (i - recentFrom) % recentStep == 0 && (i - recentFrom) / recentStep < kBusyRecent;
                       // 7919 shares no factor with 2000, so 2,000 rows in succession would visit
                       // each code once. Code 7 comes up here too, which gives the busy supplier
                       // some rows beyond the picked ones. The product passes 32 bits at full
                       // size, hence qint64.
                       const int supplier = busy ? kBusySupplier : 1 + int((qint64(i) * 7919) % kSuppliers);
                       const QDate day = kFirstDay.addDays(qint64(i) * 730 / kTransactions);
                       const int type = kTypes[i % 10];
                       const QString total = type == 9 ? QStringLiteral("%1.25").arg(i % 997) : QStringLiteral("0");
                       const QString paid = (type == 21 || type == 18) ? QStringLiteral("%1.50").arg(i % 500) : QStringLiteral("0");
                       // The two texts go in through one arg() call and fill %4 and %5 together;
                       // the document number and the transaction number then take %6 and %7.
                       return QStringLiteral("(%1,'%2',%3,12,%4,%5,%6,%7,1)")
                           .arg(supplier)
                           .arg(day.toString(Qt::ISODate))
                           .arg(type)
                           .arg(total, paid)
                           .arg(i % 100000)
                           .arg(i + 1);
                   });
    // The history uses transaction numbers 1 to kTransactions, so the counter must start above
    // them or new payments would repeat old numbers.
    db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = ?"), {kTransactions + 10});
    // history() takes this table as the sign that the data is complete, so it must come after the
    // last insert.
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    db.execute(QStringLiteral("ANALYZE"));
    // PostgreSQL refuses VACUUM inside a transaction block, so this has to stay outside a
    // Transaction.
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE TRANSACTIONS")).finish();
    std::fprintf(stderr, "history built on %s in %.1f s\n", qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

// Opens, and if need be builds, an engine's database on the first call and afterwards hands back
// the same connection. The benchmark library may call a benchmark function several times while it
// settles the number of iterations, so this must stay cheap when repeated.
std::shared_ptr<DbConnection> history(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_creditors_%1").arg(kTransactions));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) buildHistory(*c);
        conns[engine] = c;
    }
    // Set on every call and not just the first, since both engines share the one DataEnvironment
    // and the previous benchmark may have left the other engine's connection in it.
    DataEnvironment::instance().setConnection(conns[engine]);
    test::editSession([&](Session& edited) {
        edited.user.id = 1;
        edited.branch.branchNo = QStringLiteral("1");
    });
    return conns[engine];
}

// The bare select of the supplier's rows since the ageing day, every row read.
int bareRows(DbConnection& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT TIMETRANS, TRANSNO, DOCNO, TRANTYPE, LINETOTAL, ACC_PAYMENT FROM TRANSACTIONS "
                                         "WHERE SUPPLIERCODE = ? AND TIMETRANS > ?"),
                          {kBusySupplier, kAgeingDay});
    int n = 0;
    while (q.next()) {
        benchmark::DoNotOptimize(q.value(4));
        ++n;
    }
    return n;
}

// The floor's row count and the listing's own are both reported, so a difference in what the two
// sides read shows in the results.
void listing(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    int rows = 0;
    bench::interleaved(
        s, [&] { rows = bareRows(*db); },
        [&] {
            const creditors::CreditorListing l = creditors::CreditorLedger::LoadCreditorTransactions(*db, kBusySupplier, kToday);
            benchmark::DoNotOptimize(l.owing);
            benchmark::DoNotOptimize(DataEnvironment::instance().recordset(QString::fromLatin1(creditors::kCreditorBalanceCommand))->rowCount());
        });
    s.counters["rows"] = rows;
    // Has to be read before the record set is closed below.
    s.counters["listed"] = DataEnvironment::instance().recordset(QString::fromLatin1(creditors::kCreditorBalanceCommand))->rowCount();
    DataEnvironment::instance().close(QString::fromLatin1(creditors::kCreditorBalanceCommand));
}

// The listing as two reads: the totals alone, then the grid's record set.
void listingTwoReads(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    bench::interleaved(
        s, [&] { bareRows(*db); },
        [&] {
            // The totals must come first, because openListing() needs the cut-off they return.
            const creditors::CreditorListing l = creditors::CreditorLedger::totals(*db, kBusySupplier, kToday);
            creditors::CreditorLedger::openListing(kBusySupplier, l.cutOff);
            benchmark::DoNotOptimize(l.owing);
        });
    DataEnvironment::instance().close(QString::fromLatin1(creditors::kCreditorBalanceCommand));
}

// The payment's statements, bare, in one transaction.
void barePayment(DbConnection& db, int supplier)
{
    // One transaction around the whole set, so the floor pays for a single commit.
    Transaction tx(db);
    db.execute(QStringLiteral("UPDATE CREDITOR_BALS SET CURRENT_BALANCE = CURRENT_BALANCE - 10 WHERE SUPPLIERCODE = ?"), {supplier});
    benchmark::DoNotOptimize(db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE CATEGORYID = 7 AND TRANTYPE = 21")));
    // The numbers come back in the order asked for: n.at(0) becomes the document number and
    // n.at(1) the transaction number shared by the journal and the money line.
    const QList<qint64> n = Counters::take(db, {QStringLiteral("NEXTPAYMENTNO"), QStringLiteral("NEXTTRANSACTIONNO")});
    benchmark::DoNotOptimize(db.scalar(QStringLiteral("SELECT ACCOUNTID FROM ACC_JOURNALSETUP WHERE TRANTYPE = 21")));
    const qint64 journal = Counters::take(db, QStringLiteral("NEXTJOURNALID"));
    // Two lines of one journal that balance: 10 debited to account 51 and 10 credited to account
    // 52.
    db.execute(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                              "VALUES (?, 2, ?, 51, 10, 0), (?, 3, ?, 52, 0, 10)"),
               {journal, n.at(1), journal, n.at(1)});
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (SUPPLIERCODE, TRANTYPE, PRODUCTCODE, ACC_PAYMENT, DOCNO, TRANSNO, TRANSLINENO, TIMETRANS) "
                              "VALUES (?, 21, 7, 10, ?, ?, 1, ?)"),
               {supplier, n.at(0), n.at(1), kToday});
    tx.commit();
}

// The floor pays suppliers 100 to 1099 and the real save 1100 to 1899, so the two never update the
// same balance row.
void paymentSave(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    int i = 0;
    bench::interleaved(
        s, [&] { barePayment(*db, 100 + (i % 1000)); },
        [&] {
            // Only this side advances i; the floor just reads it. With i at 805 the floor's
            // supplier is 905 and this one is 1105, the range having started again after 800.
            const auto r = creditors::CreditorPayments::store(*db, creditors::PaymentInput{Money(10), 1100 + (i++ % 800)},
                                                              creditors::Clerk{1, 1, QStringLiteral("1")}, QDateTime(kToday, QTime(12, 0)));
            benchmark::DoNotOptimize(r);
        });
}

QM_BOTH(listing, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(listingTwoReads, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(paymentSave, benchmark::kMillisecond, ->MinTime(3.0))

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The shared DataEnvironment lets go of its connection first, then the map does, and the
    // databases go last, so that none is torn down while these still hold a connection to it.
    return bench::runBenchmarks(argc, argv, [] {
        DataEnvironment::instance().setConnection(nullptr);
        conns.clear();
        dbs.clear();
    });
}
