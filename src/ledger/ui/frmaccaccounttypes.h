#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace qm::ledger {

// "Account Types": add types and change a type's name and reporting order.
class frmAccAccountTypes : public qm::ui::FormWindow {
    Q_OBJECT
public:
    explicit frmAccAccountTypes(QWidget* parent = nullptr);

    void addType();
    void lookupType();
    void saveType();
    void cancel();

private:
    QLineEdit* m_id;
    QLineEdit* m_name;
    QLineEdit* m_order;
    std::unique_ptr<qm::ui::CommandRow> m_commands;
};

}  // namespace qm::ledger
