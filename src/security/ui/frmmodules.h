#pragma once
#include "core/ui/formwindow.h"
#include "security/groupadmin.h"

class QLineEdit;

namespace qm::security {

// "System Modules": the modules that can be granted and the menu item each stands for.
class frmModules : public ui::MasterRecordWindow {
    Q_OBJECT
public:
    explicit frmModules(QWidget* parent = nullptr);
    QLineEdit* menuBox() const { return m_menu; }
    QLineEdit* idBox() const { return m_id; }

private:
    void save();
    void cancel();
    void remove();
    ModuleForm form() const;
    void display(const ModuleForm& f);

    QLineEdit* m_menu = nullptr;
    QLineEdit* m_id = nullptr;
};

}  // namespace qm::security
