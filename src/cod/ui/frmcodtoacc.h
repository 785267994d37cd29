#pragma once
#include "cod/codconversion.h"
#include "core/ui/formwindow.h"

class QFrame;
class QLineEdit;
class QShowEvent;

namespace qm::pos {

// "Convert C.O.D to Account": the delivery chosen in COD IN (handed over
// through kCodToAccount) put on the debtor account typed here. Process (F2)
// converts it, prints the conversion slip and leaves the window empty but
// open; Close (F7, Esc).
class frmCOD_TO_Acc : public ui::FormWindow, public ui::InputOf<CodConversionOpening> {
    Q_OBJECT
public:
    explicit frmCOD_TO_Acc(QWidget* parent = nullptr);
    void takeInput(const CodConversionOpening& opening) override { m_opening = opening; }
    // The account box left: the debtor's details, or every box emptied.
    // False: the number finds no account.
    bool LookUpAccount();
    // The Trans No box left: a sale that is not a "COD OUT" sale is refused.
    ui::Leave CheckTransaction();
    void Process();
    void ClearConversion();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QFrame* fmeConCOD;
    QLineEdit *txtTransNo, *txtAccountNo, *txtSurname, *txtFirstName, *txtTitle, *txtStreet, *txtArea, *txtCity;
    std::unique_ptr<ui::CommandRow> m_commands;
    CodConversionOpening m_opening;
};

}  // namespace qm::pos
