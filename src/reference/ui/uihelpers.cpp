/*
 * Attaches small behaviours to existing widgets through event filters and shortcuts. Each helper
 * object is a child of the widget it serves, so it lives exactly as long as that widget and
 * callers have nothing to free.
 */
#include "reference/ui/uihelpers.h"

#include "core/ui/windowregistry.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

namespace qm::reference {

namespace {

// Calls the handler on one kind of focus event. The type must be FocusIn or FocusOut, since the
// event is cast to QFocusEvent on the strength of it.
class FocusWatch : public QObject {
public:
    FocusWatch(QWidget* w, QEvent::Type type, std::function<void()> h) : QObject(w), m_type(type), m_handler(std::move(h)) {}
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == m_type) {
            const auto reason = static_cast<QFocusEvent*>(ev)->reason();
            // A message box or a popup taking the focus is not the operator moving on. Without
            // this test, a handler that opens a message box could be set off again by that very
            // box.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) m_handler();
        }
        return QObject::eventFilter(obj, ev);
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_handler;
};

class UnloadOnClose : public QObject {
public:
    explicit UnloadOnClose(QWidget* w) : QObject(w), m_window(w) {}
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj == m_window && ev->type() == QEvent::Close) {
            const QString name = m_window->objectName();
            if (WindowRegistry::instance().loaded(name) == m_window) {
                QPointer<QWidget> w = m_window;
                // The window is still inside its close event here, so the unloading waits for the
                // next turn of the event loop. By then it may be gone or another may be loaded
                // under the name, hence the QPointer and the second comparison.
                QTimer::singleShot(0, [name, w] {
                    if (w && WindowRegistry::instance().loaded(name) == w) WindowRegistry::instance().unload(name);
                });
            }
        }
        return false;
    }

private:
    QWidget* m_window;
};

}  // namespace

void unloadOnClose(QWidget* window) { window->installEventFilter(new UnloadOnClose(window)); }

void onLeave(QWidget* control, std::function<void()> handler)
{
    control->installEventFilter(new FocusWatch(control, QEvent::FocusOut, std::move(handler)));
}

void onEnter(QWidget* control, std::function<void()> handler)
{
    control->installEventFilter(new FocusWatch(control, QEvent::FocusIn, std::move(handler)));
}

void onKey(QWidget* window, const QKeySequence& key, std::function<void()> handler)
{
    auto* s = new QShortcut(key, window);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, window, std::move(handler));
}

void pressButtonsOnEnter(QWidget* window)
{
    // Reaches only the buttons that exist at the time of the call, so call it after the window has
    // built them.
    for (QPushButton* b : window->findChildren<QPushButton*>()) b->setAutoDefault(true);
}

void selectAll(QLineEdit* e) { e->selectAll(); }

}  // namespace qm::reference
