/*
 * Gives the administration windows their shared closing behaviour and the hooks that tell a form
 * when to act. AdminWindow closes through the window registry, which knows it by its object name.
 * PopupComboBox signals before its list opens, so that a form can refill it with setItems() just
 * in time. The focus functions attach an event filter that is owned by the watched widget and
 * lives as long as it does.
 */
#include "security/ui/adminwidgets.h"

#include "core/ui/windowregistry.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::security {

namespace {

class FocusHook : public QObject {
public:
    FocusHook(QWidget* w, QEvent::Type type, std::function<void()> handler)
        : QObject(w), m_type(type), m_handler(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != m_type) return false;
        switch (static_cast<QFocusEvent*>(e)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::MouseFocusReason:
        case Qt::OtherFocusReason:
        case Qt::ShortcutFocusReason:
            // A handler can itself move the focus, for instance by calling setFocus(), and so
            // bring the filter back here before it has returned. The flag drops such nested calls.
            if (!m_running) {
                m_running = true;
                m_handler();
                m_running = false;
            }
            break;
        default: break;
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_handler;
    bool m_running = false;
};

}  // namespace

AdminWindow::AdminWindow(const QString& name, const QString& caption, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
}

void AdminWindow::unload()
{
    // The registry is asked to unload only if the window it holds under this name is this very
    // one; a window it does not hold is just hidden.
    if (WindowRegistry::instance().loaded(objectName()) == this)
        WindowRegistry::instance().unload(objectName());
    else
        hide();
}

void AdminWindow::closeEvent(QCloseEvent* e)
{
    e->accept();
    unload();
}

QPushButton* AdminWindow::boldButton(const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    b->setAutoDefault(false);
    return b;
}

QLabel* AdminWindow::label(const QString& caption, const QString& name, bool rightAligned)
{
    auto* l = new QLabel(caption, this);
    l->setObjectName(name);
    if (rightAligned) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

PopupComboBox::PopupComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    auto* c = new QCompleter(this);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setCompletionMode(QCompleter::InlineCompletion);
    c->setModel(model());
    setCompleter(c);
}

void PopupComboBox::showPopup()
{
    Q_EMIT aboutToShowPopup();
    QComboBox::showPopup();
}

void PopupComboBox::setItems(const QStringList& items)
{
    const QString text = currentText();
    const QSignalBlocker block(this);
    clear();
    addItems(items);
    // Adding items to an empty combo selects the first one and puts it in the box, so the
    // selection is undone and the saved text goes back last.
    setCurrentIndex(-1);
    setEditText(text);
}

void onFocusIn(QWidget* w, std::function<void()> handler) { w->installEventFilter(new FocusHook(w, QEvent::FocusIn, std::move(handler))); }

void onFocusOut(QWidget* w, std::function<void()> handler) { w->installEventFilter(new FocusHook(w, QEvent::FocusOut, std::move(handler))); }

}  // namespace qm::security
