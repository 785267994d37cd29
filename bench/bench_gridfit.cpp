// A grid's values kept whole (the kit's fit, done for every grid of every
// window) on the till's product finder, paged to the end of a long list.
// The real window (offscreen) opens on every line of a shop of 10,000 and of
// 200,000 products (an empty search; the dispensary's lines are not listed),
// then Ctrl+End is pressed again and again until the last line is current:
// each press reads the next page of 100 lines, and the event loop runs after
// it as in the program (the fetch, the fit, the painting). The floor is the
// same window with its grid's fit taken off, opened and paged alike in the
// same loop. Reported: the median and 99th percentile of each in
// microseconds, their ratio and the load average; the lines listed
// (`lines`); and whether every value of the fitted grid shows whole at the
// end (the case fails when one is cut).
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_gridfit
#include "benchsupport.h"
#include "shopcatalogue.h"

#include "core/globals.h"
#include "core/ui/pagedtablemodel.h"
#include "sale/productfinder.h"
#include "sale/ui/frmprodfind.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qm;
namespace shop = qm::bench::shop;

namespace {

// The finder as the sale screen opens it, with or without its grid's fit.
class Finder {
public:
    explicit Finder(bool fit)
    {
        m_window.takeInput(pos::FinderQuery{QString()});
        m_window.show();  // opens on the first page; the kit fits every grid as the window shows
        QApplication::processEvents();
        m_grid = m_window.findChild<QTableView*>(QStringLiteral("dgProducts"));
        // The kit's watch over the grid, a child of the grid by its name.
        if (!fit) delete m_grid->findChild<QObject*>(QStringLiteral("qmWholeColumns"), Qt::FindDirectChildrenOnly);
    }

    // Opens the list afresh and presses Ctrl+End until the last line is
    // current; answers the lines listed.
    int pageToEnd()
    {
        m_window.opening();
        QApplication::processEvents();
        PagedTableModel* model = m_window.model();
        for (int guard = 0; guard < 100'000; ++guard) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            QApplication::sendEvent(m_grid, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
            QApplication::sendEvent(m_grid, &release);
            QApplication::processEvents();
            if (!model->canFetchMore() && m_grid->currentIndex().row() == model->rowCount() - 1) break;
        }
        QApplication::processEvents();
        return model->rowCount();
    }

    // The first value of a shown column narrower than it needs, among the
    // first and the last page's lines; empty when all show whole.
    QString cutValue() const
    {
        static const QRegularExpression value(QStringLiteral("^\\s*[-+(]?\\s*\\d[\\d,.\\s/:-]*[)%]?\\s*$"));
        const QAbstractItemModel* model = m_grid->model();
        const int rows = model->rowCount();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (m_grid->isColumnHidden(c) || m_grid->columnWidth(c) == 0) continue;
            for (int r = 0; r < rows; r = r == 99 && rows > 200 ? rows - 100 : r + 1) {
                const QModelIndex i = model->index(r, c);
                const QString text = i.data().toString();
                if (!value.match(text).hasMatch()) continue;
                const int needs = m_grid->sizeHintForIndex(i).width() + (m_grid->showGrid() ? 1 : 0);
                if (m_grid->columnWidth(c) < needs) return QStringLiteral("\"%1\" in column %2 (%3 < %4)").arg(text).arg(c).arg(m_grid->columnWidth(c)).arg(needs);
            }
        }
        return {};
    }

private:
    pos::frmProdFind m_window;
    QTableView* m_grid = nullptr;
};

void pagedToTheEnd(benchmark::State& state, const QString& engine, int fullSize)
{
    if (bench::skipUnavailable(state, engine)) return;
    const int products = bench::dataSize(fullSize, fullSize / 500);
    auto db = shop::connection(engine, products);
    // An open trading day: the finder then joins today's promotions.
    if (!db->exists(QStringLiteral("SELECT 1 FROM WORKPLANLOGS WHERE ZREADID = 0")))
        db->execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 1, 0)"),
                    {QDate(2000, 1, 1), QDate(2100, 1, 1)});
    {
        // How the engine reads a page after a line (every page but the first).
        const pos::FinderSettings settings = pos::loadFinderSettings(*db);
        const pos::ProductFinder finder(*db, settings, pos::FinderSearch::parse(QString()));
        const QList<pos::FinderRow> first = finder.page(nullptr, 100);
        if (!first.isEmpty()) {
            const auto st = finder.statement(&first.last(), 100);
            bench::printPlan(*db, QStringLiteral("a page after a line"), st.sql, st.binds);
        }
    }
    Finder fitted(true), bare(false);
    int lines = 0, bareLines = 0;
    bench::interleaved(state, [&] { bareLines = bare.pageToEnd(); }, [&] { lines = fitted.pageToEnd(); });
    state.counters["lines"] = lines;
    if (lines != bareLines || lines < products / 2) state.SkipWithError("the list did not come to its end");
    const QString cut = fitted.cutValue();
    if (!cut.isEmpty()) state.SkipWithError(qPrintable(QStringLiteral("a value cut: ") + cut));
}

#define QM_PAGED(size)                                                                                                    \
    BENCHMARK_CAPTURE(pagedToTheEnd, SQLite_##size, QStringLiteral("sqlite"), size)                                        \
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(size > 100'000 ? 3 : 15) QM_SMOKE;                      \
    BENCHMARK_CAPTURE(pagedToTheEnd, PostgreSQL_##size, QStringLiteral("postgres"), size)                                  \
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(size > 100'000 ? 3 : 15) QM_SMOKE;

QM_PAGED(10000)
QM_PAGED(200000)

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] { shop::release(); });
}
