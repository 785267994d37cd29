#include "reference/ui/frmforexechangerates.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "reference/forexrate.h"
#include "reference/ui/uihelpers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::reference {

frmForexEchangeRates::frmForexEchangeRates(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmForexEchangeRates"));
    setWindowTitle(QStringLiteral("Exchange Rate"));
    unloadOnClose(this);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_rate = new QLineEdit(this);
    m_rate->setObjectName(QStringLiteral("txtExchangeRate"));
    form->addRow(QStringLiteral("Exchange Rate "), m_rate);
    outer->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("&Save"), this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    outer->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &frmForexEchangeRates::save);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    loadValue();
}

void frmForexEchangeRates::loadValue()
{
    try {
        m_rate->setText(ForexRate::load(db()));
        m_rate->selectAll();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmForexEchangeRates::save()
{
    try {
        switch (ForexRate::save(db(), m_rate->text())) {
        case ForexRate::SaveResult::Invalid:
            msgBox(QStringLiteral("Invalid exchange rate"), QStringLiteral("Tariffs Error"), MsgIcon::Warning);
            m_rate->setFocus();
            break;
        case ForexRate::SaveResult::NoRow:
            msgBox(QStringLiteral("Record not found"), QStringLiteral("Tariffs Error"), MsgIcon::Warning);
            break;
        case ForexRate::SaveResult::Saved:
            msgBox(QStringLiteral("Pricing Structure updated successfully"), QStringLiteral("Tariffs"), MsgIcon::Information);
            break;
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

}  // namespace qm::reference
