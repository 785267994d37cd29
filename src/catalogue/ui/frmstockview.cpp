/*
 * Builds a window with two tabs, a paged list of stock lines and the movements of one chosen line.
 * Leaving the search box or opening the window runs loadList(), which makes a new StockList for
 * the typed text; the paging buttons then step that same object, and each step repaints the grid
 * through fill(). A double-click stores the row's code and pack size and starts a timer, and when
 * it fires showHistory() hands the history model a function that reads movements page by page. The
 * preview takes its product code from the current history row, so a history must have been shown
 * first.
 */
#include "catalogue/ui/frmstockview.h"

#include "core/apperror.h"
#include "core/ui/capturewindow.h"
#include "core/ui/keys.h"
#include "core/ui/legend.h"
#include "core/ui/pagedtablemodel.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "platform/reporttemplate.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::catalogue {

namespace {

// "##.00": no digit before the point for a value below one.
QString hashDotZeroZero(Quantity q)
{
    // Rounding comes first, so the test below sees the final digits: 0.5 becomes "0.50" and then
    // ".50", -0.25 becomes "-.25", zero becomes ".00", and 12.5 stays "12.50".
    QString t = q.toString(2, Rounding::HalfAwayFromZero);
    if (t.startsWith(QLatin1String("0."))) t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0."))) t.remove(1, 1);
    return t;
}

// Ties a movement's category id to its row colour and legend caption. The legend and showHistory()
// both read this table, so a colour changed here changes in both places.
struct Category {
    int id;
    QColor colour;
    const char* caption;
};
// The ids are not continuous (1 to 4, then 8 to 10), so they are matched by value and not used as
// an index. A movement with another id, or with none, gets no colour of its own.
const Category kCategories[] = {{1, QColor(0, 255, 0), "Sales"},           {2, QColor(255, 0, 0), "Sales Returns"},
                                {3, QColor(255, 255, 0), "Purchases"},     {4, QColor(0, 255, 255), "Return To Supplier"},
                                {8, QColor(0, 0, 255), "I.B.T Receipt"},   {9, QColor(255, 0, 255), "I.B.T Despatch"},
                                {10, QColor(255, 255, 255), "Breakages"}};

}  // namespace

// Builds the widgets from top to bottom, then the button rows, the timer and the connections, and
// loads the first list last.
frmStockView::frmStockView(QWidget* parent) : FormWindow(QStringLiteral("frmStockView"), QStringLiteral("View Stocks"), parent)
{
    installHelpKey(this, QStringLiteral("View Stock Items"));
    auto* column = new QVBoxLayout(this);
    txtProduct = ui::namedEdit(this, QStringLiteral("txtProduct"));
    ui::FieldRows search(this, column);
    search.add({{QStringLiteral(" Search By Description"), QStringLiteral("lblSearch"), txtProduct, 40}});
    tabHistory = new QTabWidget(this);
    tabHistory->setObjectName(QStringLiteral("tabHistory"));
    column->addWidget(tabHistory, 1);

    auto* browse = new QWidget;
    auto* browseColumn = new QVBoxLayout(browse);
    dgStkView = new QTableWidget(0, 7, browse);
    dgStkView->setObjectName(QStringLiteral("dgStkView"));
    dgStkView->setHorizontalHeaderLabels({QString(), QStringLiteral("Code"), QStringLiteral("Product"), QStringLiteral("Pack Size"),
                                          QStringLiteral("Quantity"), QStringLiteral("Cost"), QStringLiteral("Selling")});
    dgStkView->setColumnWidth(0, 12);
    dgStkView->verticalHeader()->hide();
    dgStkView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgStkView->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgStkView->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(120,120,120); }"));
    browseColumn->addWidget(dgStkView, 1);
    browseColumn->addWidget(new ui::ColourLegend(
        {{QColor(255, 0, 0), QStringLiteral("Zero and Negative Stock"), QStringLiteral("lblQtyZero"), QStringLiteral("Label1")}}, browse));
    tabHistory->addTab(browse, QStringLiteral("Browse"));

    auto* history = new QWidget;
    auto* historyColumn = new QVBoxLayout(history);
    // A line's movements are read a page at a time as the table is scrolled.
    m_history = new PagedTableModel({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Code"), QStringLiteral("Product"),
                                     QStringLiteral("Quantity"), QStringLiteral("Qty Left"), QStringLiteral("Cost"),
                                     QStringLiteral("Selling"), QString()},
                                    this);
    // Columns 6 and 7 are Cost and Selling, counted from zero in the headings above.
    m_history->setRightAligned({6, 7});
    dgStockHistory = new QTableView(history);
    dgStockHistory->setObjectName(QStringLiteral("dgStockHistory"));
    dgStockHistory->setModel(m_history);
    // Column 8 has no heading and holds the category id as text; the user sees the category only
    // as the row's colour.
    dgStockHistory->setColumnHidden(8, true);
    dgStockHistory->verticalHeader()->hide();
    dgStockHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgStockHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    historyColumn->addWidget(dgStockHistory, 1);
    // Every caption whole, on a second row where the window is too narrow
    // for them all on one.
    auto* legend = new ui::ColourLegend({}, history);
    legend->setObjectName(QStringLiteral("fraHistoryLegend"));
    for (const Category& c : kCategories) legend->add({c.colour, QString::fromLatin1(c.caption)});
    historyColumn->addWidget(legend);
    tabHistory->addTab(history, QStringLiteral("History"));

    lblStatus = ui::namedLabel(this, QString(), QStringLiteral("lblStatus"), false);
    column->addWidget(lblStatus);
    // Paging waits with the busy pointer.
    auto paging = [this](void (frmStockView::*step)()) {
        // The inner function outlives this call, so it keeps its own copy of the step pointer. The
        // busy pointer lasts until the step has returned, which includes refilling the grid.
        return [this, step] {
            ui::BusyPointer busy;
            (this->*step)();
        };
    };
    m_paging = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("|<"), QStringLiteral("cmdBack"), paging(&frmStockView::firstPage)},
        {QStringLiteral("<"), QStringLiteral("cmdPrev"), paging(&frmStockView::previousPage)},
        {QStringLiteral(">"), QStringLiteral("cmdNext"), paging(&frmStockView::nextPage)},
        {QStringLiteral(">|"), QStringLiteral("cmdLast"), paging(&frmStockView::lastPage)},
    });
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Preview"), QStringLiteral("cmdPrint"), [this] { preview(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    // Paging at the left, Preview and Close at the right.
    auto* keys = new QHBoxLayout;
    keys->setSpacing(4);
    for (QPushButton* b : m_paging->buttons()) {
        b->setMinimumSize(44, 27);
        keys->addWidget(b);
    }
    keys->addStretch(1);
    keys->addSpacing(8);
    for (QPushButton* b : m_commands->buttons()) {
        b->setMinimumSize(84, 27);
        keys->addWidget(b);
    }
    column->addLayout(keys);
    ui::keepDesignSize(this, QSize(760, 560));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1500);
    // Fires once for each start, 1500 ms after the double-click, so a history is not read again by
    // itself.
    Timer->setSingleShot(true);
    // The fixed indexes below rely on four paging buttons and two commands, in the order they were
    // listed above; a button added or removed there needs the tab order changed too.
    const auto& p = m_paging->buttons();
    const auto& c = m_commands->buttons();
    ui::tabOrder({txtProduct, tabHistory, dgStkView, dgStockHistory, p[0], p[1], p[2], p[3], c[0], c[1]});

    connect(dgStkView, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ui::runGuarded([this, row] { chooseRow(row); }); });
    on(Timer, &QTimer::timeout, [this] { showHistory(); });
    // loadList() does not compare the text with the last search, so leaving the box goes back to
    // the first page even when nothing was typed.
    ui::onFocusOut(txtProduct, [this] { loadList(); });

    // Must follow the set-up above, since loadList() uses the search box, the paging buttons, the
    // grid and the status label.
    ui::runGuarded([this] { loadList(); });
    QApplication::restoreOverrideCursor();
}

// Replaces the whole grid with one page of lines. An empty page leaves the grid without rows and
// puts the reason in the status label, worded by whether m_filter holds a search text; a page with
// lines clears that label.
void frmStockView::fill(const QList<StockLine>& lines)
{
    dgStkView->setRowCount(0);
    lblStatus->setText(!lines.isEmpty() ? QString()
                       : m_filter.isEmpty()  ? QStringLiteral("There are no stock items")
                                             : QStringLiteral("No stock items match \"%1\"").arg(m_filter));
    if (lines.isEmpty()) return;
    dgStkView->setRowCount(int(lines.size()));
    int r = 0;
    for (const StockLine& l : lines) {
        auto cell = [&](int col, const QString& text, bool right = false) {
            auto* item = new QTableWidgetItem(text);
            if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Tested for each cell from column 1 on, so a line with nothing left or a negative
            // quantity shows red across, except for the narrow first column, which gets a plain
            // item.
            if (l.quantity.isNegative() || l.quantity.isZero()) item->setBackground(QColor(255, 0, 0));
            dgStkView->setItem(r, col, item);
        };
        dgStkView->setItem(r, 0, new QTableWidgetItem);
        cell(1, QString::number(l.productCode));
        cell(2, l.productName);
        // chooseRow() parses this text back into the pack size, so its format has to stay one that
        // Quantity::parse reads.
        cell(3, fmt::plain(l.packSize));
        cell(4, hashDotZeroZero(l.quantity));
        cell(5, l.costPrice.toString(2, Rounding::HalfAwayFromZero), true);
        cell(6, l.sellingPrice.toString(2, Rounding::HalfAwayFromZero), true);
        ++r;
    }
}

// Keeps the search text in m_filter because fill() quotes it when nothing matches, also after
// later paging, when the box may already hold other text.
void frmStockView::loadList()
{
    m_filter = txtProduct->text();
    m_list = std::make_unique<StockList>(db(), m_filter);
    const auto lines = m_list->first();
    for (QPushButton* b : m_paging->buttons()) b->setEnabled(m_list->paged());
    fill(lines);
}

// m_list stays null until loadList() has built one, so the four steps do nothing if the first load
// failed before that.
void frmStockView::firstPage() { if (m_list) fill(m_list->first()); }
void frmStockView::previousPage() { if (m_list) fill(m_list->previous()); }
void frmStockView::nextPage() { if (m_list) fill(m_list->next()); }
void frmStockView::lastPage() { if (m_list) fill(m_list->last()); }

// Takes the code and pack size from the cells' text, not from the StockLine, which fill() does not
// keep. A missing cell or a code that is not numeric ends the call with the earlier choice
// unchanged; a pack size that cannot be parsed becomes a default Quantity.
void frmStockView::chooseRow(int row)
{
    const QTableWidgetItem* code = dgStkView->item(row, 1);
    const QTableWidgetItem* pack = dgStkView->item(row, 3);
    if (!code || !pack || !isNumeric(code->text())) return;
    m_chosenCode = code->text().toInt();
    m_chosenPack = Quantity::parse(pack->text()).value_or(Quantity());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Starting a timer that is still running begins its wait again, so the history read is that of
    // the row chosen last.
    Timer->start();
}

void frmStockView::showHistory()
{
    // The single-shot timer has already stopped when it fires; this matters when the method is
    // called directly while a wait is running.
    Timer->stop();
    // The wait pointer of the chosen row gives way to the load's own.
    QApplication::restoreOverrideCursor();
    ui::BusyPointer busy;
    // Copied so that the page function below keeps reading the same line while the table is
    // scrolled, even after chooseRow() has stored another one.
    const qint32 code = m_chosenCode;
    const Quantity pack = m_chosenPack;
    m_history->reset([code, pack](const PagedTableModel::Row* after, int rows) {
        HistoryLine from;
        if (after) {
            // The key is unpacked in the order it is packed further down: date, time key,
            // transaction number, line number. Both places must change together, or the next page
            // would start from the wrong movement. For the first page there is no previous row and
            // a null start is passed.
            const QVariantList key = after->key.toList();
            from.date = key.value(0).toDate();
            from.timeKey = key.value(1);
            from.transNo = key.value(2).toInt();
            from.lineNo = key.value(3).toInt();
        }
        QList<PagedTableModel::Row> out;
        for (const HistoryLine& h : StockList::historyPage(db(), code, pack, after ? &from : nullptr, rows)) {
            QColor colour;
            for (const Category& c : kCategories)
                if (!h.categoryId.isNull() && h.categoryId.toInt() == c.id) colour = c.colour;
            out.append({{fmt::date(h.date), h.time.toString(QStringLiteral("hh:mm AP")), QString::number(h.productCode),
                         h.productName, fmt::plain(h.quantity), fmt::plain(h.qtyLeft), fmt::money(h.costPrice), fmt::money(h.sellingPrice),
                         h.categoryId.isNull() ? QString() : h.categoryId.toString()},
                        QVariantList{h.date, h.timeKey, h.transNo, h.lineNo},
                        colour});
        }
        return out;
    });
    // Read after the reset and kept for preview(), which refuses to print when the chosen line has
    // no movements.
    m_historyEmpty = m_history->rowCount() == 0;
    // Makes the first movement current, so preview() finds a row to take the code from without a
    // click.
    if (!m_historyEmpty) dgStockHistory->setCurrentIndex(m_history->index(0, 0));
    tabHistory->setCurrentIndex(1);
    dgStockHistory->setFocus();
}

// Before a history has been shown there is no current row, so the code is empty and the message
// appears. Otherwise only the product code goes to the report, as ProdCode; the pack size that
// narrowed the tab is not passed on.
void frmStockView::preview()
{
    const int row = dgStockHistory->currentIndex().row();
    const QString code = row >= 0 ? m_history->text(row, 2) : QString();
    if (m_historyEmpty || code.isEmpty()) {
        msgBox(QStringLiteral(" There are no records to print"), QStringLiteral("Stock History Error"), MsgIcon::Warning);
        return;
    }
    const QString file = Workstation::path(QStringLiteral("KvorReps/StockHistory.rpt"));
    const ReportTemplate report = ReportTemplate::fromFileOr(file, StockList::historyReportTemplate());
    report.preview(db(), {{QStringLiteral("ProdCode"), code}}, this);
}

}  // namespace qm::catalogue
