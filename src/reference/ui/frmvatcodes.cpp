#include "reference/ui/frmvatcodes.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "reference/vatcodes.h"
#include "reference/ui/uihelpers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::reference {

frmVATCodes::frmVATCodes(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmVATCodes"));
    setWindowTitle(QStringLiteral("V.A.T Codes"));
    unloadOnClose(this);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_code = new QLineEdit(QStringLiteral("1"), this);
    m_code->setObjectName(QStringLiteral("TxtTaxCode"));
    m_code->setMaxLength(2);
    form->addRow(QStringLiteral("Tax Code"), m_code);
    m_rate = new QLineEdit(QStringLiteral("0"), this);
    m_rate->setObjectName(QStringLiteral("TxtTaxAmt"));
    m_rate->setMaxLength(5);
    form->addRow(QStringLiteral("Tax %"), m_rate);
    outer->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("&Save"), this);
    saveButton->setObjectName(QStringLiteral("CmdSave"));
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("CmdClose"));
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    outer->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &frmVATCodes::save);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    onLeave(m_code, [this] { lookUp(); });
    onLeave(m_rate, [this] { m_rate->setText(VatCodes::formatRate(m_rate->text())); });
    pressButtonsOnEnter(this);
    installEnterAsTab(this);
    m_code->selectAll();
    lookUp();
}

void frmVATCodes::lookUp()
{
    try {
        const auto rate = VatCodes::rateOf(db(), m_code->text());
        m_rate->setText(rate ? rate->toString(2, Rounding::HalfAwayFromZero) : QStringLiteral("0.00"));
        m_rate->selectAll();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmVATCodes::save()
{
    try {
        const auto result = VatCodes::save(db(), m_code->text(), m_rate->text());
        if (result == VatCodes::SaveResult::Created || result == VatCodes::SaveResult::Updated ||
            result == VatCodes::SaveResult::NotUpdated)
            reset();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmVATCodes::reset()
{
    m_code->setText(QStringLiteral("1"));
    m_rate->setText(QStringLiteral("0"));
    m_code->selectAll();
    m_code->setFocus();
}

}  // namespace qm::reference
