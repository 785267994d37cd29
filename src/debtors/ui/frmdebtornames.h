#pragma once
#include "core/ui/formwindow.h"
#include "debtors/accountsearch.h"

class QTableWidget;

namespace qm::debtors {

// "Debtors": pick list of debtors by surname, handed the surname prefix
// (kDebtorNames). Hands back the chosen debtor's row; nothing after Esc or
// the close box.
class frmDebtorNames : public ui::FormWindow, public ui::ResultOf<DebtorNameRow>, public ui::InputOf<DebtorSearch> {
    Q_OBJECT
public:
    explicit frmDebtorNames(QWidget* parent = nullptr);
    void opening();
    void choose();
    void escape();
    QTableWidget* grid() const { return m_grid; }
    // Opened with the surname typed (kDebtorNames).
    void takeInput(const DebtorSearch& search) override { m_search = search; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormatDebtorGrid();
    QTableWidget* m_grid;
    QList<DebtorNameRow> m_rows;
    DebtorSearch m_search;
};

}  // namespace qm::debtors
