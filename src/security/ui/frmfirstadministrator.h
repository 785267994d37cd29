#pragma once
#include "core/ui/formwindow.h"
#include "core/windowref.h"
#include "security/firstadmin.h"

#include <memory>

class QLineEdit;

namespace qm::ui {
class CommandRow;
}

namespace qm::security {

// "First Administrator": a new database's administrator, asked for before
// anybody can log in. Hands back the user name once the administrator is made.
class frmFirstAdministrator : public ui::FormWindow, public ui::ResultOf<FirstAdministratorCreated> {
    Q_OBJECT
public:
    explicit frmFirstAdministrator(QWidget* parent = nullptr);
    ~frmFirstAdministrator() override;

private:
    void ok();

    QLineEdit* m_userName = nullptr;
    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::security
