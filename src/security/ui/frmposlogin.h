#pragma once
#include "core/session.h"
#include "core/ui/formwindow.h"

class QLineEdit;

namespace qm::security {

// "POS Login": the person at the till identifies himself and becomes the
// logged-in operator of the program; hands back the session that began.
class frmPOSLogin : public ui::FormWindow, public ui::ResultOf<OperatorChange> {
    Q_OBJECT
public:
    explicit frmPOSLogin(QWidget* parent = nullptr);
    QLineEdit* userNameBox() const { return m_user; }
    QLineEdit* passwordBox() const { return m_password; }

public Q_SLOTS:
    void ok();
    // Cancel (Esc, Alt+F4): the operator stays as he was.
    void reject();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

}  // namespace qm::security
