#include "ledger/ui/frmaccaccounttypes.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "core/valueconv.h"
#include "ledger/accounttypes.h"
#include "ledger/ui/ledgerui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::ledger {

frmAccAccountTypes::frmAccAccountTypes(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAccAccountTypes"));
    setWindowTitle(QStringLiteral("Account Types"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("txtAccTypeID"));
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    add->setObjectName(QStringLiteral("cmdAdd"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtTypeName"));
    m_name->setMaxLength(20);
    m_order = new QLineEdit(this);
    m_order->setObjectName(QStringLiteral("txtReportingOrder"));
    m_order->setMaxLength(3);
    grid->addWidget(new QLabel(QStringLiteral("Acc Type ID "), this), 0, 0);
    grid->addWidget(m_id, 0, 1);
    grid->addWidget(add, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Account Type "), this), 1, 0);
    grid->addWidget(m_name, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Reporting Order "), this), 2, 0);
    grid->addWidget(m_order, 2, 1);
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
    setTabOrder(m_id, m_name);
    setTabOrder(m_name, m_order);
    setTabOrder(m_order, save);
    setTabOrder(save, cancelButton);
    setTabOrder(cancelButton, close);
    setTabOrder(close, add);

    connect(add, &QPushButton::clicked, this, &frmAccAccountTypes::addType);
    connect(save, &QPushButton::clicked, this, &frmAccAccountTypes::saveType);
    connect(cancelButton, &QPushButton::clicked, this, &frmAccAccountTypes::cancel);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    ui::onLeave(m_id, [this] { lookupType(); });
    installEnterAsTab(this);
    new ui::FunctionKeys(this, {{Qt::Key_F2, [this] { saveType(); }}, {Qt::Key_F6, [this] { cancel(); }}});
}

void frmAccAccountTypes::addType()
{
    try {
        m_id->setText(QString::number(nextAccountTypeId(db())));
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmAccAccountTypes::lookupType()
{
    try {
        if (!isNumeric(m_id->text())) m_id->setText(QStringLiteral("0"));
        const auto t = findAccountType(db(), toInt32(m_id->text()));
        m_name->setText(t ? t->name : QString());
        m_order->setText(t ? t->reportingOrder : QString());
        m_name->selectAll();
        m_order->selectAll();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmAccAccountTypes::saveType()
{
    try {
        switch (saveAccountType(db(), m_id->text(), m_name->text(), m_order->text())) {
        case TypeField::None: cancel(); break;
        case TypeField::Id: m_id->setFocus(); break;
        case TypeField::Name: m_name->setFocus(); break;
        case TypeField::Order: m_order->setFocus(); break;
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmAccAccountTypes::cancel()
{
    m_id->clear();
    m_name->clear();
    m_order->clear();
    m_id->setFocus();
}

}  // namespace qm::ledger
