#include "core/ui/windowregistry.h"

#include "core/apperror.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

namespace {

// A window nobody built yet, named by its caption, never by its internal name.
QWidget* makePlaceholder(const QString& name, const QString& caption)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setWindowTitle(caption.isEmpty() ? QStringLiteral("Quillomart") : caption);
    auto* layout = new QVBoxLayout(w);
    const QString text = caption.isEmpty() ? QStringLiteral("This window is not part of this version of Quillomart yet.")
                                           : QStringLiteral("\"%1\" is not part of this version of Quillomart yet.").arg(caption);
    auto* label = new QLabel(text, w);
    label->setObjectName(QStringLiteral("lblPlaceholder"));
    label->setWordWrap(true);
    layout->addWidget(label);
    w->resize(420, 120);
    return w;
}

// The frame that had the keys in the main window's work area closed: the
// frame the operator worked in before it is the active one again, and its
// control that had the keys has them again (a line edit that is its home
// control with its text selected whole: the sale screen's code box after a
// till window), as after a window of its own that closed.
void keysBackInWorkArea(QMdiArea* mdi)
{
    if (!mdi || !mdi->isVisible()) return;
    QMdiSubWindow* next = mdi->activeSubWindow();
    if (!next || !next->isVisible()) {
        next = nullptr;
        const QList<QMdiSubWindow*> order = mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = order.crbegin(); it != order.crend() && !next; ++it)
            if ((*it)->isVisible() && !(*it)->isMinimized()) next = *it;
        if (!next) return;
        mdi->setActiveSubWindow(next);
    }
    if (QWidget* w = next->widget()) ui::giveKeysBack(w->focusWidget());
}

// A window closed inside the main window's work area takes its frame along:
// an empty frame must not stay behind to catch keystrokes.
class FrameCloser : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::Hide) return false;
        auto* w = static_cast<QWidget*>(obj);
        // Hidden on its own (closed), not because its frame was hidden.
        if (!w->isHidden()) return false;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()); sub && sub->isVisible()) {
            const bool active = sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
            sub->hide();
            if (active) keysBackInWorkArea(sub->mdiArea());
        }
        return false;
    }
};

class ModalWait : public QObject {
public:
    ModalWait(QWidget* w, QEventLoop* loop, const std::function<void(QWidget*)>& finished)
        : QObject(w), m_loop(loop), m_finished(finished) {}
    void done(QWidget* w)
    {
        if (m_done) return;
        m_done = true;
        m_finished(w);
        m_loop->quit();
    }
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && static_cast<QWidget*>(obj)->isHidden()) done(static_cast<QWidget*>(obj));
        return false;
    }

private:
    QEventLoop* m_loop;
    const std::function<void(QWidget*)>& m_finished;
    bool m_done = false;
};

// Keys the window system addressed to a window of its own that has closed
// meanwhile: typed while it worked (a prompt's OK checking a password, the
// save that follows an authorisation), they reach it only once the program
// takes input again, when the window is gone from the screen and the keys
// belong to the window that has them now. They wait, in order, until the
// program waits for the operator again (the work under way done: the window
// that closed has handed the keys back, the document is saved) and go to
// the shown window that has the keys then, as if typed there; what is typed
// after them follows them. They were typed before their window went, so a
// window that came up after it (a box) never takes them, however they come
// to it: not as the program waits with the box up, not in front of a key
// typed into the box; they wait until it has gone, and when it is still up
// once they have waited long enough they are dropped.
// A key that closed its own window is no such key: Esc in an open list (a
// combo box's, on a window system that gives the list a window of its own)
// closes the list while the key's shortcut is looked for, before the press
// itself comes to the list's window. That press, and its release, were
// typed while the list was up and are the list's: they go where the window
// system sent them, never on to the window behind the list, whose Esc would
// close it too.
class KeysInTransit : public QObject {
public:
    static void install()
    {
        if (!qApp || !QAbstractEventDispatcher::instance() || s_installed) return;
        s_installed = new KeysInTransit(qApp);
    }

private:
    explicit KeysInTransit(QObject* parent) : QObject(parent)
    {
        qApp->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] { handOn(); });
        m_giveUp.setSingleShot(true);
        m_giveUp.setInterval(kHoldMs);
        // Still held by then: they go where the keys are, unless a window
        // that came up after them is still up: then they go nowhere.
        connect(&m_giveUp, &QTimer::timeout, this, [this] {
            handOn();
            m_held.clear();
        });
    }

    bool eventFilter(QObject* obj, QEvent* e) override
    {
        auto* window = qobject_cast<QWindow*>(obj);
        if (!window) return false;
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Hide: noteShownOrGone(window, e->type() == QEvent::Show); return false;
        case QEvent::ShortcutOverride:
            // The window system's key on its way to a window shown: its
            // press follows.
            m_lookedFor = window->isVisible() ? std::optional<Typed>(Typed::of(window, static_cast<QKeyEvent*>(e))) : std::nullopt;
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: break;
        default: return false;
        }
        if (m_delivering) return false;
        if (e->type() == QEvent::KeyPress) {
            const Typed pressed = Typed::of(window, static_cast<QKeyEvent*>(e));
            const bool closedItsWindow = !window->isVisible() && m_lookedFor && *m_lookedFor == pressed;
            m_lookedFor.reset();
            if (closedItsWindow) {
                m_closedBy = pressed;
                return false;
            }
        } else if (m_closedBy && m_closedBy->window == window && m_closedBy->key == static_cast<QKeyEvent*>(e)->key()) {
            m_closedBy.reset();
            if (!window->isVisible()) return false;
        }
        if (window->isVisible()) {
            // Keys typed earlier, for a window gone, come first where they
            // may go.
            if (!m_held.empty()) handOn(window);
            return false;
        }
        const auto* k = static_cast<QKeyEvent*>(e);
        m_held.push_back(Held{std::make_unique<QKeyEvent>(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                                                          k->nativeModifiers(), k->text(), k->isAutoRepeat(), k->count()),
                              m_goneAt.value(window, m_moment + 1)});
        m_giveUp.start();
        return true;
    }

    void noteShownOrGone(QWindow* window, bool shown)
    {
        if (!m_shownAt.contains(window) && !m_goneAt.contains(window))
            connect(window, &QObject::destroyed, this, [this, window] {
                m_shownAt.remove(window);
                m_goneAt.remove(window);
            });
        (shown ? m_shownAt : m_goneAt).insert(window, ++m_moment);
    }

    // The window was up before the key's window went: the key was typed
    // while it was up.
    bool upBefore(const QWindow* window, quint64 keyWindowGone) const { return m_shownAt.value(window, 0) < keyWindowGone; }

    void handOn(QWindow* to = nullptr)
    {
        if (m_held.empty() || m_delivering) return;
        if (!to) to = QGuiApplication::focusWindow();
        if (!to || !to->isVisible()) return;
        // A modal window that came up after them holds the keys, whichever
        // window the platform calls focused.
        const QWidget* modal = QApplication::activeModalWidget();
        const QWindow* modalWindow = modal ? modal->windowHandle() : nullptr;
        quint64 before = m_held.front().before;
        for (const Held& k : m_held) before = qMin(before, k.before);
        if (!upBefore(to, before) || (modalWindow && !upBefore(modalWindow, before))) return;
        m_giveUp.stop();
        m_delivering = true;
        const QPointer<QWindow> guard(to);
        std::vector<Held> held;
        held.swap(m_held);
        for (const Held& k : held)
            if (guard) QCoreApplication::sendEvent(guard, k.key.get());
        m_delivering = false;
    }

    struct Held {
        std::unique_ptr<QKeyEvent> key;
        quint64 before;  // the moment its window went
    };
    // A key as the window system gave it: a key's shortcut look-up and its
    // press carry the same window, key, modifiers and time.
    struct Typed {
        const QWindow* window = nullptr;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp = 0;
        static Typed of(const QWindow* window, const QKeyEvent* k) { return {window, k->key(), k->modifiers(), k->timestamp()}; }
        bool operator==(const Typed&) const = default;
    };
    std::optional<Typed> m_lookedFor;  // the last key looked for as a shortcut, its window shown then
    std::optional<Typed> m_closedBy;   // a key that closed its window: its release is that window's too
    static constexpr int kHoldMs = 10000;  // how long keys wait for a window to take them
    static inline KeysInTransit* s_installed = nullptr;
    std::vector<Held> m_held;
    // The moments windows came up and went, in the order of the two.
    QHash<const QWindow*, quint64> m_shownAt;
    QHash<const QWindow*, quint64> m_goneAt;
    quint64 m_moment = 0;
    QTimer m_giveUp;
    bool m_delivering = false;
};

}  // namespace

WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry r;
    KeysInTransit::install();
    return r;
}

void WindowRegistry::registerWindow(const QString& name, Factory factory) { m_factories.insert(name, std::move(factory)); }

QWidget* WindowRegistry::window(const QString& name)
{
    if (QWidget* w = loaded(name)) return w;
    auto it = m_factories.constFind(name);
    QWidget* w = it != m_factories.constEnd() ? (*it)() : makePlaceholder(name, m_captions.value(name));
    if (w->objectName().isEmpty()) w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->installEventFilter(new FrameCloser(w));
    m_windows.insert(name, w);
    return w;
}

QWidget* WindowRegistry::loaded(const QString& name) const
{
    auto it = m_windows.constFind(name);
    return it == m_windows.constEnd() ? nullptr : it->data();
}

int WindowRegistry::loadedCount() const { return loadedNames().size(); }

QStringList WindowRegistry::loadedNames() const
{
    QStringList names;
    for (auto it = m_windows.constBegin(); it != m_windows.constEnd(); ++it)
        if (it->data()) names << it.key();
    return names;
}

QList<QWidget*> WindowRegistry::going() const
{
    QList<QWidget*> all;
    for (const QPointer<QWidget>& w : m_going)
        if (w) all << w.data();
    return all;
}

QStringList WindowRegistry::openNames() const
{
    QStringList names;
    for (auto it = m_windows.constBegin(); it != m_windows.constEnd(); ++it)
        if (it->data() && it->data()->isVisible()) names << it.key();
    return names;
}

void WindowRegistry::logMismatch(const QString& name, const char* what, const char* type)
{
    qCritical().noquote() << "[windows]" << name << "was opened with a" << what << "of another type:" << type;
}

void WindowRegistry::refuseMismatch(const QString& name, const char* what, const char* type)
{
    logMismatch(name, what, type);
    throw AppError::typeMismatch();
}

namespace {

// The window a prompt is opened from: the active one, else the main window.
// For a window in the main window's work area that is the main window.
QWidget* openerOf(QWidget* w)
{
    QWidget* opener = QApplication::activeWindow();
    if (!opener || opener == w) opener = WindowRegistry::instance().loaded(QStringLiteral("frmMenu"));
    if (!opener || opener == w || !opener->isVisible()) return nullptr;
    return opener->window();
}

// A prompt opens centred on the window it was opened from, not at the
// screen's corner. A window that sits in the work area, or that was already
// shown and placed, keeps its place.
void centreOnOpener(QWidget* w)
{
    if (!w->isWindow() || w->isVisible() || w->testAttribute(Qt::WA_Moved)) return;
    QWidget* opener = openerOf(w);
    if (!opener) return;
    w->ensurePolished();
    if (!w->testAttribute(Qt::WA_Resized)) w->adjustSize();  // the size it is about to take
    QRect r(QPoint(), w->size());
    r.moveCenter(opener->frameGeometry().center());
    w->move(r.topLeft());
}

// The size a window opening in the work area shows its controls at: the
// size it gave itself (fixed, or resized), else what its layout asks for,
// else a usable one; never collapsed to its title.
QSize openingSize(QWidget* w)
{
    QSize size = w->testAttribute(Qt::WA_Resized) ? w->size() : w->sizeHint();
    if (!size.isValid() || size.width() < 120 || size.height() < 60) {
        // Controls placed by hand: room for all of them, else a usable size.
        const QRect controls = w->childrenRect();
        size = size.expandedTo(controls.isEmpty() ? QSize(640, 480) : QSize(controls.right() + 9, controls.bottom() + 9));
    }
    return size.expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
}

// A new frame in the work area opens whole: the window's own size with the
// frame around it, at the window's place or centred, moved (and where it
// may, shrunk: a document window's lines give way) so that it stays inside
// the area.
void placeInWorkArea(QMdiArea* mdi, QMdiSubWindow* sub, QWidget* w, QSize size)
{
    const QRect area = mdi->viewport()->rect();
    if (area.isEmpty()) return;
    const QMargins frame = sub->contentsMargins();
    auto* form = qobject_cast<ui::FormWindow*>(w);
    if (form) form->fitWorkArea(area.size().shrunkBy(frame));
    const QSize outer = (size + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()))
                            .boundedTo(area.size())
                            .expandedTo(sub->minimumSizeHint());
    sub->resize(outer);
    QPoint at = form && form->workAreaPlace() ? *form->workAreaPlace()
                                              : QPoint((area.width() - sub->width()) / 2, (area.height() - sub->height()) / 2);
    at.setX(qMax(0, qMin(at.x(), area.width() - sub->width())));
    at.setY(qMax(0, qMin(at.y(), area.height() - sub->height())));
    sub->move(at);
}

// The control a window's keys go to as its frame in the work area becomes
// the active one: the control that had them when the frame was last active,
// else the window's first control the Tab key reaches that is shown and
// enabled. Qt's frame gives them to the first control that takes Tab,
// enabled or not, and a disabled one never takes them: they would stay
// where they were (the main window's tool bar, another window's box) until
// a click into the window. A window with no such control holds them in its
// frame, whose keys are the window's (WindowKeys).
void keepKeysIn(QMdiSubWindow* frame)
{
    QWidget* w = frame->widget();
    if (!w || !frame->isVisible() || frame->isMinimized() || !w->isVisible() || !w->isEnabled()) return;
    const auto holds = [w](const QWidget* c) { return c && c != w && w->isAncestorOf(c) && c->isVisible() && c->isEnabled(); };
    const QWidget* focus = frame->window()->focusWidget();
    if (focus == frame || holds(focus)) return;
    QWidget* to = holds(w->focusWidget()) ? w->focusWidget() : nullptr;
    for (QWidget* c = w->nextInFocusChain(); !to && c && c != w; c = c->nextInFocusChain())
        if ((c->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !c->focusProxy() && w->isAncestorOf(c) && c->isVisibleTo(w) && c->isEnabled())
            to = c;
    (to ? to : static_cast<QWidget*>(frame))->setFocus(Qt::OtherFocusReason);
}

// Keys typed into a box: the box that had the keys as a modal window opened
// may be typed on once that window has gone from the screen, before it is
// through closing; what was typed there stays as typed.
class KeysSeen : public QObject {
public:
    explicit KeysSeen(QWidget* box) : QObject(box) { box->installEventFilter(this); }
    bool seen = false;

private:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) seen = true;
        return false;
    }
};

// The window last brought forward while a modal window showed: one that
// modal window handed its work on to (a quotation turned into a sale shows
// the sale screen and closes).
QPointer<QWidget> g_broughtForward;

// A modal window shows above the window it was opened from, whatever the
// window manager does with a new window: while it shows it is a dialog of
// that window (of the main window for one in the work area), and a window on
// the kit is active at once. When it closes, the opener is active again,
// with its frame in the work area the active one and the focus back in the
// box that had it; unless the modal window brought another window forward
// while it showed (handed its work on to it) and closed: that window is the
// active one then, with the focus in its box. Under a modal window that
// still shows, it waits for that one to close.
//
// The tie holds only while the modal window shows. A window tied to another
// counts as active whenever that one is, and that one whenever the tied
// window holds the focus, hidden or not; so a closed window still tied would
// pass for its opener's activation, and the opener would never be asked to
// take it back.
class ModalTie {
public:
    explicit ModalTie(QWidget* modal) : m_modal(modal), m_outerForward(g_broughtForward)
    {
        g_broughtForward = nullptr;
        if (!modal->isWindow() || modal->isVisible()) return;
        QWidget* top = openerOf(modal);
        if (!top) return;
        m_top = top;
        QWidget* focus = QApplication::focusWidget();
        m_focus = ui::keysHolder(focus && top->isAncestorOf(focus) ? focus : top->focusWidget());
        m_form = ui::FormWindow::of(m_focus);
        if (auto* edit = qobject_cast<QLineEdit*>(m_focus.data())) {
            m_textAtOpen = edit->text();
            m_typedOn = new KeysSeen(edit);
        }
        for (QWidget* p = m_focus; p && p != top; p = p->parentWidget())
            if (auto* frame = qobject_cast<QMdiSubWindow*>(p)) {
                m_frame = frame;
                break;
            }
        // Only a dialog is kept above its window by the window manager.
        if (modal->windowType() == Qt::Window) {
            m_flags = modal->windowFlags();
            modal->setWindowFlags((*m_flags & ~Qt::WindowType_Mask) | Qt::Dialog);
        }
        // Tied before it shows: a window manager reads the tie as it maps the
        // window. The platform window is made for that alone; the widget
        // stays one that may sit in the work area later.
        const bool native = modal->testAttribute(Qt::WA_NativeWindow);
        modal->winId();
        if (!native) modal->setAttribute(Qt::WA_NativeWindow, false);
        if (QWindow* handle = modal->windowHandle(); handle && top->windowHandle()) {
            m_before = handle->transientParent();
            handle->setTransientParent(top->windowHandle());
            m_tied = true;
        }
    }

    // Shown: the active window now, not once the platform gets round to it,
    // so that what the operator types next goes to it.
    void shown()
    {
        if (!m_modal || !m_modal->isVisible()) return;
        m_modal->raise();
        m_modal->activateWindow();
        if (m_top && QApplication::activeWindow() != m_modal) QApplication::setActiveWindow(m_modal);
    }

    // Closed (or gone): untied, and the opener active again.
    ~ModalTie()
    {
        if (m_modal) {
            if (QWindow* handle = m_modal->windowHandle(); handle && m_tied) handle->setTransientParent(m_before);
            if (m_flags && !m_modal->isVisible()) m_modal->setWindowFlags(*m_flags);
        }
        handBack();
        delete m_typedOn.data();
    }
    ModalTie(const ModalTie&) = delete;
    ModalTie& operator=(const ModalTie&) = delete;

private:
    void handBack()
    {
        QPointer<QWidget> forward = g_broughtForward;
        g_broughtForward = m_outerForward;
        if (m_modal && m_modal->isVisible()) return;
        if (forward && forward->isVisible() && forward != m_modal.data()) {
            // Under a modal window that still shows, it comes forward when
            // that one closes.
            if (QApplication::activeModalWidget()) {
                g_broughtForward = forward;
                return;
            }
            bringForward(forward);
            return;
        }
        if (!m_top || !m_top->isVisible()) return;
        // Another modal window opened meanwhile keeps the activation.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_top.data()) return;
        if (m_frame && m_frame->isVisible() && m_frame->mdiArea() && m_frame->mdiArea()->activeSubWindow() != m_frame)
            m_frame->mdiArea()->setActiveSubWindow(m_frame);
        // The box to go back to: it takes the focus as the window takes the
        // activation back (a box's entering and leaving hooks take no notice);
        // gone meanwhile (a pop-up frame put away), its form's home control.
        QWidget* to = m_focus && m_focus->window() == m_top && m_focus->isVisible() && m_focus->isEnabled() ? m_focus.data() : nullptr;
        if (!to && m_form && m_form->window() == m_top) to = m_form->homeControl();
        // Keys given back meanwhile and typed on stay as they are. Given back
        // with nothing typed (the platform activated the window before the
        // modal one was through closing, as a busy desktop may), they are
        // given back as ever: a code left in the box is selected whole.
        if (to && to == m_focus.data() && m_typedOn && m_typedOn->seen) {
            if (!to->hasFocus()) to->setFocus(Qt::ActiveWindowFocusReason);
        } else if (to && (!to->hasFocus() || untouchedSinceOpen(to))) {
            ui::giveKeysBack(to);
        }
        // Asked of the platform, as a desktop does when a dialog closes: a
        // window shown meanwhile and gone again (a progress window) must not
        // keep the activation after it.
        m_top->activateWindow();
    }

    // The window brought forward the active one, its frame in the work area
    // the active one there, the focus in its box.
    static void bringForward(QWidget* w)
    {
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() != frame) frame->mdiArea()->setActiveSubWindow(frame);
        if (QWidget* box = w->focusWidget(); box && box->isVisible() && box->isEnabled()) ui::giveKeysBack(box);
        w->window()->activateWindow();
    }

    // The box that had the keys holds what it held as the modal window opened.
    bool untouchedSinceOpen(QWidget* box) const
    {
        auto* edit = qobject_cast<QLineEdit*>(box);
        return edit && box == m_focus.data() && edit->text() == m_textAtOpen;
    }

    QPointer<QWidget> m_modal;
    QPointer<QWidget> m_top;  // the top-level window it was opened from
    QPointer<QWidget> m_focus;
    QString m_textAtOpen;  // the text of that box then, when it is a line edit
    QPointer<KeysSeen> m_typedOn;  // keys typed into it since
    QPointer<ui::FormWindow> m_form;  // the form that had the keys
    QPointer<QMdiSubWindow> m_frame;
    QPointer<QWindow> m_before;
    std::optional<Qt::WindowFlags> m_flags;  // its own, when it was made a dialog
    bool m_tied = false;
    QPointer<QWidget> m_outerForward;  // brought forward under the modal window before this one
};

}  // namespace

void WindowRegistry::runModal(QWidget* w, const std::function<void(QWidget*)>& finished)
{
    centreOnOpener(w);
    if (auto* d = qobject_cast<QDialog*>(w)) {
        {
            ModalTie tie(d);
            d->exec();
        }
        finished(d);
        return;
    }
    QEventLoop loop;
    auto* wait = new ModalWait(w, &loop, finished);
    w->installEventFilter(wait);
    QPointer<QWidget> guard(w);
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    const Qt::WindowModality before = w->windowModality();
    ModalTie tie(w);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    tie.shown();
    loop.exec();
    if (guard) {
        w->removeEventFilter(wait);
        delete wait;
        w->setWindowModality(before);
    }
}

void WindowRegistry::setMdiArea(QMdiArea* area)
{
    m_mdi = area;
    if (!area) return;
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* sub) {
        if (!sub || sub->isMinimized()) return;
        if (auto* form = qobject_cast<ui::FormWindow*>(sub->widget()); form && form->opensMaximised() && !sub->isMaximized())
            sub->showMaximized();
        keepKeysIn(sub);
    });
}

void WindowRegistry::show(const QString& name, WindowMode mode)
{
    QWidget* w = window(name);
    if (mode == WindowMode::Modal) {
        if (auto* d = qobject_cast<QDialog*>(w)) {
            centreOnOpener(d);
            ModalTie tie(d);
            d->exec();
        } else if (qobject_cast<ui::FormWindow*>(w)) {
            // A window on the kit waits, as a dialog does, until it closes.
            runModal(w, [](QWidget*) {});
        } else {
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
        }
        return;
    }
    auto* form = qobject_cast<ui::FormWindow*>(w);
    std::optional<QSize> framedAt;  // a new frame, and the size the window opens at in it
    if (m_mdi && !qobject_cast<QDialog*>(w) && !(form && form->ownFrame()) && !w->parentWidget() && !w->isAncestorOf(m_mdi)) {
        // (taken before the frame lays the window out)
        framedAt = openingSize(w);
        QMdiSubWindow* sub = m_mdi->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        if (form && !form->maximisable())
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        if (form && form->opensMaximised()) sub->setWindowState(sub->windowState() | Qt::WindowMaximized);
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        sub->show();
        w->show();
        // At least what it needs once shown (polished at its font).
        if (framedAt && !(form && form->opensMaximised())) placeInWorkArea(m_mdi, sub, w, framedAt->expandedTo(w->minimumSize()));
        m_mdi->setActiveSubWindow(sub);
        keepKeysIn(sub);
    } else {
        w->show();
    }
    if (mode == WindowMode::Restored) {
        QWidget* top = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
        top->setWindowState(top->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    }
    w->raise();
    w->activateWindow();
    // Shown from a modal window: it keeps the activation when that one closes
    // (a window that never takes the activation, a progress window, does not).
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && modal != w && !modal->isAncestorOf(w) && !w->testAttribute(Qt::WA_ShowWithoutActivating))
        g_broughtForward = w;
}

void WindowRegistry::unload(const QString& name)
{
    QPointer<QWidget> w = m_windows.take(name);
    if (!w) return;
    QWidget* top = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w.data();
    // A window of its own that has the keys as it goes (a prompt's OK) may
    // have keys queued to it by the window system, typed while it worked:
    // it stays until they were handed on to the window that has the keys
    // now, and goes after them.
    const bool hadKeys = top->windowHandle() && QGuiApplication::focusWindow() == top->windowHandle();
    auto* frame = qobject_cast<QMdiSubWindow*>(top);
    const bool activeFrame = frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame && frame->isVisible();
    top->hide();
    m_going.removeAll(nullptr);
    m_going << top;
    // (A timer, not a call posted for the next turn: posted calls are taken
    // before the window system's events.)
    if (hadKeys) QTimer::singleShot(1, top, [top] { top->deleteLater(); });
    else top->deleteLater();
    if (activeFrame && !m_unloadingAll) keysBackInWorkArea(frame->mdiArea());
}

void WindowRegistry::unloadAll()
{
    const QStringList names = m_windows.keys();
    m_unloadingAll = true;
    for (const QString& n : names) unload(n);
    m_unloadingAll = false;
}

void WindowRegistry::setPlaceholderCaption(const QString& name, const QString& caption)
{
    if (!m_captions.contains(name) && !caption.isEmpty()) m_captions.insert(name, caption);
}

void WindowRegistry::installAsOpener()
{
    setWindowOpener([this](const QString& name, WindowMode mode) { show(name, mode); });
    setWindowInputOpener([this](const QString& name, WindowMode mode, const InputHandOver& handOver) {
        // A window the operator sees already keeps its state.
        const bool opening = !openNames().contains(name);
        QWidget* w = window(name);
        if (opening && handOver) handOver(w);
        show(name, mode);
    });
    setWindowHandingOverOpener([this](const QString& name, WindowMode mode, const InputHandOver& handOver) {
        QWidget* w = window(name);
        if (handOver) handOver(w);
        show(name, mode);
    });
    setWindowResultOpener([this](const QString& name, const InputHandOver& handOver, const ResultHandBack& handBack) {
        QWidget* w = window(name);
        if (handOver) handOver(w);
        runModal(w, [&handBack](QWidget* closing) {
            if (handBack) handBack(closing);
        });
    });
}

}  // namespace qm
