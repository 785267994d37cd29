#pragma once
#include "security/groupadmin.h"
#include "security/ui/adminwidgets.h"

class QLineEdit;

namespace qm::security {

// "User Groups": creates, changes and deletes user groups and their class.
class frmUserGroups : public AdminWindow {
    Q_OBJECT
public:
    explicit frmUserGroups(QWidget* parent = nullptr);
    PopupComboBox* nameBox() const { return m_name; }
    QLineEdit* classBox() const { return m_class; }
    QLineEdit* idBox() const { return m_id; }

private Q_SLOTS:
    void save();
    void cancel();
    void remove();

private:
    GroupForm form() const;
    void display(const GroupForm& f);
    int operatorClass() const;

    PopupComboBox* m_name = nullptr;
    QLineEdit* m_class = nullptr;
    QLineEdit* m_id = nullptr;
};

}  // namespace qm::security
