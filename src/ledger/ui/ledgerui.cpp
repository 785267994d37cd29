/*
 * Two event filters: one runs a handler for a bare key pressed anywhere in a window and swallows
 * the key, the other runs a handler when a control loses the focus and lets the event go on.
 */
#include "ledger/ui/ledgerui.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace qm::ledger::ui {

FunctionKeys::FunctionKeys(QWidget* window, QHash<int, std::function<void()>> keys)
    : QObject(window), m_window(window), m_keys(std::move(keys))
{
    window->installEventFilter(this);
    for (QWidget* child : window->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool FunctionKeys::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    // A dialog parented to the window is among its children but is a window itself, so its keys
    // pass through.
    if (!w || w->window() != m_window) return false;
    auto* ke = static_cast<QKeyEvent*>(ev);
    // Shift+F2 is not F2 here and goes on to the control.
    if (ke->modifiers() != Qt::NoModifier) return false;
    const auto it = m_keys.constFind(ke->key());
    if (it == m_keys.constEnd()) return false;
    it.value()();
    return true;
}

namespace {
class LeaveFilter : public QObject {
public:
    LeaveFilter(QWidget* w, std::function<void()> h) : QObject(w), m_handler(std::move(h)) {}
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(ev)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) m_handler();
        }
        return false;
    }

private:
    std::function<void()> m_handler;
};
}  // namespace

// The filter is a child of the control and is deleted with it.
void onLeave(QWidget* w, std::function<void()> handler) { w->installEventFilter(new LeaveFilter(w, std::move(handler))); }

}  // namespace qm::ledger::ui
