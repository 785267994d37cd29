/*
 * Lists dispensary stock lines for the search handed in and turns the chosen row into a typed
 * result. fill() empties the result and loads the rows, pick() sets the result from the cells of a
 * row, and cancel() empties it again, so a result left from an earlier choice is not taken for a
 * new one.
 */
#include "pos/ui/frmdrugdetails.h"

#include <QTableWidget>

namespace qm::pos {

frmDrugDetails::frmDrugDetails(QWidget* parent)
    : PickListWindow(QStringLiteral("frmDrugDetails"), QStringLiteral("Dispensary Drug List"), parent)
{
    setMaximisable(false);
    setFixedSize(ui::fromTwips(14055), ui::fromTwips(6900));
    grid()->setObjectName(QStringLiteral("dgProductPack"));
    grid()->setGeometry(0, 0, ui::fromTwips(14055), ui::fromTwips(6855));
    const int t = 15;
    QList<ui::PickColumn> columns{{QString(), 200 / t}};
    const QList<QPair<QString, int>> shown{{QStringLiteral("Code"), 800},       {QStringLiteral("Description"), 3800},
                                           {QStringLiteral("Strength"), 1500},  {QStringLiteral("Unit Size"), 1300},
                                           {QStringLiteral("Pack Size"), 1100}, {QStringLiteral("Form"), 800},
                                           {QStringLiteral("Price"), 1800}};
    for (const auto& [caption, width] : shown) columns.append({caption, width / t, true});
    // Zero-width columns keep later ones in their place: Stock is column 16 and WareHouse column
    // 22.
    for (int c = 8; c <= 15; ++c) columns.append({QString(), 0});
    columns.append({QStringLiteral("Stock"), 800 / t, true});
    for (int c = 17; c <= 21; ++c) columns.append({QString(), 0});
    columns.append({QStringLiteral("WareHouse"), 1700 / t, true});
    columns.append({QString(), 0});
    setColumns(columns);
}

void frmDrugDetails::fill()
{
    clearResult();
    if (m_search.stocktake) {
        const DrugList found = dispensaryDrugList(db(), m_search.text, *m_search.stocktake);
        setRows(found.rows);
        // Thrown after setRows(), so the rows that were read stay in the list beside the error.
        if (found.formatError) throw *found.formatError;
        return;
    }
    const DrugList found = dispensaryDrugList(db(), m_search.text);
    setRows(found.rows);
    if (found.formatError) throw *found.formatError;
}

bool frmDrugDetails::pick(const QStringList& cells)
{
    if (cells.value(0).isEmpty()) return false;
    // A filled row that gives no pick still returns true, with the result empty.
    if (const std::optional<DrugPick> picked = drugPickOf(cells)) setResult(*picked);
    else clearResult();
    return true;
}

void frmDrugDetails::cancel()
{
    clearResult();
}

}  // namespace qm::pos
