/*
 * Lists stock lines for a search a page at a time and lets a line be chosen or, with F3, repriced.
 * fillFrom() starts a new set of pages, shows the first and hands the list a function that fetches
 * the next through morePage(). Choosing a row hands it back as a typed line; a price change passes
 * a gate, opens the price window and then runs the same search again, so the list shows the stored
 * price.
 */
#include "pos/ui/frmprodsearch.h"

#include "core/gates.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "stock/pricechangeopening.h"
#include "core/windows.h"
#include "sale/productfinder.h"
#include "sale/ui/reordermarker.h"

#include <QLabel>
#include <QTableWidget>

namespace qm::pos {

frmProdSearch::frmProdSearch(QWidget* parent)
    : PickListWindow(QStringLiteral("frmProdSearch"), QStringLiteral("Extended Product Search"), parent)
{
    setMaximisable(false);
    setFixedSize(ui::fromTwips(12030), ui::fromTwips(6030));
    grid()->setObjectName(QStringLiteral("dgProducts"));
    grid()->setGeometry(0, 0, ui::fromTwips(12015), ui::fromTwips(5655));
    ui::oneLineRows(grid());
    lblCmd = label(QStringLiteral("Price Change - (F3) "), QStringLiteral("lblCmd"), false);
    lblCmd->setAlignment(Qt::AlignCenter);
    lblCmd->setStyleSheet(QStringLiteral("background-color: #C0C0FF; font: bold 12pt \"Georgia\";"));
    lblCmd->setGeometry(0, ui::fromTwips(5655), ui::fromTwips(12015), ui::fromTwips(375));
    keys()->bindKey(Qt::Key_F3, [this] { priceChange(); });
}

void frmProdSearch::fill()
{
    clearResult();
    fillFrom(m_search.text);
}

void frmProdSearch::fillFrom(const QString& search)
{
    // The first page shows at once; the next ones as the list is scrolled.
    m_pages = std::make_unique<ExtendedSearchPages>(db(), search, m_search.includeDiscontinued);
    const ExtendedSearch first = m_pages->next(kPageRows);
    const int t = 15;  // twips per pixel
    setColumns({{QString(), 250 / t},
                {QStringLiteral("Code"), 800 / t, true},
                {QStringLiteral("Description"), 3500 / t, true},
                {QStringLiteral("Unit Size"), 800 / t},
                {QStringLiteral("Pack Size"), 800 / t, true},
                {QStringLiteral("Batch"), 700 / t, true},
                {QStringLiteral("Expiry"), 1200 / t, true},
                {QStringLiteral("Price"), 1500 / t},
                {QStringLiteral("Stock"), first.hideStock ? 0 : 800 / t, true},
                {QString(), 0},
                {QString(), 0},
                {QString(), 0},
                {QString(), 0},
                {QStringLiteral("Bin"), 1500 / t},
                {QString(), 0}});
    // The old search's paging function goes first, so it cannot run while the rows are replaced;
    // it is set again at the end if pages are left.
    setMoreRows({});
    QList<QStringList> rows;
    for (const StockLineRow& r : first.rows) rows << r.cells;
    setRows(rows);
    showMarks(first, 0);
    // The bins' names whole and in sight, with every caption whole, in room
    // the description gives up.
    ui::widenToCaptions(grid());
    ui::widenToContents(grid(), 13, 2);
    lblCmd->setVisible(finderPriceChangeAllowed());
    // Thrown after the rows are shown and before paging is set, so no further pages follow a
    // format error.
    if (first.formatError) throw *first.formatError;
    if (!m_pages->atEnd()) setMoreRows([this] { return morePage(); });
}

bool frmProdSearch::morePage()
{
    const ExtendedSearch page = m_pages->next(kPageRows);
    // Taken before appendRows(), as the row count is then the index of the first new row: with 200
    // rows listed, the marks start at row 200.
    const int from = grid()->rowCount();
    QList<QStringList> rows;
    for (const StockLineRow& r : page.rows) rows << r.cells;
    appendRows(rows);
    showMarks(page, from);
    if (page.formatError) throw *page.formatError;
    return !m_pages->atEnd();
}

void frmProdSearch::showMarks(const ExtendedSearch& page, int fromRow)
{
    for (int r = 0; r < page.rows.size(); ++r) {
        grid()->item(fromRow + r, 0)->setIcon(reorderIcon(page.rows[r].mark));
        if (auto* price = grid()->item(fromRow + r, 7)) price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

bool frmProdSearch::pick(const QStringList& cells)
{
    if (cells.value(0).isEmpty()) return false;
    if (const auto line = extendedPickOf(cells)) setResult(*line);
    else clearResult();
    return true;
}

void frmProdSearch::cancel() { clearResult(); }

void frmProdSearch::priceChange()
{
    const int row = grid()->currentRow();
    const QStringList cells = rowCells(row);
    // finderPriceChangeAllowed() is asked again here, since hiding lblCmd does not unbind F3.
    if (cells.value(0).isEmpty() || !finderPriceChangeAllowed()) return;
    const GateGrant gate = passGateNamingAuthoriser(Gate::CheckAuthorisation);
    if (!gate.granted) return;
    // Cells count from the column after the marker: cell 3 is the pack size of column 4, and cell
    // 13 belongs to the zero-width column 14.
    const catalogue::StockLineKey line{cells.value(0).toInt(), Quantity::parse(cells.value(3)).value_or(Quantity()), cells.value(13).toInt()};
    WindowRegistry::instance().openModal(stock::kCostPriceChange, stock::PriceChangeOpening{line, gate.authoriserId});
    // The list may need several pages to reach the row again: for row 450 with pages of 200, two
    // more are fetched after the first.
    ui::runGuarded([this, row] {
        fillFrom(m_search.text);
        // The row the change was made on, read again when it lay past the first page.
        while (row >= grid()->rowCount() && m_pages && !m_pages->atEnd()) morePage();
    });
    // The position is restored, not the line itself; the step is skipped when the list now ends
    // before it.
    if (row < grid()->rowCount()) grid()->setCurrentCell(row, 0);
}

}  // namespace qm::pos
