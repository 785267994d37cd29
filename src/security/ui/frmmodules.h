#pragma once
#include "security/groupadmin.h"
#include "security/ui/adminwidgets.h"

class QLineEdit;

namespace qm::security {

// "System Modules": the modules that can be granted and the menu item each stands for.
class frmModules : public AdminWindow {
    Q_OBJECT
public:
    explicit frmModules(QWidget* parent = nullptr);
    PopupComboBox* nameBox() const { return m_name; }
    QLineEdit* menuBox() const { return m_menu; }
    QLineEdit* idBox() const { return m_id; }

private Q_SLOTS:
    void save();
    void cancel();
    void remove();

private:
    ModuleForm form() const;
    void display(const ModuleForm& f);

    PopupComboBox* m_name = nullptr;
    QLineEdit* m_menu = nullptr;
    QLineEdit* m_id = nullptr;
};

}  // namespace qm::security
