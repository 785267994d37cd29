#pragma once
#include "core/ui/formwindow.h"

#include <QDate>
#include <memory>

class QCheckBox;
class QDateEdit;
class QTimer;

namespace qm::reports {

// "Profit and Loss Extract": a period and a detail choice. Preview (F4)
// builds this workstation's statement and arms the print timer; 1.5 seconds
// later the statement is previewed, maximised, under the dates it was built
// for. Closing the window first prints nothing. Nothing in the menus opens
// it: it is opened by name.
class frmAccProfitAndLoss : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmAccProfitAndLoss(QWidget* parent = nullptr);

    void preview();
    // The timer's print.
    void printStatement();
    QTimer* printTimer() const { return m_timer; }

protected:
    void opened() override;
    void closeEvent(QCloseEvent* e) override;

private:
    QDateEdit* m_start;
    QDateEdit* m_end;
    QCheckBox* m_detailed;
    QTimer* m_timer;
    // The dates of the Preview whose figures the timer prints.
    QDate m_builtStart, m_builtEnd;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reports
