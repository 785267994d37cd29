#pragma once
#include "core/ui/formwindow.h"
#include "security/groupadmin.h"

class QLineEdit;

namespace qm::security {

// "User Groups": creates, changes and deletes user groups and their class.
class frmUserGroups : public ui::MasterRecordWindow {
    Q_OBJECT
public:
    explicit frmUserGroups(QWidget* parent = nullptr);
    QLineEdit* classBox() const { return m_class; }
    QLineEdit* idBox() const { return m_id; }

private:
    void save();
    void cancel();
    void remove();
    GroupForm form() const;
    void display(const GroupForm& f);
    int operatorClass() const;

    QLineEdit* m_class = nullptr;
    QLineEdit* m_id = nullptr;
};

}  // namespace qm::security
