#pragma once
#include "core/menuwindows.h"
#include "ledger/cashbook.h"
#include "ledger/ui/journalwindow.h"

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qm::ledger {

// "Cashbook": receipts into, or payments out of, the cash-book account it is
// opened on (kCashBook, with the tender's rate), captured line by line on
// ledger, debtor and creditor accounts, payments kept within the balance;
// saves the journal unposted, lists and reloads the unposted cash journals
// and posts one. The lines are kept typed beside the grid, which shows them.
class frmAccCashBook : public JournalWindow, public ui::InputOf<CashBookOpening> {
    Q_OBJECT
public:
    explicit frmAccCashBook(QWidget* parent = nullptr);
    // Opened on an account; handed a new one while open, the window starts
    // again on it (the lines in it are dropped).
    void takeInput(const CashBookOpening& opening) override;

    // The handlers, as the controls run them.
    void applyMode();
    ui::Leave ResolveAccount();
    ui::Leave AddCashBookLine();
    void cancel();
    void SaveCashBookJournal();
    bool PostCashBookJournal();  // true: posted
    void LoadCashBookJournal();

    const std::optional<Money>& balance() const { return m_balance; }

protected:
    void opened() override;
    ui::Leave resolveAccount() override { return ResolveAccount(); }
    ui::Leave addLine() override { return AddCashBookLine(); }
    void editCurrentLine() override;
    void deleteCurrentLine() override;
    void post() override
    {
        if (takeLineInEntry()) PostCashBookJournal();
    }
    void loadJournal() override { LoadCashBookJournal(); }
    QVector<qint64> unpostedJournals() override;
    void openPreview(qint64 journal) override;

private:
    void load();
    void ShowCashBookAccount();
    void ClearLineEntry();
    void showTotals();

    QLineEdit* txtCashAccNo;
    QLabel* lblCashBook;
    QLineEdit* txtCashBalance;
    QComboBox* cboProcess;
    QLineEdit* txtTenderExchange;
    QLineEdit* txtCashAccID;
    QLineEdit* txtContraCashAccount;
    QLineEdit* txtCashTransID;
    QLineEdit* txtDRTotAmount;
    QLineEdit* txtCRTotAmount;

    CashBookOpening m_opening;
    bool m_loaded = false;
    std::optional<Money> m_balance;
    std::optional<int> m_editing;  // the grid row of the line taken back
};

}  // namespace qm::ledger
