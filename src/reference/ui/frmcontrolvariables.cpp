#include "reference/ui/frmcontrolvariables.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "reference/controlvariables.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

frmControlVariables::frmControlVariables(QWidget* parent)
    : FormWindow(QStringLiteral("frmControlVariables"), QStringLiteral("Set Control Information"), parent)
{
    const int rows = ControlVariables::fields().size();
    setFixedSize(460, 20 + rows * 28 + 44);
    int y = 10;
    QList<QWidget*> order;
    for (const ControlField& f : ControlVariables::fields()) {
        label(labels().value(f.control), QStringLiteral("lbl") + f.control.mid(3))->setGeometry(8, y, 170, 21);
        QWidget* w;
        if (f.kind == ControlField::Date) {
            auto* d = new QDateEdit(this);
            d->setObjectName(f.control);
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            d->setCalendarPopup(true);
            d->setGeometry(186, y, 120, 21);
            m_dates.insert(f.control, d);
            w = d;
        } else {
            QLineEdit* e = ui::namedEdit(this, f.control);
            e->setGeometry(186, y, 262, 21);
            if (f.kind == ControlField::Text) ui::limitToColumns(QStringLiteral("CONTROLS"), {{e, f.column}});
            m_edits.insert(f.control, e);
            w = e;
        }
        order << w;
        y += 28;
    }
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        {QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }},
    });
    m_commands->place(280, y + 8, 82, 27, 4);
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    ui::tabOrder({order.last(), m_commands->buttons()[0], m_commands->buttons()[1]});
    ui::runGuarded([this] { loadValues(); });
}

void frmControlVariables::loadValues()
{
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
}

}  // namespace qm::reference
