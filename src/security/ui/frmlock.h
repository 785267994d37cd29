#pragma once
#include "core/ui/formwindow.h"

class QLineEdit;

namespace qm::security {

// "SECURE MODE": covers the screen until the logged-in operator types his
// own password. No close box and no way to cancel.
class frmLock : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmLock(QWidget* parent = nullptr);
    QLineEdit* passwordBox() const { return m_password; }

public Q_SLOTS:
    void ok();

protected:
    void opened() override;
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* m_password = nullptr;
    bool m_unlocked = false;
};

}  // namespace qm::security
