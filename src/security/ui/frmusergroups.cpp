/*
 * Edits one user group at a time, its name, class and hidden id, leaving the rules to UserGroups.
 * Looking up, saving and removing copy the boxes into a GroupForm, pass it on and display what
 * comes back. The operator's own class goes along when the names are listed, when a typed class is
 * corrected and when a group is saved.
 */
#include "security/ui/frmusergroups.h"

#include "security/users.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::security {

frmUserGroups::frmUserGroups(QWidget* parent)
    : MasterRecordWindow(QStringLiteral("frmUserGroups"), QStringLiteral("User Groups"), parent)
{
    setFixedSize(340, 120);
    label(QStringLiteral("Group Name"), QStringLiteral("Label2"))->setGeometry(8, 14, 90, 21);
    QFont big = nameBox()->font();
    big.setPointSizeF(9.75);
    nameBox()->setFont(big);
    nameBox()->setGeometry(106, 12, 220, 25);
    label(QStringLiteral("Group Class"), QStringLiteral("lblClass"))->setGeometry(8, 46, 90, 21);
    m_class = ui::namedEdit(this, QStringLiteral("txtGroupClassID"), 1);
    m_class->setGeometry(106, 46, 40, 21);
    ui::limitToColumns(QStringLiteral("POS_USERGROUPS"), {{nameBox()->lineEdit(), "GROUPNAME"}});
    m_id = ui::namedEdit(this, QStringLiteral("txtGroupID"));
    m_id->setFocusPolicy(Qt::NoFocus);
    m_id->hide();
    setUpRecord(
        QStringLiteral("cboGroupName"), [this] { return UserGroups::groupNames(operatorClass()); },
        [this] {
            GroupForm f = form();
            UserGroups::lookUp(f);
            display(f);
        },
        [this] { save(); }, [this] { cancel(); }, [this] { remove(); });
    commands()->place(8, 84, 77, 27, 4);
    // A class below the operator's is raised to it as the operator moves
    // on; the save refuses it as typed ("Invalid class. The class cannot be
    // below ...").
    ui::onLeaving(m_class, [this] {
        // The correction works on a copy of the boxes, and a difference in the text shows that it
        // changed something. A "5" that stays "5" is simply taken, while a "2" raised to "3" is
        // handed on to be displayed. The form is captured by value, so it does not depend on this
        // local variable.
        GroupForm f = form();
        UserGroups::correctClass(f, operatorClass());
        if (f.classText == m_class->text()) return ui::Leave::Taken;
        return ui::commandJudges([this, f] { display(f); });
    });
    const auto& b = commands()->buttons();
    ui::tabOrder({nameBox(), m_class, b[0], b[1], b[2], b[3]});
}

// Asked anew at each use and not kept in the window, so each step works with the class as it is
// then.
int frmUserGroups::operatorClass() const { return GetUserGroupClass(); }

GroupForm frmUserGroups::form() const { return GroupForm{nameBox()->currentText(), m_class->text(), m_id->text()}; }

void frmUserGroups::display(const GroupForm& f)
{
    if (nameBox()->currentText() != f.name) nameBox()->setEditText(f.name);
    // Clearing the form also empties the list of names, not just the text in the box.
    if (f.name.isEmpty() && nameBox()->count() > 0) nameBox()->setItems({});
    m_class->setText(f.classText);
    m_id->setText(f.id);
}

void frmUserGroups::save()
{
    GroupForm f = form();
    const auto outcome = UserGroups::save(f, operatorClass());
    display(f);
    // The focus and the selection come after display(), because setting the text would drop the
    // selection. With the class selected, the next key typed replaces it.
    if (outcome == UserGroups::SaveOutcome::FocusClass) {
        m_class->setFocus();
        m_class->selectAll();
    }
}

void frmUserGroups::cancel()
{
    // A blank form is used instead of form(), so the old id cannot reach a later save through the
    // hidden box.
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
