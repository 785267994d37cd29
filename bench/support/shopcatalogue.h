#pragma once
// A plausible shop for the benchmarks that need a large catalogue: a front
// shop, a dispensary and a health-and-beauty section over 60 departments, 200
// suppliers, 40 bin locations, the dispensary's products with their forms and
// schedules, and one stock line per product (a box of ten for every fifth).
// QM_BENCH_PRODUCTS sets the size (1,000,000 by default). The data set is
// built once per database and marked ready (table BENCH_READY).

#include "core/dbconnection.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QVariantList>
#include <functional>
#include <initializer_list>
#include <memory>

namespace qm::bench::shop {

extern const int kProducts;
constexpr int kDepartments = 60;
constexpr int kSuppliers = 200;
constexpr int kLocations = 40;
constexpr int kDispensarySection = 2;
constexpr int kFirstCode = 12;

quint64 mix(quint64 x);
// A shop's product name: brand, kind and size, not following the code, so
// name order and code order differ and names share their beginnings.
QString nameOf(int code);
int departmentOf(int code);
int sectionOf(int department);
bool dispensary(int code);
QString barcodeOf(int code);
// Inserts rows of `columns` values each, many rows per statement.
void bulkInsert(DbConnection& db, const QString& head, int columns, int total, const std::function<void(int, QVariantList&)>& row);
// The tables (reference, transactions, catalogue) and the shop's rows
// (kProducts products, or as many as given).
void build(DbConnection& db);
void build(DbConnection& db, int products);
// The shop's database on the engine ("sqlite" or "postgres"), built on first
// use (database "qmb_catalogue_<n>", kept with QM_BENCH_KEEP=1), made the
// program connection. A shop of another size is a database of its own, so
// one program can work on several.
std::shared_ptr<DbConnection> connection(const QString& engine);
std::shared_ptr<DbConnection> connection(const QString& engine, int products);

// One line of a type's journal setup: the account, the cost type and the side.
struct JournalLine {
    int account;
    int costType;
    const char* side;  // "DR" or "CR"
};
// The type whose MODULE is given, its journal setup written when it has none.
int journalledType(DbConnection& db, const QString& module, std::initializer_list<JournalLine> lines);
// Lets every connection and database go, while the application still exists.
void release();

}  // namespace qm::bench::shop
