#pragma once
#include "core/ui/formwindow.h"
#include "ledger/chosenledgeraccount.h"

#include <QVector>

class QTableWidget;

namespace qm::ledger {

// "Search": the pick list of ledger accounts by name, opened with the name
// prefix typed: WindowRegistry::openModal(kAccGLSearchFor, search). Enter or
// a double-click on an account hands it back; Esc and the close box hand
// nothing back.
class frmAccGLSearch : public ui::FormWindow, public ui::ResultOf<ChosenLedgerAccount>, public ui::InputOf<LedgerAccountSearch> {
    Q_OBJECT
public:
    explicit frmAccGLSearch(QWidget* parent = nullptr);
    // Fills the list from the search it was handed (done each time the
    // window opens; none handed: every account).
    void loadList();
    // Row 0 is the heading row: picking it chooses nothing and the list stays.
    void choose(int row);
    void escape();
    QTableWidget* grid() const { return m_grid; }
    // Opened with its search typed (kAccGLSearchFor).
    void takeInput(const LedgerAccountSearch& search) override { m_search = search; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTableWidget* m_grid;
    QVector<ChosenLedgerAccount> m_rows;
    LedgerAccountSearch m_search;
};

}  // namespace qm::ledger
