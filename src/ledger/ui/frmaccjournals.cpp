#include "ledger/ui/frmaccjournals.h"

#include "catalogue/chosensupplier.h"
#include "core/dataenvironment.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "debtors/accountsearch.h"
#include "ledger/chosenledgeraccount.h"
#include "ledger/postingengine.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTableWidget>

namespace qm::ledger {

namespace {

// The grid's columns (widths in twips; 0 hides a column).
constexpr int kColumnTwips[] = {600, 1320, 0, 720, 1080, 0, 3240, 840, 1560, 1560, 0, 0};
constexpr int kColumns = 12;
const QString kPreview = QStringLiteral("cmdAccJournals");

QString number(qint64 v) { return QString::number(v); }

JournalPickers registryPickers()
{
    JournalPickers p;
    p.ledgerAccount = [](const QString& prefix) -> std::optional<int> {
        const auto a = WindowRegistry::instance().openModal(kAccGLSearchFor, LedgerAccountSearch{prefix, false});
        return a ? std::optional<int>(a->accountId) : std::nullopt;
    };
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

}  // namespace

frmAccJournals::frmAccJournals(QWidget* parent)
    : FormWindow(QStringLiteral("frmAccJournals"), QStringLiteral("Post Journals"), parent), m_pickers(registryPickers())
{
    setFixedSize(900, 560);
    // F6, F7 and Esc do nothing in the entry fields; Enter moves on.
    keys()->setCloseOnF7Esc(false);

    txtTransDate = ui::namedEdit(this, QStringLiteral("txtTransDate"));
    txtTransDate->setInputMask(QStringLiteral("99/99/9999"));
    txtPeriodID = ui::namedEdit(this, QStringLiteral("txtPeriodID"));
    ui::lockBox(txtPeriodID);
    cboJNLTypes = new QComboBox(this);
    cboJNLTypes->setObjectName(QStringLiteral("cboJNLTypes"));
    txtAccountNo = ui::namedEdit(this, QStringLiteral("txtAccountNo"));
    txtAccountName = ui::namedEdit(this, QStringLiteral("txtAccountName"));
    ui::lockBox(txtAccountName);
    txtDetails = ui::namedEdit(this, QStringLiteral("txtDetails"), 100);
    txtRef = ui::namedEdit(this, QStringLiteral("txtRef"), 50);
    txtDRAmount = ui::namedEdit(this, QStringLiteral("txtDRAmount"));
    txtCRAmount = ui::namedEdit(this, QStringLiteral("txtCRAmount"));
    txtClaimLine = ui::namedEdit(this, QStringLiteral("txtClaimLine"));
    ui::lockBox(txtClaimLine);
    txtAccountID = ui::hiddenEdit(this, QStringLiteral("txtAccountID"));
    txtRetailDrAccountId = ui::hiddenEdit(this, QStringLiteral("txtRetailDrAccountId"));
    txtRetailCrAccountId = ui::hiddenEdit(this, QStringLiteral("txtRetailCrAccountId"));

    const int y1 = 10, y2 = 40;
    ui::labelled(this, QStringLiteral(" Date"), QStringLiteral("lblDate"), txtTransDate, 8, y1, 50, 90);
    txtPeriodID->setGeometry(156, y1, 30, 21);
    ui::labelled(this, QStringLiteral(" A/Type"), QStringLiteral("lblType"), cboJNLTypes, 190, y1, 50, 60);
    ui::labelled(this, QStringLiteral(" Account"), QStringLiteral("lblAccount"), txtAccountNo, 306, y1, 60, 110);
    txtAccountName->setGeometry(484, y1, 250, 21);
    ui::labelled(this, QStringLiteral(" Line"), QStringLiteral("lblLine"), txtClaimLine, 740, y1, 40, 40);
    ui::labelled(this, QStringLiteral(" Details"), QStringLiteral("lblDetails"), txtDetails, 8, y2, 50, 270);
    ui::labelled(this, QStringLiteral(" Ref"), QStringLiteral("lblRef"), txtRef, 336, y2, 30, 90);
    ui::labelled(this, QStringLiteral(" DR Amount"), QStringLiteral("lblDR"), txtDRAmount, 464, y2, 70, 100);
    ui::labelled(this, QStringLiteral(" CR Amount"), QStringLiteral("lblCR"), txtCRAmount, 672, y2, 70, 100);

    dgClaims = new QTableWidget(0, kColumns, this);
    dgClaims->setObjectName(QStringLiteral("dgClaims"));
    dgClaims->verticalHeader()->hide();
    dgClaims->horizontalHeader()->hide();
    dgClaims->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgClaims->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgClaims->setSelectionMode(QAbstractItemView::SingleSelection);
    dgClaims->setGeometry(8, 72, 884, 380);

    txtJournalID = ui::namedEdit(this, QStringLiteral("txtJournalID"));
    ui::labelled(this, QStringLiteral("Journal No"), QStringLiteral("lblJournalID"), txtJournalID, 8, 460, 70, 90);
    lblIsBalanced = ui::namedLabel(this, QString(), QStringLiteral("lblIsBalanced"), false);
    lblIsBalanced->setGeometry(180, 460, 200, 21);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { SaveJournal(); }},
        {QStringLiteral("&Post (F3)"), QStringLiteral("cmdPost"), [this] { PostJournal(); }},
        {QStringLiteral("&Search (F5)"), QStringLiteral("cmdSearch"), [this] { showUnposted(); }},
        {QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }},
        {QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }},
    });
    m_commands->place(8, 500, 110, 30, 6);

    // The unposted journals and the preview of the one in the list.
    fmeUnPosted = new QFrame(this);
    fmeUnPosted->setObjectName(QStringLiteral("fmeUnPosted"));
    fmeUnPosted->setFrameShape(QFrame::Box);
    fmeUnPosted->setAutoFillBackground(true);
    fmeUnPosted->setGeometry(120, 90, 700, 300);
    dgJNList = new QTableWidget(0, 1, fmeUnPosted);
    dgJNList->setObjectName(QStringLiteral("dgJNList"));
    dgJNList->verticalHeader()->hide();
    dgJNList->setHorizontalHeaderLabels({QStringLiteral("Journal")});
    dgJNList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgJNList->setGeometry(6, 6, 110, 288);
    dgJnlPreview = new QTableView(fmeUnPosted);
    dgJnlPreview->setObjectName(QStringLiteral("dgJnlPreview"));
    dgJnlPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgJnlPreview->setGeometry(122, 6, 572, 288);
    ui::showColumnsAsDates(dgJnlPreview, {2});
    ui::showColumnsAsMoney(dgJnlPreview, {6, 7});
    fmeUnPosted->hide();

    ui::onFocusOut(txtTransDate, [this] { leaveTransDate(); });
    ui::onFocusOut(txtAccountNo, [this] { ResolveJournalAccount(); });
    ui::onFocusOut(txtCRAmount, [this] { AddJournalLine(); });
    ui::onFocusOut(txtJournalID, [this] { LoadJournal(); });
    // F2 in an entry field posts the journal.
    for (QWidget* w : std::initializer_list<QWidget*>{txtTransDate, cboJNLTypes, txtPeriodID, txtAccountNo, txtAccountName, txtDetails,
                                                      txtRef, txtDRAmount, txtCRAmount})
        ui::onKey(w, Qt::Key_F2, [this] { PostJournal(); });
    on(dgClaims, &QTableWidget::cellDoubleClicked, [this] { editCurrentLine(); });
    ui::onKey(dgClaims, Qt::Key_Return, [this] { editCurrentLine(); });
    ui::onKey(dgClaims, Qt::Key_Delete, [this] { deleteCurrentLine(); });
    on(dgJNList, &QTableWidget::currentCellChanged, [this] { previewCurrent(); });
    ui::onFocusIn(dgJNList, [this] { previewCurrent(); });
    on(dgJNList, &QTableWidget::cellDoubleClicked, [this] { chooseFromList(); });
    ui::onKey(dgJNList, Qt::Key_Return, [this] { chooseFromList(); });
    for (QWidget* w : std::initializer_list<QWidget*>{dgJNList, dgJnlPreview}) {
        ui::onKey(w, Qt::Key_Escape, [this] { closeUnposted(); });
        ui::onKey(w, Qt::Key_F7, [this] { closeUnposted(); });
    }

    const auto& b = m_commands->buttons();
    ui::tabOrder({txtTransDate, cboJNLTypes, txtAccountNo, txtDetails, txtRef, txtDRAmount, txtCRAmount, dgClaims, txtJournalID, b[0], b[1],
                  b[2], b[3], b[4]});
    FormatJournalGrid();
}

void frmAccJournals::opened()
{
    FormatJournalGrid();
    txtTransDate->setText(fmt::date(Clock::today()));
    txtTransDate->selectAll();
    cboJNLTypes->clear();
    cboJNLTypes->addItems(JournalStore::lineTypes(db()));
    if (cboJNLTypes->count() > 0) cboJNLTypes->setCurrentIndex(0);
    showAccount();
    txtTransDate->setFocus();
}

void frmAccJournals::FormatJournalGrid() { ui::setColumnTwips(dgClaims, kColumnTwips, ui::ZeroWidth::Hides); }

std::optional<qint64> frmAccJournals::journalNumber() const
{
    bool ok = false;
    const qint64 id = txtJournalID->text().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

void frmAccJournals::showAccount()
{
    txtAccountID->setText(number(m_account.accountId));
    txtRetailDrAccountId->setText(number(m_account.debtorAccountId));
    txtRetailCrAccountId->setText(number(m_account.creditorId));
}

void frmAccJournals::leaveTransDate()
{
    const QDate d = QDate::fromString(txtTransDate->text(), QStringLiteral("dd/MM/yyyy"));
    if (d.isValid()) txtPeriodID->setText(QString::number(GetAccPeriodID(db(), d)));
}

void frmAccJournals::ResolveJournalAccount()
{
    EntryAccount current = m_account;
    current.accountNo = txtAccountNo->text();
    current.accountName = txtAccountName->text();
    const auto resolved = ledger::ResolveJournalAccount(db(), cboJNLTypes->currentText(), txtAccountNo->text(), current, m_pickers);
    if (!resolved) return;
    m_account = *resolved;
    txtAccountNo->setText(m_account.accountNo);
    txtAccountName->setText(m_account.accountName);
    showAccount();
}

void frmAccJournals::AddJournalLine()
{
    JournalLineEntry entry;
    entry.date = txtTransDate->text();
    entry.typeText = cboJNLTypes->currentText();
    entry.account = m_account;
    entry.account.accountNo = txtAccountNo->text();
    entry.details = txtDetails->text();
    entry.ref = txtRef->text();
    entry.debit = txtDRAmount->text();
    entry.credit = txtCRAmount->text();
    const CheckedLine checked = checkJournalLine(db(), entry);
    if (checked.periodId) txtPeriodID->setText(QString::number(*checked.periodId));
    if (!checked.line) return;
    bool editing = false;
    const int claimLine = txtClaimLine->text().toInt(&editing);
    int row = m_lines.size();
    if (editing && claimLine >= 1 && claimLine <= m_lines.size()) {
        row = claimLine - 1;
        m_lines[row] = *checked.line;
    } else {
        m_lines.append(*checked.line);
        dgClaims->setRowCount(m_lines.size());
    }
    m_lines[row].lineNo = row + 1;
    fillGridRow(row);
    ClearJournalLine();
    ShowJournalBalance();
}

void frmAccJournals::fillGridRow(int row)
{
    const JournalLine& l = m_lines.at(row);
    const QStringList cells{QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0')),
                            fmt::date(l.date),
                            QString::number(l.periodId),
                            journalLineTypeText(l.type),
                            l.accountNo,
                            number(l.accountId),
                            l.details,
                            l.ref,
                            fmt::money(l.debit),
                            fmt::money(l.credit),
                            number(l.debtorAccountId),
                            number(l.creditorId)};
    for (int c = 0; c < kColumns; ++c) dgClaims->setItem(row, c, new QTableWidgetItem(cells[c]));
    // A reloaded line's number carries its branch in front: shown whole.
    ui::widenToContents(dgClaims, 4);
}

void frmAccJournals::renumber()
{
    dgClaims->setRowCount(m_lines.size());
    for (int r = 0; r < m_lines.size(); ++r) {
        m_lines[r].lineNo = r + 1;
        fillGridRow(r);
    }
}

void frmAccJournals::ClearJournalLine()
{
    txtTransDate->selectAll();
    txtAccountNo->clear();
    m_account.accountId = 0;
    m_account.debtorAccountId = 0;
    m_account.creditorId = 0;
    showAccount();
    txtDetails->selectAll();
    txtRef->selectAll();
    txtDRAmount->clear();
    txtCRAmount->clear();
    txtClaimLine->clear();
    txtCRAmount->setReadOnly(false);
    QPalette p = txtCRAmount->palette();
    p.setColor(QPalette::Base, Qt::white);
    txtCRAmount->setPalette(p);
    txtTransDate->setFocus();
}

bool frmAccJournals::ShowJournalBalance()
{
    const bool balanced = journalBalances(m_lines);
    lblIsBalanced->setText(balanced ? QStringLiteral("Balanced") : QStringLiteral("Not Balanced"));
    lblIsBalanced->setStyleSheet(balanced ? QStringLiteral("color: green") : QStringLiteral("color: red"));
    return balanced;
}

void frmAccJournals::editCurrentLine()
{
    const int row = dgClaims->currentRow();
    if (row < 0 || row >= m_lines.size()) return;
    const JournalLine& l = m_lines.at(row);
    txtClaimLine->setText(QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0')));
    txtTransDate->setText(fmt::date(l.date));
    txtPeriodID->setText(QString::number(l.periodId));
    cboJNLTypes->setCurrentText(journalLineTypeText(l.type));
    txtAccountNo->setText(l.accountNo);
    m_account.accountId = l.accountId;
    m_account.debtorAccountId = l.debtorAccountId;
    m_account.creditorId = l.creditorId;
    m_account.accountNo = l.accountNo;
    showAccount();
    txtDetails->setText(l.details);
    txtRef->setText(l.ref);
    txtDRAmount->setText(fmt::money(l.debit));
    txtCRAmount->setText(fmt::money(l.credit));
}

void frmAccJournals::deleteCurrentLine()
{
    const int row = dgClaims->currentRow();
    if (row < 0 || row >= m_lines.size()) return;
    // Delete on the first line takes every line.
    if (row == 0) m_lines.clear();
    else m_lines.removeAt(row);
    renumber();
    txtAccountNo->setFocus();
}

void frmAccJournals::cancel()
{
    ClearJournalLine();
    txtDetails->clear();
    txtRef->clear();
    txtTransDate->setText(fmt::date(Clock::today()));
    txtTransDate->selectAll();
    m_lines.clear();
    dgClaims->setRowCount(0);
    txtJournalID->clear();
    lblIsBalanced->clear();
}

void frmAccJournals::SaveJournal()
{
    const JournalStore::SaveOutcome saved = JournalStore::save(db(), journalNumber(), m_lines, JournalWriter::current());
    switch (saved.result) {
    case JournalStore::SaveResult::NotBalanced:
        ShowJournalBalance();
        txtAccountNo->setFocus();
        return;
    case JournalStore::SaveResult::Saved: break;
    default: return;
    }
    txtJournalID->setText(QString::number(saved.journalId));
    if (askYesNo(QStringLiteral("Journal saved successfully.\rDo you want to post the journals"), QStringLiteral("Journal Creation")))
        PostJournal();
}

void frmAccJournals::PostJournal()
{
    if (JournalStore::post(db(), journalNumber(), m_lines, JournalWriter::current()) != JournalStore::PostResult::Posted) return;
    cancel();
    msgBox(QStringLiteral("Journal posted successfully"), QStringLiteral("GL Journals"), MsgIcon::Information);
}

void frmAccJournals::showUnposted()
{
    dgJNList->setRowCount(0);
    dgJnlPreview->setModel(nullptr);
    const QVector<qint64> ids = JournalStore::unposted(db());
    ui::showNumberList(dgJNList, ids);
    fmeUnPosted->show();
    fmeUnPosted->raise();
    dgJNList->setFocus();
}

void frmAccJournals::previewCurrent()
{
    const std::optional<qint64> id = ui::currentNumber(dgJNList);
    if (!id) return;
    dgJnlPreview->setModel(nullptr);
    JournalStore::openPreview(*id);
    dgJnlPreview->setModel(DataEnvironment::instance().recordset(kPreview));
    ui::setHeadings(dgJnlPreview, {QStringLiteral("Journal"), QStringLiteral("Line"), QStringLiteral("Date"), QStringLiteral("Period"),
                                   QStringLiteral("Account No"), QStringLiteral("Details"), QStringLiteral("Debit"), QStringLiteral("Credit")});
    dgJnlPreview->resizeColumnsToContents();
}

void frmAccJournals::chooseFromList()
{
    const std::optional<qint64> id = ui::currentNumber(dgJNList);
    if (!id) {
        txtJournalID->clear();
        msgBox(QStringLiteral("Invalid journal selected"), QStringLiteral("Journal posting Error"), MsgIcon::Warning);
        return;
    }
    txtJournalID->setText(QString::number(*id));
    LoadJournal();
    fmeUnPosted->hide();
}

void frmAccJournals::closeUnposted()
{
    fmeUnPosted->hide();
    txtJournalID->clear();
    LoadJournal();
}

void frmAccJournals::LoadJournal()
{
    m_lines.clear();
    dgClaims->setRowCount(0);
    const std::optional<qint64> id = journalNumber();
    if (!id) return;
    const auto stored = JournalStore::load(db(), *id);
    if (!stored) {
        txtJournalID->clear();
        return;
    }
    for (const JournalLine& l : *stored) {
        txtClaimLine->clear();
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
        AddJournalLine();
    }
}

}  // namespace qm::ledger
