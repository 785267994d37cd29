#include "core/ui/nextdocument.h"

#include "core/ui/formwindow.h"
#include "core/messages.h"
#include "core/ui/kit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qm::ui {

namespace {

const char* const kUnderWay = "qmSaveUnderWay";

// The window a control works in: its form, else its top-level window.
QWidget* formOf(QWidget* control)
{
    if (!control) return nullptr;
    if (FormWindow* form = FormWindow::of(control)) return form;
    return control->window();
}

// The control sits in the window, or in a list that drops down from one of
// its boxes (a window of its own, whose parent is the box).
bool belongsTo(const QWidget* control, const QWidget* window)
{
    for (const QWidget* p = control; p; p = p->parentWidget())
        if (p == window) return true;
    return false;
}

// A key that types or chooses in a box: not Enter, Tab, Esc, a function
// key, a modifier alone or an Alt letter (a command's or a label's).
bool typesOrChooses(const QKeyEvent* ke)
{
    if (ke->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return false;
    const int key = ke->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_unknown: return false;
    default: return true;
    }
}

bool isEnter(const QKeyEvent* ke)
{
    return (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
           && (ke->modifiers() == Qt::NoModifier || ke->modifiers() == Qt::KeypadModifier);
}

// The window after its document, until the operator types or chooses in it:
// Enter on a button that takes what the boxes hold presses nothing. Kept
// after a save that stopped short, it only marks the window so (the
// question asked again has No as its default).
class AfterDocument : public QObject {
public:
    // `enterGivesNothing`: after a document (nextDocument); a window kept
    // after a save that stopped short only asks again with No the default.
    AfterDocument(QWidget* window, bool enterGivesNothing) : QObject(window), m_window(window), m_enterGivesNothing(enterGivesNothing)
    {
        setObjectName(QStringLiteral("qmAfterDocument"));
        // Before the window's keys, which press a button on Enter.
        qApp->installEventFilter(this);
    }
    static AfterDocument* of(const QWidget* window)
    {
        return window ? window->findChild<AfterDocument*>(QStringLiteral("qmAfterDocument"), Qt::FindDirectChildrenOnly) : nullptr;
    }
    void giveNothingOnEnter() { m_enterGivesNothing = true; }
    // Installed again, so that it comes before filters added since.
    void renew()
    {
        qApp->removeEventFilter(this);
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        const QEvent::Type type = ev->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !belongsTo(w, m_window)) return false;
        if (type == QEvent::MouseButtonPress) {
            // A click in a box or a list chooses there; a click on a button
            // is a command given on purpose, and changes nothing here.
            if (!qobject_cast<QPushButton*>(w)) typed();
            return false;
        }
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (w != QApplication::focusWidget()) return false;
        if (isEnter(ke)) {
            auto* button = qobject_cast<QPushButton*>(w);
            const std::optional<Gate> gate = button ? commandGate(button) : std::nullopt;
            // Nothing typed since the window put its boxes back: the Enter
            // that reached the button gives nothing.
            return m_enterGivesNothing && gate && *gate == Gate::Leaves;
        }
        if (typesOrChooses(ke) && !qobject_cast<QPushButton*>(w)) typed();
        return false;
    }

private:
    // The operator typed or chose: the window is worked as ever again.
    void typed()
    {
        setObjectName(QString());
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_window;
    bool m_enterGivesNothing;
};

void empty(QWidget* box)
{
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        e->clear();
    } else if (auto* c = qobject_cast<QComboBox*>(box)) {
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(QString());
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(box)) {
        s->clear();
    } else if (auto* v = qobject_cast<QAbstractItemView*>(box)) {
        // No row chosen, and the list knows it: taking the keys it makes none
        // current by itself, so Enter has no row to take until the operator
        // moves to one (an arrow key, a click).
        v->clearSelection();
        v->setCurrentIndex(QModelIndex());
    }
}

}  // namespace

void nextDocument(QWidget* first, std::initializer_list<QWidget*> chosenAgain)
{
    for (QWidget* box : chosenAgain)
        if (box) empty(box);
    if (!first) return;
    QWidget* window = formOf(first);
    if (first->isVisible() && first->isEnabled()) {
        first->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(first)) focusSelected(e);
        else if (auto* c = qobject_cast<QComboBox*>(first); c && c->lineEdit()) focusSelected(c->lineEdit());
    }
    if (!window) return;
    if (AfterDocument* after = AfterDocument::of(window)) {
        after->giveNothingOnEnter();
        after->renew();
    } else {
        new AfterDocument(window, true);
    }
}

void keptAfterSave(QWidget* window)
{
    window = formOf(window);
    if (!window) return;
    if (AfterDocument* after = AfterDocument::of(window)) after->renew();
    else new AfterDocument(window, false);
}

bool askToGoOn(QWidget* window, const QString& text, const QString& title)
{
    if (askYesNo(text, title, MsgIcon::Question, holdsOnlyWhatItPutBack(formOf(window)))) return true;
    keptAfterSave(window);
    return false;
}

bool holdsOnlyWhatItPutBack(const QWidget* window)
{
    return AfterDocument::of(window) != nullptr;
}

SaveUnderWay::SaveUnderWay(QWidget* window) : m_window(formOf(window))
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_window) m_window->setProperty(kUnderWay, m_window->property(kUnderWay).toInt() + 1);
}

SaveUnderWay::~SaveUnderWay()
{
    if (m_window) m_window->setProperty(kUnderWay, m_window->property(kUnderWay).toInt() - 1);
    QApplication::restoreOverrideCursor();
}

bool saveUnderWay(const QWidget* window)
{
    for (const QWidget* p = window; p; p = p->parentWidget())
        if (p->property(kUnderWay).toInt() > 0) return true;
    return false;
}

}  // namespace qm::ui
