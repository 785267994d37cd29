#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QDateEdit;
class QTableWidget;

namespace qm::tillcash {

// "Cash Drawer Log": the drawer's no-sale openings of a date range (today
// when it opens), newest first, with the till, the operator and the
// supervisor who let it open. It only reads.
class frmCashDrawerLog : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmCashDrawerLog(QWidget* parent = nullptr);
    ~frmCashDrawerLog() override;

protected:
    void opened() override;

private:
    void load();

    QDateEdit* dtpSDate;
    QDateEdit* dtpEDate;
    QTableWidget* dgLog;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::tillcash
