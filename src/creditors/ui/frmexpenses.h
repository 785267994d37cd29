#pragma once
// "Operational Expenses": the capture of expense lines (tab "Expenses"), kept
// typed beside the grid with their running total and saved as one expense
// journal, and the listing of saved lines by effective or capturing date with
// the expense reports (tab "Expense View").

#include "core/ui/formwindow.h"
#include "creditors/expensejournal.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace qm {
class PagedTableModel;
}

namespace qm::creditors {

class frmExpenses : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmExpenses(QWidget* parent = nullptr);
    ~frmExpenses() override;

    // The capture tab's operations.
    void ChooseSupplier();
    void LookUpSupplier();
    void ResolveExpenseType();
    ui::Leave AcceptExpenseLine();
    void EditExpenseLine(int row);
    void ClearExpenseEntry();
    void CancelExpenses();
    void SaveExpenses();
    // The view tab's.
    void LoadExpenses();
    void PreviewExpenses();
    void ResetExpenseView();

    const ExpenseCapture& capture() const { return m_capture; }
    QTabWidget* tabs() const { return tabExpenses; }
    QTableWidget* captureGrid() const { return dgExpense; }
    QTableView* viewGrid() const { return dgExpenseView; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void showCapture();
    ui::Leave refusal(FormField field);
    ExpenseRange range() const;

    QTabWidget* tabExpenses = nullptr;
    // Capture.
    QDateEdit* dtpDate = nullptr;
    QLineEdit* TxtSupName = nullptr;
    QLineEdit* TxtSupCode = nullptr;
    QComboBox* cboExpense = nullptr;
    QLineEdit* txtExpenseId = nullptr;
    QLineEdit* txtDescription = nullptr;
    QLineEdit* txtAmountPaid = nullptr;
    QTableWidget* dgExpense = nullptr;
    QLineEdit* txtTotalPaid = nullptr;
    std::unique_ptr<ui::CommandRow> m_captureCommands;
    ExpenseCapture m_capture;
    // View.
    QDateEdit* dtpSDate = nullptr;
    QDateEdit* dtpEDate = nullptr;
    QRadioButton* optByDateCaptured = nullptr;
    QRadioButton* optByEffectDate = nullptr;
    QTableView* dgExpenseView = nullptr;
    PagedTableModel* m_viewModel = nullptr;
    QLineEdit* txtToatalExpense = nullptr;
    std::unique_ptr<ui::CommandRow> m_viewCommands;
    // Yes is the default answer of the close question (the view tab's Close).
    bool m_closeDefaultYes = false;
};

}  // namespace qm::creditors
