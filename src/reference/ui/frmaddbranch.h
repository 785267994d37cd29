#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QCheckBox;
class QLineEdit;

namespace qm::reference {

// "Branch ": adds a branch or changes its name, address, telephone and the
// local mark.
class frmAddBranch : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmAddBranch(QWidget* parent = nullptr);

    ui::Leave lookUp();
    void save();
    void clear();

private:
    QLineEdit* m_no = nullptr;
    QCheckBox* m_local = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_street = nullptr;
    QLineEdit* m_area = nullptr;
    QLineEdit* m_city = nullptr;
    QLineEdit* m_tel = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reference
