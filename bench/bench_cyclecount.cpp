// Cycle counts on 1,000,000 counted lines (about 14,300 counts of 70 lines,
// all posted but the last 20, which wait for confirmation), each path
// alternately with its floor in one loop:
//   * the confirmation list (the waiting counts with their values and
//     names, newest first), against a bare select of the waiting rows off
//     the same partial index;
//   * posting a count of 70 lines on the confirmation path (the count
//     claimed, its lines read, 70 stock lines moved through the stock
//     ledger, the document numbers, 70 variance lines through the document
//     writer, the two journals; one transaction), against the same rows
//     written bare in one transaction.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_cyclecount
// QM_BENCH_CYCLECOUNTROWS changes the size; the data is built once per
// engine and size and, with QM_BENCH_KEEP=1, kept.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "stock/cyclecount.h"
#include "stock/stockschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <deque>
#include <map>

using namespace qm;

namespace {

// Lines that do not fill a count are dropped by counts(): 1,000,000 / 70 gives 14,285 counts, or
// 999,950 lines.
const int kRows = bench::sizeFromEnvironment("QM_BENCH_CYCLECOUNTROWS", 1000000, 2000);
// Also the number of products built, so a count holds each product once.
constexpr int kLinesPerCount = 70;
// The waiting counts are those with the highest numbers, 14,266 to 14,285 at full size.
// confirmationList() fails its run if it finds more or fewer.
constexpr int kWaiting = 20;
constexpr int kFirstCode = 100;
int counts() { return kRows / kLinesPerCount; }

// Uses the same filter and order as the list's statement that confirmationList() explains, so a
// change to one needs the same change in the other for the comparison to hold.
const QString kWaitingRows = QStringLiteral(
    "SELECT C.CYCLECOUNTID, C.ACTUALQTY, C.PRIORQTY, C.PACKSIZE, C.COSTPRICE, C.SELLINGPRICE, C.TIMETRANS, C.USERID, C.AUTHORIZEDBY "
    "FROM STOCKCYCLECOUNT C WHERE C.CONFIRMEDBY = 0 AND C.DISCONFIRMEDBY = 0 ORDER BY C.CYCLECOUNTID DESC");

// Writes to stderr, which keeps the plan apart from results on stdout. SQLite gives the readable
// step in the fourth column of its answer, PostgreSQL in its only one.
void printPlan(DbConnection& db, const QString& sql)
{
    const bool sqlite = db.engine() == Engine::SQLite;
    auto rows = db.rows((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql);
    while (rows.next()) std::fprintf(stderr, "plan: %s\n", qPrintable(rows.value(sqlite ? 3 : 0).toString()));
}

// Creates the schema, fills the tables from number series inside the database, and gathers
// statistics at the end. The rows and the marker table share one transaction, so shop() finds
// either both or neither.
void build(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(),
                              catalogue::schemaModule(), ledger::schemaModule(), debtors::schemaModule(), stock::schemaModule()});
    // Yields the FROM part with a column i for the statements below. They fill in their own
    // placeholders before this text is appended, so its contents are not touched by their arg()
    // calls.
    const auto series = [&](int n) { return QStringLiteral(" FROM (SELECT I AS i FROM %1) s").arg(bench::numbers(db, n)); };
    bench::withIndexesAfter(db, {QStringLiteral("STOCKCYCLECOUNT")}, [&] {
        Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (1, 'admin', 'Administrator'), "
                                  "(2, 'till', 'Till Operator'), (3, 'super', 'Shift Supervisor')"));
        db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) SELECT %1 + i, 'Counted product'").arg(kFirstCode) +
                   series(kLinesPerCount));
        // Pack size 10 and warehouse 1 are repeated as constants in post70()'s stock update and
        // must agree with it. The 100,000 in stock is ample, as a line posted by the floor takes
        // off one unit at most.
        db.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE) "
                                  "SELECT %1 + i, 10, 1, 100000, 25, 30")
                       .arg(kFirstCode) +
                   series(kLinesPerCount));
        // Every count of 70 lines, one line in ten over and one under; all
        // but the last 20 posted.
        db.execute(QStringLiteral("INSERT INTO STOCKCYCLECOUNT (CYCLECOUNTID, PRODUCTCODE, PACKSIZE, WAREHOUSEID, PRIORQTY, ACTUALQTY, "
                                  "COSTPRICE, COMMENT, USERID, AUTHORIZEDBY, TIMETRANS, CONFIRMEDBY, DISCONFIRMEDBY) "
                                  "SELECT i / %1 + 1, %2 + i % %1, 10, 1, 50, 50 + CASE i % 10 WHEN 0 THEN 1 WHEN 5 THEN -1 ELSE 0 END, "
                                  "25, 'bench', 2, 3, ?, CASE WHEN i / %1 + 1 > %3 THEN 0 ELSE 3 END, 0")
                       .arg(kLinesPerCount)
                       .arg(kFirstCode)
                       .arg(counts() - kWaiting) +
                       series(counts() * kLinesPerCount),
                   {QDateTime(QDate(2026, 3, 9), QTime(10, 0))});
        // The next saved count gets a number above the built ones, 14,286 at full size. shop()
        // relies on this to tell the counts added by a run from the built ones.
        Counters::set(db, QStringLiteral("NEXTCYCLECOUNTNO"), counts() + 1);
        // The types are looked up by module name, so the journal setup below follows whatever
        // numbers the reference data gives them.
        const int gain = db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'CycleCountReceiving'")).toInt();
        const int loss = db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'CycleCountReturns'")).toInt();
        // A gain debits account 500 and credits 600, and a loss does the reverse. post70()'s floor
        // writes the same two pairs.
        db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES "
                                  "(?, 500, 1, 'DR', 1), (?, 600, 1, 'CR', 1), (?, 600, 1, 'DR', 1), (?, 500, 1, 'CR', 1)"),
                   {gain, gain, loss, loss});
        db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
        tx.commit();
    });
    // Runs after the commit, so the statistics cover the finished tables; PostgreSQL's VACUUM
    // below could not run inside the transaction at all.
    db.execute(QStringLiteral("ANALYZE"));
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    std::fprintf(stderr, "%d counted lines built on %s in %.1f s\n", counts() * kLinesPerCount, qPrintable(db.dialect().name()),
                 t.elapsed() / 1000.0);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

// Returns the engine's one connection and resets the waiting list on every call, including the
// first one on a kept database. Without the reset, counts left over from post70() would lengthen
// the list that confirmationList() checks.
std::shared_ptr<DbConnection> shop(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_cyclecount_%1").arg(kRows));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) build(*c);
        conns[engine] = c;
    }
    // The update below touches only unposted counts numbered above counts(), so the built waiting
    // ones stay and those already posted keep their state.
    auto c = conns[engine];
    // Counts a posting run left waiting go off the list: 20 wait.
    c->execute(QStringLiteral("UPDATE STOCKCYCLECOUNT SET DISCONFIRMEDBY = 9 WHERE CONFIRMEDBY = 0 AND DISCONFIRMEDBY = 0 "
                              "AND CYCLECOUNTID > ?"),
               {counts()});
    return c;
}

// Prints both plans before the loop, then times the floor against waitingCycleCounts().
void confirmationList(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    printPlan(*db, kWaitingRows);
    // The list's own statement (it reads the few users once beside it).
    printPlan(*db, QStringLiteral("SELECT C.CYCLECOUNTID, C.ACTUALQTY, C.PRIORQTY, C.PACKSIZE, C.COSTPRICE, C.SELLINGPRICE, C.TIMETRANS, "
                                  "C.USERID, C.AUTHORIZEDBY FROM STOCKCYCLECOUNT C WHERE C.CONFIRMEDBY = 0 AND C.DISCONFIRMEDBY = 0 "
                                  "ORDER BY C.CYCLECOUNTID DESC"));
    int listed = 0;
    bench::interleaved(
        s,
        [&] {
            // The floor walks through the whole result, so that fetching the rows is part of its
            // time and not just starting the query.
            auto rows = db->rows(kWaitingRows);
            int n = 0;
            while (rows.next()) ++n;
            benchmark::DoNotOptimize(n);
        },
        [&] { listed = int(stock::waitingCycleCounts(*db).size()); });
    // Guards the figures: a list of the wrong length would still give a time, but not for the work
    // meant to be measured.
    if (listed != kWaiting) s.SkipWithError("the list does not hold the waiting counts");
    s.counters["counted_lines"] = counts() * kLinesPerCount;
    s.counters["waiting_counts"] = listed;
}

// Counts of 70 lines saved waiting, untimed, for the loop to post.
std::deque<qint64> savedCounts(DbConnection& db, int n)
{
    // The numbers are returned in the order saved, and the caller takes them from the front.
    std::deque<qint64> out;
    for (int c = 0; c < n; ++c) {
        stock::CycleCountCapture cap;
        cap.userId = 2;
        cap.authorisedBy = 3;
        cap.when = QDateTime(QDate(2026, 3, 9), QTime(11, 0));
        for (int i = 0; i < kLinesPerCount; ++i) {
            stock::CycleCountLine l;
            l.productCode = kFirstCode + i;
            l.packSize = Quantity(10);
            l.systemQty = Quantity(50);
            // No line agrees with the system's 50: even lines are two over and odd ones one under.
            // So a count gives 35 gains and 35 losses, and posting has both kinds to deal with on
            // 70 lines.
            l.actualQty = Quantity(i % 2 ? 49 : 52);
            l.costPrice = Money(25);
            cap.lines << l;
        }
        out.push_back(stock::saveCycleCount(db, cap).cycleCountId);
    }
    return out;
}

// Posts one saved count per step on each side. A posted count cannot be posted again, so the two
// sides draw on separate pools, filled before the loop starts.
void post70(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    // Each step takes one count off its pool, and front() on an empty deque is undefined, so the
    // pool must not run out. 60 iterations give 62 counts a side, two of them to spare.
    const int pool = int(s.max_iterations) + 2;
    std::deque<qint64> forFloor = savedCounts(*db, pool), forPath = savedCounts(*db, pool);
    const QDateTime now(QDate(2026, 3, 9), QTime(12, 0));
    bench::interleaved(
        s,
        [&] {
            const qint64 id = forFloor.front();
            forFloor.pop_front();
            Transaction tx(*db);
            // The conditions on both marks let only a count that is still waiting be claimed.
            db->execute(QStringLiteral("UPDATE STOCKCYCLECOUNT SET CONFIRMEDBY = 3 WHERE CYCLECOUNTID = ? AND CONFIRMEDBY = 0 "
                                       "AND DISCONFIRMEDBY = 0"),
                        {id});
            // The lines are copied out and the inner block ends the query before the stock updates
            // start on the same connection.
            QList<std::pair<int, Quantity>> lines;
            {
                auto rows = db->rows(QStringLiteral("SELECT PRODUCTCODE, ACTUALQTY - PRIORQTY FROM STOCKCYCLECOUNT WHERE CYCLECOUNTID = ? "
                                                    "AND ACTUALQTY <> PRIORQTY ORDER BY PRODUCTCODE"),
                                     {id});
                while (rows.next()) lines.append({rows.value(0).toInt(), Quantity::fromVariant(rows.value(1))});
            }
            for (const auto& [code, units] : lines)
                db->execPrepared(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY + ? WHERE PRODUCTCODE = ? AND PACKSIZE = 10 "
                                                "AND WAREHOUSEID = 1"),
                                 {units.toVariant(), code})
                    .finish();
            // Only the first number is used in the rows below. The other two are taken so that the
            // floor bears the cost of the document numbers too.
            const QList<qint64> n = Counters::take(*db, {QStringLiteral("NEXTTRANSACTIONNO"), QStringLiteral("NEXTSTKTAKERETURNDOCNO"),
                                                         QStringLiteral("NEXTSTKTAKERECEIVEDOCNO")});
            QStringList values;
            QVariantList binds;
            // Quantities are stored without a sign and the type tells the direction: a line of 49
            // against 50 becomes 1 with type 28, and 52 against 50 becomes 2 with type 27. The
            // four values must be added in the order of the question marks.
            for (const auto& [code, units] : lines) {
                values << QStringLiteral("(?, ?, 10, 1, ?, ?, 1)");
                binds << n.at(0) << code << units.abs().toVariant() << (units < Quantity() ? 28 : 27);
            }
            db->execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, TRANTYPE, "
                                       "TRANSLINENO) VALUES ") +
                            values.join(QStringLiteral(", ")),
                        binds);
            // Takes two numbers at once and uses the returned one and the next: the first journal
            // holds the gain's two lines, the second the loss's.
            const qint64 journal = Counters::take(*db, QStringLiteral("NEXTJOURNALID"), 2);
            db->execute(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                                       "VALUES (?, 2, ?, 500, 1, 0), (?, 3, ?, 600, 0, 1), (?, 2, ?, 600, 1, 0), (?, 3, ?, 500, 0, 1)"),
                        {journal, n.at(0), journal, n.at(0), journal + 1, n.at(0), journal + 1, n.at(0)});
            tx.commit();
        },
        [&] {
            // No Transaction is opened on this side; the posting call is timed as a whole, as a
            // caller would use it.
            stock::CycleCountPosting p;
            p.cycleCountId = forPath.front();
            forPath.pop_front();
            p.path = stock::CycleCountPath::Confirmation;
            p.authorisedBy = 3;
            p.markedBy = 3;
            p.userId = 1;
            p.branchNo = QStringLiteral("1");
            p.now = now;
            // A refused posting would be quick and would flatter the result, so it ends the run
            // with an error.
            if (stock::postCycleCount(*db, p).outcome != stock::PostOutcome::Posted) s.SkipWithError("not posted");
        });
    s.counters["lines_per_count"] = kLinesPerCount;
}

}  // namespace

// Both benchmarks have fixed iteration counts. For post70() this matters beyond timing, since it
// sizes its pools from max_iterations.
QM_BOTH(confirmationList, benchmark::kMicrosecond, ->Iterations(400))
QM_BOTH(post70, benchmark::kMillisecond, ->Iterations(60))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    // The connections are released before the databases they belong to.
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
