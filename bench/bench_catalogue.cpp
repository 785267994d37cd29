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
#include "shopcatalogue.h"

#include "catalogue/catalogueschema.h"
#include "catalogue/products.h"
#include "catalogue/stockview.h"
#include "catalogue/ui/frmproducts.h"
#include "catalogue/ui/frmstockview.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/schema.h"
#include "transactions/transactionsschema.h"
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

using namespace qm::bench::shop;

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
    return bench::runBenchmarks(argc, argv, [] { release(); });
}
