/*
 * Fills a benchmark database with a made-up shop and hands out the open connection to it. Product
 * attributes are computed from the product code alone, through mix() or a remainder, so a rebuild
 * of the same size gives the same rows and a benchmark can work out a product's name, department
 * or barcode without a query. connection() opens a database per engine and size, has build() fill
 * it unless the marker table is there, and keeps both in maps shared with release(), which has to
 * run before the application object goes.
 */
#include "shopcatalogue.h"

#include "benchsupport.h"
#include "core/globals.h"

#include "catalogue/catalogueschema.h"
#include "exchange/exchangeschema.h"
#include "stock/stockschema.h"
#include "core/schema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "tillcash/tillcashschema.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace qm::bench::shop {

// Set by a call during static initialisation, so another file's static initialisers cannot count
// on its value yet.
const int kProducts = sizeFromEnvironment("QM_BENCH_PRODUCTS", 1'000'000, 10'000);

// Scrambles a number into 64 evenly spread bits with no state or seed. Unsigned overflow wraps,
// which the multiplications rely on. Any change here alters every name, department, supplier and
// quantity drawn from it, while databases already marked ready keep their old rows.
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
    // Separate bit ranges of one hash pick the three words, so they vary independently. The
    // divisors 32, 16 and 12 are the array lengths and must change with them.
    const quint64 h = mix(quint64(code));
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QLatin1String(brands[h % 32]), QLatin1String(kinds[(h >> 8) % 16]), QLatin1String(sizes[(h >> 16) % 12]))
        .arg(code % 997);
}

// The XOR gives the department a hash of its own, unrelated to the words nameOf() picks for the
// same code. The result runs from 1 to kDepartments.
int departmentOf(int code) { return 1 + int(mix(quint64(code) ^ 0x5555) % kDepartments); }
// Department 1 falls in section 2, department 2 in section 3 and department 3 in section 1, so
// each section gets 20 of the 60. build() stores the same value in DEPARTMENTS, which keeps
// dispensary() in step with the tables.
int sectionOf(int department) { return 1 + department % 3; }
bool dispensary(int code) { return sectionOf(departmentOf(code)) == kDispensarySection; }

// Pads the code with zeros to ten digits after the prefix: 12 becomes 6000000000012.
QString barcodeOf(int code) { return QStringLiteral("600%1").arg(code, 10, 10, QLatin1Char('0')); }

void build(DbConnection& db) { build(db, kProducts); }

void build(DbConnection& db, int products)
{
    SchemaRegistry r;
    r.add(reference::schemaModule());
    r.add(tillcash::tradingPeriodsSchemaModule());
    r.add(pos::transactionsSchemaModule());
    r.add(catalogue::schemaModule());
    r.add(stock::schemaModule());
    r.add(exchange::schemaModule());
    // Runs ahead of the marker test, so a database kept from an earlier run still gets its schema
    // upgraded.
    r.upgrade(db);
    if (db.tableExists(QStringLiteral("BENCH_READY"))) return;
    fprintf(stderr, "building a catalogue of %d products on %s ...\n", products, qPrintable(db.dialect().name()));
    const auto t0 = std::chrono::steady_clock::now();
    {
        Transaction tx(db);
        // Clears what a build that stopped before its marker may have left. Rows that refer to
        // others go first: stock lines, then products, then the departments and the rest.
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
        // TAXCODES is not among the tables cleared above, so the row may already exist; every
        // product below uses code 1.
        if (!db.exists(QStringLiteral("SELECT 1 FROM TAXCODES WHERE TAXCODE = 1")))
            db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (1, 15)"));
        tx.commit();
    }
    bench::bulkInsert(db,
               QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, DEPTID, SUPPLIERCODE, TAXCODE, MARKUP, LOCATIONID, "
                              "REORDERLEVEL, REORDERQUANTITY, FORMCODE, DRUGSCHEDULE, MAINPRODUCTCODE) VALUES "),
               13, products, [](int i, QVariantList& b) {
                   // The same five codes as the FORM rows inserted above; a form added to one list
                   // belongs in the other.
                   static const char* forms[] = {"TAB", "CAP", "SYR", "CRM", "INJ"};
                   const int code = kFirstCode + i;
                   const bool medicine = dispensary(code);
                   // The values follow the column list by position, 13 per row. Form and schedule
                   // both come from code % 5, so a dispensary code ending in 2 or 7 gets SYR and
                   // S2; products elsewhere get null for both.
                   b << code << barcodeOf(code) << nameOf(code) << departmentOf(code) << 1 + int(mix(quint64(code) >> 3) % kSuppliers) << 1
                     << QStringLiteral("25") << 1 + code % kLocations << QStringLiteral("5") << QStringLiteral("10")
                     << (medicine ? QVariant(QLatin1String(forms[code % 5])) : QVariant())
                     << (medicine ? QVariant(QStringLiteral("S%1").arg(code % 5)) : QVariant()) << 0;
               });
    // Every product has a line of pack size 1; every fifth one a box of 10 too.
    const int lines = products + products / 5;
    bench::bulkInsert(db,
               QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE) VALUES "),
               7, lines, [products](int i, QVariantList& b) {
                   // The first `products` rows are the single packs and the rest are the boxes.
                   // With 10,000 products there are 12,000 lines: row 10,001 is the box of code
                   // 17, and the last row that of code 10,007, below the highest code, 10,011.
                   const bool box = i >= products;
                   const int code = box ? kFirstCode + (i - products) * 5 : kFirstCode + i;
                   // Gives -20 to 179, so some lines start with negative stock. The cast comes
                   // before the subtraction because the hash is unsigned and would wrap below
                   // zero.
                   const int qty = int(mix(quint64(i)) % 200) - 20;
                   b << code << (box ? 10 : 1) << 1 << qty << QStringLiteral("10.5") << QStringLiteral("13.125") << QStringLiteral("15.09");
               });
    db.setStatementTimeout(0);
    // Refreshes the planner's statistics after the bulk load, so that query plans reflect the full
    // tables.
    db.exec(QStringLiteral("ANALYZE")).finish();
    // Created last, since its presence alone makes later calls skip the build; an interrupted
    // build leaves no marker and starts over.
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    const auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    fprintf(stderr, "built in %.0f s\n", secs);
}

namespace {
// By engine and size.
std::map<std::pair<QString, int>, std::unique_ptr<BenchDatabase>> dbs;
// Holds a share of each connection between calls, under the same key as its database in dbs.
std::map<std::pair<QString, int>, std::shared_ptr<DbConnection>> conns;
}  // namespace

std::shared_ptr<DbConnection> connection(const QString& engine) { return connection(engine, kProducts); }

std::shared_ptr<DbConnection> connection(const QString& engine, int products)
{
    const auto key = std::make_pair(engine, products);
    auto& d = dbs[key];
    // Only the first request for an engine and size opens a database; later ones reuse the
    // connection but still switch the program connection to it.
    if (!d) {
        d = std::make_unique<BenchDatabase>(engine, QStringLiteral("qmb_catalogue_%1").arg(products));
        auto c = d->open();
        build(*c, products);
        conns[key] = c;
    }
    // The windows read the program connection.
    g().DbConnection = conns[key];
    return conns[key];
}

void release()
{
    // The program connection shares ownership with conns, so both must let go before the databases
    // are cleared.
    g().DbConnection.reset();
    conns.clear();  // before the application goes
    dbs.clear();
}

int journalledType(DbConnection& db, const QString& module, std::initializer_list<JournalLine> lines)
{
    const int type = db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = ?"), {module}).toInt();
    // A single existing row counts as a complete setup: `lines` is then ignored, even if it
    // differs from what is stored.
    if (db.exists(QStringLiteral("SELECT 1 FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {type})) return type;
    for (const JournalLine& l : lines)
        db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, ?, ?, 1)"),
                   {type, l.account, l.costType, QLatin1String(l.side)});
    return type;
}

}  // namespace qm::bench::shop
