#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QLineEdit;

namespace qm::reference {

// "V.A.T Codes": creates a VAT code or changes an existing code's percent.
class frmVATCodes : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmVATCodes(QWidget* parent = nullptr);

public Q_SLOTS:
    void lookUp();
    void save();

private:
    void reset();
    QLineEdit* m_code = nullptr;
    QLineEdit* m_rate = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reference
