#include "reference/ui/frmcontrolvariables.h"

#include "core/apperror.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "reference/controlvariables.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::reference {

namespace {
const QMap<QString, QString>& labels()
{
    static const QMap<QString, QString> l{
        {QStringLiteral("txtTransNo"), QStringLiteral("Next Transaction No")},
        {QStringLiteral("txtInterest"), QStringLiteral("Interest %")},
        {QStringLiteral("txtMinPrintValue"), QStringLiteral("Minimum Inv Print Value")},
        {QStringLiteral("txtNextDeptNo"), QStringLiteral("Next Department No")},
        {QStringLiteral("txtCategoryNO"), QStringLiteral("Next Category No")},
        {QStringLiteral("txtProductNo"), QStringLiteral("Next Product No")},
        {QStringLiteral("dtpStartDate"), QStringLiteral("Last Period  - Start Date")},
        {QStringLiteral("dtpEndDate"), QStringLiteral("- End Date")},
        {QStringLiteral("txtVatReg"), QStringLiteral("VAT Registration No")},
        {QStringLiteral("txtTinNo"), QStringLiteral(" TIN No ")},
        {QStringLiteral("txtTillSlipMessageTop"), QStringLiteral("Till Slip Message Top")},
        {QStringLiteral("txtTillSlipMessage"), QStringLiteral("Till Slip Message Bottom")},
        {QStringLiteral("txtTillCashUp"), QStringLiteral("Till Cash Up Point")},
    };
    return l;
}
}  // namespace

frmControlVariables::frmControlVariables(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmControlVariables"));
    setWindowTitle(QStringLiteral("Set Control Information"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    for (const ControlField& f : ControlVariables::fields()) {
        QWidget* w;
        if (f.kind == ControlField::Date) {
            auto* d = new QDateEdit(this);
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            d->setCalendarPopup(true);
            m_dates.insert(f.control, d);
            w = d;
        } else {
            auto* e = new QLineEdit(this);
            m_edits.insert(f.control, e);
            w = e;
        }
        w->setObjectName(f.control);
        form->addRow(labels().value(f.control), w);
    }
    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("cmdSave"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    outer->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &frmControlVariables::save);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    installEnterAsTab(this);
    loadValues();
}

void frmControlVariables::loadValues()
{
    try {
        const auto values = ControlVariables::load(db());
        m_loaded.clear();
        if (!values) return;
        for (const ControlField& f : ControlVariables::fields()) {
            const QVariant v = values->value(f.control);
            if (f.kind == ControlField::Date) {
                m_dates[f.control]->setDate(v.toDate().isValid() ? v.toDate() : QDate::currentDate());
            } else if (f.control == QLatin1String("txtMinPrintValue")) {
                m_edits[f.control]->setText(v.isNull() ? QString() : fmt::money(Money::fromVariant(v)));
            } else if (f.kind == ControlField::Amount) {
                m_edits[f.control]->setText(fmt::plainText(v.toString()));
            } else {
                m_edits[f.control]->setText(v.toString());
            }
        }
        m_loaded = currentValues();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

QMap<QString, QVariant> frmControlVariables::currentValues() const
{
    QMap<QString, QVariant> v;
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) v.insert(it.key(), it.value()->text());
    for (auto it = m_dates.constBegin(); it != m_dates.constEnd(); ++it) v.insert(it.key(), it.value()->date());
    return v;
}

void frmControlVariables::save()
{
    try {
        const QMap<QString, QVariant> now = currentValues();
        QMap<QString, QVariant> changed;
        for (auto it = now.constBegin(); it != now.constEnd(); ++it)
            if (!m_loaded.contains(it.key()) || m_loaded.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
        if (ControlVariables::save(db(), changed) == ControlVariables::SaveResult::NoRow) {
            msgBox(QStringLiteral("Record not found"), QStringLiteral("Control Variables Error"), MsgIcon::Warning);
            return;
        }
        m_loaded = now;
        msgBox(QStringLiteral("Control Variables set"), QStringLiteral("Control Variables"), MsgIcon::Information);
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

}  // namespace qm::reference
