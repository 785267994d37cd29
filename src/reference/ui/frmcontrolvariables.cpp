/*
 * Shows the control values as a column of boxes built from the field list, and writes back the
 * ones the user changed. The kind of a field decides whether it gets a date box or a text box, and
 * the two sorts are kept in separate maps keyed by field. Loading fills the boxes and then takes a
 * snapshot of them. Saving compares the boxes with that snapshot, sends the differences, and makes
 * the new state the snapshot once they are stored.
 */
#include "reference/ui/frmcontrolvariables.h"

#include "core/ui/kit.h"
#include "core/ui/figurebox.h"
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
// Each value's box and its caption.
struct ControlBox {
    QString name;
    QString caption;
};
const QMap<ControlField, ControlBox>& boxes()
{
    // Built on the first call and shared afterwards. A field added to the list needs an entry
    // here, or its box is made with an empty name and no caption.
    static const QMap<ControlField, ControlBox> b{
        {ControlField::TransNo, {QStringLiteral("txtTransNo"), QStringLiteral("Next Transaction No")}},
        {ControlField::Interest, {QStringLiteral("txtInterest"), QStringLiteral("Interest %")}},
        {ControlField::MinPrintValue, {QStringLiteral("txtMinPrintValue"), QStringLiteral("Minimum Inv Print Value")}},
        {ControlField::NextDeptNo, {QStringLiteral("txtNextDeptNo"), QStringLiteral("Next Department No")}},
        {ControlField::NextLocationNo, {QStringLiteral("txtCategoryNO"), QStringLiteral("Next Category No")}},
        {ControlField::NextProductNo, {QStringLiteral("txtProductNo"), QStringLiteral("Next Product No")}},
        {ControlField::PeriodStart, {QStringLiteral("dtpStartDate"), QStringLiteral("Last Period  - Start Date")}},
        {ControlField::PeriodEnd, {QStringLiteral("dtpEndDate"), QStringLiteral("- End Date")}},
        {ControlField::VatRegNo, {QStringLiteral("txtVatReg"), QStringLiteral("VAT Registration No")}},
        {ControlField::TinNo, {QStringLiteral("txtTinNo"), QStringLiteral(" TIN No ")}},
        {ControlField::SlipMessageTop, {QStringLiteral("txtTillSlipMessageTop"), QStringLiteral("Till Slip Message Top")}},
        {ControlField::SlipMessage, {QStringLiteral("txtTillSlipMessage"), QStringLiteral("Till Slip Message Bottom")}},
        {ControlField::TillCashUp, {QStringLiteral("txtTillCashUp"), QStringLiteral("Till Cash Up Point")}},
    };
    return b;
}
}  // namespace

frmControlVariables::frmControlVariables(QWidget* parent)
    : FormWindow(QStringLiteral("frmControlVariables"), QStringLiteral("Set Control Information"), parent)
{
    const int rows = ControlVariables::fields().size();
    // The height follows the number of fields: 13 rows would give 20 + 364 + 44 = 428, with the
    // buttons ending at 409.
    setFixedSize(460, 20 + rows * 28 + 44);
    int y = 10;
    QList<QWidget*> order;
    for (const ControlColumn& f : ControlVariables::fields()) {
        const ControlBox& b = boxes()[f.field];
        // The first three letters of the box's name give way to lbl: dtpStartDate gives
        // lblStartDate.
        label(b.caption, QStringLiteral("lbl") + b.name.mid(3))->setGeometry(8, y, 170, 21);
        QWidget* w;
        if (f.kind == ControlColumn::Date) {
            QDateEdit* d = ui::namedDateEdit(this, b.name);
            d->setGeometry(186, y, 120, 21);
            m_dates.insert(f.field, d);
            w = d;
        } else {
            QLineEdit* e = ui::namedEdit(this, b.name);
            e->setGeometry(186, y, 262, 21);
            if (f.kind == ControlColumn::Text) ui::limitToColumns(QStringLiteral("CONTROLS"), {{e, f.column}});
            m_edits.insert(f.field, e);
            w = e;
        }
        order << w;
        y += 28;
    }
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(280, y + 8, 82, 27, 4);
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    ui::tabOrder({order.last(), m_commands->buttons()[0], m_commands->buttons()[1]});
    // A scan in a number, a percentage or an amount box is none.
    for (const ControlColumn& f : ControlVariables::fields())
        if (f.figure) ui::limitFigure(m_edits[f.field], *f.figure, QStringLiteral("Control Variables Error"), f.words);
    // Loading comes last because it writes to the boxes made above.
    ui::runGuarded([this] { loadValues(); });
}

void frmControlVariables::loadValues()
{
    const auto values = ControlVariables::load(db());
    // Emptied before the check, so when there is no row to load, save() finds no snapshot and
    // counts every box as changed.
    m_loaded.clear();
    if (!values) return;
    for (const ControlColumn& f : ControlVariables::fields()) {
        const QVariant v = values->value(f.field);
        if (f.kind == ControlColumn::Date) {
            // A date box cannot be blank, so a missing date shows as today.
            m_dates[f.field]->setDate(v.toDate().isValid() ? v.toDate() : QDate::currentDate());
        } else if (f.field == ControlField::MinPrintValue) {
            // A null amount stays blank instead of passing for a zero.
            m_edits[f.field]->setText(v.isNull() ? QString() : fmt::money(Money::fromVariant(v)));
        } else if (f.kind == ControlColumn::Amount) {
            m_edits[f.field]->setText(fmt::plainText(v.toString()));
        } else {
            m_edits[f.field]->setText(v.toString());
        }
    }
    // The snapshot is read from the boxes, not from the loaded values, so formatting or a date
    // filled in as today does not count as a change.
    m_loaded = currentValues();
}

QMap<ControlField, QVariant> frmControlVariables::currentValues() const
{
    // Texts are held as strings and dates as dates, in both the snapshot and the later reading, so
    // the two compare like with like.
    QMap<ControlField, QVariant> v;
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) v.insert(it.key(), it.value()->text());
    for (auto it = m_dates.constBegin(); it != m_dates.constEnd(); ++it) v.insert(it.key(), it.value()->date());
    return v;
}

void frmControlVariables::save()
{
    const QMap<ControlField, QVariant> now = currentValues();
    // If the next transaction number was loaded as 120 and the user alters just the interest, only
    // the interest goes in here. A counter that has moved on since loading is therefore not sent
    // back with its old value.
    QMap<ControlField, QVariant> changed;
    for (auto it = now.constBegin(); it != now.constEnd(); ++it)
        if (!m_loaded.contains(it.key()) || m_loaded.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    ControlField refused{};
    const ControlVariables::SaveResult result = ControlVariables::save(db(), changed, &refused);
    if (result == ControlVariables::SaveResult::Refused) {
        // The figure refused, selected for typing again.
        if (QLineEdit* box = m_edits.value(refused)) {
            ui::focusSelected(box);
        }
        // The snapshot stays as it was, so the next Save sends the same changes again together
        // with the correction.
        return;
    }
    if (result == ControlVariables::SaveResult::NoRow) {
        msgBox(QStringLiteral("Record not found"), QStringLiteral("Control Variables Error"), MsgIcon::Warning);
        return;
    }
    // A second Save now compares with what was just stored and sends later edits alone.
    m_loaded = now;
    msgBox(QStringLiteral("Control Variables set"), QStringLiteral("Control Variables"), MsgIcon::Information);
}

}  // namespace qm::reference
