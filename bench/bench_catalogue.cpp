// What a user waits for in the catalogue, on a plausible shop: a front shop,
// a dispensary and a health-and-beauty section over 60 departments, 200
// suppliers, 40 bin locations, the dispensary's products with their forms and
// schedules, and one stock line per product (a box of ten for every fifth).
// Measured, each alternately with its floor in one loop (a bare single-row
// select by primary key on the same database), with median and 99th
// percentile in microseconds and the load average:
//   * the product window's own load of a product (the real window, with its
//     look-ups of the stock line, drug form and schedule and main product);
//   * the stock view as the window opens (the real window, first page);
//   * the stock view's name filter (the window's reload with a typed name);
//   * the product look-up by code and by bar code, and the stock view's last page.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_catalogue
// QM_BENCH_PRODUCTS sets the catalogue's size (1,000,000 by default); the data
// set is built once per engine and size (database "qmb_catalogue_<n>") and,
// with QM_BENCH_KEEP=1, kept for later runs.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "catalogue/products.h"
#include "catalogue/stockview.h"
#include "catalogue/ui/frmproducts.h"
#include "catalogue/ui/frmstockview.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/schema.h"
#include "pos/transactionsschema.h"
#include "reference/referenceschema.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <random>

using namespace qm;

namespace {

int productsFromEnvironment()
{
    const int n = qEnvironmentVariableIntValue("QM_BENCH_PRODUCTS");
    return n > 0 ? n : 1'000'000;
}

const int kProducts = productsFromEnvironment();
constexpr int kDepartments = 60;
constexpr int kSuppliers = 200;
constexpr int kLocations = 40;
constexpr int kDispensarySection = 2;
constexpr int kFirstCode = 12;

quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A shop's product name: brand, kind and size, not following the code, so
// name order and code order differ and names share their beginnings.
QString nameOf(int code)
{
    static const char* brands[] = {"Panado", "Disprin", "Colgate", "Dove", "Nivea", "Vicks", "Strepsils", "Oral-B", "Johnson's",
                                   "Huggies", "Pampers", "Lifebuoy", "Dettol", "Sunlight", "Lux", "Vaseline", "Gillette", "Always",
                                   "Corenza", "Med-Lemon", "Allergex", "Betadine", "Savlon", "Elizabeth Anne's", "Purity", "Nestle",
                                   "Cadbury", "Lipton", "Ricoffy", "Koo", "Jungle", "Bokomo"};
    static const char* kinds[] = {"Tablets", "Syrup", "Toothpaste", "Soap", "Lotion", "Cream", "Lozenges", "Toothbrush", "Shampoo",
                                  "Nappies", "Wipes", "Antiseptic", "Cough Mixture", "Capsules", "Drops", "Spray"};
    static const char* sizes[] = {"10s", "20s", "24s", "50ml", "100ml", "200ml", "400ml", "75g", "100g", "500g", "1kg", "Large"};
    const quint64 h = mix(quint64(code));
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QLatin1String(brands[h % 32]), QLatin1String(kinds[(h >> 8) % 16]), QLatin1String(sizes[(h >> 16) % 12]))
        .arg(code % 997);
}

int departmentOf(int code) { return 1 + int(mix(quint64(code) ^ 0x5555) % kDepartments); }
int sectionOf(int department) { return 1 + department % 3; }
bool dispensary(int code) { return sectionOf(departmentOf(code)) == kDispensarySection; }

QString barcodeOf(int code) { return QStringLiteral("600%1").arg(code, 10, 10, QLatin1Char('0')); }

void build(DbConnection& db)
{
    SchemaRegistry r;
    r.add(reference::schemaModule());
    r.add(pos::transactionsSchemaModule());
    r.add(catalogue::schemaModule());
    r.upgrade(db);
    if (db.tableExists(QStringLiteral("BENCH_READY"))) return;
    fprintf(stderr, "building a catalogue of %d products on %s ...\n", kProducts, qPrintable(db.dialect().name()));
    const auto t0 = std::chrono::steady_clock::now();
    {
        Transaction tx(db);
        for (const char* table : {"STOCKMAST", "PRODUCTS", "DEPARTMENTS", "SHOPSECTIONS", "SUPPLIERS", "STOCKLOCATIONS", "FORM"})
            db.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        db.execute(QStringLiteral("INSERT INTO SHOPSECTIONS (SECTIONID, SECTIONNAME) VALUES (1, 'Front Shop'), (2, 'Dispensary'), "
                                  "(3, 'Health and Beauty')"));
        db.execute(QStringLiteral("UPDATE SETUP SET DISPENSARYSECTIONID = ?"), {kDispensarySection});
        for (int d = 1; d <= kDepartments; ++d)
            db.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, MARKUPPERCENT) VALUES (?, ?, ?, 30)"),
                       {d, QStringLiteral("Department %1").arg(d), sectionOf(d)});
        for (int s = 1; s <= kSuppliers; ++s)
            db.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (?, ?)"),
                       {s, QStringLiteral("%1 Wholesale %2").arg(QLatin1String(s % 2 ? "Cape" : "Metro")).arg(s)});
        for (int l = 1; l <= kLocations; ++l)
            db.execute(QStringLiteral("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME) VALUES (?, ?)"),
                       {l, QStringLiteral("Aisle %1").arg(l)});
        for (const char* form : {"TAB", "CAP", "SYR", "CRM", "INJ"})
            db.execute(QStringLiteral("INSERT INTO FORM (FORMCODE, FORMNAME) VALUES (?, ?)"),
                       {QLatin1String(form), QStringLiteral("Form %1").arg(QLatin1String(form))});
        if (!db.exists(QStringLiteral("SELECT 1 FROM TAXCODES WHERE TAXCODE = 1")))
            db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (1, 15)"));
        tx.commit();
    }
    bench::bulkInsert(db,
               QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, DEPTID, SUPPLIERCODE, TAXCODE, MARKUP, LOCATIONID, "
                              "REORDERLEVEL, REORDERQUANTITY, FORMCODE, DRUGSCHEDULE, MAINPRODUCTCODE) VALUES "),
               13, kProducts, [](int i, QVariantList& b) {
                   static const char* forms[] = {"TAB", "CAP", "SYR", "CRM", "INJ"};
                   const int code = kFirstCode + i;
                   const bool medicine = dispensary(code);
                   b << code << barcodeOf(code) << nameOf(code) << departmentOf(code) << 1 + int(mix(quint64(code) >> 3) % kSuppliers) << 1
                     << QStringLiteral("25") << 1 + code % kLocations << QStringLiteral("5") << QStringLiteral("10")
                     << (medicine ? QVariant(QLatin1String(forms[code % 5])) : QVariant())
                     << (medicine ? QVariant(QStringLiteral("S%1").arg(code % 5)) : QVariant()) << 0;
               });
    // Every product has a line of pack size 1; every fifth one a box of 10 too.
    const int lines = kProducts + kProducts / 5;
    bench::bulkInsert(db,
               QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE) VALUES "),
               7, lines, [](int i, QVariantList& b) {
                   const bool box = i >= kProducts;
                   const int code = box ? kFirstCode + (i - kProducts) * 5 : kFirstCode + i;
                   const int qty = int(mix(quint64(i)) % 200) - 20;
                   b << code << (box ? 10 : 1) << 1 << qty << QStringLiteral("10.5") << QStringLiteral("13.125") << QStringLiteral("15.09");
               });
    db.setStatementTimeout(0);
    db.exec(QStringLiteral("ANALYZE")).finish();
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    const auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    fprintf(stderr, "built in %.0f s\n", secs);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> connection(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_catalogue_%1").arg(kProducts));
        auto c = d->open();
        build(*c);
        conns[engine] = c;
    }
    // The windows read the program connection.
    g().DbConnection = conns[engine];
    return conns[engine];
}

int randomCode(std::mt19937& rng) { return kFirstCode + int(rng() % kProducts); }

// A product the product window shows: not one of the dispensary's.
int shopCode(std::mt19937& rng)
{
    for (;;)
        if (const int code = randomCode(rng); !dispensary(code)) return code;
}

void floorPk(DbConnection& db, std::mt19937& rng)
{
    benchmark::DoNotOptimize(db.firstRow(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), {randomCode(rng)}));
}

// Counts the boxes the windows would show ("Product not found" and the like).
class CountedMessages : public MessageService {
public:
    MsgAnswer show(const Message&) override
    {
        ++shown;
        return MsgAnswer::Ok;
    }
    int shown = 0;
};
std::shared_ptr<CountedMessages> messages;

void findByCode(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = connection(engine);
    std::mt19937 floorRng(1), rng(2);
    bench::interleaved(state, [&] { floorPk(*db, floorRng); }, [&] {
        if (!catalogue::Products::find(*db, QString::number(shopCode(rng)), kDispensarySection)) state.SkipWithError("not found");
    });
}

void findByBarcode(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = connection(engine);
    std::mt19937 floorRng(1), rng(3);
    bench::interleaved(state, [&] { floorPk(*db, floorRng); }, [&] {
        if (!catalogue::Products::find(*db, barcodeOf(shopCode(rng)), kDispensarySection)) state.SkipWithError("not found");
    });
}

// The product window's own load: the code typed, LoadProduct as the window
// runs it when the field is left (the product, its department in the list,
// tax, main product, first stock line, drug form and schedule look-ups).
void productWindowLoad(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = connection(engine);
    catalogue::frmProducts window;
    window.ShowProductMaintenance();
    auto* code = window.findChild<QLineEdit*>(QStringLiteral("TxtProductCode"));
    auto* name = window.findChild<QLineEdit*>(QStringLiteral("txtProduct"));
    if (!code || !name) {
        state.SkipWithError("no product code field");
        return;
    }
    std::mt19937 floorRng(1), rng(4);
    const int before = messages->shown;
    bench::interleaved(state, [&] { floorPk(*db, floorRng); }, [&] {
        name->clear();
        code->setText(QString::number(shopCode(rng)));
        window.LoadProduct();
    });
    if (messages->shown != before) state.SkipWithError("the window showed a message (product not found?)");
    if (name->text().isEmpty()) state.SkipWithError("no product loaded");
}

// The stock view as the window opens: the window built, its first page shown.
void stockViewOpens(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = connection(engine);
    std::mt19937 floorRng(1);
    bench::interleaved(state, [&] { floorPk(*db, floorRng); }, [&] {
        catalogue::frmStockView window;
        benchmark::DoNotOptimize(window.historyEmpty());
    });
}

// The name filter: a typed beginning, the window's reload of its first page.
void stockViewNameFilter(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = connection(engine);
    catalogue::frmStockView window;
    auto* filter = window.findChild<QLineEdit*>(QStringLiteral("txtProduct"));
    static const char* typed[] = {"pan", "COL", "dove", "Ni", "vicks s", "med-", "al", "sav"};
    std::mt19937 floorRng(1);
    int i = 0;
    bench::interleaved(state, [&] { floorPk(*db, floorRng); }, [&] {
        filter->setText(QString::fromLatin1(typed[i++ % 8]));
        window.loadList();
    });
}

void stockViewLastPage(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = connection(engine);
    std::mt19937 floorRng(1);
    bench::interleaved(state, [&] { floorPk(*db, floorRng); }, [&] {
        catalogue::StockList list(*db);
        if (list.last().size() != catalogue::StockList::PageSize) state.SkipWithError("short page");
    });
}

#define QM_ENGINES(fn, name)                                                                \
    void BM_##name##_SQLite(benchmark::State& s) { fn(s, QStringLiteral("sqlite")); }      \
    void BM_##name##_PostgreSQL(benchmark::State& s) { fn(s, QStringLiteral("postgres")); } \
    BENCHMARK(BM_##name##_SQLite)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);             \
    BENCHMARK(BM_##name##_PostgreSQL)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

QM_ENGINES(productWindowLoad, ProductWindowLoad)
QM_ENGINES(stockViewOpens, StockViewOpens)
QM_ENGINES(stockViewNameFilter, StockViewNameFilter)
QM_ENGINES(findByCode, ProductByCode)
QM_ENGINES(findByBarcode, ProductByBarcode)
QM_ENGINES(stockViewLastPage, StockViewLastPage)

}  // namespace

int main(int argc, char** argv)
{
    // The windows are real widgets; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    messages = std::make_shared<CountedMessages>();
    setMessageService(messages);
    return bench::runBenchmarks(argc, argv, [] {
        g().DbConnection.reset();
        conns.clear();  // before the application goes
        dbs.clear();
    });
}
