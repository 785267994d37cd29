/*
 * Sets the float of one till operator. Leaving the operator box looks the operator up, fills in
 * the name and the amount, and keeps the id found in m_operatorId; save() sends that id with the
 * texts of the other boxes. The refusal that comes back decides which box gets the focus. After a
 * save or a Cancel the operator is forgotten, so the next float needs a new lookup.
 */
#include "tillcash/ui/frmtillfloat.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/ui/figurebox.h"
#include "core/ui/nextdocument.h"
#include "tillcash/cashpickup.h"
#include "tillcash/tillfloat.h"

#include <QLineEdit>
#include <QPushButton>

namespace qm::tillcash {

frmTillFloat::frmTillFloat(QWidget* parent) : FormWindow(QStringLiteral("frmTillFloat"), QStringLiteral("Till Float"), parent)
{
    setMaximisable(false);
    setFixedSize(400, 160);
    cboOperator = new ui::PopupComboBox(this);
    cboOperator->setObjectName(QStringLiteral("cboOperator"));
    txtName = ui::namedEdit(this, QStringLiteral("txtName"));
    txtAmount = ui::namedEdit(this, QStringLiteral("txtAmount"), 20);
    ui::labelled(this, QStringLiteral("Operator "), QStringLiteral("lblOperator"), cboOperator, 8, 10, 90, 220);
    ui::labelled(this, QStringLiteral("Name "), QStringLiteral("lblName"), txtName, 8, 38, 90, 260);
    ui::labelled(this, QStringLiteral("Amount "), QStringLiteral("lblAmount"), txtAmount, 8, 66, 90, 150);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), [this] { clear(); }}),
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(100, 112, 92, 27, 4);

    // A leaving check and not a plain focus handler, because the lookup has to be able to refuse.
    ui::onLeaving(cboOperator, [this] { return lookUpOperator(); });
    ui::onFocusOut(txtAmount, [this] { txtAmount->setText(formatAmountText(txtAmount->text())); });
    ui::limitFigure(txtAmount, Figure::Amount, kTillFloatErrorTitle);
    const auto& b = m_commands->buttons();
    ui::tabOrder({cboOperator, txtName, txtAmount, b[0], b[1], b[2]});

    ui::runGuarded([this] {
        // The user id goes along as the entry's data, where listUserId() finds it. Showing the
        // first entry looks nobody up: m_operatorId stays 0 until the box is left.
        for (const FloatOperatorChoice& o : TillFloat::operators(db())) cboOperator->addItem(o.userName, o.userId);
        if (cboOperator->count() > 0) cboOperator->setCurrentIndex(0);
        txtAmount->setText(QStringLiteral("0.00"));
        txtAmount->selectAll();
    });
}

frmTillFloat::~frmTillFloat() = default;

// Gives the id behind the list entry only while the text still is that entry's. With "ANN" (id 7)
// current and "ANNA" typed over it, the texts differ and the result is 0, so a stale entry does
// not decide who is looked up.
int frmTillFloat::listUserId() const
{
    const int i = cboOperator->currentIndex();
    if (i < 0 || cboOperator->itemText(i) != cboOperator->currentText()) return 0;
    return cboOperator->itemData(i).toInt();
}

ui::Leave frmTillFloat::lookUpOperator()
{
    const std::optional<FloatOperator> op = TillFloat::lookUp(db(), cboOperator->currentText(), listUserId());
    // The id is dropped before refusing; otherwise the operator found earlier would still be the
    // one a save goes to.
    if (!op) {
        // "Till Operator not found": no command goes on.
        m_operatorId = 0;
        return ui::refusedMovingOn();
    }
    txtName->setText(op->fullName);
    m_operatorId = op->userId;
    // An operator without an amount on record shows 0.00. The text is selected so that typing
    // replaces it.
    txtAmount->setText(op->amount ? fmt::money(*op->amount) : QStringLiteral("0.00"));
    txtAmount->selectAll();
    return ui::Leave::Taken;
}

// The operator is the one looked up last, not whatever the box says now; 0 goes through as it is
// and TillFloat::save() judges it.
void frmTillFloat::save()
{
    const TillFloatForm form{m_operatorId, txtName->text(), txtAmount->text()};
    switch (TillFloat::save(db(), form)) {
    case TillFloat::Refusal::Amount:
        txtAmount->setFocus();
        txtAmount->selectAll();
        return;
    case TillFloat::Refusal::Operator:
        cboOperator->setFocus();
        return;
    case TillFloat::Refusal::None:
        // The next float is for an operator chosen again: nobody is put
        // back with the keys in the list, for codes typed at once to save
        // a float under.
        clear();
        ui::nextDocument(cboOperator);
        return;
    }
}

// Serves Cancel and a finished save alike. The id goes together with the boxes, so an emptied form
// cannot still stand for somebody.
void frmTillFloat::clear()
{
    m_operatorId = 0;
    txtName->clear();
    txtAmount->clear();
    cboOperator->setCurrentIndex(-1);
    cboOperator->setEditText(QString());
    cboOperator->setFocus();
}

}  // namespace qm::tillcash
