// The till's customer look-ups on a large loyalty book, each run alternately
// with its floor (a single-row select by primary key) in one loop:
//   * the customer pick list for a typed surname (the customers whose
//     surname begins with it, each with its points summed), and for a
//     scanned loyalty barcode (one customer);
//   * the funding's look-up of a sale's change still to be funded.
// 100,000 customers with 5,000,000 points rows (50 each).
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_customers
// QM_BENCH_CUSTOMERS and QM_BENCH_POINTS make the book smaller (or larger);
// it is built once per engine and size (database "qmb_customers_<rows>")
// and, with QM_BENCH_KEEP=1, kept for later runs.
#include "benchsupport.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "documents/documentsschema.h"
#include "customers/customerpicklists.h"
#include "customers/customersschema.h"
#include "customers/loyaltyfunding.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {


const int kCustomers = bench::sizeFromEnvironment("QM_BENCH_CUSTOMERS", 100000);
const int kPoints = bench::sizeFromEnvironment("QM_BENCH_POINTS", 5000000);
constexpr int kSales = 20000;  // sales to customers, every other one with change still to fund

const char* kStems[] = {"Smith", "Naidoo", "Dlamini", "Botha", "Moyo", "Pillay", "Van Wyk", "Khumalo",
                        "Jacobs", "Ndlovu", "Olivier", "Zulu", "Fourie", "Mokoena", "Le Roux", "Adams"};

QString barcodeOf(int id) { return QStringLiteral("6001%1").arg(id, 8, 10, QLatin1Char('0')); }

void buildBook(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), security::schemaModule(), documents::schemaModule(),
                              pos::transactionsSchemaModule(), pos::customersSchemaModule()});
    // Surnames spread over the alphabet: a stem and a number, so a typed
    // stem and its first digits find a page of customers.
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME, STREET, AREA, CITY) VALUES "),
                      8, kCustomers, [](int i, QVariantList& v) {
                          const int id = i + 1;
                          v << 7 << id << barcodeOf(id) << QStringLiteral("%1 %2").arg(QLatin1String(kStems[id % 16])).arg(id % 997)
                            << QStringLiteral("First") << QStringLiteral("Street") << QStringLiteral("Area") << QStringLiteral("City");
                      });
    // The movements go in without their indexes, which are built afterwards
    // as the schema defines them (far quicker than growing them row by row).
    QStringList pointIndexes;
    if (db.engine() == Engine::SQLite) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'CUSTOMERLOYALTYPOINTS' "
                                             "AND sql IS NOT NULL"));
        while (q.next()) pointIndexes << q.value(1).toString();
        for (const QString& name : {QStringLiteral("IX_CUSTOMERLOYALTYPOINTS_CUSTOMER"), QStringLiteral("IX_CUSTOMERLOYALTYPOINTS_TRANSNO")})
            db.execute(QStringLiteral("DROP INDEX ") + name);
    } else {
        QSqlQuery q = db.exec(QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE tablename = 'customerloyaltypoints'"));
        QStringList names;
        while (q.next()) {
            names << q.value(0).toString();
            pointIndexes << q.value(1).toString();
        }
        for (const QString& name : names) db.execute(QStringLiteral("DROP INDEX ") + name);
    }
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, TRANSNO, POINTSEARNED, POINTSUSED, USERID) VALUES "),
                      6, kPoints, [](int i, QVariantList& v) {
                          // Movements arrive day by day, customers interleaved.
                          const int customer = 1 + int((qint64(i) * 7919) % kCustomers);
                          v << 7 << customer << i + 1 << QStringLiteral("%1.25").arg(i % 40) << (i % 5 == 0 ? QStringLiteral("3") : QStringLiteral("0"))
                            << 2;
                      });
    for (const QString& index : pointIndexes) db.execute(index);
    bench::bulkInsert(db, QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, CUSTOMERID) VALUES "), 4, kSales * 2,
                      [](int i, QVariantList& v) { v << 100000 + i / 2 << i % 2 + 1 << 101 << 1 + (i / 2) % kCustomers; });
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, CHANGEAMOUNT, TENDEREXCHANGE, USERID, "
                                     "LOYALTYCHANGETRANSNO) VALUES "),
                      6, kSales, [](int i, QVariantList& v) { v << 100000 + i << 8 << QStringLiteral("2.5") << 1 << 2 << (i % 2 ? 5 : 0); });
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    db.execute(QStringLiteral("ANALYZE"));
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    std::fprintf(stderr, "loyalty book built on %s in %.1f s\n", qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> book(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_customers_%1").arg(kPoints));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) buildBook(*c);
        conns[engine] = c;
    }
    // The operator's name of a sale is read on the program's connection.
    g().DbConnection = conns[engine];
    return conns[engine];
}

void floorByKey(DbConnection& db, int i)
{
    benchmark::DoNotOptimize(db.scalar(QStringLiteral("SELECT SURNAME FROM CUSTOMERS WHERE CUSTOMERID = ?"), {1 + (i * 7919) % kCustomers}));
}

void pickBySurname(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = book(engine);
    int i = 0;
    std::size_t rows = 0;
    bench::interleaved(
        s, [&] { floorByKey(*db, i); },
        [&] {
            // A surname as typed at the till (lower case): a few customers
            // share it, more when it is also the beginning of others.
            const int id = 1 + (i++ * 7919) % kCustomers;
            const QString typed = QStringLiteral("%1 %2").arg(QString::fromLatin1(kStems[id % 16]).toLower()).arg(id % 997);
            rows += pos::pickListRows(*db, pos::PickListKind::Customers, typed).size();
        });
    s.counters["rows"] = double(rows) / double(std::max<int>(1, i));
}

void pickByBarcode(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = book(engine);
    int i = 0;
    bench::interleaved(
        s, [&] { floorByKey(*db, i); },
        [&] {
            const auto rows = pos::pickListRows(*db, pos::PickListKind::Customers, barcodeOf(1 + (i++ * 104729) % kCustomers));
            if (rows.size() != 1) s.SkipWithError("card not found");
        });
}

void saleChange(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = book(engine);
    int i = 0;
    bench::interleaved(
        s, [&] { floorByKey(*db, i); },
        [&] {
            const int sale = (i++ * 2) % kSales;  // the ones still to fund
            if (!pos::loadSaleChange(*db, 100000 + sale, 1 + sale % kCustomers)) s.SkipWithError("change not found");
        });
}

}  // namespace

QM_BOTH(pickByBarcode, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(pickBySurname, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(saleChange, benchmark::kMicrosecond, ->MinTime(1.0))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        g().DbConnection.reset();
        conns.clear();
        dbs.clear();
    });
}
