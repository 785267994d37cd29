/*
 * Runs the item search and hands the picked line back. A show made by the program runs the
 * opening, which parses the query, gives the model a page fetcher and makes the first row current.
 * Picking and price changes then start from the current row, whose model key carries the FinderRow
 * it was built from. The remote stock request runs beside this through the poll object, whose
 * signals drive the progress bar and end in the answers window. m_busy is shared by these paths,
 * so that a wait pointer put up by a request is taken down once.
 */
#include "sale/ui/frmprodfind.h"

#include "sale/ui/reordermarker.h"

#include "core/formats.h"
#include "core/gates.h"
#include "stock/pricechangeopening.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/ui/pagedtablemodel.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "sale/branchstock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QShowEvent>
#include <QTableView>

namespace qm::pos {

namespace {

// Column widths in pixels (the grid's widths at 15 twips a pixel); 0 hides.
const int kFinderWidths[FinderColumnCount] = {17, 53, 220, 60, 60, 67, 120, 0, 0, 0, 77, 0, 87, 0, 13};

}  // namespace

frmProdFind::frmProdFind(QWidget* parent) : FormWindow(QStringLiteral("frmProdFind"), QStringLiteral("Find Item"), parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(800, 353);
    // Enter is bound to pick() below, so it must not also move the focus on as Tab does.
    keys()->setEnterAsTab(false);
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) keys()->bindKey(QKeySequence(enter), [this] { pick(); });
    keys()->bindKey(QKeySequence(Qt::Key_F3), [this] { priceChange(); });
    keys()->bindKey(QKeySequence(Qt::Key_F5), [this] { remoteStock(); });

    m_model = new PagedTableModel(ProductFinder::headers(), this, 100);
    m_model->setRightAligned({FindStock, FindPrice, FindExpiry});
    dgProducts = new QTableView(this);
    dgProducts->setObjectName(QStringLiteral("dgProducts"));
    dgProducts->setModel(m_model);
    dgProducts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgProducts->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgProducts->setSelectionMode(QAbstractItemView::SingleSelection);
    dgProducts->verticalHeader()->hide();
    ui::oneLineRows(dgProducts);
    dgProducts->setGeometry(0, 0, 797, 329);
    on(dgProducts, &QTableView::doubleClicked, [this] { pick(); });

    lblCmd = ui::namedLabel(this, QStringLiteral("1:  Price Change - (F3)                   2:  Search Remote Stocks (F5)"),
                            QStringLiteral("lblCmd"), false);
    QFont georgia(QStringLiteral("Georgia"));
    georgia.setPointSizeF(14.25);
    georgia.setBold(true);
    lblCmd->setFont(georgia);
    lblCmd->setAlignment(Qt::AlignCenter);
    lblCmd->setAutoFillBackground(true);
    QPalette pal = lblCmd->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xFF));
    lblCmd->setPalette(pal);
    lblCmd->setGeometry(0, 328, 801, 25);

    txtStockOtherBranch = ui::namedEdit(this, QStringLiteral("txtStockOtherBranch"));
    txtStockOtherBranch->hide();
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setGeometry(208, 152, 361, 33);
    Progress->hide();

    m_poll = new BranchStockPoll(this);
    connect(m_poll, &BranchStockPoll::progress, this, [this](int percent) {
        Progress->show();
        Progress->setValue(percent);
        Progress->setEnabled(false);
    });
    connect(m_poll, &BranchStockPoll::progressHidden, this, [this] { Progress->hide(); });
    connect(m_poll, &BranchStockPoll::cancelled, this, [this] {
        // Qt stacks override pointers, so a restore without one of our own up could remove a
        // pointer set elsewhere; m_busy guards against that.
        if (m_busy) QApplication::restoreOverrideCursor();
        m_busy = false;
    });
    connect(m_poll, &BranchStockPoll::answered, this, [this](qint64 id) { ui::runGuarded([this, id] { showAnswers(id); }); });
}

void frmProdFind::showEvent(QShowEvent* e)
{
    FormWindow::showEvent(e);
    // Without this test, restoring the minimised window would run the search again and lose the
    // operator's place in the list.
    if (!e->spontaneous()) ui::runGuarded([this] { opening(); });
}

void frmProdFind::opening()
{
    // What an earlier showing left behind goes first: its result, which would otherwise be handed
    // back on Esc, then its polling and progress bar.
    clearResult();
    m_poll->stop();
    Progress->hide();
    lblCmd->setVisible(finderPriceChangeAllowed());
    m_model->clear();
    // Read before the columns are laid out and the finder is made, as both depend on it.
    m_settings = loadFinderSettings(db());
    const FinderSearch search = FinderSearch::parse(m_query.text);
    // The hidden box keeps the searched name for F5, which reads it from there in remoteStock().
    txtStockOtherBranch->setText(search.remoteName());
    for (int c = 0; c < FinderColumnCount; ++c) {
        // A width of 0 means hidden. Each column is set either way, so a stock column hidden at
        // one opening comes back at the next if the setting has changed.
        const int w = c == FindStock && m_settings.hideQuantity ? 0 : kFinderWidths[c];
        dgProducts->setColumnHidden(c, w == 0);
        if (w > 0) dgProducts->setColumnWidth(c, w);
    }
    // Shared because the fetcher runs again as the list scrolls, long after opening() has
    // returned; the settings and icons are captured by value for the same reason.
    auto finder = std::make_shared<ProductFinder>(db(), m_settings, search);
    const FinderSettings settings = m_settings;
    const QIcon reorder = reorderIcon(ReorderMark::Reorder), reorderZero = reorderIcon(ReorderMark::ReorderZero);
    m_model->reset([finder, settings, reorder, reorderZero](const PagedTableModel::Row* after, int rows) {
        std::optional<FinderRow> from;
        // A further page is asked for by the row it follows, not by a row number; no row means the
        // first page.
        if (after) from = after->key.value<FinderRow>();
        QList<PagedTableModel::Row> out;
        for (const FinderRow& r : finder->page(from ? &*from : nullptr, rows)) {
            // The whole FinderRow travels as the row's key: it is the starting point for the next
            // page and what currentLine() returns.
            PagedTableModel::Row row{ProductFinder::cells(r, settings), QVariant::fromValue(r), {}};
            if (r.forexRated) {
                row.background = QColor(0, 255, 0);
                row.backgroundColumns = {FindForex};
            }
            const ReorderMark mark = ProductFinder::reorderMark(r);
            row.icon = mark == ReorderMark::Reorder ? reorder : mark == ReorderMark::ReorderZero ? reorderZero : QIcon();
            row.iconColumn = FindMarker;
            out << row;
        }
        // An empty result shows the captions over one empty line.
        if (!after && out.isEmpty()) out << PagedTableModel::Row{QStringList(FinderColumnCount, QString()), {}, {}};
        return out;
    });
    // The bins' names whole, in room the description gives up.
    ui::widenToContents(dgProducts, FindBin, FindName);
    dgProducts->setFocus();
    if (m_model->rowCount() > 0) dgProducts->setCurrentIndex(m_model->index(0, FindCode));
}

// Gives nothing when no row is current, and also for the blank line of an empty result, whose key
// is an empty variant that does not convert to a FinderRow. Callers need only test for a value.
std::optional<FinderRow> frmProdFind::currentLine() const
{
    const int row = dgProducts->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount()) return std::nullopt;
    const QVariant key = m_model->row(row).key;
    if (!key.canConvert<FinderRow>()) return std::nullopt;
    return key.value<FinderRow>();
}

void frmProdFind::pick()
{
    const auto line = currentLine();
    if (!line) return;  // the empty row of an empty result: the finder stays open
    const ChosenProduct chosen = ProductFinder::chosen(*line);
    // The result has to be in place before close() ends the modal call that hands it back.
    setResult(chosen);
    close();
}

void frmProdFind::priceChange()
{
    const auto line = currentLine();
    // The permission is tested here as well as at the opening, because hiding the caption does not
    // unbind F3.
    if (!line || !finderPriceChangeAllowed()) return;
    const GateGrant gate = passGateNamingAuthoriser(Gate::CheckAuthorisation);
    if (!gate.granted) return;
    // Noted before the dialog opens, so that the new price and the selection go to the line the
    // change was made for.
    const int row = dgProducts->currentIndex().row();
    const auto price = WindowRegistry::instance().openModal(
        stock::kCostPriceChange, stock::PriceChangeOpening{catalogue::StockLineKey{line->productCode, line->packSize, line->warehouseId}, gate.authoriserId});
    // The line shows the price saved last (its own when nothing was saved).
    if (price) m_model->setText(row, FindPrice, fmt::money(*price));
    dgProducts->setCurrentIndex(m_model->index(row, FindMarker));
}

void frmProdFind::remoteStock()
{
    // F5 pressed again during a request sends the request again but adds no second pointer: two
    // presses put up one, and one restore clears it.
    if (!m_busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    m_busy = true;
    m_poll->request(session().user.id, txtStockOtherBranch->text());
    // If the request did not start the poll, no answer is being waited for, so the pointer comes
    // down here.
    if (!m_poll->polling()) {
        QApplication::restoreOverrideCursor();
        m_busy = false;
    }
}

void frmProdFind::showAnswers(qint64 requestId)
{
    // The override pointer covers the whole application, so it is taken down before the modal
    // answers window opens; otherwise the operator would read the answers under a wait pointer.
    if (m_busy) QApplication::restoreOverrideCursor();
    m_busy = false;
    WindowRegistry::instance().openModal(kOtherBranchStock, BranchStockRequest{requestId});
}

void frmProdFind::closeEvent(QCloseEvent* e)
{
    // Closing the finder stops the polling; nothing is written on the way out.
    m_poll->stop();
    // Closing in the middle of a request would otherwise leave the wait pointer up over the sale
    // screen, since it belongs to the application and not to this window.
    if (m_busy) QApplication::restoreOverrideCursor();
    m_busy = false;
    FormWindow::closeEvent(e);
}

}  // namespace qm::pos
