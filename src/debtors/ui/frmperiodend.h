#pragma once
// The period-end windows: "Prepare Period-End Run" (frmMonthEndPrepare),
// "Year End Run" (frmDebtorOpeningBals) and the reversal of the opening
// balances (frmDebtorsBalReverse). Each proposes its dates, runs its headless
// run with the progress window and shows how it ended; Run stays disabled
// once a run has started, until the window is opened again.
#include "core/ui/formwindow.h"
#include "debtors/fiscalyear.h"

#include <QList>
#include <memory>

class QDateEdit;
class QTableWidget;

namespace qm::debtors {

class frmMonthEndPrepare : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmMonthEndPrepare(QWidget* parent = nullptr);
    void run();

protected:
    void opened() override;

private:
    QDateEdit* dtpEDate = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
};

class frmDebtorOpeningBals : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmDebtorOpeningBals(QWidget* parent = nullptr);
    void run();

protected:
    void opened() override;

private:
    QDateEdit* dtpSdate = nullptr;
    QDateEdit* dtpEdate = nullptr;
    QDateEdit* dtpNxtSDate = nullptr;
    QDateEdit* dtpNxtEDate = nullptr;
    QTableWidget* dgAccPeriods = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
    QList<debtors::AccountingPeriod> m_periods;  // the grid's rows, typed
    int m_authoriser = 0;                       // who authorised this opening
};

class frmDebtorsBalReverse : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmDebtorsBalReverse(QWidget* parent = nullptr);
    void run();

protected:
    void opened() override;

private:
    QDateEdit* dtpSdate = nullptr;
    QDateEdit* dtpEdate = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::debtors
