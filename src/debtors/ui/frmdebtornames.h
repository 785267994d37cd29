#pragma once
#include <QDialog>

class QTableWidget;

namespace qm::debtors {

// "Debtors": pick list of debtors by surname. In: SearchString, the surname
// prefix. Out: SearchString = the chosen ACCOUNTID, "" after Esc, unchanged
// when closed by the close box.
class frmDebtorNames : public QDialog {
    Q_OBJECT
public:
    explicit frmDebtorNames(QWidget* parent = nullptr);
    void opening();
    void choose();
    void escape();
    QTableWidget* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormatDebtorGrid();
    QTableWidget* m_grid;
};

}  // namespace qm::debtors
