#include "core/ui/frmprogress.h"

#include "core/messages.h"
#include "core/ui/kit.h"

#include <QApplication>
#include <QShowEvent>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QVBoxLayout>

namespace qm {

frmProgress::frmProgress(QWidget* parent)
    : FormWindow(QStringLiteral("frmProgress"), QCoreApplication::applicationName(), parent)
{
    // Seen, never worked in: the window manager is told not to give it the
    // keyboard, and not to activate it as it is mapped.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint
                   | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // No control box: Esc only hides it, until the job shows it again.
    setDialogKeys(nullptr, [this] { hide(); });
    auto* layout = new QVBoxLayout(this);
    lblMSG = new QLabel(this);
    lblMSG->setObjectName(QStringLiteral("lblMSG"));
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setTextVisible(true);
    layout->addWidget(lblMSG);
    layout->addWidget(Progress);
    setFixedSize(360, 90);
    ui::openCentredOnScreen(this);
    // A box is never shown over it: the job's refusal, error or closing
    // message comes with the window put away.
    static const bool putAwayBeforeBoxes = [] {
        addBeforeEveryBox([] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<frmProgress*>(w) && w->isVisible()) w->hide();
        });
        return true;
    }();
    Q_UNUSED(putAwayBeforeBoxes);
}

void frmProgress::showEvent(QShowEvent* e)
{
    if (!e->spontaneous()) {
        QWidget* active = QApplication::activeWindow();
        m_activeBefore = active != this ? active : nullptr;
    }
    FormWindow::showEvent(e);
}

void frmProgress::changeEvent(QEvent* e)
{
    FormWindow::changeEvent(e);
    // Activated all the same (a window system that activates every window
    // it shows): the window the operator works in is asked to be active
    // again at once, and keeps the control that had the focus.
    if (e->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    if (m_activeBefore && m_activeBefore->isVisible()) m_activeBefore->activateWindow();
}

}  // namespace qm

#include "core/ui/windowregistry.h"

#include <QElapsedTimer>
#include <QLayout>
#include <QPointer>
#include <QThread>
#include <QWindow>

namespace qm::ui {

namespace {
const QString kProgressWindow = QStringLiteral("frmProgress");

// How long a window just shown is waited for: the window manager maps it in
// a few milliseconds; one that never comes (a window manager gone) holds the
// work up no longer than this.
constexpr qint64 kExposeWaitMs = 1000;

bool onScreen(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle && handle->isExposed() && window->testAttribute(Qt::WA_Mapped);
}

void awaitExposure(QWidget* window)
{
    const QPointer<QWidget> guard(window);
    QElapsedTimer waited;
    waited.start();
    while (guard && guard->isVisible() && !onScreen(guard) && waited.elapsed() < kExposeWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
        if (guard && !onScreen(guard)) QThread::msleep(2);
    }
}
}  // namespace

void showPainted(QWidget* window)
{
    if (!window) return;
    if (!window->isWindow()) {
        // A part of a window: shown, laid out from the window down, as the
        // event loop would lay out what it now shows, and drawn.
        window->show();
        QList<QLayout*> layouts;
        for (QWidget* w = window; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (QLayout* l = w->layout()) layouts.prepend(l);
        for (QLayout* l : layouts) l->activate();
        window->repaint();
        return;
    }
    if (!window->isVisible()) {
        window->show();
        awaitExposure(window);
    }
    window->repaint();
}

void showProgress(int percent, const QString& message)
{
    auto* p = qobject_cast<frmProgress*>(WindowRegistry::instance().window(kProgressWindow));
    if (!p) return;
    if (!message.isNull()) p->lblMSG->setText(message);
    p->Progress->setValue(percent);
    showPainted(p);
}

void ProgressWindow::report(const QString& message, int percent)
{
    auto& r = WindowRegistry::instance();
    if (!r.isRegistered(kProgressWindow)) r.registerWindow(kProgressWindow, [] { return new frmProgress; });
    auto* w = r.window<frmProgress>(kProgressWindow);
    if (!w) return;
    if (!message.isEmpty()) w->lblMSG->setText(message);
    w->Progress->setValue(qBound(0, percent, 100));
    m_shown = true;
    // Also again after a box put it away.
    showPainted(w);
}

void ProgressWindow::hide()
{
    if (!m_shown) return;
    m_shown = false;
    if (auto* w = qobject_cast<frmProgress*>(WindowRegistry::instance().loaded(kProgressWindow))) {
        w->lblMSG->clear();
        w->Progress->setValue(0);
        w->hide();
    }
}

CancellableProgress::CancellableProgress(QWidget* parent, const QString& title, const QString& message)
    : m_dialog(new QProgressDialog(message, QStringLiteral("&Cancel"), 0, 100, parent))
{
    m_dialog->setObjectName(QStringLiteral("frmCancellableProgress"));
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setValue(0);
}

CancellableProgress::~CancellableProgress() { delete m_dialog; }

bool CancellableProgress::step(int percent)
{
    // A modal progress dialog lets the events through as its value changes,
    // so Cancel is seen here.
    m_dialog->setValue(qBound(0, percent, 100));
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

void CancellableProgress::finish()
{
    // reset() stops the timer that shows the window once the job has run
    // its half second; it hides nothing itself (autoClose is off).
    m_dialog->reset();
    m_dialog->hide();
}

}  // namespace qm::ui
