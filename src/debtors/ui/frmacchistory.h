#pragma once
#include "core/ui/formwindow.h"
#include "debtors/chosenaccount.h"

#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTimer;

namespace qm::debtors {

// "Account History": one account's lines between two days with the balances
// before and after, in the base currency or rated, and the statement preview.
// Opened by the account chooser on the account it shows (kAccountHistory),
// or from the menu on none.
class frmAccHistory : public ui::FormWindow, public ui::InputOf<AccountShown> {
    Q_OBJECT
public:
    explicit frmAccHistory(QWidget* parent = nullptr);
    // The account the opening fills in.
    void takeInput(const AccountShown& account) override { m_given = account; }
    void opening();
    void refresh();
    void preview();

protected:
    void opened() override { opening(); }
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* m_accountNo;
    QLineEdit* m_accountId;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_rate;
    QLabel* m_rateLabel;
    QTableWidget* m_grid;
    QLineEdit* m_opening;
    QLineEdit* m_closing;
    QTimer* m_timer;
    std::optional<AccountShown> m_given;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::debtors
