#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QLineEdit;

namespace qm::tillcash {

// "Till Float": the standing float of a till operator, and its receipt.
class frmTillFloat : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmTillFloat(QWidget* parent = nullptr);
    ~frmTillFloat() override;

private:
    int listUserId() const;
    ui::Leave lookUpOperator();
    void save();
    void clear();

    ui::PopupComboBox* cboOperator;
    QLineEdit* txtName;
    QLineEdit* txtAmount;
    std::unique_ptr<ui::CommandRow> m_commands;
    int m_operatorId = 0;  // the operator looked up last; 0: nobody
};

}  // namespace qm::tillcash
