/*
 * Edits the accounts, and the side of each, that go with one tender or one transaction type; the
 * kind decides which boxes, grid columns and database functions are used. Leaving the key box
 * loads its lines into the grid. Leaving the account and cost type boxes looks up their ids, and
 * leaving the side box checks the entry and puts it into the grid, so the boxes are meant to be
 * passed in that order. The grid holds the working copy, ids in hidden columns, and save() reads
 * it back. m_editing ties the entry boxes to the grid row being changed, -1 meaning a new line.
 */
#include "ledger/ui/journalsetupwindow.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "ledger/journalsetup.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qm::ledger {

namespace {
bool isZeroOrNotNumber(const QString& t) { return !isNumeric(t) || t.trimmed().toDouble() == 0; }
}  // namespace

JournalSetupWindow::JournalSetupWindow(Kind kind, const QString& name, const QString& caption, QWidget* parent)
    : FormWindow(name, caption, parent), m_kind(kind)
{
    setFixedSize(520, 400);
    int y = 10;
    label(tenders() ? QStringLiteral(" Tender ID") : QStringLiteral(" Trans Type"), QStringLiteral("lblKey"))->setGeometry(8, y, 120, 21);
    m_key = new QComboBox(this);
    m_key->setEditable(true);
    m_key->setObjectName(tenders() ? QStringLiteral("cboTenderType") : QStringLiteral("cboTranType"));
    m_key->setGeometry(132, y, 100, 23);
    m_keyName = ui::namedEdit(this, tenders() ? QStringLiteral("txtTenderName") : QStringLiteral("txtTranDesc"));
    m_keyName->setReadOnly(true);
    m_keyName->setFocusPolicy(Qt::NoFocus);
    m_keyName->setGeometry(240, y, 272, 21);
    y += 30;
    label(tenders() ? QStringLiteral(" Cash Book Account") : QStringLiteral(" Account"), QStringLiteral("lblAccountNo"))
        ->setGeometry(8, y, 120, 21);
    m_accountNo = ui::namedEdit(this, QStringLiteral("txtAccountNo"));
    m_accountNo->setGeometry(132, y, 100, 21);
    m_accountId = ui::namedEdit(this, QStringLiteral("txtAccountID"));
    // 0 stands for no account chosen; acceptEntry() refuses the line while it is there.
    m_accountId->setText(QStringLiteral("0"));
    m_accountId->setFocusPolicy(Qt::NoFocus);
    m_accountId->hide();
    y += 30;
    if (tenders()) {
        label(QStringLiteral(" Cash Book Name"), QStringLiteral("lblCashBookName"))->setGeometry(8, y, 120, 21);
        m_cashBookName = ui::namedEdit(this, QStringLiteral("txtCashBookName"));
        m_cashBookName->setReadOnly(true);
        m_cashBookName->setFocusPolicy(Qt::NoFocus);
        m_cashBookName->setGeometry(132, y, 380, 21);
    } else {
        label(QStringLiteral(" Cost Type"), QStringLiteral("lblCostType"))->setGeometry(8, y, 120, 21);
        m_costType = new QComboBox(this);
        m_costType->setObjectName(QStringLiteral("cboCostType"));
        m_costType->setGeometry(132, y, 200, 23);
        m_costTypeId = ui::namedEdit(this, QStringLiteral("txtCostTypeID"));
        m_costTypeId->setText(QStringLiteral("0"));
        m_costTypeId->setFocusPolicy(Qt::NoFocus);
        m_costTypeId->hide();
    }
    y += 30;
    label(QStringLiteral(" Posting Side"), QStringLiteral("lblPostSide"))->setGeometry(8, y, 120, 21);
    m_side = new QComboBox(this);
    m_side->setObjectName(QStringLiteral("cboPostSide"));
    m_side->addItems({QStringLiteral("DR"), QStringLiteral("CR")});
    m_side->setGeometry(132, y, 70, 23);
    y += 34;

    // Columns 0 and 1 are the account number and its hidden id. For tenders 2 is the account name
    // and 3 the side; for transaction types 2 is the cost type, 3 its hidden id and 4 the side.
    // setRow(), editRow() and save() depend on this order.
    m_grid = new QTableWidget(0, tenders() ? 4 : 5, this);
    m_grid->setObjectName(QStringLiteral("dgSetup"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setColumnHidden(1, true);
    if (!tenders()) m_grid->setColumnHidden(3, true);
    if (tenders()) m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // By now y is 134 (10 + 30 + 30 + 30 + 34), so the grid is 220 high and ends at 354, leaving a
    // gap of 9 above the buttons at 363.
    m_grid->setGeometry(8, y, 504, 400 - y - 46);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 400 - 37, 110, 27, 4);
    const auto& b = m_commands->buttons();
    // The cost type box is made only for transaction types, so its pointer also serves as the test
    // of the kind here and in the methods below.
    if (m_costType)
        ui::tabOrder({m_key, m_accountNo, m_costType, m_side, m_grid, b[0], b[1], b[2]});
    else
        ui::tabOrder({m_key, m_accountNo, m_side, m_grid, b[0], b[1], b[2]});

    on(m_grid, &QTableWidget::cellDoubleClicked, [this] { editRow(m_grid->currentRow()); });
    ui::onKey(m_grid, Qt::Key_Delete, [this] { deleteRow(); });
    ui::onLeaving(m_key, [this] { return chooseKey(); });
    // An account number that names no account to post to is said as it
    // is left (its id 0); the line refuses it ("Select account").
    ui::onLeaving(m_accountNo, [this] {
        chooseAccount();
        return ui::Leave::Taken;
    });
    if (m_costType) ui::onFocusOut(m_costType, [this] { chooseCostType(); });
    // There is no add button: leaving the side box is what puts the line into the grid, and a
    // refusal there holds back the command that was given.
    ui::onLeaving(m_side, [this] { return acceptEntry(); });

    ui::runGuarded([this] {
        // Selecting the first entries in code runs none of the leaving handlers, so the grid stays
        // empty and the cost type id stays 0 until the operator passes through those boxes.
        m_key->addItems(setupKeys(db(), tenders()));
        if (m_key->count()) m_key->setCurrentIndex(0);
        if (m_costType) {
            m_costType->addItems(costTypeNames(db()));
            if (m_costType->count()) m_costType->setCurrentIndex(0);
        }
        m_side->setCurrentIndex(0);
    });
}

ui::Leave JournalSetupWindow::chooseKey()
{
    // Checked before the conversion below, as the box is editable and may hold any text.
    if (!isNumeric(m_key->currentText())) {
        if (tenders())
            msgBox(QStringLiteral("Invalid tender type"), QStringLiteral("Tender Setup Error"), MsgIcon::Warning);
        else
            msgBox(QStringLiteral("Invalid Transaction type"), QStringLiteral("Journal Setup Error"), MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    const int key = toInt16(m_key->currentText());
    const auto name = setupKeyName(db(), tenders(), key);
    if (!name) {
        m_keyName->clear();
        return ui::Leave::Taken;
    }
    m_keyName->setText(*name);
    // Reached only for a key that has a name; the lines shown before are dropped and replaced by
    // those stored for this key.
    loadGrid(key);
    return ui::Leave::Taken;
}

void JournalSetupWindow::loadGrid(int key)
{
    m_grid->setRowCount(0);
    // A row index from the old grid means nothing in the new one, so an edit in progress is given
    // up.
    m_editing = -1;
    m_accountNo->clear();
    m_accountId->setText(QStringLiteral("0"));
    if (m_costTypeId) m_costTypeId->setText(QStringLiteral("0"));
    if (m_cashBookName) m_cashBookName->clear();
    const QVector<SetupLine> lines = tenders() ? loadTenderSetup(db(), key) : loadTranTypeSetup(db(), key);
    for (const SetupLine& l : lines) {
        m_grid->insertRow(m_grid->rowCount());
        setRow(m_grid->rowCount() - 1, l);
    }
    m_accountNo->setFocus();
}

void JournalSetupWindow::setRow(int row, const SetupLine& l)
{
    // The cells follow the grid's column order for the kind. setItem() hands each new item to the
    // grid, which deletes the one it replaces, so this serves both new and changed rows.
    QStringList cells{l.accountNo, QString::number(l.accountId)};
    if (tenders())
        cells << l.accountName << l.side;
    else
        cells << l.costTypeName << QString::number(l.costTypeId) << l.side;
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->setItem(row, c, item);
    }
}

void JournalSetupWindow::chooseAccount()
{
    if (m_accountNo->text().isEmpty()) return;
    // The tender flag goes into the lookup, so the accounts it may find can differ by kind. A
    // number not found sets the id to 0, which makes acceptEntry() refuse the line later.
    const auto found = findSetupAccount(db(), m_accountNo->text(), tenders());
    m_accountId->setText(found ? QString::number(found->accountId) : QStringLiteral("0"));
    if (m_cashBookName) m_cashBookName->setText(found ? found->accountName : QString());
}

void JournalSetupWindow::chooseCostType()
{
    // Connected only when there is a cost type box, since m_costTypeId is not made for tenders. A
    // name with no id gives 0, which acceptEntry() refuses.
    m_costTypeId->setText(costTypeId(db(), m_costType->currentText()).value_or(QStringLiteral("0")));
}

ui::Leave JournalSetupWindow::acceptEntry()
{
    const QString title = QStringLiteral("Journal Setup Error");
    // Each refusal stops the line, and any command given from the box; the
    // focus goes on as the operator moved it (a duplicate account: to the
    // account box).
    if (isZeroOrNotNumber(m_accountId->text())) {
        msgBox(QStringLiteral("Select account"), title, MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    if (m_costTypeId && isZeroOrNotNumber(m_costTypeId->text())) {
        msgBox(QStringLiteral("Select cost type"), title, MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    if (m_side->currentText().isEmpty()) {
        msgBox(QStringLiteral("Select Posting side"), title, MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    // Only a new line is compared with the grid; a line taken back by editRow() is still in it and
    // would match itself. Both sides are put in upper case, so "a10" counts as the same account as
    // "A10".
    if (m_editing < 0) {
        const QString typed = m_accountNo->text().toUpper();
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            if (m_grid->item(r, 0)->text().toUpper() == typed) {
                msgBox(QStringLiteral("Account already selected"), title, MsgIcon::Warning);
                return ui::refusedTo(m_accountNo);
            }
        }
    }
    // With 3 rows in the grid, m_editing at 1 rewrites row 1, while -1 adds row 3 at the end. An
    // index beyond the last row is also treated as a new line.
    int row = m_editing;
    if (row < 0 || row >= m_grid->rowCount()) {
        row = m_grid->rowCount();
        m_grid->insertRow(row);
    }
    // The row is already held in the local variable, so the next entry starts as a new line.
    m_editing = -1;
    SetupLine l;
    l.accountNo = m_accountNo->text();
    l.accountId = m_accountId->text().trimmed().toInt();
    l.side = m_side->currentText();
    if (tenders()) {
        l.accountName = m_cashBookName->text();
    } else {
        l.costTypeName = m_costType->currentText();
        l.costTypeId = m_costTypeId->text().trimmed().toInt();
    }
    setRow(row, l);
    if (m_costType && m_costType->count()) m_costType->setCurrentIndex(0);
    m_accountNo->clear();
    if (tenders()) {
        m_accountId->clear();
        m_cashBookName->clear();
    }
    m_accountNo->setFocus();
    return ui::Leave::Taken;
}

void JournalSetupWindow::editRow(int row)
{
    if (row < 0 || row >= m_grid->rowCount()) return;
    // The ids are copied from the hidden columns together with the texts, so the entry is complete
    // without a new lookup. The row stays in the grid and is overwritten only when acceptEntry()
    // takes the line.
    m_accountNo->setText(m_grid->item(row, 0)->text());
    m_accountNo->selectAll();
    m_accountId->setText(m_grid->item(row, 1)->text());
    if (tenders()) {
        m_cashBookName->setText(m_grid->item(row, 2)->text());
    } else {
        m_costType->setCurrentText(m_grid->item(row, 2)->text());
        m_costTypeId->setText(m_grid->item(row, 3)->text());
    }
    m_side->setCurrentText(m_grid->item(row, sideColumn())->text());
    m_editing = row;
}

void JournalSetupWindow::deleteRow()
{
    const int row = m_grid->currentRow();
    if (row >= 0) m_grid->removeRow(row);
    // The edit has to follow its line: if row 1 is removed while row 3 is being edited, m_editing
    // becomes 2. If the edited row itself is removed, the entry left in the boxes goes in as a new
    // line.
    if (m_editing == row) m_editing = -1;
    else if (m_editing > row) --m_editing;
    m_accountNo->setFocus();
}

void JournalSetupWindow::save()
{
    QVector<SetupLine> lines;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        // Only the ids and the side are filled in; account and cost type names are there for
        // display and are not passed on for saving.
        SetupLine l;
        l.accountId = m_grid->item(r, 1)->text().toInt();
        if (!tenders()) l.costTypeId = m_grid->item(r, 3)->text().toInt();
        l.side = m_grid->item(r, sideColumn())->text();
        lines.append(l);
    }
    if (!lines.isEmpty()) {
        const int key = toInt16(m_key->currentText());
        if (tenders())
            saveTenderSetup(db(), key, lines);
        else
            saveTranTypeSetup(db(), key, lines);
    }
    m_editing = -1;
    msgBox(QStringLiteral("Setup saved successfully"),
           tenders() ? QStringLiteral("Tender Setup") : QStringLiteral("Journal Setup"), MsgIcon::Information);
    // For transaction types the window is cleared for the next key; for tenders the saved lines
    // stay in the grid.
    if (!tenders()) cancel();
}

void JournalSetupWindow::cancel()
{
    // Only the window is cleared here; nothing stored is touched. With the focus back on the key
    // box, leaving it loads the stored lines again through chooseKey().
    m_grid->setRowCount(0);
    m_editing = -1;
    m_accountNo->clear();
    m_accountId->setText(QStringLiteral("0"));
    if (!tenders()) {
        // Transaction types go back to the first key, while a tender stays selected.
        if (m_key->count()) m_key->setCurrentIndex(0);
        m_costTypeId->setText(QStringLiteral("0"));
    }
    m_key->setFocus();
}

// The kind passed here settles the whole layout and the set of database functions; the window adds
// no behaviour of its own.
frmAccJournalSetup::frmAccJournalSetup(QWidget* parent)
    : JournalSetupWindow(Kind::TranType, QStringLiteral("frmAccJournalSetup"), QStringLiteral("Journal Setup"), parent)
{
}

// Same window for tenders: it shows the cash book name in place of the cost type, so its grid has
// 4 columns and not 5.
frmAccJournalSetUpTenders::frmAccJournalSetUpTenders(QWidget* parent)
    : JournalSetupWindow(Kind::Tender, QStringLiteral("frmAccJournalSetUpTenders"), QStringLiteral("Journal Setup for Tenders"), parent)
{
}

}  // namespace qm::ledger
