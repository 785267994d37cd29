#pragma once
#include "core/ui/formwindow.h"
#include "transactions/cashondelivery.h"
#include "transactions/deliveryprompt.h"

class QFrame;
class QLineEdit;
class QPlainTextEdit;

namespace qm::pos {

// The delivery prompt: a small window without a title with two panels, both
// hidden when it loads; the caller opens it modally through kDeliveryPrompt
// with the panel to show. The delivery panel hands the recipient's name and
// address back through the six selection values (cleared as the panel
// opens, so only an accepted address is ever there) and as its result; the
// corporate member panel hands its text back as its result, for the caller
// to put on the sale.
class frmDeliveryAddress : public ui::FormWindow, public ui::InputOf<DeliveryPanel>, public ui::ResultOf<DeliveryPromptAnswer> {
    Q_OBJECT
public:
    explicit frmDeliveryAddress(QWidget* parent = nullptr);
    // Makes the panel visible (the other stays hidden).
    void takeInput(const DeliveryPanel& panel) override;
    // Enter or Esc in the city box, with a surname.
    void AcceptDeliveryAddress();
    // Enter in the corporate member box.
    void AcceptCorporateMember();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QFrame* fmeDeliveryAddress;
    QFrame* fmeCoporateMember;
    QLineEdit *txtFirstName, *txtSurname, *txtCellPhoneNo, *txtStreet, *txtArea, *txtCity;
    QPlainTextEdit* txtCoporateMember;
};

}  // namespace qm::pos
