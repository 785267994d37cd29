// Compounds on the large shop (shopcatalogue.h, 1,000,000 products by
// default) with 5,000 compounds of 50 lines each and 5,000,000 document
// lines (QM_BENCH_COMPOUNDS, QM_BENCH_DOCLINES), each path beside its floor
// in one loop, with medians, 99th percentiles and their ratio:
//   * the compound list (activeCompounds: every active compound with its
//     product and its stock line's prices), against the list's statement as
//     the compound list always ran it (stock lines joined by product and
//     pack size alone), read bare;
//   * opening a 50-line recipe (openRecipe, one stock line a recipe line),
//     against the open statement joined the same plain way, read bare;
//   * a manufacture of one unit from 50 ingredients (runProduction: the 51
//     stock lines moved through the stock ledger with the shortage test,
//     the counters, 51 document rows through the document writer; one
//     transaction), against the same writes bare in one transaction: 51
//     relative updates, the counters, one multi-row insert.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_compounds
#include "benchsupport.h"
#include "shopcatalogue.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "stock/compounds.h"
#include "stock/manufacture.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <random>

using namespace qm;
using namespace qm::bench::shop;
namespace shop = qm::bench::shop;

namespace {

const int kCompounds = bench::sizeFromEnvironment("QM_BENCH_COMPOUNDS", 5000);
const int kDocLines = bench::sizeFromEnvironment("QM_BENCH_DOCLINES", 5'000'000);
constexpr int kLines = 50;
const QDate kDay(2026, 3, 9);

// Compound c (0 on): made as product compoundCode(c), from 50 ingredients
// spread over the catalogue.
int compoundCode(int c) { return kFirstCode + (c * 193) % kProducts; }
int ingredientCode(int c, int line) { return kFirstCode + int(mix(quint64(c) * 64 + quint64(line)) % quint64(kProducts)); }

// The shop with the compounds and the document history, built once.
std::shared_ptr<DbConnection> compoundShop(const QString& engine)
{
    auto db = shop::connection(engine);
    if (db->tableExists(QStringLiteral("BENCH_COMPOUNDS_READY"))) return db;
    fprintf(stderr, "adding %d compounds and %d document lines ...\n", kCompounds, kDocLines);
    db->setStatementTimeout(0);
    {
        Transaction tx(*db);
        db->execute(QStringLiteral("DELETE FROM COMPOUNDS"));
        db->execute(QStringLiteral("DELETE FROM TRANSACTIONS"));
        tx.commit();
    }
    bench::withIndexesAfter(*db, {QStringLiteral("COMPOUNDS")}, [&] {
        bench::bulkInsert(*db,
                          QStringLiteral("INSERT INTO COMPOUNDS (COMPOUNDID, COMPOUNDNAME, COMPOUNDLINENO, COMPOUNDPRODUCTCODE, COMPOUNDPACKSIZE, "
                                         "PRODUCTCODE, PACKSIZE, QUANTITY, DISCONTINUED, USERID, TIMETRANS) VALUES "),
                          11, kCompounds * kLines, [](int i, QVariantList& b) {
                              const int c = i / kLines, line = i % kLines;
                              b << c + 1 << QStringLiteral("Compound %1").arg(nameOf(compoundCode(c))) << line + 1
                                << (line == 0 ? QVariant(compoundCode(c)) : QVariant(QMetaType(QMetaType::Int)))
                                << (line == 0 ? QVariant(1) : QVariant(QMetaType(QMetaType::Int))) << ingredientCode(c, line) << 1
                                << QStringLiteral("0.5") << 0 << 1 << kDay;
                          });
    });
    bench::withIndexesAfter(*db, {QStringLiteral("TRANSACTIONS")}, [&] {
        Transaction tx(*db);
        db->execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, "
                                   "TRANTYPE, TENDER_TYPE, QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, USERID, TIMETRANS, ACCOUNTID) "
                                   "SELECT '1', 1000000 + I / 10, I % 10 + 1, I / 10, %1 + I % %2, 1, 1, 1, 1, 1, 10.5, 15.09, 13.125, 1, ?, 0 FROM ")
                        .arg(kFirstCode)
                        .arg(kProducts) +
                        bench::numbers(*db, kDocLines),
                    {kDay});
        tx.commit();
    });
    // Room for the runs: every ingredient well stocked, the counters past
    // the history.
    {
        Transaction tx(*db);
        db->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = 1000000 WHERE WAREHOUSEID = 1 AND PACKSIZE = 1 AND PRODUCTCODE IN "
                                   "(SELECT PRODUCTCODE FROM COMPOUNDS)"));
        Counters::raiseTo(*db, QStringLiteral("NEXTTRANSACTIONNO"), 1000000 + kDocLines / 10 + 1);
        tx.commit();
    }
    db->exec(QStringLiteral("ANALYZE")).finish();
    db->ddl(QStringLiteral("CREATE TABLE BENCH_COMPOUNDS_READY (N INTEGER)"));
    return db;
}

// Reads every row and column of a statement, bare.
int readAll(DbConnection& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q = db.exec(sql, binds);
    int n = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    return n;
}

void list(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = compoundShop(engine);
    const QString bare = QStringLiteral(
        "SELECT COMPOUNDS.COMPOUNDID, COMPOUNDS.COMPOUNDNAME, PRODUCTS.FORMCODE, PRODUCTS.STRENGTH, COMPOUNDS.COMPOUNDPACKSIZE, "
        "COMPOUNDS.PRODUCTCODE, STOCKMAST.SELLINGPRICE, STOCKMAST.COSTPRICE FROM COMPOUNDS INNER JOIN PRODUCTS ON "
        "COMPOUNDS.COMPOUNDPRODUCTCODE = PRODUCTS.PRODUCTCODE INNER JOIN STOCKMAST ON COMPOUNDS.COMPOUNDPRODUCTCODE = STOCKMAST.PRODUCTCODE "
        "WHERE COMPOUNDS.DISCONTINUED = 0 AND COMPOUNDS.COMPOUNDPACKSIZE = STOCKMAST.PACKSIZE AND COMPOUNDS.COMPOUNDLINENO = 1 "
        "ORDER BY COMPOUNDS.COMPOUNDNAME, COMPOUNDS.COMPOUNDPACKSIZE");
    int rows = 0;
    bench::interleaved(state, [&] { benchmark::DoNotOptimize(readAll(*db, bare)); },
                       [&] { rows = int(stock::activeCompounds(*db).size()); });
    state.counters["rows"] = rows;
}

void open(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = compoundShop(engine);
    const QList<stock::CompoundRow> rows = stock::activeCompounds(*db);
    std::mt19937 a(1), b(2);
    const QString bare = QStringLiteral(
        "SELECT PRODUCTS.PRODUCTNAME, PRODUCTS.PRODUCTCODE, STOCKMAST.PACKSIZE, STOCKMAST.COSTPRICE, COMPOUNDS.QUANTITY, "
        "COMPOUNDS.COMPOUNDPACKSIZE, COMPOUNDS.COMPOUNDPRODUCTCODE, COMPOUNDS.COMPOUNDLINENO FROM ((COMPOUNDS INNER JOIN PRODUCTS ON "
        "COMPOUNDS.PRODUCTCODE = PRODUCTS.PRODUCTCODE) INNER JOIN STOCKMAST ON COMPOUNDS.PRODUCTCODE = STOCKMAST.PRODUCTCODE) "
        "WHERE COMPOUNDS.COMPOUNDID = ? AND COMPOUNDS.PACKSIZE = STOCKMAST.PACKSIZE ORDER BY COMPOUNDS.COMPOUNDLINENO");
    int lines = 0;
    bench::interleaved(state, [&] { benchmark::DoNotOptimize(readAll(*db, bare, {rows[int(a() % rows.size())].compoundId})); },
                       [&] { lines = int(stock::openRecipe(*db, rows[int(b() % rows.size())]).lines.size()); });
    state.counters["lines"] = lines;
}

// The run's writes, bare: the stock lines in key order by relative updates,
// the counters, the rows in one statement.
void bareRun(DbConnection& db, const stock::ProductionRun& run)
{
    const bool returning = db.dialect().hasReturning();
    std::vector<std::pair<int, Quantity>> moves;
    for (const stock::RecipeLine& l : run.lines) moves.push_back({l.productCode, Quantity() - l.quantity});
    moves.push_back({run.compound.productCode, run.units});
    std::sort(moves.begin(), moves.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    Transaction tx(db);
    for (const auto& [code, units] : moves) {
        QSqlQuery& q = db.execPrepared(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = COALESCE(QUANTITY, 0) + CAST(? AS NUMERIC(19,4)) "
                                                      "WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1") +
                                           (returning ? QStringLiteral(" RETURNING QUANTITY") : QString()),
                                       {units.toVariant(), code});
        q.finish();
    }
    const qint64 transNo = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"), 2);
    const QList<qint64> docs = Counters::take(db, QStringList{QStringLiteral("NEXTSTKTAKERETURNDOCNO"), QStringLiteral("NEXTSTKTAKERECEIVEDOCNO")});
    QVariantList binds;
    QStringList tuples;
    int line = 0;
    for (const stock::RecipeLine& l : run.lines) {
        tuples << QStringLiteral("('1', ?, 0, ?, 1, 1, 30, 30, 0, ?, ?, ?, ?, 1, ?, ?, ?, ?, 1, 0, 0)");
        binds << docs.at(0) << l.productCode << l.quantity.toVariant() << l.cost.toVariant() << l.lineCost.convert<4>().toVariant()
              << l.lineCost.convert<4>().toVariant() << transNo << ++line << kDay << QTime(10, 0);
    }
    tuples << QStringLiteral("('1', ?, 0, ?, 1, 1, 29, 29, 0, ?, ?, ?, ?, 1, ?, ?, ?, ?, 0, 0, 0)");
    binds << docs.at(1) << run.compound.productCode << run.units.toVariant() << run.compound.cost.toVariant()
          << run.compound.selling.toVariant() << run.compound.selling.toVariant() << transNo + 1 << 1 << kDay << QTime(10, 0);
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, DOCNO, ACCOUNTID, PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, TENDER_TYPE, "
                              "COSTINFOREX, QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, USERID, TRANSNO, TRANSLINENO, TIMETRANS, TTIME, "
                              "CONFIRMEDBY, DISCONFIRMEDBY, AUTHORIZEDBY) VALUES ") +
                   tuples.join(QStringLiteral(", ")),
               binds);
    tx.commit();
}

void manufacture(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = compoundShop(engine);
    const QList<stock::CompoundRow> rows = stock::activeCompounds(*db);
    const auto types = stock::manufactureTypes(*db);
    if (!types) {
        state.SkipWithError("no manufacturing types");
        return;
    }
    const auto runOf = [&](const stock::CompoundRow& row) {
        const stock::Recipe r = stock::openRecipe(*db, row);
        stock::ProductionRun run;
        run.kind = stock::RunKind::Manufacture;
        run.units = Quantity(1);
        run.compound = {r.name, r.productCode, r.packSize, r.cost.value_or(Money()), r.selling.value_or(Money())};
        run.lines = r.lines;
        run.types = *types;
        run.branchNo = QStringLiteral("1");
        run.userId = 1;
        run.today = kDay;
        run.time = QTime(10, 0);
        return run;
    };
    // The recipes read before the loop: only the writes are timed.
    std::vector<stock::ProductionRun> pool;
    for (int i = 0; i < 200 && i < rows.size(); ++i) pool.push_back(runOf(rows[int(i * rows.size() / 200)]));
    std::mt19937 a(1), b(2);
    int shortRuns = 0;
    bench::interleaved(state, [&] { bareRun(*db, pool[a() % pool.size()]); }, [&] {
        if (stock::runProduction(*db, pool[b() % pool.size()]).outcome != stock::RunOutcome::Done) ++shortRuns;
    });
    state.counters["refused"] = shortRuns;
}

QM_ENGINES(list, CompoundList)
QM_ENGINES(open, CompoundOpen50Lines)
QM_ENGINES(manufacture, CompoundManufacture50Ingredients)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] { shop::release(); });
}
