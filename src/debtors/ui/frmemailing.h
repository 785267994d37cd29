#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QDateEdit;
class QLineEdit;

namespace qm::debtors {

// "Email Statements": sends every debtor with an e-mail address a statement
// of one period. The mail account comes from Mail.ini; its password is typed
// here for the run (or comes from the environment) and is never stored.
class frmEmailing : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmEmailing(QWidget* parent = nullptr);
    void opening();
    void send();

protected:
    void opened() override { opening(); }

private:
    QDateEdit* m_start;
    QDateEdit* m_end;
    QLineEdit* m_message;
    QLineEdit* m_password;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::debtors
