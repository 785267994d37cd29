/*
 * Builds the boxes, lines grid and unposted list that the journal windows share, and moves a
 * journal line between them. What is typed leaves through typedEntry(), is held in m_lines and
 * reaches the grid as text through showLine(), so row r of dgClaims must stand for m_lines[r]. A
 * stored journal takes the same road: startReload() empties the lines, then reload() puts each
 * stored line into the boxes and calls addLine(). The number in txtJournalID links the unposted
 * list with loadJournal(), so it is set or emptied before that call.
 */
#include "ledger/ui/journalwindow.h"

#include "catalogue/chosensupplier.h"
#include "core/dataenvironment.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/datebox.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "debtors/accountsearch.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTableWidget>

namespace qm::ledger {

namespace {

// The record set both previews open.
const QString kPreview = QStringLiteral("cmdAccJournals");

}  // namespace

// Each picker passes the typed prefix to a modal pick list and cuts the answer down to one id: the
// debtor's accountId or the supplier's code. No answer becomes nullopt, which a caller can tell
// from an id of 0.
JournalPickers registryPickers()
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

// The handlers reach the window's own steps through lambdas that run on later events; calling one
// of those pure virtual steps directly in here would fail, as the derived part does not exist yet.
// The shape is copied, but its columns are a span that owns nothing, so the array behind them must
// outlive the window.
JournalWindow::JournalWindow(const QString& name, const QString& caption, JournalPickers pickers, const Shape& shape, QWidget* parent)
    : CaptureWindow(name, caption, parent), m_pickers(std::move(pickers)), m_shape(shape)
{
    // F6, F7 and Esc do nothing in the entry fields; Enter moves on.
    keys()->setCloseOnF7Esc(false);

    txtClaimLine = ui::namedEdit(this, QStringLiteral("txtClaimLine"));
    ui::lockBox(txtClaimLine);
    // The line's date, typed as every date box takes one.
    txtTransDate = ui::namedDateEdit(this, QStringLiteral("txtTransDate"));
    txtPeriodID = ui::namedEdit(this, QStringLiteral("txtPeriodID"));
    cboJNLTypes = new QComboBox(this);
    cboJNLTypes->setObjectName(QStringLiteral("cboJNLTypes"));
    txtAccountNo = ui::namedEdit(this, QStringLiteral("txtAccountNo"), shape.accountLength);
    txtDetails = ui::namedEdit(this, QStringLiteral("txtDetails"), 100);
    txtRef = ui::namedEdit(this, QStringLiteral("txtRef"), shape.refLength);
    txtDRAmount = ui::namedEdit(this, QStringLiteral("txtDRAmount"), shape.amountLength);
    txtCRAmount = ui::namedEdit(this, QStringLiteral("txtCRAmount"), shape.amountLength);
    txtAccountID = ui::hiddenEdit(this, QStringLiteral("txtAccountID"));
    txtRetailDrAccountId = ui::hiddenEdit(this, QStringLiteral("txtRetailDrAccountId"));
    txtRetailCrAccountId = ui::hiddenEdit(this, QStringLiteral("txtRetailCrAccountId"));
    txtJournalID = ui::namedEdit(this, QStringLiteral("txtJournalID"));

    // The grid's columns are made in the order of shape.columns, so grid column c always shows
    // shape.columns[c]; showLine() counts on that.
    std::vector<int> twips;
    for (const Column& c : shape.columns) twips.push_back(c.twips);
    dgClaims = new QTableWidget(0, int(twips.size()), this);
    dgClaims->setObjectName(QStringLiteral("dgClaims"));
    // The columns before the grid's labels are tied to them, so the window
    // is as wide as the columns shown.
    ui::setColumnTwips(dgClaims, twips, ui::ZeroWidth::Hides);
    if (shape.stretchedColumn >= 0) ui::stretchColumn(dgClaims, shape.stretchedColumn);

    // The unposted journals and the preview of the one in the list, shown
    // over the lines.
    fmeUnPosted = new QFrame(this);
    fmeUnPosted->setObjectName(QStringLiteral("fmeUnPosted"));
    fmeUnPosted->setFrameShape(QFrame::Box);
    // The frame lies over the lines grid, which would show through without a filled background.
    fmeUnPosted->setAutoFillBackground(true);
    dgJNList = new QTableWidget(0, 1, fmeUnPosted);
    dgJNList->setObjectName(QStringLiteral("dgJNList"));
    dgJNList->verticalHeader()->hide();
    if (shape.listHeading.isEmpty()) dgJNList->horizontalHeader()->hide();
    else dgJNList->setHorizontalHeaderLabels({shape.listHeading});
    dgJNList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgJNList->setFixedWidth(shape.listWidth);
    dgJnlPreview = new QTableView(fmeUnPosted);
    dgJnlPreview->setObjectName(QStringLiteral("dgJnlPreview"));
    dgJnlPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* list = new QHBoxLayout(fmeUnPosted);
    list->setContentsMargins(6, 6, 6, 6);
    list->addWidget(dgJNList);
    list->addWidget(dgJnlPreview, 1);
    fmeUnPosted->hide();

    // Leaving the date only fills in the period and cannot refuse. The account and credit boxes
    // hand back a ui::Leave, so their steps can.
    ui::onFocusOut(txtTransDate, [this] { leaveTransDate(); });
    ui::onLeaving(txtAccountNo, [this] { return resolveAccount(); });
    ui::onLeaving(txtCRAmount, [this] { return addLine(); });
    on(dgClaims, &QTableWidget::cellDoubleClicked, [this] { editCurrentLine(); });
    ui::onKey(dgClaims, Qt::Key_Return, [this] { editCurrentLine(); });
    ui::onKey(dgClaims, Qt::Key_Delete, [this] { deleteCurrentLine(); });
    on(dgJNList, &QTableWidget::currentCellChanged, [this] { previewCurrent(); });
    // A list whose current row has not changed sends no currentCellChanged, so gaining the focus
    // previews as well.
    ui::onFocusIn(dgJNList, [this] { previewCurrent(); });
    on(dgJNList, &QTableWidget::cellDoubleClicked, [this] { chooseFromList(); });
    ui::onKey(dgJNList, Qt::Key_Return, [this] { chooseFromList(); });
    // Either of the two can hold the focus while the frame shows, so both need the closing keys.
    for (QWidget* w : std::initializer_list<QWidget*>{dgJNList, dgJnlPreview}) {
        ui::onCommandKey(w, Qt::Key_Escape, [this] { closeUnposted(); }, ui::Gate::Abandons);
        ui::onCommandKey(w, Qt::Key_F7, [this] { closeUnposted(); }, ui::Gate::Abandons);
    }
}

void JournalWindow::addJournalKeys(std::function<void()> save, std::function<void()> cancel)
{
    m_commands = addKeys({{QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), std::move(save)},
                          {QStringLiteral("&Post (F3)"), QStringLiteral("cmdPost"), [this] { post(); }},
                          {QStringLiteral("&Search (F5)"), QStringLiteral("cmdSearch"), [this] { showUnposted(); }},
                          ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), std::move(cancel)}),
                          ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }})},
                         nullptr, QSize(110, 30));
}

void JournalWindow::postOnF2(std::initializer_list<QWidget*> boxes)
{
    for (QWidget* w : boxes) ui::onCommandKey(w, Qt::Key_F2, [this] { post(); });
}

// The types are cleared before they are added, so a second call does not list them twice. With no
// types on file the box stays without a choice.
void JournalWindow::startEntry()
{
    txtTransDate->setDate(Clock::today());
    txtTransDate->selectAll();
    cboJNLTypes->clear();
    cboJNLTypes->addItems(JournalStore::lineTypes(db()));
    if (cboJNLTypes->count() > 0) cboJNLTypes->setCurrentIndex(0);
}

// A date that gives no period leaves the period box as it was.
void JournalWindow::leaveTransDate()
{
    if (const std::optional<int> period = periodOfTypedDate(db(), txtTransDate->text())) txtPeriodID->setText(QString::number(*period));
}

// The ids come from m_account, as last set, but the account number comes from the box, so a number
// typed since then goes out as typed.
JournalLineEntry JournalWindow::typedEntry() const
{
    JournalLineEntry e{txtTransDate->text(), cboJNLTypes->currentText(), m_account, txtDetails->text(),
                       txtRef->text(),       txtDRAmount->text(),         txtCRAmount->text()};
    e.account.accountNo = txtAccountNo->text();
    return e;
}

// Only the boxes that clearEntryBoxes() empties are tested. Details and reference stay filled
// after a line is added, so text in them is no sign of a new line: with "Rent" left in the details
// and the other three empty, nothing is added and the command goes on.
bool JournalWindow::takeLineInEntry()
{
    const bool typed = !txtAccountNo->text().trimmed().isEmpty() || !txtDRAmount->text().trimmed().isEmpty()
                       || !txtCRAmount->text().trimmed().isEmpty();
    return !typed || addLine() == ui::Leave::Taken;
}

void JournalWindow::showEntry(const JournalLineEntry& e, int periodId, bool ledgerIds)
{
    // An unreadable date leaves the date box as it stands.
    if (const std::optional<QDate> d = fmt::readDate(e.date)) txtTransDate->setDate(*d);
    txtPeriodID->setText(QString::number(periodId));
    cboJNLTypes->setCurrentText(e.typeText);
    txtAccountNo->setText(e.account.accountNo);
    m_account.accountId = e.account.accountId;
    m_account.accountNo = e.account.accountNo;
    if (ledgerIds) {
        m_account.debtorAccountId = e.account.debtorAccountId;
        m_account.creditorId = e.account.creditorId;
    }
    // The hidden boxes are filled from m_account, so this comes after its ids are set.
    showAccount();
    txtDetails->setText(e.details);
    txtRef->setText(e.ref);
    txtDRAmount->setText(e.debit);
    txtCRAmount->setText(e.credit);
}

void JournalWindow::showAccount()
{
    txtAccountID->setText(QString::number(m_account.accountId));
    txtRetailDrAccountId->setText(QString::number(m_account.debtorAccountId));
    txtRetailCrAccountId->setText(QString::number(m_account.creditorId));
}

void JournalWindow::clearEntryBoxes(const EntryAccount& account)
{
    txtTransDate->selectAll();
    txtAccountNo->clear();
    // The account is replaced before showAccount() reads it; the other way round the hidden boxes
    // would keep the last line's ids.
    m_account = account;
    showAccount();
    txtDetails->selectAll();
    txtRef->selectAll();
    txtDRAmount->clear();
    txtCRAmount->clear();
    txtClaimLine->clear();
}

// The row must be an index of m_lines. The line number is made from the row and not from the line,
// so once a line is taken out the rows behind it must be drawn again.
QString JournalWindow::cellText(int row, Cell cell) const
{
    const JournalLine& l = m_lines.at(row);
    switch (cell) {
    case Cell::Number: return journalLineNumberText(row);
    case Cell::Date: return fmt::date(l.date);
    case Cell::Period: return QString::number(l.periodId);
    case Cell::Type: return journalLineTypeText(l.type);
    case Cell::AccountNo: return l.accountNo;
    case Cell::AccountId: return QString::number(l.accountId);
    case Cell::LedgerId: return QString::number(journalLineLedgerId(l));
    case Cell::Details: return l.details;
    case Cell::Ref: return l.ref;
    case Cell::Debit: return fmt::money(l.debit);
    case Cell::Credit: return fmt::money(l.credit);
    case Cell::DebtorId: return QString::number(l.debtorAccountId);
    case Cell::CreditorId: return QString::number(l.creditorId);
    }
    return {};
}

void JournalWindow::showLine(int row)
{
    for (int c = 0; c < int(m_shape.columns.size()); ++c) {
        auto* item = new QTableWidgetItem(cellText(row, m_shape.columns[c].cell));
        // With rightAlignedFrom 7 and nine columns, columns 7 and 8 go right and 0 to 6 keep their
        // alignment. The test for -1 comes first because every column is >= -1.
        if (m_shape.rightAlignedFrom >= 0 && c >= m_shape.rightAlignedFrom) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The grid owns the item and deletes the one it replaces, so a row can be shown again at
        // will.
        dgClaims->setItem(row, c, item);
    }
    if (m_shape.widenedColumn >= 0) ui::widenToContents(dgClaims, m_shape.widenedColumn);
}

void JournalWindow::showLines()
{
    // Sets the rows showLine() needs to exist and drops those beyond the last line.
    dgClaims->setRowCount(int(m_lines.size()));
    for (int r = 0; r < m_lines.size(); ++r) showLine(r);
}

// clearLine() may keep the details and reference for a next line, as clearEntryBoxes() does, so
// both are emptied here after it.
void JournalWindow::clearJournal(const std::function<void()>& clearLine)
{
    clearLine();
    txtDetails->clear();
    txtRef->clear();
    txtTransDate->setDate(Clock::today());
    txtTransDate->selectAll();
    m_lines.clear();
    dgClaims->setRowCount(0);
    txtJournalID->clear();
}

std::optional<qint64> JournalWindow::startReload()
{
    m_lines.clear();
    dgClaims->setRowCount(0);
    return journalNumber();
}

// Removes no lines itself, so startReload() has to run first. A journal stored without lines
// differs from no journal: an empty vector adds nothing and leaves the number, nullopt empties it.
void JournalWindow::reload(const std::optional<QVector<JournalLine>>& stored)
{
    if (!stored) {
        txtJournalID->clear();
        return;
    }
    for (const JournalLine& l : *stored) {
        txtClaimLine->clear();
        // The period shown is the stored one, not one worked out again from the date.
        showEntry(journalLineEntry(l), l.periodId, true);
        addLine();
    }
}

void JournalWindow::showUnposted()
{
    dgJNList->setRowCount(0);
    dgJnlPreview->setModel(nullptr);
    ui::showNumberList(dgJNList, unpostedJournals());
    fmeUnPosted->show();
    fmeUnPosted->raise();
    // The focus comes last, as its arrival previews the current journal and the list must be
    // filled by then.
    dgJNList->setFocus();
}

// The current number is read before the list is refilled. If 18 is current in 12, 15, 18 and 12
// gets posted, the new list is 15, 18 and row 1 is made current; if 18 itself is posted, indexOf
// gives -1 and no row is looked for.
void JournalWindow::refreshUnposted()
{
    if (fmeUnPosted->isHidden()) return;
    const std::optional<qint64> current = ui::currentNumber(dgJNList);
    dgJnlPreview->setModel(nullptr);
    const QVector<qint64> ids = unpostedJournals();
    ui::showNumberList(dgJNList, ids);
    // The journal in view stays current while it is still unposted.
    if (const qsizetype row = current ? ids.indexOf(*current) : -1; row > 0) dgJNList->setCurrentCell(int(row), 0);
    // The preview was dropped above, and a current cell that did not move sends no signal to fill
    // it again.
    previewCurrent();
}

void JournalWindow::previewCurrent()
{
    const std::optional<qint64> id = ui::currentNumber(dgJNList);
    if (!id) return;
    // The view lets go of its model before openPreview() opens the record set anew, and takes it
    // back afterwards.
    dgJnlPreview->setModel(nullptr);
    openPreview(*id);
    dgJnlPreview->setModel(DataEnvironment::instance().recordset(kPreview));
    // Without headings of the window's own the columns are not resized either.
    if (m_previewHeadings.isEmpty()) return;
    ui::setHeadings(dgJnlPreview, m_previewHeadings);
    dgJnlPreview->resizeColumnsToContents();
}

// The number goes into its box before loadJournal(), which reads it there. With no journal current
// the box is emptied and the list stays open.
void JournalWindow::chooseFromList()
{
    const std::optional<qint64> id = ui::currentNumber(dgJNList);
    if (!id) {
        txtJournalID->clear();
        msgBox(QStringLiteral("Invalid journal selected"), QStringLiteral("Journal posting Error"), MsgIcon::Warning);
        return;
    }
    txtJournalID->setText(QString::number(*id));
    loadJournal();
    fmeUnPosted->hide();
}

// The number is emptied first, so loadJournal() runs without the journal chosen before.
void JournalWindow::closeUnposted()
{
    fmeUnPosted->hide();
    txtJournalID->clear();
    loadJournal();
}

}  // namespace qm::ledger
