#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qm::security {

// "Quillomart Login": where every use of the program begins.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);
    QLineEdit* userNameBox() const { return m_user; }
    QLineEdit* passwordBox() const { return m_password; }

private Q_SLOTS:
    void ok();
    void cancel();

protected:
    void reject() override { cancel(); }

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

}  // namespace qm::security
