#include "ledger/ui/frmacccashbook.h"

#include "core/ui/figurebox.h"
#include "core/apperror.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/kit.h"
#include "core/ui/nextdocument.h"
#include "core/workstation.h"
#include "ledger/postingengine.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>

namespace qm::ledger {

namespace {

// The lines grid's columns (widths in twips; 0 hides a column).
using C = JournalWindow::Cell;
constexpr JournalWindow::Column kCashColumns[] = {{C::Number, 480},     {C::Date, 1320},   {C::Period, 0},     {C::Type, 720},
                                              {C::AccountNo, 1080}, {C::AccountId, 0}, {C::LedgerId, 0},   {C::Details, 2520},
                                              {C::Ref, 1080},       {C::Debit, 1560},  {C::Credit, 1560}};

// A locked amount box shows its "0.00" but takes no focus: Tab and Enter pass
// it by, so the amount typed next lands in the open one.
void lockAmount(QLineEdit* edit, bool locked)
{
    edit->setReadOnly(locked);
    edit->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, locked ? p.color(QPalette::Button) : QColor(Qt::white));
    edit->setPalette(p);
}

}  // namespace

frmAccCashBook::frmAccCashBook(QWidget* parent)
    : JournalWindow(QStringLiteral("frmAccCashBook"), QStringLiteral("Cashbook"), registryPickers(),
                    {.accountLength = 20,
                     .refLength = 15,
                     .amountLength = 25,
                     .columns = kCashColumns,
                     .rightAlignedFrom = 9,
                     .stretchedColumn = 7,
                     .listWidth = 100},
                    parent)
{
    // A scan in an amount box is no amount.
    ui::limitFigure(txtDRAmount, Figure::Amount, kCashBookErrorTitle, QStringLiteral("Debit"));
    ui::limitFigure(txtCRAmount, Figure::Amount, kCashBookErrorTitle, QStringLiteral("Credit"));
    setMaximisable(false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setDesignSize(QSize(720, 560));

    // The header: the cash-book account, its balance, the mode and the rate.
    txtCashAccNo = ui::namedEdit(this, QStringLiteral("txtCashAccNo"));
    ui::lockBox(txtCashAccNo);
    txtCashAccNo->setFocusPolicy(Qt::NoFocus);
    lblCashBook = ui::namedLabel(this, QString(), QStringLiteral("lblCashBook"), false);
    txtCashBalance = ui::namedEdit(this, QStringLiteral("txtCashBalance"));
    ui::lockBox(txtCashBalance);
    txtCashBalance->setAlignment(Qt::AlignRight);
    txtCashBalance->setEnabled(false);
    cboProcess = new QComboBox(this);
    cboProcess->setObjectName(QStringLiteral("cboProcess"));
    txtTenderExchange = ui::namedEdit(this, QStringLiteral("txtTenderExchange"));
    txtTenderExchange->setAlignment(Qt::AlignRight);
    txtTenderExchange->setFocusPolicy(Qt::ClickFocus);
    {
        QPalette p = txtTenderExchange->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        p.setColor(QPalette::Text, Qt::red);
        txtTenderExchange->setPalette(p);
    }
    addRow({{QStringLiteral("Cash Book"), QStringLiteral("lblCashAccNo"), txtCashAccNo, 12},
            {QString(), QString(), lblCashBook, 32},
            {QStringLiteral("Balance"), QStringLiteral("lblCashBalance"), txtCashBalance, 17}});
    addRow({{QStringLiteral("Process"), QStringLiteral("lblProcess"), cboProcess, 14, 2},
            {QStringLiteral("Exchange Rate"), QStringLiteral("lblTenderExchange"), txtTenderExchange, 13}});
    ui::limitFigure(txtTenderExchange, Figure::Rate, kCashBookErrorTitle);
    txtCashAccID = ui::hiddenEdit(this, QStringLiteral("txtCashAccID"));
    txtContraCashAccount = ui::hiddenEdit(this, QStringLiteral("txtContraCashAccount"));
    txtJournalID->hide();
    txtCashTransID = ui::hiddenEdit(this, QStringLiteral("txtCashTransID"));

    // The entry row stands over the grid, each box over its column; its
    // labels are the grid's headings.
    txtClaimLine->setFocusPolicy(Qt::NoFocus);
    txtDRAmount->setAlignment(Qt::AlignRight);
    txtCRAmount->setAlignment(Qt::AlignRight);
    txtPeriodID->hide();
    txtPeriodID->setMaxLength(2);
    setLines(dgClaims, {{0, QStringLiteral(" Line"), QStringLiteral("lblLine")},
                        {1, QStringLiteral(" Date"), QStringLiteral("lblDate")},
                        {3, QStringLiteral(" A/Type"), QStringLiteral("lblType")},
                        {4, QStringLiteral(" Account"), QStringLiteral("lblAccount")},
                        {7, QStringLiteral(" Details"), QStringLiteral("lblDetails")},
                        {8, QStringLiteral(" Ref"), QStringLiteral("lblRef")},
                        {9, QStringLiteral("Receipt "), QStringLiteral("lblReceipt")},
                        {10, QStringLiteral("Payment "), QStringLiteral("lblPayment")}});
    addColumnRow({{0, txtClaimLine}, {1, txtTransDate}, {3, cboJNLTypes}, {4, txtAccountNo}, {7, txtDetails}, {8, txtRef}, {9, txtDRAmount},
                  {10, txtCRAmount}},
                 ColumnRow::AboveLines);
    setCover(fmeUnPosted, Covers::Lines);

    // The totals under the amount columns.
    txtDRTotAmount = ui::namedEdit(this, QStringLiteral("txtDRTotAmount"));
    txtCRTotAmount = ui::namedEdit(this, QStringLiteral("txtCRTotAmount"));
    for (QLineEdit* total : {txtDRTotAmount, txtCRTotAmount}) {
        ui::lockBox(total);
        total->setFocusPolicy(Qt::NoFocus);
        total->setAlignment(Qt::AlignRight);
        total->setEnabled(false);
        total->setText(QStringLiteral("0.00"));
    }
    addColumnRow({{9, txtDRTotAmount}, {10, txtCRTotAmount}}, ColumnRow::UnderLines);

    addJournalKeys([this] { SaveCashBookJournal(); }, [this] { cancel(); });

    ui::onFocusOut(cboProcess, [this] { applyMode(); });
    // Receipts lock the payment box, which the focus then never enters: the
    // line is added on leaving the receipt box.
    ui::onLeaving(txtDRAmount, [this] { return txtCRAmount->isReadOnly() ? AddCashBookLine() : ui::Leave::Taken; });
    postOnF2({cboProcess, txtTransDate, cboJNLTypes, txtAccountNo, txtDetails, txtRef, txtDRAmount, txtCRAmount, txtPeriodID});

    const auto& b = m_commands->buttons();
    ui::tabOrder({cboProcess, txtTransDate, cboJNLTypes, txtAccountNo, txtDetails, txtRef, txtDRAmount, txtCRAmount, b[0], b[1], b[2], b[3],
                  b[4], dgClaims});
}

void frmAccCashBook::takeInput(const CashBookOpening& opening)
{
    m_opening = opening;
    // Handed a cash book while open: start again on it.
    if (m_loaded) load();
}

void frmAccCashBook::opened() { load(); }

void frmAccCashBook::load()
{
    m_loaded = true;
    cancel();
    startEntry();
    txtCashAccID->setText(QString::number(m_opening.accountId));
    txtTenderExchange->setText(fmt::plain(m_opening.tenderExchange));
    cboProcess->clear();
    cboProcess->addItems({QStringLiteral("Receipts"), QStringLiteral("Payments")});
    cboProcess->setCurrentIndex(0);
    cboProcess->setEnabled(true);
    txtContraCashAccount->setText(CashBook::controlAccountText(db()));
    ShowCashBookAccount();
    cboProcess->setFocus();
}

void frmAccCashBook::ShowCashBookAccount()
{
    const CashBookHeader h = CashBook::header(db(), m_opening.accountId);
    txtCashAccNo->setText(h.accountNo);
    lblCashBook->setText(h.accountName);
    m_balance = h.balance;
    txtCashBalance->setText(h.balance ? fmt::money(*h.balance) : QString());
    // An account without its balance row has no balance to limit payments by.
    if (!h.balance) showStandardError(AppError::invalidUseOfNull());
}

void frmAccCashBook::applyMode()
{
    if (!m_lines.isEmpty()) return;
    const bool receipts = cboProcess->currentText().toUpper() == QLatin1String("RECEIPTS");
    QLineEdit* open = receipts ? txtDRAmount : txtCRAmount;
    QLineEdit* locked = receipts ? txtCRAmount : txtDRAmount;
    lockAmount(open, false);
    locked->setText(QStringLiteral("0.00"));
    lockAmount(locked, true);
    cboProcess->setEnabled(false);
}

ui::Leave frmAccCashBook::ResolveAccount()
{
    EntryAccount current = m_account;
    current.accountNo = txtAccountNo->text();
    const auto resolved =
        CashBook::resolveAccount(db(), m_opening.accountId, cboJNLTypes->currentText(), txtAccountNo->text(), current, m_pickers);
    if (!resolved) return txtAccountNo->text().isEmpty() ? ui::Leave::Taken : ui::refusedMovingOn();
    m_account = *resolved;
    txtAccountNo->setText(m_account.accountNo);
    showAccount();
    return ui::Leave::Taken;
}

void frmAccCashBook::showTotals()
{
    const JournalTotals t = journalTotals(m_lines, m_editing);
    txtDRTotAmount->setText(fmt::money(t.debit));
    txtCRTotAmount->setText(fmt::money(t.credit));
}

ui::Leave frmAccCashBook::AddCashBookLine()
{
    const JournalLineEntry typed = typedEntry();
    const CashBookLineEntry entry{typed.date, typed.typeText, typed.account, typed.details, typed.ref, typed.debit, typed.credit};
    // The payments of the other lines (a line taken back is out of them).
    const Money payments = journalTotals(m_lines, m_editing).credit;
    const CheckedCashBookLine checked = CashBook::checkLine(db(), entry, payments, m_balance);
    if (checked.periodId) txtPeriodID->setText(QString::number(*checked.periodId));
    // A line refused (its box shown) stops any command given from the box.
    if (!checked.line) return ui::refusedMovingOn();
    const int row = placeJournalLine(m_lines, m_editing, *checked.line);
    dgClaims->setRowCount(int(m_lines.size()));
    m_editing.reset();
    showLine(row);
    showTotals();
    ClearLineEntry();
    return ui::Leave::Taken;
}

void frmAccCashBook::ClearLineEntry()
{
    txtPeriodID->selectAll();
    clearEntryBoxes(EntryAccount{});
    m_editing.reset();
    txtTransDate->setFocus();
}

void frmAccCashBook::editCurrentLine()
{
    const int row = dgClaims->currentRow();
    if (row < 0 || row >= m_lines.size()) return;
    const JournalLine& l = m_lines.at(row);
    m_editing = row;
    txtClaimLine->setText(journalLineNumberText(row));
    // Taken back, the amounts show as the grid shows them. The ledger
    // account comes back; the debtor or supplier of an "AR" or "AP" line is
    // named again by leaving the account field.
    JournalLineEntry e = journalLineEntry(l);
    e.debit = fmt::money(l.debit);
    e.credit = fmt::money(l.credit);
    showEntry(e, l.periodId, false);
    txtTransDate->selectAll();
    showTotals();
    dgClaims->setCurrentCell(row, 0);
    txtTransDate->setFocus();
}

void frmAccCashBook::deleteCurrentLine()
{
    const int row = dgClaims->currentRow();
    if (row < 0 || row >= m_lines.size()) return;
    // The line taken back keeps its own place; when it is the one deleted,
    // the entry row becomes a new line.
    m_editing = deleteJournalLine(m_lines, row, false, m_editing);
    txtClaimLine->setText(m_editing ? journalLineNumberText(*m_editing) : QString());
    showLines();
    showTotals();
    txtAccountNo->setFocus();
}

void frmAccCashBook::cancel()
{
    clearJournal([this] { ClearLineEntry(); });
    txtCashTransID->setText(QStringLiteral("0"));
    showTotals();
    cboProcess->setEnabled(true);
    cboProcess->setFocus();
}

void frmAccCashBook::SaveCashBookJournal()
{
    if (!takeLineInEntry()) return;
    const CashBook::SaveOutcome saved = CashBook::save(db(), journalNumber(), m_opening.accountId, m_lines, JournalWriter::current());
    if (saved.result != CashBook::SaveResult::Saved && saved.result != CashBook::SaveResult::AsStored) return;
    // Stored already as it stands: nothing written again, and the posting
    // is only for a Yes given on purpose.
    if (saved.result == CashBook::SaveResult::AsStored) ui::keptAfterSave(this);
    txtJournalID->setText(QString::number(saved.journalId));
    txtCashTransID->setText(QString::number(saved.cashTransId));
    refreshUnposted();
    if (ui::askToGoOn(this, QStringLiteral("Cashbook transactions saved successfully.\rDo you want to post the transactions"),
                         QStringLiteral("Cashbook"))) {
        // A posting that stopped leaves the journal as saved: an Enter
        // typed on does not post it.
        if (!PostCashBookJournal()) ui::keptAfterSave(this);
    }
}

bool frmAccCashBook::PostCashBookJournal()
{
    // A rate typed that is no number, or a scan, is refused and selected.
    if (const auto refused = CashBook::rateRefusal(txtTenderExchange->text(), journalNumber().value_or(0) != 0)) {
        msgBox(*refused, kCashBookErrorTitle, MsgIcon::Warning);
        ui::focusSelected(txtTenderExchange);
        return false;
    }
    const std::optional<Rate> rate = Rate::parse(txtTenderExchange->text().trimmed());
    const CashBook::PostResult posted =
        CashBook::post(db(), journalNumber(), m_opening.accountId, rate.value_or(Rate(1)), m_lines, JournalWriter::current());
    if (posted != CashBook::PostResult::Posted) return false;
    cancel();
    // The balance the payments are limited by takes in what was just posted.
    ShowCashBookAccount();
    refreshUnposted();
    msgBox(QStringLiteral("Journal posted successfully"), QStringLiteral("GL Journals"), MsgIcon::Information);
    return true;
}

QVector<qint64> frmAccCashBook::unpostedJournals() { return JournalStore::unpostedCashBook(db()); }

void frmAccCashBook::openPreview(qint64 journal) { CashBook::openPreview(journal); }

void frmAccCashBook::LoadCashBookJournal()
{
    m_editing.reset();
    const std::optional<qint64> id = startReload();
    showTotals();
    if (!id) return;
    const auto stored = CashBook::load(db(), *id);
    if (stored) txtCashTransID->setText(QString::number(stored->cashTransId));
    // Each stored line goes through the entry row and its checks again; a
    // line refused there is left out with its message.
    reload(stored ? std::optional(stored->lines) : std::nullopt);
}

}  // namespace qm::ledger
