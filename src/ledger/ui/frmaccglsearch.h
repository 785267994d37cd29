#pragma once
#include "core/ui/formwindow.h"
#include "ledger/chosenledgeraccount.h"

#include <QVector>

class QTableWidget;

namespace qm::ledger {

// "Search": the pick list of ledger accounts by name. The caller puts the name
// prefix into SearchString, sets GlAccountsOnly and opens it with
// WindowRegistry::openModal(kAccGLSearch). Enter or a double-click
// on an account hands it back (and its ACCOUNTID in SearchString); Esc hands
// nothing back and empties SearchString; the close box hands nothing back
// and leaves SearchString as the caller put it.
class frmAccGLSearch : public ui::FormWindow, public ui::ResultOf<ChosenLedgerAccount>, public ui::InputOf<LedgerAccountSearch> {
    Q_OBJECT
public:
    explicit frmAccGLSearch(QWidget* parent = nullptr);
    bool GlAccountsOnly = false;

    // Fills the list from SearchString (done each time the window opens).
    void loadList();
    // Row 0 is the heading row: picking it empties SearchString and the list stays.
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
    std::optional<LedgerAccountSearch> m_search;
};

}  // namespace qm::ledger
