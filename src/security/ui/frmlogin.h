#pragma once
#include "core/ui/formwindow.h"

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

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

}  // namespace qm::security
