/*
 * Gives windows keyboard and focus behaviour through Qt event filters instead of subclassed
 * widgets, and wraps handlers so that an AppError ends in a message box. The focus filters only
 * watch: they run their handler and let the event go on to the widget. The key filter consumes the
 * keys it knows, so they reach neither the focused widget nor a shortcut.
 */
#include "debtors/ui/uihelpers.h"

#include "core/apperror.h"
#include "core/messages.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace qm::debtors {

namespace {

class FocusOutFilter : public QObject {
public:
    // The filter is a child of the widget it watches, so Qt deletes it with the widget and the
    // caller keeps no pointer to it.
    FocusOutFilter(QWidget* w, std::function<void()> h) : QObject(w), m_handler(std::move(h)) {}
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::FocusOut) {
            auto* fe = static_cast<QFocusEvent*>(ev);
            // A popup of the widget itself (a combo box's list) is no leaving.
            if (fe->reason() != Qt::PopupFocusReason) m_handler();
        }
        return false;
    }

private:
    std::function<void()> m_handler;
};

class FocusInFilter : public QObject {
public:
    FocusInFilter(QWidget* w, std::function<void()> h) : QObject(w), m_handler(std::move(h)) {}
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::FocusIn) m_handler();
        return false;
    }

private:
    std::function<void()> m_handler;
};

class KeyFilter : public QObject {
public:
    KeyFilter(QWidget* window, QMap<int, std::function<void()>> keys) : QObject(window), m_window(window), m_keys(std::move(keys)) {}
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress && ev->type() != QEvent::ShortcutOverride) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        // findChildren also returns widgets inside child dialogs, which are windows of their own;
        // keys pressed there are left alone.
        if (!w || w->window() != m_window) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        // Function keys with Shift, Ctrl or Alt are not ours; the keypad flag alone is tolerated.
        if (ke->modifiers() != Qt::NoModifier && ke->modifiers() != Qt::KeypadModifier) return false;
        auto it = m_keys.constFind(ke->key());
        if (it == m_keys.constEnd()) return false;
        if (ev->type() == QEvent::ShortcutOverride) {
            ev->accept();  // the key comes to us as a key press, not as a shortcut
            return true;
        }
        it.value()();
        return true;
    }

private:
    QWidget* m_window;
    QMap<int, std::function<void()>> m_keys;
};

}  // namespace

void onFocusOut(QWidget* w, std::function<void()> handler) { w->installEventFilter(new FocusOutFilter(w, std::move(handler))); }

void onFocusIn(QWidget* w, std::function<void()> handler) { w->installEventFilter(new FocusInFilter(w, std::move(handler))); }

void installKeys(QWidget* window, const QMap<int, std::function<void()>>& keys)
{
    auto* f = new KeyFilter(window, keys);
    window->installEventFilter(f);
    // Covers the children that exist at this moment, so call it after the window's widgets have
    // been created.
    for (QWidget* child : window->findChildren<QWidget*>()) child->installEventFilter(f);
}

// The error stops here: after the box the caller goes on as if the handler had returned.
void guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(true);
    return b;
}

}  // namespace qm::debtors
