#pragma once
// "Confirm Stock Movements": the stock exits waiting for a second person,
// newest first, with the lines of the current one. Confirm (F2) takes the
// document's stock off and prints it; Dis-Confirm (F8) rejects it and
// reverses its journal. Each asks for an authorisation first.
#include "core/ui/formwindow.h"
#include "core/ui/kit.h"

#include <memory>

class QTableView;

namespace qm {
class PagedTableModel;
}

namespace qm::stock {

class frmStockMoveConfirmation : public ui::FormWindow {
    Q_OBJECT
public:
    QString statusText() const { return m_status->text(); }
    explicit frmStockMoveConfirmation(QWidget* parent = nullptr);
    ~frmStockMoveConfirmation() override;

    void LoadWaitingExits();
    void LoadExitLines(qint64 transNo);
    void ConfirmStockExit();
    void DisConfirmStockExit();
    qint64 selectedTransNo() const { return m_selectedTransNo; }
    // Makes row r of the list current (its lines show).
    void selectRow(int r);

protected:
    void opened() override;

private:
    void rowChanged();
    bool nothingSelected();

    QTableView* dgStockMoveList;
    QTableView* dbStockMoveDetail;
    PagedTableModel* m_list;
    PagedTableModel* m_detail;
    std::unique_ptr<ui::CommandRow> m_commands;
    std::unique_ptr<ui::StatusLine> m_status;  // what the last save did
    QString m_savedWhat;                       // the document the tick prints, as the status line names it
    qint64 m_selectedTransNo = 0;  // SelectedTransNo
};

}  // namespace qm::stock
