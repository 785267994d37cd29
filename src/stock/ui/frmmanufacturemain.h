#pragma once
#include "core/ui/formwindow.h"
#include "stock/compounds.h"

#include <memory>

class QTableWidget;

namespace qm::stock {

// "Manufacture - Main": the active compounds, one row each, by name. New
// and Open show the recipe editor (empty, or with the chosen compound's
// recipe); Discontinue, for users who may maintain products, takes a
// compound off the list.
class frmManufactureMain : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmManufactureMain(QWidget* parent = nullptr);

    void RefreshCompoundList();
    void newCompound();
    void openCompound();
    void discontinue();
    // Moves to the first compound whose name begins with the character.
    // The row made current and shown selected, the focus in the grid.
    void showCurrentRow(int row, int column);
    void JumpToCompound(QChar key);
    const QList<CompoundRow>& rows() const { return m_rows; }

protected:
    void opened() override;

private:
    // The listed compound of the current row; none on the empty row.
    const CompoundRow* current() const;

    QTableWidget* dgCompounds;
    std::unique_ptr<ui::CommandRow> m_commands;
    QList<CompoundRow> m_rows;
};

}  // namespace qm::stock
