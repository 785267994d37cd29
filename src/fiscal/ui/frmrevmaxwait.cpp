/*
 * Runs the two modal waits on the fiscal device. A requester reaches a static run(), which opens
 * the window through the registry; takeInput() builds the wait object and starts the timer, and
 * the base class then calls tick() until it reports the end. The result has to be set before
 * finish() closes the window, since run() hands it back once the modal call returns.
 * installWaitScreens() registers both windows and connects the requesters to them.
 */
#include "fiscal/ui/frmrevmaxwait.h"

#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "fiscal/ui/frmrevmaxqrcodewait.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace qm::fiscal {

namespace {
constexpr WindowRef<DeviceBoxes, AnswerWaitInput> kRevMaxAnswerWait{"FrmRevMaxWait"};
constexpr WindowRef<QrWaitOutcome, DeviceSettings> kRevMaxQrWait{"frmRevmaxQRCodeWait"};
}  // namespace

RevMaxWaitWindow::RevMaxWaitWindow(const QString& name, int height, QWidget* parent)
    : FormWindow(name, QString(), parent)
{
    // A fixed dialog frame without a control box, kept out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    keys()->setCloseOnF7Esc(false);
    Label1 = namedLabel(this, texts::WaitCaption, QStringLiteral("Label1"), false);
    Label1->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Rockwell"), 12);
    f.setBold(true);
    Label1->setFont(f);
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(p);
    // As wide as the caption needs in the font the screen has, at least the
    // design's width.
    const int width = std::max(392, Label1->fontMetrics().horizontalAdvance(texts::WaitCaption) + 16);
    // A caption 420 pixels wide gives max(392, 420 + 16) = 436; one of 300 pixels keeps 392.
    setFixedSize(width, height);
    Label1->setGeometry(0, 6, width, 24);
    PrgWait = new QProgressBar(this);
    PrgWait->setObjectName(QStringLiteral("PrgWait"));
    PrgWait->setRange(0, 100);
    PrgWait->setValue(0);
    PrgWait->setGeometry(0, height - 24, width, 24);
    TimerRevMax = new QTimer(this);
    TimerRevMax->setObjectName(QStringLiteral("TimerRevMax"));
    connect(TimerRevMax, &QTimer::timeout, this, [this] {
        bool ended = false;
        // A tick that fails is treated as the end, or it could fail again at every timeout.
        // failed() comes before finish() because the result must be there when the window closes.
        if (!ui::runGuarded([&] { ended = tick(); })) {
            failed(texts::UnknownError);
            ended = true;
        }
        if (ended) finish();
    });
    ui::openCentredOnScreen(this);
}

void RevMaxWaitWindow::startTicks(int interval)
{
    m_finished = false;
    PrgWait->setValue(0);
    // A zero interval would make QTimer fire whenever the event loop is idle, so at least 1 ms is
    // used.
    TimerRevMax->start(qMax(1, interval));
}

void RevMaxWaitWindow::finish()
{
    TimerRevMax->stop();
    // Set before close(), because closeEvent() ignores the event while the flag is false and the
    // window would stay open.
    m_finished = true;
    close();
}

void RevMaxWaitWindow::closeEvent(QCloseEvent* e)
{
    // Only the wait itself ends the wait.
    if (!m_finished) {
        e->ignore();
        return;
    }
    FormWindow::closeEvent(e);
}

FrmRevMaxWait::FrmRevMaxWait(QWidget* parent) : RevMaxWaitWindow(kRevMaxAnswerWait.name(), 72, parent) {}

void FrmRevMaxWait::takeInput(const AnswerWaitInput& input)
{
    // A result left from before must not pass for this wait's answer.
    clearResult();
    m_wait.emplace(input.settings, input.boxes);
    startTicks(pollTiming().saleInterval);
}

bool FrmRevMaxWait::tick()
{
    const bool ended = m_wait->tick();
    PrgWait->setValue(m_wait->progress());
    if (ended) setResult(m_wait->boxes());
    return ended;
}

void FrmRevMaxWait::failed(const QString& text)
{
    // Keeps what the wait has filled in so far and changes only the status text; without a wait it
    // starts from default boxes.
    DeviceBoxes b = m_wait ? m_wait->boxes() : DeviceBoxes();
    b.revmax = text;
    b.revmaxShown = true;
    setResult(b);
}

DeviceBoxes FrmRevMaxWait::run(const DeviceSettings& settings, const DeviceBoxes& boxes)
{
    auto out = WindowRegistry::instance().openModal(kRevMaxAnswerWait, AnswerWaitInput{settings, boxes});
    // Without a result the caller gets its own boxes back unchanged.
    return out.value_or(boxes);
}

frmRevmaxQRCodeWait::frmRevmaxQRCodeWait(QWidget* parent) : RevMaxWaitWindow(kRevMaxQrWait.name(), 74, parent) {}

void frmRevmaxQRCodeWait::takeInput(const DeviceSettings& settings)
{
    clearResult();
    m_wait.emplace(settings);
    startTicks(pollTiming().qrInterval);
}

bool frmRevmaxQRCodeWait::tick()
{
    const bool ended = m_wait->tick();
    PrgWait->setValue(m_wait->progress());
    if (ended) setResult(m_wait->outcome());
    return ended;
}

void frmRevmaxQRCodeWait::failed(const QString& text) { setResult({text, true}); }

QrWaitOutcome frmRevmaxQRCodeWait::run(const DeviceSettings& settings)
{
    // No result is reported as a timeout, so it cannot pass for success.
    return WindowRegistry::instance().openModal(kRevMaxQrWait, settings).value_or(QrWaitOutcome{texts::QrTimeout, true});
}

void installWaitScreens()
{
    auto& r = WindowRegistry::instance();
    r.registerWindow(kRevMaxAnswerWait, [] { return new FrmRevMaxWait; });
    r.registerWindow(kRevMaxQrWait, [] { return new frmRevmaxQRCodeWait; });
    setAnswerWaiter(&FrmRevMaxWait::run);
    setQrWaiter(&frmRevmaxQRCodeWait::run);
}

}  // namespace qm::fiscal
