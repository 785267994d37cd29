#pragma once
#include "core/ui/formwindow.h"
#include "fiscal/fiscalusers.h"

#include <memory>

class QLineEdit;

namespace qm::fiscal {

// "Fiscal User Setup": a user's fiscal operator number and password, set on
// the printer and kept in the user's row.
class frmUserFiscal : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmUserFiscal(QWidget* parent = nullptr);
    ~frmUserFiscal() override;

    ui::Leave lookUp();
    void save(FiscalUsers::Action action);
    void cancel();

    QLineEdit* txtUserName;
    QLineEdit* txtFullName;
    QLineEdit* txtFiscalUserID;
    QLineEdit* txtFiscalPassword;
    QLineEdit* txtUserID;  // hidden: the user's id as looked up

private:
    FiscalUserForm form() const;
    void showForm(const FiscalUserForm& f);
    FiscalUsers m_users;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::fiscal
