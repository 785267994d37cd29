#include "ledger/ui/frmaccaccountnames.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "core/valueconv.h"
#include "ledger/accountnumbers.h"
#include "ledger/accounttypes.h"
#include "ledger/chartofaccounts.h"
#include "ledger/ui/ledgerui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::ledger {

frmAccAccountNames::frmAccAccountNames(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAccAccountNames"));
    setWindowTitle(QStringLiteral("Account Names"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength) e->setMaxLength(maxLength);
        return e;
    };
    m_accNo = edit("txtAccNo", 20);
    m_accName = edit("txtAccName", 100);
    m_accType = new QComboBox(this);
    m_accType->setObjectName(QStringLiteral("cboAccType"));
    m_cashBook = new QCheckBox(QStringLiteral("CashBook"), this);
    m_cashBook->setObjectName(QStringLiteral("chkCashBook"));
    m_opening = edit("txtOpeningBalance", 100);
    m_rate = edit("txtTenderExchange", 0);
    m_openingLabel = new QLabel(QStringLiteral("Opening Bal "), this);
    m_rateLabel = new QLabel(QStringLiteral(" Exch Rate "), this);
    grid->addWidget(new QLabel(QStringLiteral("Account No "), this), 0, 0);
    grid->addWidget(m_accNo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Account Name "), this), 1, 0);
    grid->addWidget(m_accName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Account Type "), this), 2, 0);
    grid->addWidget(m_accType, 2, 1);
    grid->addWidget(m_cashBook, 3, 1);
    grid->addWidget(m_openingLabel, 4, 0);
    grid->addWidget(m_opening, 4, 1);
    grid->addWidget(m_rateLabel, 5, 0);
    grid->addWidget(m_rate, 5, 1);
    // The ids the window works on, kept beside the visible fields.
    m_accountId = edit("txtAccountID", 0);
    m_accTypeId = edit("txtAccTypeID", 0);
    m_contraCash = edit("txtContraCashAccount", 0);
    for (QLineEdit* hidden : {m_accountId, m_accTypeId, m_contraCash}) hidden->hide();

    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("&Save (F2)"), this);
    m_save->setObjectName(QStringLiteral("cmdSave"));
    m_cancel = new QPushButton(QStringLiteral("Cance&l (F6)"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_close = new QPushButton(QStringLiteral("&Close (F7)"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);
    outer->addLayout(buttons);
    setTabOrder(m_accNo, m_accName);
    setTabOrder(m_accName, m_accType);
    setTabOrder(m_accType, m_cashBook);
    setTabOrder(m_cashBook, m_opening);
    setTabOrder(m_opening, m_save);
    setTabOrder(m_save, m_cancel);
    setTabOrder(m_cancel, m_close);
    setTabOrder(m_close, m_rate);

    connect(m_save, &QPushButton::clicked, this, &frmAccAccountNames::saveAccount);
    connect(m_cancel, &QPushButton::clicked, this, &frmAccAccountNames::cancel);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_cashBook, &QCheckBox::toggled, this, &frmAccAccountNames::cashBookChanged);
    ui::onLeave(m_accNo, [this] { lookupAccount(); });
    ui::onLeave(m_accType, [this] { chooseType(); });
    installEnterAsTab(this);
    new ui::FunctionKeys(this, {{Qt::Key_F2, [this] { saveAccount(); }}, {Qt::Key_F6, [this] { cancel(); }}});

    m_rate->hide();
    m_rateLabel->hide();
    try {
        m_accType->addItems(accountTypeNames(db()));
        m_accType->setCurrentIndex(-1);
        const auto control = cashControlAccount(db());
        m_contraCash->setText(control ? *control : QStringLiteral("0"));
        if (!control)
            msgBox(QStringLiteral("Cashbook settings not set properly"), QStringLiteral("Cashbook Error"), MsgIcon::Stop);
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmAccAccountNames::chooseType()
{
    try {
        m_accTypeId->setText(accountTypeIdByName(db(), m_accType->currentText()).value_or(QString()));
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmAccAccountNames::cashBookChanged(bool ticked)
{
    m_opening->setText(QStringLiteral("0.00"));
    m_opening->setEnabled(ticked);
    m_opening->setVisible(ticked);
    m_openingLabel->setVisible(ticked);
    if (ticked) {
        m_opening->selectAll();
        m_rate->setText(QStringLiteral("1"));
    }
    m_rate->hide();
    m_rateLabel->hide();
}

void frmAccAccountNames::lookupAccount()
{
    try {
        QString mainNo, subNo, branch;
        if (!m_accNo->text().isEmpty()) SplitGLAccountNo(false, m_accNo->text(), mainNo, subNo, branch);
        const auto a = findAccount(db(), mainNo, subNo);
        if (!a) return;
        m_accountId->setText(QString::number(a->id));
        m_accName->setText(a->name);
        m_accName->selectAll();
        m_accTypeId->setText(a->typeId);
        m_cashBook->setChecked(a->cashBook);
        if (a->cashBook) m_cashBook->setEnabled(false);
        const int typeId = isNumeric(a->typeId) ? toInt16(a->typeId) : 0;
        const auto name = accountTypeName(db(), typeId);
        const int at = name ? m_accType->findText(*name) : -1;
        m_accType->setCurrentIndex(at >= 0 ? at : (m_accType->count() ? 0 : -1));
        if (FindOpeningBalanceEntry(db(), a->id)) {
            m_opening->setText(QStringLiteral("0.00"));
            m_opening->setEnabled(true);
            m_opening->show();
            m_openingLabel->show();
            m_opening->selectAll();
            m_rate->setText(cashBookRate(db(), a->id).toString(6));
            m_rate->show();
            m_rateLabel->show();
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmAccAccountNames::saveAccount()
{
    try {
        AccountForm f;
        f.accountId = m_accountId->text();
        f.typeId = m_accTypeId->text();
        f.number = m_accNo->text();
        f.name = m_accName->text();
        f.cashBook = m_cashBook->isChecked();
        f.openingBalance = m_opening->text();
        f.rate = m_rate->text();
        f.cashControlAccount = m_contraCash->text();
        const SaveOutcome out = SaveAccount(db(), f);
        if (!out.saved) {
            switch (out.focus) {
            case SaveField::Type: m_accType->setFocus(); break;
            case SaveField::Number: m_accNo->setFocus(); break;
            case SaveField::Name: m_accName->setFocus(); break;
            case SaveField::None: break;
            }
            return;
        }
        // A posted opening balance is not offered again to the next account.
        if (out.journalId) m_opening->setText(QStringLiteral("0.00"));
        cancel();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmAccAccountNames::cancel()
{
    m_accNo->clear();
    m_accName->clear();
    m_accountId->clear();
    m_accTypeId->clear();
    m_cashBook->setChecked(false);
    m_cashBook->setEnabled(true);
    if (m_accType->count()) m_accType->setCurrentIndex(0);
    m_accountId->setText(QStringLiteral("0"));
    m_accNo->setFocus();
}

}  // namespace qm::ledger
