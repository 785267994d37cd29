#pragma once
// The QR code's waiting screen of the invoice preview's reprint: the layout
// of FrmRevMaxWait, a poll every second, and only whether the answer or the
// error file has come. It hands back the text for the preview's status box.

#include "fiscal/ui/frmrevmaxwait.h"

namespace qm::fiscal {

class frmRevmaxQRCodeWait : public RevMaxWaitWindow, public ui::InputOf<DeviceSettings>, public ui::ResultOf<QrWaitOutcome> {
    Q_OBJECT
public:
    explicit frmRevmaxQRCodeWait(QWidget* parent = nullptr);
    void takeInput(const DeviceSettings& settings) override;

    // Shows the screen modally and returns its outcome: the window behind
    // waitForQrCode().
    static QrWaitOutcome run(const DeviceSettings& settings);

protected:
    bool tick() override;
    void failed(const QString& text) override;

private:
    std::optional<QrCodeWait> m_wait;
};

}  // namespace qm::fiscal
