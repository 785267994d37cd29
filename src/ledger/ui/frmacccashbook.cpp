#include "ledger/ui/frmacccashbook.h"

#include "catalogue/chosensupplier.h"
#include "core/apperror.h"
#include "core/dataenvironment.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "debtors/accountsearch.h"
#include "ledger/postingengine.h"

#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTableWidget>

namespace qm::ledger {

namespace {

// The lines grid's columns (widths in twips; 0 hides a column).
constexpr int kCashGridTwips[] = {480, 1320, 0, 720, 1080, 0, 0, 2520, 1080, 1560, 1560};
constexpr int kCashGridColumns = 11;
const QString kCashPreview = QStringLiteral("cmdAccJournals");

QString cashLineNumber(int row) { return QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0')); }

JournalPickers cashBookPickers()
{
    JournalPickers p;
    p.debtor = [](const QString& prefix) -> std::optional<int> {
        const auto d = WindowRegistry::instance().openModal(debtors::kDebtorNames, debtors::DebtorSearch{prefix});
        return d ? std::optional<int>(d->accountId) : std::nullopt;
    };
    p.supplier = [](const QString& prefix) -> std::optional<int> {
        const auto s = WindowRegistry::instance().openModal(catalogue::kSupplierNames, catalogue::SupplierSearch{prefix});
        return s ? std::optional<int>(s->code) : std::nullopt;
    };
    return p;
}

void lockAmount(QLineEdit* edit, bool locked)
{
    edit->setReadOnly(locked);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, locked ? p.color(QPalette::Button) : QColor(Qt::white));
    edit->setPalette(p);
}

}  // namespace

frmAccCashBook::frmAccCashBook(QWidget* parent)
    : FormWindow(QStringLiteral("frmAccCashBook"), QStringLiteral("Cashbook"), parent), m_pickers(cashBookPickers())
{
    setMaximisable(false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(720, 560);
    // F6, F7 and Esc do nothing in the entry fields; Enter moves on.
    keys()->setCloseOnF7Esc(false);

    // The header: the cash-book account, its balance, the mode and the rate.
    txtCashAccNo = ui::namedEdit(this, QStringLiteral("txtCashAccNo"));
    ui::lockBox(txtCashAccNo);
    txtCashAccNo->setFocusPolicy(Qt::NoFocus);
    ui::labelled(this, QStringLiteral("Cash Book"), QStringLiteral("lblCashAccNo"), txtCashAccNo, 8, 10, 70, 90);
    lblCashBook = ui::namedLabel(this, QString(), QStringLiteral("lblCashBook"), false);
    lblCashBook->setGeometry(178, 10, 240, 21);
    txtCashBalance = ui::namedEdit(this, QStringLiteral("txtCashBalance"));
    ui::lockBox(txtCashBalance);
    txtCashBalance->setAlignment(Qt::AlignRight);
    txtCashBalance->setEnabled(false);
    ui::labelled(this, QStringLiteral("Balance"), QStringLiteral("lblCashBalance"), txtCashBalance, 420, 10, 60, 130);
    cboProcess = new QComboBox(this);
    cboProcess->setObjectName(QStringLiteral("cboProcess"));
    ui::labelled(this, QStringLiteral("Process"), QStringLiteral("lblProcess"), cboProcess, 8, 38, 70, 110);
    txtTenderExchange = ui::namedEdit(this, QStringLiteral("txtTenderExchange"));
    txtTenderExchange->setAlignment(Qt::AlignRight);
    txtTenderExchange->setFocusPolicy(Qt::ClickFocus);
    {
        QPalette p = txtTenderExchange->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        p.setColor(QPalette::Text, Qt::red);
        txtTenderExchange->setPalette(p);
    }
    ui::labelled(this, QStringLiteral("Exchange Rate"), QStringLiteral("lblTenderExchange"), txtTenderExchange, 420, 38, 90, 100);
    txtCashAccID = ui::hiddenEdit(this, QStringLiteral("txtCashAccID"));
    txtContraCashAccount = ui::hiddenEdit(this, QStringLiteral("txtContraCashAccount"));
    txtJournalID = ui::hiddenEdit(this, QStringLiteral("txtJournalID"));
    txtCashTransID = ui::hiddenEdit(this, QStringLiteral("txtCashTransID"));

    // The entry row; its captions are the headings of the grid below it.
    txtClaimLine = ui::namedEdit(this, QStringLiteral("txtClaimLine"));
    ui::lockBox(txtClaimLine);
    txtClaimLine->setFocusPolicy(Qt::NoFocus);
    txtTransDate = ui::namedEdit(this, QStringLiteral("txtTransDate"));
    txtTransDate->setInputMask(QStringLiteral("99/99/9999"));
    cboJNLTypes = new QComboBox(this);
    cboJNLTypes->setObjectName(QStringLiteral("cboJNLTypes"));
    txtAccountNo = ui::namedEdit(this, QStringLiteral("txtAccountNo"), 20);
    txtDetails = ui::namedEdit(this, QStringLiteral("txtDetails"), 100);
    txtRef = ui::namedEdit(this, QStringLiteral("txtRef"), 15);
    txtDRAmount = ui::namedEdit(this, QStringLiteral("txtDRAmount"), 25);
    txtDRAmount->setAlignment(Qt::AlignRight);
    txtCRAmount = ui::namedEdit(this, QStringLiteral("txtCRAmount"), 25);
    txtCRAmount->setAlignment(Qt::AlignRight);
    txtPeriodID = ui::hiddenEdit(this, QStringLiteral("txtPeriodID"));
    txtPeriodID->setMaxLength(2);
    txtAccountID = ui::hiddenEdit(this, QStringLiteral("txtAccountID"));
    txtRetailDrAccountId = ui::hiddenEdit(this, QStringLiteral("txtRetailDrAccountId"));
    txtRetailCrAccountId = ui::hiddenEdit(this, QStringLiteral("txtRetailCrAccountId"));

    // Each field over its grid column (the column 1 px narrower than its field).
    struct Entry {
        QWidget* field;
        const char* caption;
        const char* label;
        int twips;
    };
    const Entry entries[] = {{txtClaimLine, " Line", "lblLine", 480},       {txtTransDate, " Date", "lblDate", 1320},
                             {cboJNLTypes, " A/Type", "lblType", 720},      {txtAccountNo, " Account", "lblAccount", 1080},
                             {txtDetails, " Details", "lblDetails", 2520},  {txtRef, " Ref", "lblRef", 1080},
                             {txtDRAmount, "Receipt ", "lblReceipt", 1560}, {txtCRAmount, "Payment ", "lblPayment", 1560}};
    int x = 8;
    for (const Entry& e : entries) {
        const int w = ui::fromTwips(e.twips) + 1;
        QLabel* l = ui::namedLabel(this, QString::fromLatin1(e.caption), QString::fromLatin1(e.label), false);
        l->setGeometry(x, 70, w, 18);
        e.field->setGeometry(x, 88, w, 21);
        x += w;
    }

    dgClaims = new QTableWidget(0, kCashGridColumns, this);
    dgClaims->setObjectName(QStringLiteral("dgClaims"));
    dgClaims->verticalHeader()->hide();
    dgClaims->horizontalHeader()->hide();
    dgClaims->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgClaims->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgClaims->setSelectionMode(QAbstractItemView::SingleSelection);
    dgClaims->setGeometry(8, 112, 704, 330);

    txtDRTotAmount = ui::namedEdit(this, QStringLiteral("txtDRTotAmount"));
    txtCRTotAmount = ui::namedEdit(this, QStringLiteral("txtCRTotAmount"));
    for (QLineEdit* total : {txtDRTotAmount, txtCRTotAmount}) {
        ui::lockBox(total);
        total->setFocusPolicy(Qt::NoFocus);
        total->setAlignment(Qt::AlignRight);
        total->setEnabled(false);
        total->setText(QStringLiteral("0.00"));
    }
    txtDRTotAmount->setGeometry(x - 2 * (ui::fromTwips(1560) + 1), 448, ui::fromTwips(1560) + 1, 21);
    txtCRTotAmount->setGeometry(x - (ui::fromTwips(1560) + 1), 448, ui::fromTwips(1560) + 1, 21);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { SaveCashBookJournal(); }},
        {QStringLiteral("&Post (F3)"), QStringLiteral("cmdPost"), [this] { PostCashBookJournal(); }},
        {QStringLiteral("&Search (F5)"), QStringLiteral("cmdSearch"), [this] { ListUnpostedCashJournals(); }},
        {QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }},
        {QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }},
    });
    m_commands->place(8, 500, 110, 30, 8);

    // The unposted cash journals and the preview of the one in the list.
    fmeUnPosted = new QFrame(this);
    fmeUnPosted->setObjectName(QStringLiteral("fmeUnPosted"));
    fmeUnPosted->setFrameShape(QFrame::Box);
    fmeUnPosted->setAutoFillBackground(true);
    fmeUnPosted->setGeometry(40, 130, 640, 300);
    dgJNList = new QTableWidget(0, 1, fmeUnPosted);
    dgJNList->setObjectName(QStringLiteral("dgJNList"));
    dgJNList->verticalHeader()->hide();
    dgJNList->horizontalHeader()->hide();
    dgJNList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgJNList->setGeometry(6, 6, 100, 288);
    dgJnlPreview = new QTableView(fmeUnPosted);
    dgJnlPreview->setObjectName(QStringLiteral("dgJnlPreview"));
    dgJnlPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgJnlPreview->setGeometry(112, 6, 522, 288);
    fmeUnPosted->hide();

    ui::onFocusOut(cboProcess, [this] { applyMode(); });
    ui::onFocusOut(txtTransDate, [this] { leaveTransDate(); });
    ui::onFocusOut(txtAccountNo, [this] { ResolveAccount(); });
    ui::onFocusOut(txtCRAmount, [this] { AddCashBookLine(); });
    // F2 in an entry field posts the journal.
    for (QWidget* w : std::initializer_list<QWidget*>{cboProcess, txtTransDate, cboJNLTypes, txtAccountNo, txtDetails, txtRef, txtDRAmount,
                                                      txtCRAmount, txtPeriodID})
        ui::onKey(w, Qt::Key_F2, [this] { PostCashBookJournal(); });
    on(dgClaims, &QTableWidget::cellDoubleClicked, [this] { editCurrentLine(); });
    ui::onKey(dgClaims, Qt::Key_Return, [this] { editCurrentLine(); });
    ui::onKey(dgClaims, Qt::Key_Delete, [this] { deleteCurrentLine(); });
    on(dgJNList, &QTableWidget::currentCellChanged, [this] { PreviewCashJournal(); });
    ui::onFocusIn(dgJNList, [this] { PreviewCashJournal(); });
    on(dgJNList, &QTableWidget::cellDoubleClicked, [this] { chooseFromList(); });
    ui::onKey(dgJNList, Qt::Key_Return, [this] { chooseFromList(); });
    for (QWidget* w : std::initializer_list<QWidget*>{dgJNList, dgJnlPreview}) {
        ui::onKey(w, Qt::Key_Escape, [this] { closeUnposted(); });
        ui::onKey(w, Qt::Key_F7, [this] { closeUnposted(); });
    }

    const auto& b = m_commands->buttons();
    ui::tabOrder({cboProcess, txtTransDate, cboJNLTypes, txtAccountNo, txtDetails, txtRef, txtDRAmount, txtCRAmount, b[0], b[1], b[2], b[3],
                  b[4], dgClaims});
    FormatLinesGrid();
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
    FormatLinesGrid();
    txtTransDate->setText(fmt::date(Clock::today()));
    txtTransDate->selectAll();
    cboJNLTypes->clear();
    cboJNLTypes->addItems(JournalStore::lineTypes(db()));
    if (cboJNLTypes->count() > 0) cboJNLTypes->setCurrentIndex(0);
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

void frmAccCashBook::FormatLinesGrid() { ui::setColumnTwips(dgClaims, kCashGridTwips, ui::ZeroWidth::Hides); }

std::optional<qint64> frmAccCashBook::journalNumber() const
{
    bool ok = false;
    const qint64 id = txtJournalID->text().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

void frmAccCashBook::showAccount()
{
    txtAccountID->setText(QString::number(m_account.accountId));
    txtRetailDrAccountId->setText(QString::number(m_account.debtorAccountId));
    txtRetailCrAccountId->setText(QString::number(m_account.creditorId));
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

void frmAccCashBook::leaveTransDate()
{
    const QDate d = QDate::fromString(txtTransDate->text(), QStringLiteral("dd/MM/yyyy"));
    if (d.isValid()) txtPeriodID->setText(QString::number(GetAccPeriodID(db(), d)));
}

void frmAccCashBook::ResolveAccount()
{
    EntryAccount current = m_account;
    current.accountNo = txtAccountNo->text();
    const auto resolved =
        CashBook::resolveAccount(db(), m_opening.accountId, cboJNLTypes->currentText(), txtAccountNo->text(), current, m_pickers);
    if (!resolved) return;
    m_account = *resolved;
    txtAccountNo->setText(m_account.accountNo);
    showAccount();
}

void frmAccCashBook::showTotals()
{
    Money receipts, payments;
    for (int r = 0; r < m_lines.size(); ++r) {
        if (m_editing && *m_editing == r) continue;
        receipts += m_lines.at(r).debit;
        payments += m_lines.at(r).credit;
    }
    txtDRTotAmount->setText(fmt::money(receipts));
    txtCRTotAmount->setText(fmt::money(payments));
}

void frmAccCashBook::AddCashBookLine()
{
    CashBookLineEntry entry;
    entry.date = txtTransDate->text();
    entry.typeText = cboJNLTypes->currentText();
    entry.account = m_account;
    entry.account.accountNo = txtAccountNo->text();
    entry.details = txtDetails->text();
    entry.ref = txtRef->text();
    entry.receipt = txtDRAmount->text();
    entry.payment = txtCRAmount->text();
    // The payments of the other lines (a line taken back is out of them).
    Money payments;
    for (int r = 0; r < m_lines.size(); ++r)
        if (!m_editing || *m_editing != r) payments += m_lines.at(r).credit;
    const CheckedCashBookLine checked = CashBook::checkLine(db(), entry, payments, m_balance);
    if (checked.periodId) txtPeriodID->setText(QString::number(*checked.periodId));
    if (!checked.line) return;
    int row = m_lines.size();
    if (m_editing && *m_editing < m_lines.size()) {
        row = *m_editing;
        m_lines[row] = *checked.line;
    } else {
        m_lines.append(*checked.line);
        dgClaims->setRowCount(m_lines.size());
    }
    m_lines[row].lineNo = row + 1;
    m_editing.reset();
    fillGridRow(row);
    showTotals();
    ClearLineEntry();
}

void frmAccCashBook::fillGridRow(int row)
{
    const JournalLine& l = m_lines.at(row);
    const qint64 ledgerId = l.type == JournalLineType::AR ? l.debtorAccountId : l.type == JournalLineType::AP ? l.creditorId : 0;
    const QStringList cells{cashLineNumber(row),
                            fmt::date(l.date),
                            QString::number(l.periodId),
                            journalLineTypeText(l.type),
                            l.accountNo,
                            QString::number(l.accountId),
                            QString::number(ledgerId),
                            l.details,
                            l.ref,
                            fmt::money(l.debit),
                            fmt::money(l.credit)};
    for (int c = 0; c < kCashGridColumns; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c >= 9) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dgClaims->setItem(row, c, item);
    }
}

void frmAccCashBook::ClearLineEntry()
{
    txtTransDate->selectAll();
    txtPeriodID->selectAll();
    txtAccountNo->clear();
    m_account = EntryAccount{};
    showAccount();
    txtDetails->selectAll();
    txtRef->selectAll();
    txtDRAmount->clear();
    txtCRAmount->clear();
    txtClaimLine->clear();
    m_editing.reset();
    txtTransDate->setFocus();
}

void frmAccCashBook::editCurrentLine()
{
    const int row = dgClaims->currentRow();
    if (row < 0 || row >= m_lines.size()) return;
    const JournalLine& l = m_lines.at(row);
    m_editing = row;
    txtClaimLine->setText(cashLineNumber(row));
    txtTransDate->setText(fmt::date(l.date));
    txtTransDate->selectAll();
    txtPeriodID->setText(QString::number(l.periodId));
    cboJNLTypes->setCurrentText(journalLineTypeText(l.type));
    txtAccountNo->setText(l.accountNo);
    // The ledger account comes back; the debtor or supplier of an "AR" or
    // "AP" line is named again by leaving the account field.
    m_account.accountId = l.accountId;
    m_account.accountNo = l.accountNo;
    showAccount();
    txtDetails->setText(l.details);
    txtRef->setText(l.ref);
    txtDRAmount->setText(fmt::money(l.debit));
    txtCRAmount->setText(fmt::money(l.credit));
    showTotals();
    dgClaims->setCurrentCell(row, 0);
    txtTransDate->setFocus();
}

void frmAccCashBook::deleteCurrentLine()
{
    const int row = dgClaims->currentRow();
    if (row < 0 || row >= m_lines.size()) return;
    m_lines.removeAt(row);
    // The line taken back keeps its own place; when it is the one deleted,
    // the entry row becomes a new line.
    if (m_editing) {
        if (*m_editing == row) m_editing.reset();
        else if (*m_editing > row) m_editing = *m_editing - 1;
    }
    txtClaimLine->setText(m_editing ? cashLineNumber(*m_editing) : QString());
    dgClaims->setRowCount(m_lines.size());
    for (int r = 0; r < m_lines.size(); ++r) {
        m_lines[r].lineNo = r + 1;
        fillGridRow(r);
    }
    showTotals();
    txtAccountNo->setFocus();
}

void frmAccCashBook::cancel()
{
    ClearLineEntry();
    txtDetails->clear();
    txtRef->clear();
    txtTransDate->setText(fmt::date(Clock::today()));
    txtTransDate->selectAll();
    m_lines.clear();
    dgClaims->setRowCount(0);
    txtJournalID->clear();
    txtCashTransID->setText(QStringLiteral("0"));
    showTotals();
    cboProcess->setEnabled(true);
    cboProcess->setFocus();
}

void frmAccCashBook::SaveCashBookJournal()
{
    const CashBook::SaveOutcome saved = CashBook::save(db(), journalNumber(), m_opening.accountId, m_lines, JournalWriter::current());
    if (saved.result != CashBook::SaveResult::Saved) return;
    txtJournalID->setText(QString::number(saved.journalId));
    txtCashTransID->setText(QString::number(saved.cashTransId));
    if (askYesNo(QStringLiteral("Cashbook transactions saved successfully.\rDo you want to post the transactions"), QStringLiteral("Cashbook")))
        PostCashBookJournal();
}

void frmAccCashBook::PostCashBookJournal()
{
    const std::optional<Rate> rate = Rate::parse(txtTenderExchange->text().trimmed());
    if (journalNumber().value_or(0) != 0 && !rate) throw AppError::typeMismatch();
    const CashBook::PostResult posted =
        CashBook::post(db(), journalNumber(), m_opening.accountId, rate.value_or(Rate(1)), m_lines, JournalWriter::current());
    if (posted != CashBook::PostResult::Posted) return;
    cancel();
    // The balance the payments are limited by takes in what was just posted.
    ShowCashBookAccount();
    msgBox(QStringLiteral("Journal posted successfully"), QStringLiteral("GL Journals"), MsgIcon::Information);
}

void frmAccCashBook::ListUnpostedCashJournals()
{
    dgJNList->setRowCount(0);
    dgJnlPreview->setModel(nullptr);
    const QVector<qint64> ids = JournalStore::unpostedCashBook(db());
    ui::showNumberList(dgJNList, ids);
    fmeUnPosted->show();
    fmeUnPosted->raise();
    dgJNList->setFocus();
}

void frmAccCashBook::PreviewCashJournal()
{
    const std::optional<qint64> id = ui::currentNumber(dgJNList);
    if (!id) return;
    dgJnlPreview->setModel(nullptr);
    CashBook::openPreview(*id);
    dgJnlPreview->setModel(DataEnvironment::instance().recordset(kCashPreview));
}

void frmAccCashBook::chooseFromList()
{
    const std::optional<qint64> id = ui::currentNumber(dgJNList);
    if (!id) {
        txtJournalID->clear();
        msgBox(QStringLiteral("Invalid journal selected"), QStringLiteral("Journal posting Error"), MsgIcon::Warning);
        return;
    }
    txtJournalID->setText(QString::number(*id));
    LoadCashBookJournal();
    fmeUnPosted->hide();
}

void frmAccCashBook::closeUnposted()
{
    fmeUnPosted->hide();
    txtJournalID->clear();
    LoadCashBookJournal();
}

void frmAccCashBook::LoadCashBookJournal()
{
    m_lines.clear();
    m_editing.reset();
    dgClaims->setRowCount(0);
    showTotals();
    const std::optional<qint64> id = journalNumber();
    if (!id) return;
    const auto stored = CashBook::load(db(), *id);
    if (!stored) {
        txtJournalID->clear();
        return;
    }
    txtCashTransID->setText(QString::number(stored->cashTransId));
    // Each stored line goes through the entry row and its checks again; a
    // line refused there is left out with its message.
    for (const JournalLine& l : stored->lines) {
        txtClaimLine->clear();
        m_editing.reset();
        txtTransDate->setText(fmt::date(l.date));
        txtPeriodID->setText(QString::number(l.periodId));
        m_account.accountId = l.accountId;
        m_account.debtorAccountId = l.debtorAccountId;
        m_account.creditorId = l.creditorId;
        txtAccountNo->setText(l.accountNo);
        showAccount();
        cboJNLTypes->setCurrentText(journalLineTypeText(l.type));
        txtDetails->setText(l.details);
        txtRef->setText(l.ref);
        txtDRAmount->setText(l.debit.toString(2));
        txtCRAmount->setText(l.credit.toString(2));
        AddCashBookLine();
    }
}

}  // namespace qm::ledger
