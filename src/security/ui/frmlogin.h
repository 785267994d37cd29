#pragma once
#include "core/ui/formwindow.h"
#include "security/access.h"

class QLineEdit;
class QPushButton;

namespace qm::security {

// "Quillomart Login": where every use of the program begins.
class frmLogin : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);
    QLineEdit* userNameBox() const { return m_user; }
    QLineEdit* passwordBox() const { return m_password; }

private Q_SLOTS:
    void ok();
    void cancel();

protected:
    // The close box cancels, as Cancel and Esc do.
    void closeEvent(QCloseEvent* e) override;
    // A new database asks for its first administrator as soon as the login shows.
    void opened() override;

private:
    LoginHooks hooks();
    // The first administrator's window, modal; its user name then stands in
    // the name box, and the password is typed to log in.
    void askFirstAdministrator();

    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

}  // namespace qm::security
