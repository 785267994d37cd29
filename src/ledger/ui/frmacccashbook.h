#pragma once
#include "core/menuwindows.h"
#include "core/ui/formwindow.h"
#include "ledger/cashbook.h"

#include <QVector>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTableView;
class QTableWidget;

namespace qm::ledger {

// "Cashbook": receipts into, or payments out of, the cash-book account it is
// opened on (kCashBook, with the tender's rate), captured line by line on
// ledger, debtor and creditor accounts, payments kept within the balance;
// saves the journal unposted, lists and reloads the unposted cash journals
// and posts one. The lines are kept typed beside the grid, which shows them.
class frmAccCashBook : public ui::FormWindow, public ui::InputOf<CashBookOpening> {
    Q_OBJECT
public:
    explicit frmAccCashBook(QWidget* parent = nullptr);
    // Opened on an account; handed a new one while open, the window starts
    // again on it (the lines in it are dropped).
    void takeInput(const CashBookOpening& opening) override;

    // The handlers, as the controls run them.
    void applyMode();
    void leaveTransDate();
    void ResolveAccount();
    void AddCashBookLine();
    void editCurrentLine();
    void deleteCurrentLine();
    void cancel();
    void SaveCashBookJournal();
    void PostCashBookJournal();
    void ListUnpostedCashJournals();
    void PreviewCashJournal();
    void chooseFromList();
    void closeUnposted();
    void LoadCashBookJournal();

    const QVector<JournalLine>& lines() const { return m_lines; }
    const EntryAccount& entryAccount() const { return m_account; }
    const std::optional<Money>& balance() const { return m_balance; }
    // The pick lists the account resolution opens (the registry's by default).
    void setPickers(JournalPickers p) { m_pickers = std::move(p); }

protected:
    void opened() override;

private:
    void load();
    void ShowCashBookAccount();
    void FormatLinesGrid();
    void ClearLineEntry();
    void showAccount();
    void fillGridRow(int row);
    void showTotals();
    std::optional<qint64> journalNumber() const;

    QLineEdit* txtCashAccNo;
    QLabel* lblCashBook;
    QLineEdit* txtCashBalance;
    QComboBox* cboProcess;
    QLineEdit* txtTenderExchange;
    QLineEdit* txtCashAccID;
    QLineEdit* txtContraCashAccount;
    QLineEdit* txtJournalID;
    QLineEdit* txtCashTransID;
    QLineEdit* txtClaimLine;
    QLineEdit* txtTransDate;
    QComboBox* cboJNLTypes;
    QLineEdit* txtAccountNo;
    QLineEdit* txtDetails;
    QLineEdit* txtRef;
    QLineEdit* txtDRAmount;
    QLineEdit* txtCRAmount;
    QLineEdit* txtPeriodID;
    QLineEdit* txtAccountID;
    QLineEdit* txtRetailDrAccountId;
    QLineEdit* txtRetailCrAccountId;
    QTableWidget* dgClaims;
    QLineEdit* txtDRTotAmount;
    QLineEdit* txtCRTotAmount;
    QFrame* fmeUnPosted;
    QTableWidget* dgJNList;
    QTableView* dgJnlPreview;
    std::unique_ptr<ui::CommandRow> m_commands;

    CashBookOpening m_opening;
    bool m_loaded = false;
    std::optional<Money> m_balance;
    QVector<JournalLine> m_lines;
    std::optional<int> m_editing;  // the grid row of the line taken back
    EntryAccount m_account;
    JournalPickers m_pickers;
};

}  // namespace qm::ledger
