#pragma once
#include "core/ui/formwindow.h"
#include "core/windowref.h"
#include "security/access.h"

class QLineEdit;

namespace qm::security {

// "Change Password": a user sets a new password after proving the old one.
class frmChangePassword : public ui::FormWindow, public ui::InputOf<ChangePasswordOpening> {
    Q_OBJECT
public:
    explicit frmChangePassword(QWidget* parent = nullptr);
    void takeInput(const ChangePasswordOpening& opening) override;
    QLineEdit* box(const QString& name) const;

private Q_SLOTS:
    void ok();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
};

}  // namespace qm::security
