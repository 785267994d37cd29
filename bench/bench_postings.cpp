// The ledger postings of a sale, and only those (not the sale's document,
// its lines or its stock): the transaction type's journal through a setup of
// five rows plus two tender journals (seven ledger rows, three journal
// numbers), each sale's postings in one transaction, beside the floor of
// inserting seven bare rows of the same shape in one transaction on the same
// database. The whole sale document is measured once the sale save exists.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_postings
#include "benchsupport.h"
#include "core/globals.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "ledger/postingengine.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <vector>
#include <benchmark/benchmark.h>

using namespace qm;

namespace {

// Rows one sale writes: five from the type's journal setup plus one from each of the two tender
// journals. It sets both the floor's insert count and the items per iteration, so a change to the
// setup in connection() or to the tenders in oneSale must be matched here, or the two sides no
// longer compare like with like.
constexpr int kSaleRows = 7;

// Keyed by engine name and kept between benchmark functions and repetitions, so schema and setup
// rows are made once per engine; main's callback empties it.
std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;

// The first call for an engine builds its database, and later calls skip straight to the session
// and a new connection. The caller closes the connection it gets.
std::shared_ptr<DbConnection> connection(const QString& engine)
{
    // A reference into the map, so the assignment below fills the slot that the next call finds.
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine);
        auto c = d->open();
        bench::upgradeSchema(*c, {reference::schemaModule(), pos::transactionsSchemaModule(), ledger::schemaModule(),
                                  debtors::schemaModule()});
        Transaction tx(*c);
        // Account and side of each setup row. They pair by index with costTypes below, so both
        // lists need the same length; cost type 1 appears twice, once as debit and once as credit,
        // so that amount cancels out.
        const QList<std::pair<int, QString>> setup{{501, QStringLiteral("DR")}, {502, QStringLiteral("CR")},
                                                   {503, QStringLiteral("CR")}, {504, QStringLiteral("CR")},
                                                   {505, QStringLiteral("DR")}};
        const QList<int> costTypes{1, 1, 2, 3, 4};
        for (int i = 0; i < setup.size(); ++i)
            c->execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (10, ?, ?, ?, 1)"),
                       {setup[i].first, costTypes[i], setup[i].second});
        // Tender types 1 and 2 are the ones oneSale posts, just as type 10 above is its
        // transaction type.
        c->execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP_TENDERS (TENDERTYPE, ACCOUNTID, JOURNALSIDE, USERID) VALUES (1, 900, 'DR', 1)"));
        c->execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP_TENDERS (TENDERTYPE, ACCOUNTID, JOURNALSIDE, USERID) VALUES (2, 901, 'DR', 1)"));
        // The floor's table: the ledger row's columns, nothing else.
        c->ddl(QStringLiteral(
            "CREATE TABLE BENCH_BARE (BRANCHNO SMALLINT, JOURNALID INTEGER, JOURNAL_LINENO SMALLINT, TRANSNO INTEGER, "
            "TRANSDATE {DATE}, PERIODID SMALLINT, ACCOUNTID INTEGER, DEBTORACCOUNTID INTEGER, CREDITORID INTEGER, "
            "DETAILS VARCHAR(100), REF VARCHAR(100), DR_AMOUNT {MONEY}, CR_AMOUNT {MONEY}, EXCHANGERATE {RATE}, "
            "USERID SMALLINT, TIMETRANS {DATETIME})"));
        // Must come before the open() below: another connection sees the setup rows only once they
        // are committed.
        tx.commit();
    }
    // Runs on every call, outside the first-time block, because the session belongs to the process
    // and not to the database.
    test::editSession([&](Session& edited) {
        edited.branch.branchNo = QStringLiteral("1");
        edited.user.id = 1;
    });
    return d->open();
}

// The figures agree with each other: net 100 + VAT 15 = gross 115, and cash 100 + card 15 = 115.
// Callers build this once before their loop, so parsing is not timed.
struct SaleAmounts {
    Money cost = *Money::parse(QStringLiteral("60"));
    Money net = *Money::parse(QStringLiteral("100"));
    Money gross = *Money::parse(QStringLiteral("115"));
    Money vat = *Money::parse(QStringLiteral("15"));
    Money discount = *Money::parse(QStringLiteral("2.5"));
    Money cash = *Money::parse(QStringLiteral("100"));
    Money card = *Money::parse(QStringLiteral("15"));
};

void oneSale(DbConnection& conn, const SaleAmounts& a, const QDate& day, qint64 transNo)
{
    Transaction tx(conn);
    const ledger::CostAmounts costs{.goodsCost = a.cost, .netOfVat = a.net, .vat = a.vat, .discount = a.discount,
                                    .grossTotal = a.gross};
    // One reference serves all three postings, so they carry the same transaction number.
    const ledger::JournalRef ref{QStringLiteral("SLS-"), transNo, QStringLiteral("Sale")};
    ledger::postTranTypeJournal(conn, 10, costs, day, ref);
    ledger::postTenderJournal(conn, 1, a.cash, Rate(1), day, ref, ledger::Side::Debit);
    ledger::postTenderJournal(conn, 2, a.card, Rate(1), day, ref, ledger::Side::Debit);
    tx.commit();
}

void oneFloor(DbConnection& conn, const QDate& day, qint64 n)
{
    static const QString sql = QStringLiteral(
        "INSERT INTO BENCH_BARE (BRANCHNO, JOURNALID, JOURNAL_LINENO, TRANSNO, TRANSDATE, PERIODID, ACCOUNTID, DEBTORACCOUNTID, "
        "CREDITORID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, EXCHANGERATE, USERID, TIMETRANS) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Transaction tx(conn);
    for (int i = 0; i < kSaleRows; ++i)
        conn.execPrepared(sql, {1, n, i + 1, n, day, 6, 500 + i, 0, 0, QStringLiteral("Sale"), QStringLiteral("SLS-1"),
                                QStringLiteral("100.0000"), QStringLiteral("0.0000"), QStringLiteral("1.0000000000"), 1,
                                QDateTime::currentDateTime()})
            .finish();
    tx.commit();
}

// Sale and floor alternately, each timed on its own, so that both see the
// same machine; reports the medians and their ratio.
void saleAgainstFloor(benchmark::State& state, const QString& engine)
{
    // Has to precede connection(), which would otherwise try to create a database on an engine
    // that is not there.
    if (bench::skipUnavailable(state, engine)) return;
    auto conn = connection(engine);
    const QDate today = QDate::currentDate();
    const SaleAmounts a;
    std::vector<double> sale, floor;
    // Starts far above the 1 used by postSale and bareRows, which share these tables.
    qint64 n = 1'000'000;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        oneFloor(*conn, today, n);
        // One reading ends the floor and starts the sale. The samples are stored after t2, so
        // growing the vectors falls in neither span.
        auto t1 = std::chrono::steady_clock::now();
        oneSale(*conn, a, today, n);
        auto t2 = std::chrono::steady_clock::now();
        floor.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        sale.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        ++n;
    }
    // Takes a copy because nth_element reorders its input. An even count gives the upper middle
    // value: of 1, 2, 3, 4 it returns 3. The vector must not be empty.
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double f = median(floor), s = median(sale);
    state.counters["floor_us"] = f;
    state.counters["sale_us"] = s;
    // A ratio of medians, not a median of per-round ratios: 900 beside a floor of 300 gives 3.
    state.counters["ratio"] = s / f;
    state.counters["load1"] = bench::loadAverage();
    conn->close();
}

void postSale(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto conn = connection(engine);
    const QDate today = QDate::currentDate();
    const SaleAmounts a;
    qint64 transNo = 1;
    for (auto _ : state) oneSale(*conn, a, today, transNo++);
    // Counts ledger rows, not sales, so 100 iterations report 700 items and the rate stands
    // directly beside that of bareRows.
    state.SetItemsProcessed(state.iterations() * kSaleRows);
    conn->close();
}

void bareRows(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto conn = connection(engine);
    const QDate today = QDate::currentDate();
    qint64 n = 1;
    for (auto _ : state) oneFloor(*conn, today, n++);
    state.SetItemsProcessed(state.iterations() * kSaleRows);
    conn->close();
}

void BM_SalePostings_SQLite(benchmark::State& s) { postSale(s, QStringLiteral("sqlite")); }
void BM_SalePostingsFloor_SQLite(benchmark::State& s) { bareRows(s, QStringLiteral("sqlite")); }
void BM_SalePostings_PostgreSQL(benchmark::State& s) { postSale(s, QStringLiteral("postgres")); }
void BM_SalePostingsFloor_PostgreSQL(benchmark::State& s) { bareRows(s, QStringLiteral("postgres")); }
void BM_SalePostingsVsFloor_SQLite(benchmark::State& s) { saleAgainstFloor(s, QStringLiteral("sqlite")); }
void BM_SalePostingsVsFloor_PostgreSQL(benchmark::State& s) { saleAgainstFloor(s, QStringLiteral("postgres")); }

}  // namespace

// Real time, because PostgreSQL works in its own server process, which this process's CPU time
// would miss.
BENCHMARK(BM_SalePostingsFloor_SQLite)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true) QM_SMOKE;
BENCHMARK(BM_SalePostings_SQLite)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true) QM_SMOKE;
BENCHMARK(BM_SalePostingsFloor_PostgreSQL)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true) QM_SMOKE;
BENCHMARK(BM_SalePostings_PostgreSQL)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true) QM_SMOKE;
// No repetitions here: the function works out its own medians over one longer run.
BENCHMARK(BM_SalePostingsVsFloor_SQLite)->UseRealTime()->MinTime(3.0) QM_SMOKE;
BENCHMARK(BM_SalePostingsVsFloor_PostgreSQL)->UseRealTime()->MinTime(3.0) QM_SMOKE;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Clearing the map through this callback lets the databases go while app still exists, rather
    // than at static destruction after main.
    return bench::runBenchmarks(argc, argv, [] { dbs.clear(); });
}
