/*
 * Builds the window that adds account types and edits their name and reporting order, keyed by the
 * id box. Leaving that box runs lookupType(), which loads the stored type or blanks the other two
 * boxes. saveType() hands the three texts to saveAccountType() and either clears the window
 * through cancel() or returns the focus to the box that was refused.
 */
#include "ledger/ui/frmaccaccounttypes.h"

#include "core/dbconnection.h"
#include "core/ui/figurebox.h"
#include "core/globals.h"
#include "core/valueconv.h"
#include "ledger/accounttypes.h"

#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

namespace qm::ledger {

frmAccAccountTypes::frmAccAccountTypes(QWidget* parent)
    : FormWindow(QStringLiteral("frmAccAccountTypes"), QStringLiteral("Account Types"), parent)
{
    setFixedSize(330, 140);
    label(QStringLiteral("Acc Type ID "), QStringLiteral("lblAccTypeID"))->setGeometry(8, 10, 100, 21);
    m_id = qm::ui::namedEdit(this, QStringLiteral("txtAccTypeID"));
    m_id->setGeometry(112, 10, 80, 21);
    auto* add = qm::ui::namedButton(this, QStringLiteral("Add"), QStringLiteral("cmdAdd"), false);
    add->setGeometry(200, 8, 60, 25);
    label(QStringLiteral("Account Type "), QStringLiteral("lblTypeName"))->setGeometry(8, 40, 100, 21);
    m_name = qm::ui::namedEdit(this, QStringLiteral("txtTypeName"), 20);
    m_name->setGeometry(112, 40, 200, 21);
    qm::ui::limitToColumns(QStringLiteral("ACC_ACCOUNTTYPES"), {{m_name, "TYPENAME"}});
    label(QStringLiteral("Reporting Order "), QStringLiteral("lblReportingOrder"))->setGeometry(8, 70, 100, 21);
    m_order = qm::ui::namedEdit(this, QStringLiteral("txtReportingOrder"), 3);
    m_order->setGeometry(112, 70, 60, 21);
    m_commands = std::make_unique<qm::ui::CommandRow>(this, std::initializer_list<qm::ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { saveType(); }, Qt::Key_F2},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 104, 100, 27, 4);
    const auto& b = m_commands->buttons();
    // Add comes last although it stands beside the id box, so Tab goes from the id straight to the
    // name.
    qm::ui::tabOrder({m_id, m_name, m_order, b[0], b[1], b[2], add});
    ui::limitFigure(m_id, Figure::TypeNo, QStringLiteral("Account Creation Error"), QStringLiteral("Acc Type ID"));
    ui::onCommand(add, [this] { addType(); });
    // An id that is no number is 0 as the operator moves on; the save
    // refuses it as typed ("Select Account type").
    qm::ui::onLeaving(m_id, [this] {
        // A numeric id is looked up at once; for other text the lookup, which would overwrite it
        // with "0", is handed to commandJudges() instead.
        if (isNumeric(m_id->text())) {
            lookupType();
            return ui::Leave::Taken;
        }
        return ui::commandJudges([this] { lookupType(); });
    });
}

// Fills in the id only; the name and order boxes keep their texts until the id box is left and
// lookupType() runs.
void frmAccAccountTypes::addType() { m_id->setText(QString::number(nextAccountTypeId(db()))); }

void frmAccAccountTypes::lookupType()
{
    // The conversion below needs a number, so "abc" becomes "0" in the box itself and 0 is what
    // gets looked up.
    if (!isNumeric(m_id->text())) m_id->setText(QStringLiteral("0"));
    const auto t = findAccountType(db(), toInt32(m_id->text()));
    // An unknown id blanks both boxes, so the texts of the type shown before are not carried over
    // to a new one. Leaving the id box again also replaces unsaved edits with the stored values.
    m_name->setText(t ? t->name : QString());
    m_order->setText(t ? t->reportingOrder : QString());
    m_name->selectAll();
    m_order->selectAll();
}

void frmAccAccountTypes::saveType()
{
    // The id goes in as typed, without the conversion lookupType() makes. None clears the window
    // for the next type; the other results keep the entries for correction.
    switch (saveAccountType(db(), m_id->text(), m_name->text(), m_order->text())) {
    case TypeField::None: cancel(); break;
    case TypeField::Id: m_id->setFocus(); break;
    case TypeField::Name: m_name->setFocus(); break;
    case TypeField::Order: m_order->setFocus(); break;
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
