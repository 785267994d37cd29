/*
 * Captures a general journal line by line, then saves, posts or reloads it. AddJournalLine()
 * checks what is typed in the entry boxes and places the result in m_lines, and the grid is then
 * shown from there. Saving and posting both pass m_lines on and do not read the grid, so a change
 * to a line has to be made in m_lines first. A save takes in the line still in entry and then
 * offers to post; a posting that succeeds clears the window for the next journal.
 */
#include "ledger/ui/frmaccjournals.h"

#include "core/ui/figurebox.h"
#include "core/ui/nextdocument.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "ledger/chosenledgeraccount.h"
#include "ledger/postingengine.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace qm::ledger {

namespace {

// The grid's columns (widths in twips; 0 hides a column).
using C = JournalWindow::Cell;
// Positions count here: the labels and entry boxes in the constructor name these columns by index,
// as do widenedColumn (4, AccountNo) and stretchedColumn (6, Details). A column inserted in the
// middle means renumbering all of them.
constexpr JournalWindow::Column kJournalColumns[] = {{C::Number, 600},    {C::Date, 1320},   {C::Period, 0},    {C::Type, 720},
                                              {C::AccountNo, 1080}, {C::AccountId, 0}, {C::Details, 3240}, {C::Ref, 840},
                                              {C::Debit, 1560},     {C::Credit, 1560}, {C::DebtorId, 0},  {C::CreditorId, 0}};

// Only the ledger account picker is replaced; the others stay as registryPickers() gives them. The
// false leaves the search open to more than GL accounts, and a search closed without a pick gives
// nullopt.
JournalPickers generalPickers()
{
    JournalPickers p = registryPickers();
    p.ledgerAccount = [](const QString& prefix) -> std::optional<int> {
        const auto a = WindowRegistry::instance().openModal(kAccGLSearchFor, LedgerAccountSearch{prefix, false});
        return a ? std::optional<int>(a->accountId) : std::nullopt;
    };
    return p;
}

}  // namespace

frmAccJournals::frmAccJournals(QWidget* parent)
    : JournalWindow(QStringLiteral("frmAccJournals"), QStringLiteral("Post Journals"), generalPickers(),
                    // A reloaded line's number carries its branch in front: shown whole.
                    {.refLength = 50,
                     .columns = kJournalColumns,
                     .widenedColumn = 4,
                     .stretchedColumn = 6,
                     .listWidth = 110,
                     .listHeading = QStringLiteral("Journal")},
                    parent)
{
    // A scan in an amount box is no amount.
    ui::limitFigure(txtDRAmount, Figure::Amount, kJournalCaptureTitle, QStringLiteral("Debit"));
    ui::limitFigure(txtCRAmount, Figure::Amount, kJournalCaptureTitle, QStringLiteral("Credit"));
    setDesignSize(QSize(900, 560));
    ui::lockBox(txtPeriodID);
    txtAccountName = ui::namedEdit(this, QStringLiteral("txtAccountName"));
    ui::lockBox(txtAccountName);

    // The account found and the period of the date, above the line in entry.
    addRow({{QString(), QString(), txtAccountName, 40}, {QString(), QString(), txtPeriodID, 4}});
    // The entry row stands over the grid, each box over its column; its
    // labels are the grid's headings.
    setLines(dgClaims, {{0, QStringLiteral(" Line"), QStringLiteral("lblLine")},
                        {1, QStringLiteral(" Date"), QStringLiteral("lblDate")},
                        {3, QStringLiteral(" A/Type"), QStringLiteral("lblType")},
                        {4, QStringLiteral(" Account"), QStringLiteral("lblAccount")},
                        {6, QStringLiteral(" Details"), QStringLiteral("lblDetails")},
                        {7, QStringLiteral(" Ref"), QStringLiteral("lblRef")},
                        {8, QStringLiteral(" DR Amount"), QStringLiteral("lblDR")},
                        {9, QStringLiteral(" CR Amount"), QStringLiteral("lblCR")}});
    // The indexes match the labels above. The hidden columns 2, 5, 10 and 11 have neither label
    // nor box here; the period shows in txtPeriodID instead.
    addColumnRow({{0, txtClaimLine}, {1, txtTransDate}, {3, cboJNLTypes}, {4, txtAccountNo}, {6, txtDetails}, {7, txtRef}, {8, txtDRAmount},
                  {9, txtCRAmount}},
                 ColumnRow::AboveLines);
    setCover(fmeUnPosted, Covers::Lines);
    lblIsBalanced = ui::namedLabel(this, QString(), QStringLiteral("lblIsBalanced"), false);
    addRow({{QStringLiteral("Journal No"), QStringLiteral("lblJournalID"), txtJournalID, 12}, {QString(), QString(), lblIsBalanced, 20}});
    addJournalKeys([this] { SaveJournal(); }, [this] { cancel(); });

    // These index the preview headings set below: 2 is Date, 6 and 7 are Debit and Credit.
    ui::showColumnsAsDates(dgJnlPreview, {2});
    ui::showColumnsAsMoney(dgJnlPreview, {6, 7});
    m_previewHeadings = {QStringLiteral("Journal"), QStringLiteral("Line"),    QStringLiteral("Date"),  QStringLiteral("Period"),
                         QStringLiteral("Account No"), QStringLiteral("Details"), QStringLiteral("Debit"), QStringLiteral("Credit")};
    // Leaving the journal number box is what starts a reload; there is no separate command for it
    // here.
    ui::onFocusOut(txtJournalID, [this] { LoadJournal(); });
    ui::limitFigure(txtJournalID, Figure::DocumentNo, kJournalCaptureTitle);
    postOnF2({txtTransDate, cboJNLTypes, txtPeriodID, txtAccountNo, txtAccountName, txtDetails, txtRef, txtDRAmount, txtCRAmount});

    const auto& b = m_commands->buttons();
    ui::tabOrder({txtTransDate, cboJNLTypes, txtAccountNo, txtDetails, txtRef, txtDRAmount, txtCRAmount, dgClaims, txtJournalID, b[0], b[1],
                  b[2], b[3], b[4]});
}

void frmAccJournals::opened()
{
    startEntry();
    showAccount();
    txtTransDate->setFocus();
}

ui::Leave frmAccJournals::ResolveJournalAccount()
{
    // A copy is worked on, so m_account changes only once an account has been resolved. The copy
    // carries the number and name now in the boxes along with the rest of the account held before.
    EntryAccount current = m_account;
    current.accountNo = txtAccountNo->text();
    current.accountName = txtAccountName->text();
    // The ledger:: is needed: without it the name would find this member function and not the free
    // function.
    const auto resolved = ledger::ResolveJournalAccount(db(), cboJNLTypes->currentText(), txtAccountNo->text(), current, m_pickers);
    // An empty box lets the operator move on with no account resolved; a typed number that
    // resolves to nothing is refused.
    if (!resolved) return txtAccountNo->text().isEmpty() ? ui::Leave::Taken : ui::refusedMovingOn();
    m_account = *resolved;
    txtAccountNo->setText(m_account.accountNo);
    txtAccountName->setText(m_account.accountName);
    showAccount();
    return ui::Leave::Taken;
}

ui::Leave frmAccJournals::AddJournalLine()
{
    const CheckedLine checked = checkJournalLine(db(), typedEntry());
    // Done before the refusal below, so a period that was found is shown even when the line itself
    // is turned down.
    if (checked.periodId) txtPeriodID->setText(QString::number(*checked.periodId));
    // A line refused (its box shown) stops any command given from the box.
    if (!checked.line) return ui::refusedMovingOn();
    // A number in txtClaimLine marks a line taken back from the grid: 3 stands for row 2. An empty
    // box fails toInt(), and nullopt then says there is no row to replace.
    bool editing = false;
    const int claimLine = txtClaimLine->text().toInt(&editing);
    const int row = placeJournalLine(m_lines, editing ? std::optional<int>(claimLine - 1) : std::nullopt, *checked.line);
    // The grid must have as many rows as m_lines before showLine(), or a newly added line would
    // have no row to appear in.
    dgClaims->setRowCount(int(m_lines.size()));
    showLine(row);
    ClearJournalLine();
    ShowJournalBalance();
    return ui::Leave::Taken;
}

void frmAccJournals::ClearJournalLine()
{
    clearEntryBoxes(clearedAccount(m_account, true));
    // The credit box is made writable and white again whatever state the last line left it in, so
    // the next line can take a credit.
    txtCRAmount->setReadOnly(false);
    QPalette p = txtCRAmount->palette();
    p.setColor(QPalette::Base, Qt::white);
    txtCRAmount->setPalette(p);
    txtTransDate->setFocus();
}

bool frmAccJournals::ShowJournalBalance()
{
    // Judged on m_lines alone: a line still being typed does not count until it has been added.
    const bool balanced = journalBalances(m_lines);
    lblIsBalanced->setText(balanced ? QStringLiteral("Balanced") : QStringLiteral("Not Balanced"));
    lblIsBalanced->setStyleSheet(balanced ? QStringLiteral("color: green") : QStringLiteral("color: red"));
    return balanced;
}

void frmAccJournals::editCurrentLine()
{
    const int row = dgClaims->currentRow();
    // currentRow() is -1 when no row is current, so this also covers an empty grid.
    if (row < 0 || row >= m_lines.size()) return;
    const JournalLine& l = m_lines.at(row);
    // Taken back, the amounts show as the grid shows them.
    JournalLineEntry e = journalLineEntry(l);
    e.debit = fmt::money(l.debit);
    e.credit = fmt::money(l.credit);
    // The line stays in m_lines while it is edited; this number is what makes AddJournalLine() put
    // it back in the same place.
    txtClaimLine->setText(journalLineNumberText(row));
    showEntry(e, l.periodId, true);
}

void frmAccJournals::deleteCurrentLine()
{
    const int row = dgClaims->currentRow();
    if (row < 0 || row >= m_lines.size()) return;
    // Delete on the first line takes every line.
    deleteJournalLine(m_lines, row, true);
    showLines();
    txtAccountNo->setFocus();
}

void frmAccJournals::cancel()
{
    clearJournal([this] { ClearJournalLine(); });
    // The verdict belonged to the journal just cleared, so it must not stay on show.
    lblIsBalanced->clear();
}

void frmAccJournals::SaveJournal()
{
    // A line still in the entry boxes is taken first; if it is refused, nothing is saved and the
    // boxes stay for correction.
    if (!takeLineInEntry()) return;
    const JournalStore::SaveOutcome saved = JournalStore::save(db(), journalNumber(), m_lines, JournalWriter::current());
    switch (saved.result) {
    case JournalStore::SaveResult::NotBalanced:
        ShowJournalBalance();
        txtAccountNo->setFocus();
        return;
    case JournalStore::SaveResult::Saved: break;
    // Stored already as it stands: nothing written again, and the posting
    // is only for a Yes given on purpose.
    case JournalStore::SaveResult::AsStored: ui::keptAfterSave(this); break;
    // Any other result ends here, with no number shown and no offer to post.
    default: return;
    }
    txtJournalID->setText(QString::number(saved.journalId));
    refreshUnposted();
    if (ui::askToGoOn(this, QStringLiteral("Journal saved successfully.\rDo you want to post the journals"), QStringLiteral("Journal Creation"))) {
        // A posting that stopped leaves the journal as saved: an Enter
        // typed on does not post it.
        if (!PostJournal()) ui::keptAfterSave(this);
    }
}

bool frmAccJournals::PostJournal()
{
    // Anything but Posted returns before cancel(), so the lines stay in the window. SaveJournal()
    // uses the false to tell that the journal is saved but not posted.
    if (JournalStore::post(db(), journalNumber(), m_lines, JournalWriter::current()) != JournalStore::PostResult::Posted) return false;
    cancel();
    refreshUnposted();
    msgBox(QStringLiteral("Journal posted successfully"), QStringLiteral("GL Journals"), MsgIcon::Information);
    return true;
}

QVector<qint64> frmAccJournals::unpostedJournals() { return JournalStore::unposted(db()); }

void frmAccJournals::openPreview(qint64 journal) { JournalStore::openPreview(journal); }

void frmAccJournals::LoadJournal()
{
    // When startReload() gives no number, the store is not read and nothing is reloaded.
    if (const std::optional<qint64> id = startReload()) reload(JournalStore::load(db(), *id));
}

}  // namespace qm::ledger
