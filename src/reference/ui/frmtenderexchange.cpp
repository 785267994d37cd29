#include "reference/ui/frmtenderexchange.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "reference/tenderexchange.h"
#include "reference/ui/uihelpers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm::reference {

frmTenderExchange::frmTenderExchange(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTenderExchange"));
    setWindowTitle(QStringLiteral("Tender Exchange Rates"));
    unloadOnClose(this);
    auto* outer = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("dgBanking"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    outer->addWidget(m_grid);

    auto* form = new QFormLayout;
    m_tender = new QLineEdit(this);
    m_tender->setObjectName(QStringLiteral("txtTender"));
    m_tender->setReadOnly(true);
    form->addRow(QStringLiteral(" Tender"), m_tender);
    m_rate = new QLineEdit(this);
    m_rate->setObjectName(QStringLiteral("txtExchangeRate"));
    form->addRow(QStringLiteral(" Exchange Rate "), m_rate);
    m_discount = new QLineEdit(this);
    m_discount->setObjectName(QStringLiteral("txtDiscount"));
    form->addRow(QStringLiteral(" Discount %  "), m_discount);
    outer->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("&Save (F2)"), this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));
    auto* closeButton = new QPushButton(QStringLiteral("&Close (F7)"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    outer->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &frmTenderExchange::save);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { editRow(); });

    onEnter(m_rate, [this] { m_remembered = m_rate->text(); });
    onLeave(m_rate, [this] {
        if (!Rate::parse(m_rate->text().trimmed())) m_rate->setText(m_remembered);
    });
    onEnter(m_discount, [this] { m_remembered = m_discount->text(); });
    onLeave(m_discount, [this] { applyEdit(); });
    onKey(this, QKeySequence(Qt::Key_F2), [this] { save(); });
    onKey(this, QKeySequence(Qt::Key_F7), [this] { close(); });
    onKey(this, QKeySequence(Qt::Key_Escape), [this] { close(); });
    for (QWidget* w : {static_cast<QWidget*>(m_rate), static_cast<QWidget*>(m_discount), static_cast<QWidget*>(m_grid)})
        w->installEventFilter(this);

    pressButtonsOnEnter(this);
    fillGrid();
    m_discount->setText(QStringLiteral("0"));
    m_discount->selectAll();
    try {
        m_cap = TenderExchange::branchCap(db());
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

bool frmTenderExchange::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(ev)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (obj == m_grid) {
                editRow();
            } else {
                focusNextChild();
            }
            return true;
        }
    }
    return QWidget::eventFilter(obj, ev);
}

void frmTenderExchange::fillGrid()
{
    try {
        m_grid->setRowCount(0);
        const auto rows = TenderExchange::list(db());
        for (const TenderRate& r : rows) {
            const int i = m_grid->rowCount();
            m_grid->insertRow(i);
            m_grid->setItem(i, 0, new QTableWidgetItem);
            m_grid->setItem(i, 1, new QTableWidgetItem(QString::number(r.tenderType)));
            m_grid->setItem(i, 2, new QTableWidgetItem(r.tenderName));
            m_grid->setItem(i, 3, new QTableWidgetItem(TenderExchange::formatRate(r.rate)));
            m_grid->setItem(i, 4, new QTableWidgetItem(TenderExchange::formatDiscount(r.discount)));
        }
        m_grid->setColumnWidth(0, 12);
        m_grid->setColumnHidden(1, true);
        m_grid->setColumnWidth(2, 160);
        m_grid->setColumnWidth(3, 200);
        m_grid->setColumnWidth(4, 70);
        m_rowInHand = 0;
        if (m_grid->rowCount() > 0) m_grid->setCurrentCell(0, 2);
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
}

void frmTenderExchange::editRow()
{
    const int row = m_grid->currentRow();
    if (row < 0) return;
    m_rowInHand = row;
    m_tender->setText(m_grid->item(row, 2)->text());
    m_rate->setText(TenderExchange::formatRate(*Rate::parse(m_grid->item(row, 3)->text())));
    m_discount->setText(TenderExchange::formatDiscount(*Money::parse(m_grid->item(row, 4)->text())));
    m_rate->selectAll();
    m_rate->setFocus();
}

void frmTenderExchange::applyEdit()
{
    try {
        const auto edit = TenderExchange::applyRules(m_rate->text(), m_discount->text(), m_cap);
        if (!isNumeric(m_discount->text())) m_discount->setText(QStringLiteral("0"));
        if (!edit) return;
        if (edit->capped)
            msgBox(TenderExchange::capMessage(m_cap), QStringLiteral("Tender Discount Error"), MsgIcon::Warning);
        if (m_rowInHand < m_grid->rowCount()) {
            m_grid->item(m_rowInHand, 3)->setText(TenderExchange::formatRate(edit->rate));
            m_grid->item(m_rowInHand, 4)->setText(TenderExchange::formatDiscount(edit->discount));
        }
        m_tender->clear();
        m_rate->clear();
        m_discount->clear();
        if (m_rowInHand + 1 < m_grid->rowCount()) {
            m_grid->setCurrentCell(m_rowInHand + 1, 2);
            m_grid->setFocus();
        } else {
            if (auto* b = findChild<QPushButton*>(QStringLiteral("cmdSave"))) b->setFocus();
        }
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
}

void frmTenderExchange::save()
{
    try {
        if (m_grid->rowCount() == 0) return;
        QList<TenderRate> rows;
        for (int i = 0; i < m_grid->rowCount(); ++i) {
            TenderRate r;
            r.tenderType = toInt32(m_grid->item(i, 1)->text());
            r.tenderName = m_grid->item(i, 2)->text();
            r.rate = Rate::parse(m_grid->item(i, 3)->text()).value_or(Rate(1));
            r.discount = Money::parse(m_grid->item(i, 4)->text()).value_or(Money(0));
            rows << r;
        }
        TenderExchange::save(db(), rows, g().UserId, g().AuthoriserId, g().LocalBranchNo);
        msgBox(QStringLiteral("Tender Exchange Rates Updated Successfully"), QStringLiteral("Tender Exchange Rates"), MsgIcon::Warning);
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

}  // namespace qm::reference
