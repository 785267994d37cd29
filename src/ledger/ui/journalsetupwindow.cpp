#include "ledger/ui/journalsetupwindow.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "core/valueconv.h"
#include "ledger/journalsetup.h"
#include "ledger/ui/ledgerui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm::ledger {

namespace {
bool isZeroOrNotNumber(const QString& t) { return !isNumeric(t) || t.trimmed().toDouble() == 0; }
}  // namespace

JournalSetupWindow::JournalSetupWindow(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    m_key = new QComboBox(this);
    m_key->setEditable(true);
    m_key->setObjectName(tenders() ? QStringLiteral("cboTenderType") : QStringLiteral("cboTranType"));
    m_keyName = new QLineEdit(this);
    m_keyName->setObjectName(tenders() ? QStringLiteral("txtTenderName") : QStringLiteral("txtTranDesc"));
    m_keyName->setReadOnly(true);
    m_keyName->setFocusPolicy(Qt::NoFocus);
    m_accountNo = new QLineEdit(this);
    m_accountNo->setObjectName(QStringLiteral("txtAccountNo"));
    m_accountId = new QLineEdit(QStringLiteral("0"), this);
    m_accountId->setObjectName(QStringLiteral("txtAccountID"));
    m_accountId->hide();
    m_side = new QComboBox(this);
    m_side->setObjectName(QStringLiteral("cboPostSide"));
    m_side->addItems({QStringLiteral("DR"), QStringLiteral("CR")});
    int row = 0;
    grid->addWidget(new QLabel(tenders() ? QStringLiteral(" Tender ID") : QStringLiteral(" Trans Type"), this), row, 0);
    grid->addWidget(m_key, row, 1);
    grid->addWidget(m_keyName, row++, 2);
    grid->addWidget(new QLabel(tenders() ? QStringLiteral(" Cash Book Account") : QStringLiteral(" Account"), this), row, 0);
    grid->addWidget(m_accountNo, row++, 1);
    if (tenders()) {
        m_cashBookName = new QLineEdit(this);
        m_cashBookName->setObjectName(QStringLiteral("txtCashBookName"));
        m_cashBookName->setReadOnly(true);
        m_cashBookName->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(new QLabel(QStringLiteral(" Cash Book Name"), this), row, 0);
        grid->addWidget(m_cashBookName, row++, 1, 1, 2);
    } else {
        m_costType = new QComboBox(this);
        m_costType->setObjectName(QStringLiteral("cboCostType"));
        m_costTypeId = new QLineEdit(QStringLiteral("0"), this);
        m_costTypeId->setObjectName(QStringLiteral("txtCostTypeID"));
        m_costTypeId->hide();
        grid->addWidget(new QLabel(QStringLiteral(" Cost Type"), this), row, 0);
        grid->addWidget(m_costType, row++, 1);
    }
    grid->addWidget(new QLabel(QStringLiteral(" Posting Side"), this), row, 0);
    grid->addWidget(m_side, row++, 1);

    m_grid = new QTableWidget(0, tenders() ? 4 : 5, this);
    m_grid->setObjectName(QStringLiteral("dgSetup"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setColumnHidden(1, true);
    if (!tenders()) m_grid->setColumnHidden(3, true);
    if (tenders()) m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    outer->addWidget(m_grid);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("&Save (F2)"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* cancelButton = new QPushButton(QStringLiteral("Cance&l (F6)"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    auto* close = new QPushButton(QStringLiteral("&Close (F7)"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(save);
    buttons->addWidget(cancelButton);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    setTabOrder(m_key, m_accountNo);
    if (m_costType) {
        setTabOrder(m_accountNo, m_costType);
        setTabOrder(m_costType, m_side);
    } else {
        setTabOrder(m_accountNo, m_side);
    }
    setTabOrder(m_side, m_grid);
    setTabOrder(m_grid, save);
    setTabOrder(save, cancelButton);
    setTabOrder(cancelButton, close);

    connect(save, &QPushButton::clicked, this, &JournalSetupWindow::save);
    connect(cancelButton, &QPushButton::clicked, this, &JournalSetupWindow::cancel);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { editRow(r); });
    ui::onLeave(m_key, [this] { chooseKey(); });
    ui::onLeave(m_accountNo, [this] { chooseAccount(); });
    if (m_costType) ui::onLeave(m_costType, [this] { chooseCostType(); });
    ui::onLeave(m_side, [this] { acceptEntry(); });
    m_grid->installEventFilter(this);
    installEnterAsTab(this);
    new ui::FunctionKeys(this, {{Qt::Key_F2, [this] { this->save(); }}, {Qt::Key_F6, [this] { this->cancel(); }}});

    try {
        m_key->addItems(setupKeys(db(), tenders()));
        if (m_key->count()) m_key->setCurrentIndex(0);
        if (m_costType) {
            m_costType->addItems(costTypeNames(db()));
            if (m_costType->count()) m_costType->setCurrentIndex(0);
        }
        m_side->setCurrentIndex(0);
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

bool JournalSetupWindow::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_grid && ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Delete) {
        deleteRow();
        return true;
    }
    return QWidget::eventFilter(obj, ev);
}

void JournalSetupWindow::chooseKey()
{
    try {
        if (!isNumeric(m_key->currentText())) {
            if (tenders())
                msgBox(QStringLiteral("Invalid tender type"), QStringLiteral("Tender Setup Error"), MsgIcon::Warning);
            else
                msgBox(QStringLiteral("Invalid Transaction type"), QStringLiteral("Journal Setup Error"), MsgIcon::Warning);
            return;
        }
        const int key = toInt16(m_key->currentText());
        const auto name = setupKeyName(db(), tenders(), key);
        if (!name) {
            m_keyName->clear();
            return;
        }
        m_keyName->setText(*name);
        loadGrid(key);
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void JournalSetupWindow::loadGrid(int key)
{
    m_grid->setRowCount(0);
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
    try {
        const auto found = findSetupAccount(db(), m_accountNo->text(), tenders());
        m_accountId->setText(found ? QString::number(found->accountId) : QStringLiteral("0"));
        if (m_cashBookName) m_cashBookName->setText(found ? found->accountName : QString());
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void JournalSetupWindow::chooseCostType()
{
    try {
        m_costTypeId->setText(costTypeId(db(), m_costType->currentText()).value_or(QStringLiteral("0")));
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void JournalSetupWindow::acceptEntry()
{
    const QString title = QStringLiteral("Journal Setup Error");
    if (isZeroOrNotNumber(m_accountId->text())) {
        msgBox(QStringLiteral("Select account"), title, MsgIcon::Warning);
        return;
    }
    if (m_costTypeId && isZeroOrNotNumber(m_costTypeId->text())) {
        msgBox(QStringLiteral("Select cost type"), title, MsgIcon::Warning);
        return;
    }
    if (m_side->currentText().isEmpty()) {
        msgBox(QStringLiteral("Select Posting side"), title, MsgIcon::Warning);
        return;
    }
    if (m_editing < 0) {
        const QString typed = m_accountNo->text().toUpper();
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            if (m_grid->item(r, 0)->text().toUpper() == typed) {
                msgBox(QStringLiteral("Account already selected"), title, MsgIcon::Warning);
                m_accountNo->selectAll();
                m_accountNo->setFocus();
                return;
            }
        }
    }
    int row = m_editing;
    if (row < 0 || row >= m_grid->rowCount()) {
        row = m_grid->rowCount();
        m_grid->insertRow(row);
    }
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
}

void JournalSetupWindow::editRow(int row)
{
    if (row < 0 || row >= m_grid->rowCount()) return;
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
    if (m_editing == row) m_editing = -1;
    else if (m_editing > row) --m_editing;
    m_accountNo->setFocus();
}

void JournalSetupWindow::save()
{
    try {
        QVector<SetupLine> lines;
        for (int r = 0; r < m_grid->rowCount(); ++r) {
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
        if (!tenders()) cancel();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void JournalSetupWindow::cancel()
{
    m_grid->setRowCount(0);
    m_editing = -1;
    m_accountNo->clear();
    m_accountId->setText(QStringLiteral("0"));
    if (!tenders()) {
        if (m_key->count()) m_key->setCurrentIndex(0);
        m_costTypeId->setText(QStringLiteral("0"));
    }
    m_key->setFocus();
}

frmAccJournalSetup::frmAccJournalSetup(QWidget* parent) : JournalSetupWindow(Kind::TranType, parent)
{
    setObjectName(QStringLiteral("frmAccJournalSetup"));
    setWindowTitle(QStringLiteral("Journal Setup"));
}

frmAccJournalSetUpTenders::frmAccJournalSetUpTenders(QWidget* parent) : JournalSetupWindow(Kind::Tender, parent)
{
    setObjectName(QStringLiteral("frmAccJournalSetUpTenders"));
    setWindowTitle(QStringLiteral("Journal Setup for Tenders"));
}

}  // namespace qm::ledger
