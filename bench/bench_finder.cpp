// The till's product finder on a large shop (the catalogue of
// shopcatalogue.h, 1,000,000 products by default, with an open trading day so
// that every line's promotion price is looked up too). Measured, each
// alternately with its floor in one loop (a bare single-row select by primary
// key on the same database), with median and 99th percentile in microseconds
// and the load average:
//   * the finder's first page for a two-letter prefix, through its own code
//     (the opening settings and one page of 100 lines);
//   * the same as the window opens it (the real window, offscreen: settings,
//     the first page in the lazily fetched list, the grid's columns);
//   * a number typed into the finder (name, barcode or code).
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_finder
#include "benchsupport.h"
#include "shopcatalogue.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/pagedtablemodel.h"
#include "sale/branchstock.h"
#include "sale/productfinder.h"
#include "sale/ui/frmprodfind.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <random>

using namespace qm;
using namespace qm::bench::shop;
namespace shop = qm::bench::shop;

namespace {

const char* const kPrefixes[] = {"pa", "co", "do", "ni", "vi", "st", "li", "de", "hu", "sa"};

std::shared_ptr<DbConnection> finderShop(const QString& engine)
{
    auto c = shop::connection(engine);
    // An open trading day: the finder then joins today's promotions.
    if (!c->exists(QStringLiteral("SELECT 1 FROM WORKPLANLOGS WHERE ZREADID = 0")))
        c->execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 1, 0)"),
                   {QDate(2000, 1, 1), QDate(2100, 1, 1)});
    return c;
}

void floorPk(DbConnection& db, std::mt19937& rng)
{
    benchmark::DoNotOptimize(
        db.firstRow(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), {kFirstCode + int(rng() % kProducts)}));
}

void firstPage(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = finderShop(engine);
    std::mt19937 floorRng(1);
    int i = 0;
    bench::interleaved(state, [&] { floorPk(*db, floorRng); }, [&] {
        const pos::FinderSettings s = pos::loadFinderSettings(*db);
        const pos::ProductFinder finder(*db, s, pos::FinderSearch::parse(QString::fromLatin1(kPrefixes[i++ % 10])));
        if (finder.page(nullptr, 100).size() != 100) state.SkipWithError("short page");
    });
}

void windowOpens(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = finderShop(engine);
    pos::frmProdFind window;
    std::mt19937 floorRng(1);
    int i = 0;
    bench::interleaved(state, [&] { floorPk(*db, floorRng); }, [&] {
        window.takeInput(pos::FinderQuery{QString::fromLatin1(kPrefixes[i++ % 10])});
        window.opening();
        if (window.model()->rowCount() != 100) state.SkipWithError("short page");
    });
}

void numberTyped(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = finderShop(engine);
    std::mt19937 floorRng(1), rng(5);
    bench::interleaved(state, [&] { floorPk(*db, floorRng); }, [&] {
        const int code = kFirstCode + int(rng() % kProducts);
        const pos::FinderSettings s = pos::loadFinderSettings(*db);
        const pos::ProductFinder finder(*db, s, pos::FinderSearch::parse(barcodeOf(code)));
        benchmark::DoNotOptimize(finder.page(nullptr, 100));
    });
}

QM_ENGINES(firstPage, FinderFirstPage)
QM_ENGINES(windowOpens, FinderWindowOpens)
QM_ENGINES(numberTyped, FinderNumber)

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] { release(); });
}
