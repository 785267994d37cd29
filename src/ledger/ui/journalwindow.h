#pragma once
#include "core/ui/capturewindow.h"
#include "ledger/journalcapture.h"

#include <QStringList>
#include <QVector>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QComboBox;
class QFrame;
class QLineEdit;
class QTableView;
class QTableWidget;

namespace qm::ui {
class DateBox;
}

namespace qm::ledger {

// What the general journal and the cash book share on screen: the boxes of
// the line in entry (named alike in both), the lines kept typed beside the
// grid that only shows them, the keys of the entry boxes and of the grid,
// the reload of a stored journal through the entry boxes, and the list of
// unposted journals with its preview shown over the lines. Each window lays
// the boxes out and does its own steps.
class JournalWindow : public ui::CaptureWindow {
    Q_OBJECT
public:
    // What a column of the lines grid shows of its line.
    enum class Cell { Number, Date, Period, Type, AccountNo, AccountId, LedgerId, Details, Ref, Debit, Credit, DebtorId, CreditorId };
    struct Column {
        Cell cell;
        int twips;  // its width; 0 hides it
    };

    const QVector<JournalLine>& lines() const { return m_lines; }
    // The account of the line in entry.
    const EntryAccount& entryAccount() const { return m_account; }
    // The pick lists the account resolution opens (the registry's by default).
    void setPickers(JournalPickers p) { m_pickers = std::move(p); }

    // The steps both windows share, as the controls run them.
    void leaveTransDate();
    void showUnposted();
    void previewCurrent();
    void chooseFromList();
    void closeUnposted();

protected:
    // How a window's boxes and grids differ.
    struct Shape {
        int accountLength = 0;  // the longest text of the account, reference and amount boxes; 0: any
        int refLength = 0;
        int amountLength = 0;
        std::span<const Column> columns;  // the lines grid's
        int rightAlignedFrom = -1;       // the grid's amount columns, aligned right; -1: none
        int widenedColumn = -1;          // a column widened to what it shows; -1: none
        int stretchedColumn = -1;        // the column taking the grid's room beyond the others; -1: none
        int listWidth = 0;               // the unposted list
        QString listHeading;             // its heading; empty: none shown
    };
    JournalWindow(const QString& name, const QString& caption, JournalPickers pickers, const Shape& shape, QWidget* parent);

    // The steps each window does its own way.
    // Leaving the account box, and the credit box (the line taken): a
    // refusal (its box shown) stops any command given from the box.
    virtual ui::Leave resolveAccount() = 0;
    virtual ui::Leave addLine() = 0;
    virtual void editCurrentLine() = 0;    // Enter or a double-click on the lines
    virtual void deleteCurrentLine() = 0;  // Delete on the lines
    virtual void post() = 0;               // F2 in an entry box
    virtual void loadJournal() = 0;        // the journal number in txtJournalID
    virtual QVector<qint64> unpostedJournals() = 0;
    virtual void openPreview(qint64 journal) = 0;

    // The keys at the window's foot, alike in both: Save, Post, Search (the
    // unposted list), Cancel and Close (m_commands).
    void addJournalKeys(std::function<void()> save, std::function<void()> cancel);
    // F2 in these boxes posts; called once the window has made its own boxes.
    void postOnF2(std::initializer_list<QWidget*> boxes);
    // Today's date in the date box, the line types listed with the first
    // one chosen.
    void startEntry();
    // The line as typed into the entry boxes.
    JournalLineEntry typedEntry() const;
    // A line typed into the entry boxes and not added yet (its account or
    // an amount typed) is added first, as leaving its last box adds it, so
    // that a save or a posting takes the journal as the screen shows it.
    // False when the line is refused (its box shown): the command stops.
    bool takeLineInEntry();
    // An entry put into the entry boxes, with its period; `ledgerIds` false
    // keeps the debtor and supplier of the account in entry.
    void showEntry(const JournalLineEntry& e, int periodId, bool ledgerIds);
    // The ids of the account in entry into their hidden boxes.
    void showAccount();
    // The entry boxes ready for the next line: `account` in entry, the date,
    // details and reference kept, selected; the account number, amounts and
    // line number gone.
    void clearEntryBoxes(const EntryAccount& account);
    // The line of `row` into the grid (its row there already), or every line.
    void showLine(int row);
    void showLines();
    // No lines and no journal number; the entry boxes cleared by clearLine().
    void clearJournal(const std::function<void()>& clearLine);
    // The reload of the journal numbered in txtJournalID: no lines left, and
    // the number, if there is one, to load.
    std::optional<qint64> startReload();
    // Each stored line through the entry boxes and addLine(), its checks
    // again; nothing stored (no such journal) empties the number.
    void reload(const std::optional<QVector<JournalLine>>& stored);
    std::optional<qint64> journalNumber() const { return typedJournalNumber(txtJournalID->text()); }
    // A journal saved or posted: the list of unposted journals, when it
    // shows, is read again (the journal posted leaves it, with its preview).
    void refreshUnposted();

    ui::DateBox* txtTransDate;
    QLineEdit* txtPeriodID;
    QComboBox* cboJNLTypes;
    QLineEdit* txtAccountNo;
    QLineEdit* txtDetails;
    QLineEdit* txtRef;
    QLineEdit* txtDRAmount;
    QLineEdit* txtCRAmount;
    QLineEdit* txtClaimLine;
    QLineEdit* txtAccountID;
    QLineEdit* txtRetailDrAccountId;
    QLineEdit* txtRetailCrAccountId;
    QLineEdit* txtJournalID;
    QTableWidget* dgClaims;
    QFrame* fmeUnPosted;
    QTableWidget* dgJNList;
    QTableView* dgJnlPreview;
    QStringList m_previewHeadings;  // the preview's headings; empty: the store's
    std::unique_ptr<ui::CommandRow> m_commands;

    QVector<JournalLine> m_lines;
    EntryAccount m_account;
    JournalPickers m_pickers;

private:
    QString cellText(int row, Cell cell) const;
    Shape m_shape;
};

// The debtor and supplier pick lists of the window registry.
JournalPickers registryPickers();

}  // namespace qm::ledger
