#include "pos/ui/frmprodsearch.h"

#include "core/globals.h"
#include "core/windows.h"
#include "pos/productfinder.h"
#include "pos/ui/reordermarker.h"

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
    lblCmd = label(QStringLiteral("Price Change - (F3) "), QStringLiteral("lblCmd"), false);
    lblCmd->setAlignment(Qt::AlignCenter);
    lblCmd->setStyleSheet(QStringLiteral("background-color: #C0C0FF; font: bold 12pt \"Georgia\";"));
    lblCmd->setGeometry(0, ui::fromTwips(5655), ui::fromTwips(12015), ui::fromTwips(375));
    keys()->bindKey(Qt::Key_F3, [this] { priceChange(); });
}

void frmProdSearch::fill()
{
    Globals& gl = g();
    txtSearchPara = gl.SearchString;
    const ExtendedSearch found = extendedProductSearch(db(), gl.SearchString);
    const int t = 15;  // twips per pixel
    setColumns({{QString(), 250 / t},
                {QStringLiteral("Code"), 800 / t, true},
                {QStringLiteral("Description"), 3500 / t, true},
                {QStringLiteral("Unit Size"), 800 / t},
                {QStringLiteral("Pack Size"), 800 / t, true},
                {QStringLiteral("Batch"), 700 / t, true},
                {QStringLiteral("Expiry"), 1200 / t, true},
                {QStringLiteral("Price"), 1500 / t},
                {QStringLiteral("Stock"), found.hideStock ? 0 : 800 / t, true},
                {QString(), 0},
                {QString(), 0},
                {QString(), 0},
                {QString(), 0},
                {QStringLiteral("Bin"), 1500 / t},
                {QString(), 0}});
    QList<QStringList> rows;
    for (const StockLineRow& r : found.rows) rows << r.cells;
    setRows(rows);
    for (int r = 0; r < found.rows.size(); ++r) {
        grid()->item(r, 0)->setIcon(reorderIcon(found.rows[r].mark));
        if (auto* price = grid()->item(r, 7)) price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    lblCmd->setVisible(finderPriceChangeAllowed());
    if (found.formatError) throw *found.formatError;
}

bool frmProdSearch::pick(const QStringList& cells)
{
    if (cells.value(0).isEmpty()) return false;
    handBackExtendedPick(cells);
    return true;
}

void frmProdSearch::cancel() { handBackExtendedNothing(); }

void frmProdSearch::priceChange()
{
    const int row = grid()->currentRow();
    const QStringList cells = rowCells(row);
    if (cells.value(0).isEmpty() || !finderPriceChangeAllowed()) return;
    Globals& gl = g();
    gl.SearchString = cells.value(0);
    gl.SelectedProductName = cells.value(1);
    gl.SelectedUnitOfMeasure = cells.value(2);
    gl.SelectedPackSize = cells.value(3);
    showWindow(QStringLiteral("frmCostPriceChange"), WindowMode::Modal);
    gl.SearchString = txtSearchPara;
    ui::runGuarded([this] { fill(); });
    if (row < grid()->rowCount()) grid()->setCurrentCell(row, 0);
}

}  // namespace qm::pos
