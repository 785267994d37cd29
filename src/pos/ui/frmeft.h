#pragma once
// The electronic payment dialog: one request for one tender, then a look for
// the answer every second. It hands nothing back itself: the caller reads
// the request and answer files once it has closed (pos/eftexchange.h).
#include "core/ui/formwindow.h"
#include "pos/eftexchange.h"
#include "pos/tendering.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qm::pos {

class frmEft : public ui::FormWindow, public ui::InputOf<EftHandoff> {
    Q_OBJECT
public:
    explicit frmEft(QWidget* parent = nullptr);
    void takeInput(const EftHandoff& input) override;
    // Shows the dialog for the hand-off and reads the answer it leaves.
    static EftAnswer request(const EftHandoff& handoff);

    QLabel* lblTenderName = nullptr;
    QLabel* lblCellphone = nullptr;
    QLineEdit *txtSalesAmount = nullptr, *txtRequestAmount = nullptr, *txtCellPhoneNo = nullptr, *txtCurrencyCode = nullptr;
    QLineEdit *txtRequest = nullptr, *txtResponse = nullptr, *txtError = nullptr;
    QPushButton *cmdRequest = nullptr, *cmdOk = nullptr, *cmdCancel = nullptr;
    QTimer *TimInit = nullptr, *TimerRequest = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void makeRequest();
    void initTick();
    void requestTick();
    void showState();
    eft::PaymentRequest m_request;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::pos
