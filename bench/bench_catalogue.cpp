// Looking up a product by code and by bar code, and opening the first and the
// last page of the stock view, on a catalogue of a million products and
// 1.2 million stock lines, beside the floor of a bare single-row select by
// primary key on the same database. Each look-up reports its median and 99th
// percentile (microseconds) as counters.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_catalogue
// The data set is built once per engine (database "qmb_catalogue") and reused.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "catalogue/products.h"
#include "catalogue/stockview.h"
#include "core/schema.h"
#include "pos/transactionsschema.h"
#include "reference/referenceschema.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <random>

using namespace qm;

namespace {

constexpr int kProducts = 1'000'000;
constexpr int kFirstCode = 12;
constexpr int kRowsPerInsert = 500;
constexpr int kRowsPerTransaction = 100'000;

quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A name that does not follow the code, so name order and code order differ.
QString nameOf(int code)
{
    static const char* syllables[] = {"ka", "lo", "mi", "ne", "su", "ta", "vo", "ri", "pe", "da", "zu", "ba", "fi", "go", "hu", "je"};
    quint64 h = mix(quint64(code));
    QString name;
    for (int i = 0; i < 3; ++i, h >>= 4) name += QLatin1String(syllables[h & 15]);
    name[0] = name[0].toUpper();
    name += QLatin1Char(' ');
    for (int i = 0; i < 3; ++i, h >>= 4) name += QLatin1String(syllables[h & 15]);
    return name + QStringLiteral(" %1").arg(code % 1000);
}

QString barcodeOf(int code) { return QStringLiteral("600%1").arg(code, 10, 10, QLatin1Char('0')); }

// Inserts rows of `columns` values each, many rows per statement.
void bulkInsert(DbConnection& db, const QString& head, int columns, int total, const std::function<void(int, QVariantList&)>& row)
{
    for (int done = 0; done < total;) {
        Transaction tx(db);
        const int txEnd = std::min(total, done + kRowsPerTransaction);
        while (done < txEnd) {
            const int n = std::min(kRowsPerInsert, txEnd - done);
            QString one = QStringLiteral("(") + QStringLiteral("?, ").repeated(columns - 1) + QStringLiteral("?)");
            QStringList tuples;
            QVariantList binds;
            for (int i = 0; i < n; ++i) {
                tuples << one;
                row(done + i, binds);
            }
            db.execute(head + tuples.join(QLatin1String(", ")), binds);
            done += n;
        }
        tx.commit();
    }
}

void build(DbConnection& db)
{
    SchemaRegistry r;
    r.add(reference::schemaModule());
    r.add(pos::transactionsSchemaModule());
    r.add(catalogue::schemaModule());
    r.upgrade(db);
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS")).toInt() == kProducts) return;
    fprintf(stderr, "building the catalogue on %s ...\n", qPrintable(db.dialect().name()));
    const auto t0 = std::chrono::steady_clock::now();
    {
        Transaction tx(db);
        db.execute(QStringLiteral("DELETE FROM STOCKMAST"));
        db.execute(QStringLiteral("DELETE FROM PRODUCTS"));
        db.execute(QStringLiteral("DELETE FROM DEPARTMENTS"));
        db.execute(QStringLiteral("DELETE FROM SHOPSECTIONS"));
        db.execute(QStringLiteral("DELETE FROM SUPPLIERS"));
        db.execute(QStringLiteral("INSERT INTO SHOPSECTIONS (SECTIONID, SECTIONNAME) VALUES (1, 'Front Shop')"));
        for (int d = 1; d <= 50; ++d)
            db.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID) VALUES (?, ?, 1)"), {d, QStringLiteral("Dept %1").arg(d)});
        for (int s = 1; s <= 100; ++s)
            db.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (?, ?)"), {s, QStringLiteral("Supplier %1").arg(s)});
        tx.commit();
    }
    bulkInsert(db,
               QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, DEPTID, SUPPLIERCODE, TAXCODE, MARKUP, LOCATIONID, "
                              "REORDERLEVEL, REORDERQUANTITY) VALUES "),
               10, kProducts, [](int i, QVariantList& b) {
                   const int code = kFirstCode + i;
                   b << code << barcodeOf(code) << nameOf(code) << 1 + code % 50 << 1 + code % 100 << 1 << QStringLiteral("25") << 1
                     << QStringLiteral("5") << QStringLiteral("10");
               });
    // Every product has a line of pack size 1; every fifth one a box of 10 too.
    const int lines = kProducts + kProducts / 5;
    bulkInsert(db,
               QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE) VALUES "),
               7, lines, [](int i, QVariantList& b) {
                   const bool box = i >= kProducts;
                   const int code = box ? kFirstCode + (i - kProducts) * 5 : kFirstCode + i;
                   const int qty = int(mix(quint64(i)) % 200) - 20;
                   b << code << (box ? 10 : 1) << 1 << qty << QStringLiteral("10.5") << QStringLiteral("13.125") << QStringLiteral("15.09");
               });
    db.setStatementTimeout(0);
    db.exec(QStringLiteral("ANALYZE")).finish();
    const auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    fprintf(stderr, "built in %.0f s\n", secs);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> connection(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_catalogue"));
        auto c = d->open();
        build(*c);
        conns[engine] = c;
    }
    return conns[engine];
}

bool skip(benchmark::State& s, const QString& engine)
{
    if (engine == QLatin1String("postgres") && !bench::postgresConfigured()) {
        s.SkipWithError("QM_BENCH_PGPORT not set");
        return true;
    }
    return false;
}

// Times each iteration itself, so that the median and 99th percentile can be
// reported beside Google Benchmark's mean.
template <class F>
void timed(benchmark::State& state, F&& body)
{
    std::vector<double> us;
    us.reserve(100000);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    if (us.empty()) return;
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, size_t(double(us.size()) * 0.99))];
}

int randomCode(std::mt19937& rng) { return kFirstCode + int(rng() % kProducts); }

void floorPk(benchmark::State& state, const QString& engine)
{
    if (skip(state, engine)) return;
    auto db = connection(engine);
    std::mt19937 rng(1);
    timed(state, [&] {
        benchmark::DoNotOptimize(db->firstRow(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), {randomCode(rng)}));
    });
}

// The same floor through the statement cache the product look-up uses.
void floorPkPrepared(benchmark::State& state, const QString& engine)
{
    if (skip(state, engine)) return;
    auto db = connection(engine);
    std::mt19937 rng(1);
    timed(state, [&] {
        benchmark::DoNotOptimize(
            db->firstRowPrepared(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), {randomCode(rng)}));
    });
}

void findByCode(benchmark::State& state, const QString& engine)
{
    if (skip(state, engine)) return;
    auto db = connection(engine);
    std::mt19937 rng(2);
    timed(state, [&] {
        const auto row = catalogue::Products::find(*db, QString::number(randomCode(rng)), 0);
        if (!row) state.SkipWithError("not found");
    });
}

void findByBarcode(benchmark::State& state, const QString& engine)
{
    if (skip(state, engine)) return;
    auto db = connection(engine);
    std::mt19937 rng(3);
    timed(state, [&] {
        const auto row = catalogue::Products::find(*db, barcodeOf(randomCode(rng)), 0);
        if (!row) state.SkipWithError("not found");
    });
}

// The whole load of the product window: the product and its first stock line.
void loadProduct(benchmark::State& state, const QString& engine)
{
    if (skip(state, engine)) return;
    auto db = connection(engine);
    std::mt19937 rng(4);
    timed(state, [&] {
        const auto row = catalogue::Products::find(*db, QString::number(randomCode(rng)), 0);
        if (!row) state.SkipWithError("not found");
        benchmark::DoNotOptimize(catalogue::Products::firstStockLine(*db, row->value(QStringLiteral("PRODUCTCODE")).toInt()));
    });
}

void stockPage(benchmark::State& state, const QString& engine, int which)
{
    if (skip(state, engine)) return;
    auto db = connection(engine);
    timed(state, [&] {
        catalogue::StockList list(*db);
        const auto rows = which == 0 ? list.first() : list.last();
        if (rows.size() != catalogue::StockList::PageSize) state.SkipWithError("short page");
    });
}

#define QM_ENGINES(fn, name)                                                                \
    void BM_##name##_SQLite(benchmark::State& s) { fn(s, QStringLiteral("sqlite")); }      \
    void BM_##name##_PostgreSQL(benchmark::State& s) { fn(s, QStringLiteral("postgres")); } \
    BENCHMARK(BM_##name##_SQLite)->Unit(benchmark::kMicrosecond)->MinTime(2.0);             \
    BENCHMARK(BM_##name##_PostgreSQL)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

QM_ENGINES(floorPk, FloorSelectByKey)
QM_ENGINES(floorPkPrepared, FloorSelectByKeyPrepared)
QM_ENGINES(findByCode, ProductByCode)
QM_ENGINES(findByBarcode, ProductByBarcode)
QM_ENGINES(loadProduct, ProductLoadWithStockLine)

void firstPage(benchmark::State& s, const QString& e) { stockPage(s, e, 0); }
void lastPage(benchmark::State& s, const QString& e) { stockPage(s, e, 1); }
QM_ENGINES(firstPage, StockViewFirstPage)
QM_ENGINES(lastPage, StockViewLastPage)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    conns.clear();  // before the application goes
    dbs.clear();
    return 0;
}
