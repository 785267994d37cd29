#pragma once
#include "core/ui/formwindow.h"
#include "ledger/journalcapture.h"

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

// "Post Journals": captures a general journal line by line on ledger,
// debtor and creditor accounts, saves it unposted when it balances, lists
// and reloads the unposted journals and posts one. The lines are kept typed
// beside the grid, which only shows them.
class frmAccJournals : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmAccJournals(QWidget* parent = nullptr);

    // The handlers, as the controls run them.
    void leaveTransDate();
    void ResolveJournalAccount();
    void AddJournalLine();
    void editCurrentLine();
    void deleteCurrentLine();
    void cancel();
    void SaveJournal();
    void PostJournal();
    void showUnposted();
    void previewCurrent();
    void chooseFromList();
    void closeUnposted();
    void LoadJournal();
    bool ShowJournalBalance();

    const QVector<JournalLine>& lines() const { return m_lines; }
    // The account of the line in entry.
    const EntryAccount& entryAccount() const { return m_account; }
    // The pick lists the account resolution opens (the registry's by default).
    void setPickers(JournalPickers p) { m_pickers = std::move(p); }

protected:
    void opened() override;

private:
    void FormatJournalGrid();
    void ClearJournalLine();
    void showAccount();
    void fillGridRow(int row);
    void renumber();
    std::optional<qint64> journalNumber() const;

    QLineEdit* txtTransDate;
    QLineEdit* txtPeriodID;
    QComboBox* cboJNLTypes;
    QLineEdit* txtAccountNo;
    QLineEdit* txtAccountName;
    QLineEdit* txtDetails;
    QLineEdit* txtRef;
    QLineEdit* txtDRAmount;
    QLineEdit* txtCRAmount;
    QLineEdit* txtClaimLine;
    QLineEdit* txtAccountID;
    QLineEdit* txtRetailDrAccountId;
    QLineEdit* txtRetailCrAccountId;
    QLineEdit* txtJournalID;
    QLabel* lblIsBalanced;
    QTableWidget* dgClaims;
    QFrame* fmeUnPosted;
    QTableWidget* dgJNList;
    QTableView* dgJnlPreview;
    std::unique_ptr<ui::CommandRow> m_commands;

    QVector<JournalLine> m_lines;
    EntryAccount m_account;
    JournalPickers m_pickers;
};

}  // namespace qm::ledger
