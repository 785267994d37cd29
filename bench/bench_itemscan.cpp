// The till's heartbeat: from a scanned barcode to the accepted basket line
// through the till's own code (the code box's decision, the scan's one
// statement with the product, its stock line, VAT, forex mark and promotion
// price, the item-detail load from that row, and Accept into the basket), on
// a catalogue of 1,000,000 products, next to the floor of a bare primary-key
// select on the same database, alternately in one loop (median and 99th
// percentile in microseconds, load average). The sale screen's opening
// (its settings, rate and trading period) is not timed. Also:
//   * the first scan after a login (a fresh connection, nothing prepared);
//   * an unknown barcode ("Product not found");
//   * twenty scans in a row: the time of line 1, 10 and 20 of a sale.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_itemscan
// QM_BENCH_PRODUCTS sets the catalogue's size (1,000,000 by default); the data
// set is built once per engine and size (database "qmb_itemscan_<n>") and,
// with QM_BENCH_KEEP=1, kept for later runs.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "sale/itemdetail.h"
#include "sale/itementry.h"
#include "sale/salesscreen.h"
#include "reference/referenceschema.h"
#include "tillcash/tillcashschema.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <random>

using namespace qm;
using namespace qm::pos;

namespace {

const int kProducts = bench::sizeFromEnvironment("QM_BENCH_PRODUCTS", 1'000'000);
constexpr int kFirstCode = 12;
constexpr int kDepartments = 30;
constexpr int kDispensarySection = 2;

int sectionOf(int department) { return 1 + department % 3; }
int departmentOf(int code) { return 1 + int((qint64(code) * 7919) % kDepartments); }
bool sellable(int code) { return sectionOf(departmentOf(code)) != kDispensarySection; }
QString barcodeOf(int code) { return QStringLiteral("600%1").arg(code, 10, 10, QLatin1Char('0')); }

void build(DbConnection& db)
{
    bench::upgradeSchema(db, {reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), catalogue::schemaModule(),
                              stock::schemaModule(), itemEntrySchemaModule()});
    if (db.tableExists(QStringLiteral("BENCH_READY"))) return;
    fprintf(stderr, "building %d products on %s ...\n", kProducts, qPrintable(db.dialect().name()));
    const auto t0 = std::chrono::steady_clock::now();
    {
        Transaction tx(db);
        for (const char* table : {"STOCKMAST", "PRODUCTS", "DEPARTMENTS", "PRODUCTPROMOTIONPRICES", "WORKPLANLOGS"})
            db.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        db.execute(QStringLiteral("UPDATE SETUP SET DISPENSARYSECTIONID = ?, CURRENTPOSSTOCKTAKEID = 0"), {kDispensarySection});
        for (int d = 1; d <= kDepartments; ++d)
            db.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, ITEMSFOREXRATED) VALUES (?, ?, ?, ?)"),
                       {d, QStringLiteral("Department %1").arg(d), sectionOf(d), d % 10 == 0 ? 1 : 0});
        if (!db.exists(QStringLiteral("SELECT 1 FROM TAXCODES WHERE TAXCODE = 1")))
            db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (1, 15)"));
        // An open trading day, so every scan asks for a promotion price.
        const QDate today = Clock::today();
        db.execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)"),
                   {today.addDays(-30), today.addDays(3650)});
        tx.commit();
    }
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, DEPTID, TAXCODE, MARKUP, LOCATIONID, "
                                     "MAINPRODUCTCODE) VALUES "),
                      8, kProducts, [](int i, QVariantList& b) {
                          const int code = kFirstCode + i;
                          b << code << barcodeOf(code) << QStringLiteral("Product %1").arg(code) << departmentOf(code) << 1
                            << QStringLiteral("25") << 1 + code % 40 << 0;
                      });
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SUPPLIERCOST, COSTINFOREX, "
                                     "COSTPRICE, PRICEB4TAX, SELLINGPRICE) VALUES "),
                      9, kProducts, [](int i, QVariantList& b) {
                          const int code = kFirstCode + i;
                          b << code << 1 << 1 << 50 + code % 100 << QStringLiteral("10.5") << 0 << QStringLiteral("10.5")
                            << QStringLiteral("13.125") << QStringLiteral("15.09");
                      });
    const QDate today = Clock::today();
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, PROMOSELLINGPRICE, STARTDATE, ENDDATE) VALUES "),
                      5, kProducts / 50, [today](int i, QVariantList& b) {
                          b << (i + 1) * 50 << 1 << QStringLiteral("13.99") << QDateTime(today.addDays(-5), QTime())
                            << QDateTime(today.addDays(3650), QTime());
                      });
    db.setStatementTimeout(0);
    db.exec(QStringLiteral("ANALYZE")).finish();
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    fprintf(stderr, "built in %.0f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> connection(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_itemscan_%1").arg(kProducts));
        auto c = d->open();
        build(*c);
        conns[engine] = c;
    }
    g().DbConnection = conns[engine];
    return conns[engine];
}

class CountedMessages : public MessageService {
public:
    MsgAnswer show(const Message& m) override
    {
        ++shown;
        last = m.text;
        return MsgAnswer::Ok;
    }
    int shown = 0;
    QString last;
};
std::shared_ptr<CountedMessages> messages;

int sellableCode(std::mt19937& rng)
{
    for (;;)
        if (const int code = kFirstCode + int(rng() % kProducts); sellable(code)) return code;
}

void floorPk(DbConnection& db, std::mt19937& rng)
{
    benchmark::DoNotOptimize(db.firstRow(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"),
                                         {kFirstCode + int(rng() % kProducts)}));
}

// What the sale screen's opening gives the scans: its dispensary section,
// the settings, rate and trading period it reads, and the scan's statement
// prepared.
void openSale(DbConnection& db, SalesScreen& sale)
{
    sale.state().dispensarySectionId = kDispensarySection;
    sale.state().itemEntryReadings = std::make_shared<ItemEntryReadings>(readItemEntryReadings(db));
    prepareScan(db);
}

// One scan as the till runs it: the entry's decision, the scan's statement,
// the item-detail load from its row and Accept into the basket. False when
// no line came.
bool scan(DbConnection& db, SalesScreen& sale, const QString& barcode)
{
    const CodeEntry e = decideCodeEntry(barcode, false, true);
    if (e.action != CodeEntry::Lookup) return false;
    const auto code = scanIntoSale(db, sale, e.code);
    if (!code) return false;
    ItemDetail detail(sale);
    detail.load(db, QString::number(*code), QString());
    detail.qtyEntered();
    return detail.accept(db) == ItemDetail::AcceptResult::Added;
}

void report(benchmark::State& state, const char* name, std::vector<double> v)
{
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    const auto at = [&v](double q) { return v[std::min(v.size() - 1, size_t(double(v.size()) * q))]; };
    state.counters[std::string(name) + "_med_us"] = at(0.5);
    state.counters[std::string(name) + "_p99_us"] = at(0.99);
}

double microsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void scanToLine(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = connection(engine);
    SalesScreen sale;
    openSale(*db, sale);
    std::mt19937 rng(7), floorRng(11);
    bool ok = true;
    bench::interleaved(state, [&] { floorPk(*db, floorRng); }, [&] {
        // (a smoke run clears the basket after every line, so that it runs
        // the clearing too)
        if (sale.lineCount() >= bench::dataSize(10'000, 1)) sale.clsScreen();
        ok = scan(*db, sale, barcodeOf(sellableCode(rng))) && ok;
    });
    if (!ok || messages->shown) state.SkipWithError(qPrintable(QStringLiteral("a scan gave no line: ") + messages->last));
}

void unknownCode(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = connection(engine);
    SalesScreen sale;
    openSale(*db, sale);
    std::mt19937 rng(5), floorRng(13);
    bench::interleaved(state, [&] { floorPk(*db, floorRng); }, [&] {
        // Well-formed barcodes that no product carries.
        if (scan(*db, sale, QStringLiteral("700%1").arg(int(rng() % kProducts), 10, 10, QLatin1Char('0')))) state.SkipWithError("found");
    });
}

// A login opens the till's connection afresh and the sale screen opens on
// it (not timed): the first scan prepares its statement. Beside it, the first
// primary-key select of a fresh connection.
void firstScanAfterLogin(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    connection(engine);
    const DbSettings settings = dbs[engine]->settings();
    std::mt19937 rng(3), floorRng(17);
    std::vector<double> floor, path;
    for (auto _ : state) {
        state.PauseTiming();
        auto a = DbConnection::open(settings);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        floorPk(*a, floorRng);
        floor.push_back(microsSince(t0));
        state.PauseTiming();
        a.reset();
        auto b = DbConnection::open(settings);
        g().DbConnection = b;
        SalesScreen sale;
        openSale(*b, sale);
        state.ResumeTiming();
        t0 = std::chrono::steady_clock::now();
        if (!scan(*b, sale, barcodeOf(sellableCode(rng)))) {
            state.SkipWithError(qPrintable(QStringLiteral("no line: ") + messages->last));
            g().DbConnection = conns[engine];
            break;
        }
        path.push_back(microsSince(t0));
        state.PauseTiming();
        g().DbConnection = conns[engine];
        state.ResumeTiming();
    }
    report(state, "floor", floor);
    report(state, "path", path);
    state.counters["load1"] = bench::loadAverage();
}

// Twenty scans into one sale; the time of each line by its place.
void twentyInARow(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = connection(engine);
    std::mt19937 rng(23);
    std::vector<std::vector<double>> at(20);
    for (auto _ : state) {
        state.PauseTiming();
        SalesScreen sale;
        openSale(*db, sale);
        state.ResumeTiming();
        for (int i = 0; i < 20; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            if (!scan(*db, sale, barcodeOf(sellableCode(rng)))) {
                state.SkipWithError(qPrintable(QStringLiteral("no line: ") + messages->last));
                break;
            }
            at[i].push_back(microsSince(t0));
        }
        if (sale.lineCount() != 20) break;
    }
    report(state, "line1", at[0]);
    report(state, "line10", at[9]);
    report(state, "line20", at[19]);
    state.counters["load1"] = bench::loadAverage();
}

QM_ENGINES(scanToLine, ScanToLine)
QM_ENGINES(unknownCode, UnknownCode)
QM_ENGINES(firstScanAfterLogin, FirstScanAfterLogin)
QM_ENGINES(twentyInARow, TwentyInARow)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    messages = std::make_shared<CountedMessages>();
    setMessageService(messages);
    // A cashier logged in: clearing the basket lets go of what the cashier
    // held (script claims).
    test::editSession([](Session& s) { s.user.id = 2; });
    return bench::runBenchmarks(argc, argv, [] {
        g().DbConnection.reset();
        conns.clear();
        dbs.clear();
    });
}
