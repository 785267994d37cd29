#pragma once
#include "core/authorisation.h"
#include "core/ui/formwindow.h"
#include "tillcash/cashpickup.h"

#include <memory>

class QLineEdit;

namespace qm::tillcash {

// "Cashing Out": an amount of one tender taken out of the drawer.
class frmCashOut : public ui::FormWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmCashOut(QWidget* parent = nullptr);
    ~frmCashOut() override;
    // The authorisation its opening was given (core/gatedwindows.h): the
    // pick-ups are stamped with its authoriser.
    void takeInput(const Authorisation& authorisation) override { m_openingAuthoriser = authorisation.by; }

private:
    int listTenderId() const;
    ui::Leave leaveTender();
    void backToTender();
    void giveCash();

    ui::PopupComboBox* cboTType;
    QLineEdit* txtAmountOut;
    QLineEdit* txtDocNo;
    QLineEdit* txtComment;
    std::unique_ptr<ui::StatusLine> m_status;
    std::unique_ptr<ui::CommandRow> m_commands;
    PickUpTender m_tender;  // PickUpTenderType and PickUpTenderRate
    QString m_controlAccountId;  // the cash control account, as the ledger setup holds it
    int m_openingAuthoriser = 0;
};

}  // namespace qm::tillcash
