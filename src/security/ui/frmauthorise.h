#pragma once
#include "core/gates.h"
#include "core/ui/formwindow.h"

class QLineEdit;

namespace qm::security {

// "Authorise": a second person approves a sensitive action with his user name
// and password. Loaded afresh for every request; hands back who answered and
// his rights once the password matched (kAuthoriseWindow), nothing else.
class frmAuthorise : public ui::FormWindow, public ui::ResultOf<AuthoriserAnswer> {
    Q_OBJECT
public:
    explicit frmAuthorise(QWidget* parent = nullptr);
    QLineEdit* userNameBox() const { return m_user; }
    QLineEdit* passwordBox() const { return m_password; }

private Q_SLOTS:
    void ok();
    void cancel();

private:
    void finish();
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

}  // namespace qm::security
