#include "security/ui/frmmodules.h"

#include "core/messages.h"
#include "core/ui/keys.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::security {

frmModules::frmModules(QWidget* parent) : AdminWindow(QStringLiteral("frmModules"), QStringLiteral("System Modules"), parent)
{
    setFixedSize(360, 120);
    label(QStringLiteral("Module Name"), QStringLiteral("Label2"))->setGeometry(8, 14, 90, 21);
    m_name = new PopupComboBox(this);
    m_name->setObjectName(QStringLiteral("cboModuleName"));
    QFont big = m_name->font();
    big.setPointSizeF(9.75);
    m_name->setFont(big);
    m_name->setGeometry(106, 12, 240, 25);
    label(QStringLiteral("Menu Name"), QStringLiteral("Label1"))->setGeometry(8, 46, 90, 21);
    m_menu = new QLineEdit(this);
    m_menu->setObjectName(QStringLiteral("txtMenuName"));
    m_menu->setMaxLength(50);
    m_menu->setGeometry(106, 46, 240, 21);
    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("txtModuleID"));
    m_id->setFocusPolicy(Qt::NoFocus);
    m_id->hide();
    auto* saveButton = boldButton(QStringLiteral("&Save"), QStringLiteral("cmdSave"));
    auto* cancelButton = boldButton(QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"));
    auto* deleteButton = boldButton(QStringLiteral("&Delete"), QStringLiteral("cmdDelete"));
    auto* closeButton = boldButton(QStringLiteral("&Close"), QStringLiteral("cmdClose"));
    int x = 8;
    for (QPushButton* b : {saveButton, cancelButton, deleteButton, closeButton}) {
        b->setGeometry(x, 84, 82, 27);
        x += 86;
    }
    QWidget* order[] = {m_name, m_menu, saveButton, cancelButton, deleteButton, closeButton};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    connect(saveButton, &QPushButton::clicked, this, &frmModules::save);
    connect(cancelButton, &QPushButton::clicked, this, &frmModules::cancel);
    connect(deleteButton, &QPushButton::clicked, this, &frmModules::remove);
    connect(closeButton, &QPushButton::clicked, this, &frmModules::unload);
    connect(m_name, &PopupComboBox::aboutToShowPopup, this, [this] {
        try {
            m_name->setItems(SystemModules::moduleNames());
        } catch (const AppError& e) {
            showStandardError(e);
        }
    });
    onFocusOut(m_name, [this] {
        ModuleForm f = form();
        try {
            SystemModules::lookUp(f);
        } catch (const AppError& e) {
            showStandardError(e);
            return;
        }
        display(f);
    });
    installEnterAsTab(this);
}

ModuleForm frmModules::form() const { return ModuleForm{m_name->currentText(), m_menu->text(), m_id->text()}; }

void frmModules::display(const ModuleForm& f)
{
    if (m_name->currentText() != f.name) m_name->setEditText(f.name);
    if (f.name.isEmpty() && m_name->count() > 0) m_name->setItems({});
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
