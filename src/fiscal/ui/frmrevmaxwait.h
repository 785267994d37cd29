#pragma once
// The fiscal device's waiting screens: a small fixed window without a
// control box, centred on the screen, "!!! Wait While Revmax Is Being
// Processed !!!" in red over a progress bar. Each polls the exchange folder
// on its timer until the answer, the error or its last poll, then hands the
// outcome back and closes itself; the operator cannot close it.
//
//   FrmRevMaxWait          the sale's and return's wait; hands back the
//                          sales screen's five fiscal boxes
//   frmRevmaxQRCodeWait    the QR code's wait (frmrevmaxqrcodewait.h)

#include "core/ui/formwindow.h"
#include "fiscal/fiscaldevice.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace qm::fiscal {

// What the sale's wait is handed: the folder it watches and the boxes as
// they stand.
struct AnswerWaitInput {
    DeviceSettings settings;
    DeviceBoxes boxes;
};

// The layout and timer both screens share.
class RevMaxWaitWindow : public ui::FormWindow {
    Q_OBJECT
public:
    RevMaxWaitWindow(const QString& name, int height, QWidget* parent);
    QLabel* Label1 = nullptr;
    QProgressBar* PrgWait = nullptr;
    QTimer* TimerRevMax = nullptr;

protected:
    // Starts the ticks at the given interval; each runs tick() guarded, and
    // a tick that fails ends the wait through failed().
    void startTicks(int interval);
    virtual bool tick() = 0;
    virtual void failed(const QString& text) = 0;
    // The wait is over: the timer stops and the window closes.
    void finish();
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_finished = false;
};

class FrmRevMaxWait : public RevMaxWaitWindow, public ui::InputOf<AnswerWaitInput>, public ui::ResultOf<DeviceBoxes> {
    Q_OBJECT
public:
    explicit FrmRevMaxWait(QWidget* parent = nullptr);
    void takeInput(const AnswerWaitInput& input) override;

    // Shows the screen modally over the request just written and returns the
    // boxes as it left them: the window behind waitForAnswer().
    static DeviceBoxes run(const DeviceSettings& settings, const DeviceBoxes& boxes);

protected:
    bool tick() override;
    void failed(const QString& text) override;

private:
    std::optional<AnswerWait> m_wait;
};

// Makes the requesters wait on the screens (the fiscal module does it when
// the windows are registered).
void installWaitScreens();

}  // namespace qm::fiscal
