#pragma once
#include <QDialog>

class QTableWidget;

namespace qm::ledger {

// "Search": a modal pick list of ledger accounts by name. The caller puts the
// name prefix into SearchString, sets GlAccountsOnly and shows it modally;
// SearchString then holds the chosen ACCOUNTID, "" after Esc, or the
// caller's text when the window was closed by its close box.
class frmAccGLSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmAccGLSearch(QWidget* parent = nullptr);
    bool GlAccountsOnly = false;

    // Fills the list from SearchString (done each time the window opens).
    void loadList();
    void choose(int row);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QTableWidget* m_grid;
};

}  // namespace qm::ledger
