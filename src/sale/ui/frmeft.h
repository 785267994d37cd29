#pragma once
// The electronic payment dialog: one request for one tender, then a look for
// the answer every second. It hands back its own approved request and answer
// (never a file left on disk by an earlier sale).
#include "core/ui/formwindow.h"
#include "sale/eftexchange.h"
#include "sale/tendering.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qm::pos {

// Opened through kEftWindow (sale/tendering.h).
class frmEft : public ui::FormWindow, public ui::InputOf<EftHandoff>, public ui::ResultOf<EftAnswer> {
    Q_OBJECT
public:
    explicit frmEft(QWidget* parent = nullptr);
    void takeInput(const EftHandoff& input) override;
    // Shows the dialog for the hand-off; its approved answer, or none.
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
