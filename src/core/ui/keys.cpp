#include "core/ui/keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace qm {

namespace {

class EnterAsTab : public QObject {
public:
    EnterAsTab(QWidget* window, bool closeKeys) : QObject(window), m_window(window), m_closeKeys(closeKeys) {}

    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() != QEvent::KeyPress) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || w->window() != m_window) return false;
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
                return false;
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(w, &tab);
            return true;
        }
        if (m_closeKeys && (ke->key() == Qt::Key_F7 || ke->key() == Qt::Key_Escape)) {
            m_window->close();
            return true;
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_closeKeys;
};

void installOn(QWidget* w, QObject* filter)
{
    w->installEventFilter(filter);
    for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(filter);
}

}  // namespace

void installEnterAsTab(QWidget* window, bool closeOnF7Esc)
{
    installOn(window, new EnterAsTab(window, closeOnF7Esc));
}

}  // namespace qm
