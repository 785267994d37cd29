#pragma once
// The set-off window "IBT Setoff" (frmIbtSetOff): one money row a save
// against another branch, under one of the set-off types.
#include "core/ui/formwindow.h"
#include "stock/setoffs.h"

#include <memory>

class QDateEdit;
class QLineEdit;

namespace qm::ui {
class PopupComboBox;
}

namespace qm::stock {

class frmIbtSetOff : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmIbtSetOff(QWidget* parent = nullptr);

    ui::Leave branchLookUp();
    void save();
    void cancel();

protected:
    void opened() override;

private:
    QLineEdit* txtFromBranch;
    QLineEdit* txtBranchName;
    QLineEdit* txtStreet;
    QLineEdit* txtArea;
    QLineEdit* txtCity;
    ui::PopupComboBox* cboTransType;
    QDateEdit* dtpEffectiveDate;
    QLineEdit* txtAmount;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::stock
