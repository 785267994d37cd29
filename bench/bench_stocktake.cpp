// The stocktake on the large shop (shopcatalogue.h, 1,000,000 products and
// about 1,200,000 stock lines by default; 40 bins), each path beside its
// floor in one loop, with medians, 99th percentiles and their ratio:
//   * a stocktake of four bins (about 120,000 stock lines): the preparation
//     (log rows and the set-based snapshot, one transaction) and the close
//     (the bins locked, the stock lines read under their locks, each line
//     moved to its count through the stock ledger, the variance rows
//     through the document writer, the bins closed; one transaction), each
//     against the same statements written bare in one transaction. Between
//     the two the same statement counts every line (a tenth one unit over,
//     a tenth one under), untimed;
//   * a capture batch of 16 lines from 8 workstations at once (one round:
//     each of 8 sessions saves its batch in its own thread), against the
//     same 16 relative updates per session bare;
//   * the till's code look-up of a product while bins are frozen (the freeze
//     by the stocktake log's indexes), against the look-up with no
//     stocktake running.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_stocktake
#include "benchsupport.h"
#include "shopcatalogue.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/messages.h"
#include "core/schema.h"
#include "sale/itemdetail.h"
#include "sale/itementry.h"
#include "stock/stocktake.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qm;
using namespace qm::bench::shop;
namespace shop = qm::bench::shop;

namespace {

// Bins of the prepare, close and look-up benchmarks. captureRound counts in bin 5 instead, so its
// lines lie outside this list. The list must not be empty, since inList puts it between the
// brackets of an IN.
const QList<int> kBins{1, 2, 3, 4};
const QDate kDay(2026, 3, 9);

using Clock = std::chrono::steady_clock;
// Microseconds since t, on the steady clock so that a change of the system time cannot bend a
// sample.
double since(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }

// Takes the samples by value because it sorts them, and the caller's vector keeps its order. With
// an even count it gives the upper of the two middle values: of 4 samples, the third. No samples
// give 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
// The index is the count times 0.99, cut to a whole number: 200 samples give index 198, the second
// largest. Up to about 100 samples this is simply the largest one, so a short run reports its
// worst case here.
double p99(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))];
}

// Writes the ids into the SQL text itself, which leaves the number and order of the bound values
// independent of how many bins there are. An empty list would give "IN ()", which PostgreSQL
// rejects.
QString inList(const QList<int>& ids)
{
    QStringList s;
    for (int id : ids) s << QString::number(id);
    return s.join(QStringLiteral(", "));
}

// Every line of the stocktake counted: a tenth one unit over, a tenth one under.
void countAll(DbConnection& db, int stocktakeId)
{
    // Code 1230 with 500 on record is counted as 501, code 1235 as 499, code 1231 as 500. A fifth
    // of the lines therefore differ from PRIORQTY, and only those get a variance row in bareClose.
    // The transaction commits before the close is timed.
    Transaction tx(db);
    db.execute(QStringLiteral("UPDATE STOCKTAKES SET ACTUALQTY = PRIORQTY + CASE WHEN PRODUCTCODE % 10 = 0 THEN 1 "
                              "WHEN PRODUCTCODE % 10 = 5 THEN -1 ELSE 0 END WHERE STOCKTAKEID = ?"),
               {stocktakeId});
    tx.commit();
}

// The preparation's statements, bare.
void barePrepare(DbConnection& db, int id)
{
    const Dialect& d = db.dialect();
    Transaction tx(db);
    for (int bin : kBins) {
        db.execute(QStringLiteral("INSERT INTO STOCKTAKELOGS (BRANCHNO, STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY, USERID, TIMETRANS) "
                                  "VALUES ('1', ?, 1, ?, 0, 1, ?)"),
                   {id, bin, kDay});
        // The text holds four placeholders: %1 stands twice, for the stocktake and the bin, %2
        // once for the day, and the bin comes again in the WHERE. The bound list must keep that
        // order. PRIORQTY takes the stock on hand at this moment and ACTUALQTY starts at 0.
        db.execute(QStringLiteral("INSERT INTO STOCKTAKES (BRANCHNO, STOCKTAKEID, WAREHOUSEID, LOCATIONID, PRODUCTCODE, PACKSIZE, PRIORQTY, "
                                  "ACTUALQTY, SUPPLIERCOST, COSTPRICE, PRICEB4TAX, SELLINGPRICE, USERID, TIMETRANS) "
                                  "SELECT '1', %1, S.WAREHOUSEID, %1, S.PRODUCTCODE, S.PACKSIZE, S.QUANTITY, 0, S.SUPPLIERCOST, S.COSTPRICE, "
                                  "S.PRICEB4TAX, S.SELLINGPRICE, 1, %2 FROM PRODUCTS P INNER JOIN STOCKMAST S ON P.PRODUCTCODE = S.PRODUCTCODE "
                                  "WHERE S.PRODUCTCODE >= 10 AND P.DISCONTINUEDON IS NULL AND P.LOCATIONID = ? AND S.WAREHOUSEID = 1 "
                                  "ORDER BY S.PRODUCTCODE, S.PACKSIZE")
                       .arg(d.typedValue(QStringLiteral("INTEGER")), d.typedValue(QStringLiteral("DATE"))),
                   {id, bin, kDay, bin});
    }
    db.execute(QStringLiteral("UPDATE SETUP SET STOCKTAKERUNNING = 1, CURRENTSTOCKTAKEID = ?, CURRENTPOSSTOCKTAKEID = ?"), {id, id});
    tx.commit();
}

// The close's statements, bare: the same reads, one relative update per
// stock line, the variance rows in multi-row inserts, the bins closed.
void bareClose(DbConnection& db, int id)
{
    const Dialect& d = db.dialect();
    const QString bins = inList(kBins);
    Transaction tx(db);
    // Setting the column to itself changes no value, but the write lock it takes is held until the
    // commit. A second close doing the same waits here, before it has read anything.
    db.execute(QStringLiteral("UPDATE SETUP SET DEBTORSMAINACCOUNT = DEBTORSMAINACCOUNT"));
    // Locks the log rows of the bins still open, in LOCATIONID order so that two sessions locking
    // several bins cannot each hold one the other needs. Only the locks matter; the result is
    // dropped.
    db.exec(d.selectForUpdate(QStringLiteral("LOCATIONID"), QStringLiteral("STOCKTAKELOGS"),
                              QStringLiteral("STOCKTAKEID = ? AND WAREHOUSEID = 1 AND CLOSEDBY = 0 AND LOCATIONID IN (%1) ORDER BY LOCATIONID")
                                  .arg(bins)),
            {id})
        .finish();
    db.firstRow(QStringLiteral("SELECT MIN(ACTUALQTY - PRIORQTY), MAX(ACTUALQTY - PRIORQTY) FROM STOCKTAKES WHERE STOCKTAKEID = ? "
                               "AND ACTUALQTY <> PRIORQTY"),
                {id});
    // Two numbers are reserved in one call and the first is kept: if it is 700, the variance rows
    // carry 700, and the logs record 700 and 701.
    const qint64 returns = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"), 2);
    // Stock on hand by product, pack size and warehouse. The pack size is keyed by its units()
    // rather than as a Quantity, and the look-up further down must build its key in the same way.
    std::map<std::tuple<int, qint64, int>, Quantity> onHand;
    {
        // The IN narrows the stock lines by product code, and the EXISTS then keeps only those
        // whose pack size and warehouse are in the stocktake too; each binds the stocktake id
        // once. The rows are locked in key order, so the quantities read here hold until the
        // commit. The inner block ends the query before the updates start.
        QSqlQuery q = db.exec(d.selectForUpdate(QStringLiteral("S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID, S.QUANTITY"), QStringLiteral("STOCKMAST S"),
                                                QStringLiteral("S.PRODUCTCODE IN (SELECT K.PRODUCTCODE FROM STOCKTAKES K WHERE K.STOCKTAKEID = ? "
                                                               "AND K.WAREHOUSEID = 1 AND K.LOCATIONID IN (%1)) AND EXISTS (SELECT 1 "
                                                               "FROM STOCKTAKES K WHERE K.STOCKTAKEID = ? AND K.WAREHOUSEID = 1 "
                                                               "AND K.LOCATIONID IN (%1) AND K.PRODUCTCODE = S.PRODUCTCODE AND "
                                                               "K.PACKSIZE = S.PACKSIZE AND K.WAREHOUSEID = S.WAREHOUSEID) "
                                                               "ORDER BY S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID")
                                                    .arg(bins)),
                              {id, id});
        while (q.next()) onHand[{q.value(0).toInt(), Quantity::fromVariant(q.value(1)).units(), 1}] = Quantity::fromVariant(q.value(3));
    }
    QVariantList rows;
    int n = 0;
    // Writes the n collected rows as one INSERT. Each group has 8 placeholders, so rows must hold
    // exactly 8 * n values, in the order the loop below appends them: 100 rows bind 800 values.
    // With n at 0 the statement would end after VALUES, hence the early return.
    const auto flush = [&] {
        if (n == 0) return;
        db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, DOCNO, ACCOUNTID, PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, "
                                  "TENDER_TYPE, QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, USERID, TRANSNO, TRANSLINENO, CONFIRMEDBY, "
                                  "DISCONFIRMEDBY) VALUES ")
                       + QStringList(n, QStringLiteral("('1', 1, 0, ?, ?, 1, 26, 26, ?, ?, ?, ?, 1, ?, ?, 1, 0)")).join(QStringLiteral(", ")),
                   rows);
        rows.clear();
        n = 0;
    };
    // Runs on across the bins and is not reset for each one, because all variance rows share one
    // transaction number and need different line numbers under it.
    int line = 0;
    for (int bin : kBins) {
        QList<QVariantList> lines;
        {
            // The bin's lines are copied into memory first, so that no read of STOCKTAKES is still
            // open while the loop below writes.
            QSqlQuery q = db.exec(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, PRIORQTY, ACTUALQTY, COSTPRICE, SELLINGPRICE, PRICEB4TAX "
                                                 "FROM STOCKTAKES WHERE STOCKTAKEID = ? AND WAREHOUSEID = 1 AND LOCATIONID = ? "
                                                 "ORDER BY PRODUCTCODE, PACKSIZE"),
                                  {id, bin});
            while (q.next()) lines.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6)});
        }
        for (const QVariantList& l : lines) {
            const Quantity actual = Quantity::fromVariant(l[3]);
            const Quantity prior = Quantity::fromVariant(l[2]);
            const auto held = onHand.find({l[0].toInt(), Quantity::fromVariant(l[1]).units(), 1});
            // The stock moves by the count less what is on hand now, not less PRIORQTY. With 500
            // at the snapshot, 497 on hand and 501 counted, the stock moves by 4 while the
            // variance row says 1. A stock line not found counts as zero on hand.
            const Quantity delta = actual - (held != onHand.end() ? held->second : Quantity());
            // Runs for every line, even when delta is 0, so the floor pays one update per stock
            // line. Adding to the quantity, with NULL taken as 0, avoids overwriting it with a
            // value worked out earlier.
            db.execPrepared(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = COALESCE(QUANTITY, 0) + CAST(? AS NUMERIC(19,4)), USERID = ?, "
                                           "TIMETRANS = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = 1")
                                + (d.hasReturning() ? QStringLiteral(" RETURNING QUANTITY") : QString()),
                            {delta.toVariant(), 1, kDay, l[0], l[1]})
                .finish();
            // This test must stay after the update: a line counted as expected needs no variance
            // row, but its stock update still belongs to the floor.
            if (actual == prior) continue;
            rows << l[0] << l[1] << (actual - prior).toVariant() << l[4] << l[5] << l[6] << returns << ++line;
            if (++n == 100) flush();
        }
    }
    // Writes the remainder: 250 variances go out as 100 and 100 in the loop and 50 here.
    flush();
    db.execute(QStringLiteral("UPDATE STOCKTAKELOGS SET CLOSEDBY = 1, CLOSEDON = ?, RETURNSTRANSNO = ?, RECEIPTTRANSNO = ? "
                              "WHERE STOCKTAKEID = ? AND WAREHOUSEID = 1 AND LOCATIONID IN (%1) AND CLOSEDBY = 0")
                   .arg(bins),
               {QDateTime(kDay, QTime(18, 0)), returns, returns + 1, id});
    db.execute(QStringLiteral("UPDATE SETUP SET STOCKTAKERUNNING = 0, CURRENTSTOCKTAKEID = 0"));
    tx.commit();
}

// Takes its own time samples instead of using bench::interleaved, because each round has two timed
// parts per side with the untimed count between them. The loop's own time covers both sides and
// the counting, so the results are the counters. The bare stocktake is closed before the path's
// begins, so the two never overlap.
void prepareAndClose(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = shop::connection(engine);
    // Bins an earlier run left open are closed first.
    db->execute(QStringLiteral("UPDATE STOCKTAKELOGS SET CLOSEDBY = 1 WHERE CLOSEDBY = 0"));
    std::vector<double> floorPrep, pathPrep, floorClose, pathClose;
    qint64 lines = 0;
    for (auto _ : state) {
        const int bareId = int(Counters::take(*db, QStringLiteral("NEXTSTOCKTAKEID")));
        auto t = Clock::now();
        barePrepare(*db, bareId);
        floorPrep.push_back(since(t));
        countAll(*db, bareId);
        t = Clock::now();
        bareClose(*db, bareId);
        floorClose.push_back(since(t));

        stock::Preparation p;
        p.stocktakeId = *stock::takeStocktakeId(*db);
        p.newStocktake = true;
        p.bins = kBins;
        p.branchNo = QStringLiteral("1");
        p.userId = 1;
        p.today = kDay;
        t = Clock::now();
        lines = stock::prepareStocktake(*db, p).countLines;
        pathPrep.push_back(since(t));
        countAll(*db, p.stocktakeId);
        stock::Closing c;
        c.bins = kBins;
        c.endsStocktake = true;
        c.branchNo = QStringLiteral("1");
        c.userId = 1;
        c.now = QDateTime(kDay, QTime(18, 0));
        t = Clock::now();
        // A close that posted fewer bins would have done less work and look fast, so the run is
        // marked as failed.
        if (stock::closeStocktake(*db, c).posted.size() != kBins.size()) state.SkipWithError("bins not posted");
        pathClose.push_back(since(t));
    }
    state.counters["lines"] = double(lines);
    state.counters["prepare_floor_med_us"] = median(floorPrep);
    state.counters["prepare_path_med_us"] = median(pathPrep);
    state.counters["prepare_path_p99_us"] = p99(pathPrep);
    // The lower bound on the divisor keeps the ratio finite when there are no samples and both
    // medians are 0. A floor of 40,000 and a path of 50,000 give 1.25.
    state.counters["prepare_ratio"] = median(pathPrep) / std::max(median(floorPrep), 1e-9);
    state.counters["close_floor_med_us"] = median(floorClose);
    state.counters["close_path_med_us"] = median(pathClose);
    state.counters["close_path_p99_us"] = p99(pathClose);
    state.counters["close_ratio"] = median(pathClose) / std::max(median(floorClose), 1e-9);
    state.counters["load1"] = bench::loadAverage();
}

// Eight workstations, each a thread with its own session (a connection is
// used on the thread that opened it), given one job a round at one moment.
class Workstations {
public:
    // Each thread copies the settings and its number, so the caller's settings need not outlive
    // the constructor. A thread still opening its session when the first round starts misses the
    // wake-up but not the job: it then finds m_round at 1 against its own 0 and goes straight on.
    explicit Workstations(const DbSettings& settings)
    {
        for (int i = 0; i < 8; ++i)
            m_threads.emplace_back([this, settings, i] {
                auto session = DbConnection::open(settings);
                std::unique_lock lock(m_mutex);
                for (int seen = 0;;) {
                    // A thread compares the round with the last one it served, so finishing early
                    // cannot make it take the same job twice, and a spurious wake-up sends it back
                    // to waiting.
                    m_wake.wait(lock, [&] { return m_stop || m_round != seen; });
                    if (m_stop) break;
                    seen = m_round;
                    const auto job = m_job;
                    // The job runs without the lock; otherwise the eight would work one after
                    // another. It must not throw, since an exception leaving a thread's function
                    // ends the program.
                    lock.unlock();
                    job(*session, i);
                    lock.lock();
                    if (++m_done == 8) m_finished.notify_all();
                }
                lock.unlock();
                session->close();
            });
    }
    // The flag is set under the mutex so that no thread can miss it between testing its condition
    // and falling asleep. The joins come before the members go, as the threads use them to the
    // end.
    ~Workstations()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads) t.join();
    }
    // Returns only when all eight have finished, so a job may capture the caller's locals by
    // reference. It is meant for one caller at a time: m_done and m_round describe a single round.
    void run(const std::function<void(DbConnection&, int)>& job)
    {
        std::unique_lock lock(m_mutex);
        m_job = job;
        m_done = 0;
        ++m_round;
        m_wake.notify_all();
        m_finished.wait(lock, [&] { return m_done == 8; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::function<void(DbConnection&, int)> m_job;
    int m_round = 0;
    int m_done = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// Eight workstations, each saving a batch of 16 lines of its own at once.
void captureRound(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = shop::connection(engine);
    db->execute(QStringLiteral("UPDATE STOCKTAKELOGS SET CLOSEDBY = 1 WHERE CLOSEDBY = 0"));
    stock::Preparation p;
    p.stocktakeId = *stock::takeStocktakeId(*db);
    p.newStocktake = true;
    p.bins = {5};
    p.branchNo = QStringLiteral("1");
    p.userId = 1;
    p.today = kDay;
    stock::prepareStocktake(*db, p);
    QList<QPair<int, Quantity>> lines;
    {
        // Takes the first 128 lines of the bin, 16 for each of the 8 workstations. The rounds
        // index them without a check, so the bin must hold at least that many.
        QSqlQuery q = db->exec(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE FROM STOCKTAKES WHERE STOCKTAKEID = ? ORDER BY PRODUCTCODE"),
                               {p.stocktakeId});
        while (q.next() && lines.size() < 8 * 16) lines.append({q.value(0).toInt(), Quantity::fromVariant(q.value(1))});
    }
    Workstations stations(db->settings());
    const auto round = [&](const std::function<void(DbConnection&, int)>& one) { stations.run(one); };
    bench::interleaved(
        state,
        [&] {
            round([&](DbConnection& s, int w) {
                Transaction tx(s);
                for (int k = 0; k < 16; ++k) {
                    const auto& [code, pack] = lines[w * 16 + k];
                    // Adds one unit to the same rows each round, so the counts grow while the
                    // number of rows touched stays the same.
                    s.execPrepared(QStringLiteral("UPDATE STOCKTAKES SET ACTUALQTY = COALESCE(ACTUALQTY, 0) + CAST(? AS NUMERIC(19,4)), "
                                                  "USERID = ?, TIMETRANS = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND STOCKTAKEID = ? "
                                                  "AND WAREHOUSEID = 1 AND LOCATIONID = 5"),
                                   {Quantity(1).toVariant(), 2, QDateTime(kDay, QTime(12, 0)), code, pack.toVariant(), p.stocktakeId})
                        .finish();
                }
                tx.commit();
            });
        },
        [&] {
            round([&](DbConnection& s, int w) {
                stock::CaptureBatch b;
                b.stocktakeId = p.stocktakeId;
                b.userId = 2;
                b.when = QDateTime(kDay, QTime(12, 0));
                for (int k = 0; k < 16; ++k) {
                    const auto& [code, pack] = lines[w * 16 + k];
                    b.lines.append({k, code, QString(), pack, Quantity(), Quantity(1)});
                }
                stock::saveCaptureBatch(s, b);
            });
        });
    db->execute(QStringLiteral("UPDATE STOCKTAKELOGS SET CLOSEDBY = 1 WHERE CLOSEDBY = 0"));
}

// The till's look-up by code while four bins are frozen, against none.
void frozenLookup(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = shop::connection(engine);
    SchemaRegistry r;
    r.add(pos::itemEntrySchemaModule());  // the till's look-up function on the server
    r.upgrade(*db);
    db->execute(QStringLiteral("UPDATE STOCKTAKELOGS SET CLOSEDBY = 1 WHERE CLOSEDBY = 0"));
    stock::Preparation p;
    p.stocktakeId = *stock::takeStocktakeId(*db);
    p.newStocktake = true;
    p.bins = kBins;
    p.userId = 1;
    p.today = kDay;
    stock::prepareStocktake(*db, p);
    // Each side draws from its own generator with a fixed seed: the codes repeat from run to run,
    // and neither side simply looks up the product the other has just read.
    std::mt19937 a(1), b(2);
    const auto code = [](std::mt19937& rng) { return QString::number(kFirstCode + int(rng() % kProducts)); };
    // The bins stay frozen for both sides. What differs is the stocktake id in the scope: 0 for
    // the floor, the running stocktake for the path.
    bench::interleaved(
        state, [&] { benchmark::DoNotOptimize(pos::findProductByCode(*db, code(a), pos::LookupScope{kDispensarySection, 0})); },
        [&] { benchmark::DoNotOptimize(pos::findProductByCode(*db, code(b), pos::LookupScope{kDispensarySection, p.stocktakeId})); });
    // Marks the bins closed again so that the next benchmark on this database does not start with
    // frozen ones.
    db->execute(QStringLiteral("UPDATE STOCKTAKELOGS SET CLOSEDBY = 1 WHERE CLOSEDBY = 0"));
}

QM_ENGINES(prepareAndClose, StocktakePrepareAndClose)
QM_ENGINES(captureRound, StocktakeCaptureEightAtOnce)
QM_ENGINES(frozenLookup, StocktakeFrozenLookup)

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before the first database is opened, as Qt's SQL drivers need the application
    // object.
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] { shop::release(); });
}
