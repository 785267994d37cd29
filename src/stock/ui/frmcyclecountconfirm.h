#pragma once
#include "core/ui/formwindow.h"
#include "stock/cyclecount.h"

#include <memory>

class QTableView;

namespace qm {
class PagedTableModel;
}
namespace qm::ui {
class StatusLine;
}

namespace qm::stock {

// "Confirm Cycle Count": the counts waiting for confirmation, newest first,
// with their value, and the lines of the one selected. Confirm posts it (a
// supervisor other than its operator authorises); Dis-Confirm marks it and
// changes no stock.
class frmCycleCountConfirm : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmCycleCountConfirm(QWidget* parent = nullptr);
    ~frmCycleCountConfirm() override;

    // The operations, as the buttons and keys start them. Tests answer the
    // authorisation dialog through `ask`.
    void LoadCycleCountList();
    void rowChanged(int row);
    void confirm();
    void disconfirm();
    void setAuthoriserForTests(AskAuthoriser ask) { m_ask = std::move(ask); }

    qint64 cycleCountId() const { return m_cycleCountId; }
    const PagedTableModel& list() const { return *m_list; }
    const PagedTableModel& detail() const { return *m_detail; }

protected:
    void opened() override;

private:
    void loadDetail(qint64 id);
    void selectFirstCount();
    ConfirmContext context() const;

    QTableView* dgCyCleCountList;
    QTableView* dbCycleCountDetail;
    PagedTableModel* m_list;
    PagedTableModel* m_detail;
    std::unique_ptr<ui::CommandRow> m_commands;
    std::unique_ptr<ui::StatusLine> m_status;
    AskAuthoriser m_ask = askAuthoriser;
    qint64 m_cycleCountId = 0;  // CycleCountId
    int m_listRow = -1;         // ListRow
};

}  // namespace qm::stock
