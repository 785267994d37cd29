#pragma once
#include "ledger/ui/journalwindow.h"

#include <memory>

class QLabel;
class QLineEdit;

namespace qm::ledger {

// "Post Journals": captures a general journal line by line on ledger,
// debtor and creditor accounts, saves it unposted when it balances, lists
// and reloads the unposted journals and posts one. The lines are kept typed
// beside the grid, which only shows them.
class frmAccJournals : public JournalWindow {
    Q_OBJECT
public:
    explicit frmAccJournals(QWidget* parent = nullptr);

    // The handlers, as the controls run them.
    ui::Leave ResolveJournalAccount();
    ui::Leave AddJournalLine();
    void cancel();
    void SaveJournal();
    bool PostJournal();  // true: posted
    void LoadJournal();
    bool ShowJournalBalance();

protected:
    void opened() override;
    ui::Leave resolveAccount() override { return ResolveJournalAccount(); }
    ui::Leave addLine() override { return AddJournalLine(); }
    void editCurrentLine() override;
    void deleteCurrentLine() override;
    void post() override
    {
        if (takeLineInEntry()) PostJournal();
    }
    void loadJournal() override { LoadJournal(); }
    QVector<qint64> unpostedJournals() override;
    void openPreview(qint64 journal) override;

private:
    void ClearJournalLine();

    QLineEdit* txtAccountName;
    QLabel* lblIsBalanced;
};

}  // namespace qm::ledger
