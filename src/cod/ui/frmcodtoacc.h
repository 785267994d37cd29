#pragma once
#include "core/ui/formwindow.h"

class QFrame;
class QLineEdit;
class QShowEvent;

namespace qm::pos {

// "Convert C.O.D to Account": the delivery chosen in COD IN put on the
// debtor account typed here. Process (F2) converts it, prints the
// conversion slip and leaves the window empty but open; Close (F7, Esc).
class frmCOD_TO_Acc : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmCOD_TO_Acc(QWidget* parent = nullptr);
    // The account box left: the debtor's details, or every box emptied.
    void LookUpAccount();
    // The Trans No box left: a sale that is not a "COD OUT" sale is refused.
    void CheckTransaction();
    void Process();
    void ClearConversion();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QFrame* fmeConCOD;
    QLineEdit *txtTransNo, *txtAccountNo, *txtSurname, *txtFirstName, *txtTitle, *txtStreet, *txtArea, *txtCity;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::pos
