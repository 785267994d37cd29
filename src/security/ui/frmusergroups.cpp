#include "security/ui/frmusergroups.h"

#include "core/messages.h"
#include "core/ui/keys.h"
#include "security/users.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::security {

frmUserGroups::frmUserGroups(QWidget* parent) : AdminWindow(QStringLiteral("frmUserGroups"), QStringLiteral("User Groups"), parent)
{
    setFixedSize(340, 120);
    label(QStringLiteral("Group Name"), QStringLiteral("Label2"))->setGeometry(8, 14, 90, 21);
    m_name = new PopupComboBox(this);
    m_name->setObjectName(QStringLiteral("cboGroupName"));
    QFont big = m_name->font();
    big.setPointSizeF(9.75);
    m_name->setFont(big);
    m_name->setGeometry(106, 12, 220, 25);
    label(QStringLiteral("Group Class"), QStringLiteral("lblClass"))->setGeometry(8, 46, 90, 21);
    m_class = new QLineEdit(this);
    m_class->setObjectName(QStringLiteral("txtGroupClassID"));
    m_class->setMaxLength(1);
    m_class->setGeometry(106, 46, 40, 21);
    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("txtGroupID"));
    m_id->setFocusPolicy(Qt::NoFocus);
    m_id->hide();
    auto* saveButton = boldButton(QStringLiteral("&Save"), QStringLiteral("cmdSave"));
    auto* cancelButton = boldButton(QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"));
    auto* deleteButton = boldButton(QStringLiteral("&Delete"), QStringLiteral("cmdDelete"));
    auto* closeButton = boldButton(QStringLiteral("&Close"), QStringLiteral("cmdClose"));
    int x = 8;
    for (QPushButton* b : {saveButton, cancelButton, deleteButton, closeButton}) {
        b->setGeometry(x, 84, 77, 27);
        x += 81;
    }
    QWidget* order[] = {m_name, m_class, saveButton, cancelButton, deleteButton, closeButton};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    connect(saveButton, &QPushButton::clicked, this, &frmUserGroups::save);
    connect(cancelButton, &QPushButton::clicked, this, &frmUserGroups::cancel);
    connect(deleteButton, &QPushButton::clicked, this, &frmUserGroups::remove);
    connect(closeButton, &QPushButton::clicked, this, &frmUserGroups::unload);
    connect(m_name, &PopupComboBox::aboutToShowPopup, this, [this] {
        try {
            m_name->setItems(UserGroups::groupNames(operatorClass()));
        } catch (const AppError& e) {
            showStandardError(e);
        }
    });
    onFocusOut(m_name, [this] {
        GroupForm f = form();
        try {
            UserGroups::lookUp(f);
        } catch (const AppError& e) {
            showStandardError(e);
            return;
        }
        display(f);
    });
    onFocusOut(m_class, [this] {
        GroupForm f = form();
        UserGroups::correctClass(f, operatorClass());
        display(f);
    });
    installEnterAsTab(this);
}

int frmUserGroups::operatorClass() const { return GetUserGroupClass(); }

GroupForm frmUserGroups::form() const { return GroupForm{m_name->currentText(), m_class->text(), m_id->text()}; }

void frmUserGroups::display(const GroupForm& f)
{
    if (m_name->currentText() != f.name) m_name->setEditText(f.name);
    if (f.name.isEmpty() && m_name->count() > 0) m_name->setItems({});
    m_class->setText(f.classText);
    m_id->setText(f.id);
}

void frmUserGroups::save()
{
    GroupForm f = form();
    const auto outcome = UserGroups::save(f, operatorClass());
    display(f);
    if (outcome == UserGroups::SaveOutcome::FocusClass) {
        m_class->setFocus();
        m_class->selectAll();
    }
}

void frmUserGroups::cancel()
{
    GroupForm f;
    UserGroups::clear(f);
    display(f);
}

void frmUserGroups::remove()
{
    GroupForm f = form();
    UserGroups::remove(f);
    display(f);
}

}  // namespace qm::security
