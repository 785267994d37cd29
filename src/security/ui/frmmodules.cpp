/*
 * Edits one system module at a time, leaving the work on stored modules to SystemModules. Looking
 * up, saving and removing copy the boxes into a ModuleForm, let SystemModules change it, and write
 * it back, so the boxes show what the call left in the form. The hidden id box carries the id from
 * one of these steps to the next.
 */
#include "security/ui/frmmodules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::security {

frmModules::frmModules(QWidget* parent) : MasterRecordWindow(QStringLiteral("frmModules"), QStringLiteral("System Modules"), parent)
{
    setFixedSize(360, 120);
    label(QStringLiteral("Module Name"), QStringLiteral("Label2"))->setGeometry(8, 14, 90, 21);
    QFont big = nameBox()->font();
    big.setPointSizeF(9.75);
    nameBox()->setFont(big);
    nameBox()->setGeometry(106, 12, 240, 25);
    label(QStringLiteral("Menu Name"), QStringLiteral("Label1"))->setGeometry(8, 46, 90, 21);
    m_menu = ui::namedEdit(this, QStringLiteral("txtMenuName"), 50);
    m_menu->setGeometry(106, 46, 240, 21);
    ui::limitToColumns(QStringLiteral("POS_SYSTEMMODULES"), {{nameBox()->lineEdit(), "MODULENAME"}, {m_menu, "MENUNAME"}});
    m_id = ui::namedEdit(this, QStringLiteral("txtModuleID"));
    m_id->setFocusPolicy(Qt::NoFocus);
    m_id->hide();
    setUpRecord(
        QStringLiteral("cboModuleName"), [] { return SystemModules::moduleNames(); },
        [this] {
            ModuleForm f = form();
            SystemModules::lookUp(f);
            display(f);
        },
        [this] { save(); }, [this] { cancel(); }, [this] { remove(); });
    commands()->place(8, 84, 82, 27, 4);
    const auto& b = commands()->buttons();
    ui::tabOrder({nameBox(), m_menu, b[0], b[1], b[2], b[3]});
}

ModuleForm frmModules::form() const { return ModuleForm{nameBox()->currentText(), m_menu->text(), m_id->text()}; }

void frmModules::display(const ModuleForm& f)
{
    // Setting the text moves the cursor to its end, so a name that is already right is left alone.
    if (nameBox()->currentText() != f.name) nameBox()->setEditText(f.name);
    // A form without a name empties the list as well, so no names from before stay on offer.
    if (f.name.isEmpty() && nameBox()->count() > 0) nameBox()->setItems({});
    m_menu->setText(f.menuName);
    m_id->setText(f.id);
}

void frmModules::save()
{
    ModuleForm f = form();
    SystemModules::save(f);
    display(f);
}

void frmModules::cancel()
{
    // Starts from a blank form, not from the boxes, so nothing typed or looked up is carried over,
    // the hidden id included.
    ModuleForm f;
    SystemModules::clear(f);
    display(f);
}

void frmModules::remove()
{
    ModuleForm f = form();
    SystemModules::remove(f);
    display(f);
}

}  // namespace qm::security
