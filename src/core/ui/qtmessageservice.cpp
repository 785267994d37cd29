#include "core/ui/qtmessageservice.h"

#include "core/ui/formwindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

namespace qm {

int titleBarWidth(const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    constexpr int kBarItems = 4;  // the window icon and three buttons
    const int item = metrics.height() + 8;
    return metrics.horizontalAdvance(title) + kBarItems * item + 2 * item;
}

namespace {

// The window and the control that had the keys as a box came up; once it is
// gone they have them again: the window is made active at once (a window
// system may give the activation back late, or to no window), and the
// control takes the keys, or the form's home control when the control went
// meanwhile (hidden, disabled or deleted), so that the next key does what
// it did before the box and never lands on the main window's toolbar.
class KeysBack {
public:
    KeysBack()
        : m_window(QApplication::activeWindow()), m_control(ui::keysHolder(QApplication::focusWidget())), m_form(ui::FormWindow::of(m_control))
    {
    }
    ~KeysBack()
    {
        if (!m_window || !m_window->isVisible()) return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_window) return;
        if (QApplication::activeWindow() != m_window) {
            QApplication::setActiveWindow(m_window);
            m_window->activateWindow();
        }
        QWidget* to = m_control;
        if (!to || !to->isVisible() || !to->isEnabled() || to->window() != m_window) {
            to = m_form ? m_form->homeControl() : nullptr;
            if (to && to->window() == m_window && QApplication::focusWidget() != to) to->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Back where it was: no control is entered or left.
        if (QApplication::focusWidget() != to) to->setFocus(Qt::ActiveWindowFocusReason);
    }
    KeysBack(const KeysBack&) = delete;
    KeysBack& operator=(const KeysBack&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_control;
    QPointer<ui::FormWindow> m_form;
};

// A question asked as the keys run on: a letter or a digit typed without
// Alt, Ctrl or Meta reaches none of its buttons (a button's letter alone
// presses it in a Qt box: the "y" of a name typed on would answer Yes).
class LettersAnswerNothing : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) return false;
        return !key->text().isEmpty() && key->text().at(0).isLetterOrNumber();
    }
};

}  // namespace

MsgAnswer QtMessageService::show(const Message& m)
{
    const KeysBack keysBack;
    // Over the active window, unless that one is going (a list closed just
    // before the box): its deletion, due while the box is up, would take the
    // box with it.
    QWidget* over = QApplication::activeWindow();
    QMessageBox box(over && over->isVisible() ? over : nullptr);
    box.setWindowTitle(m.title.isEmpty() ? programTitle() : m.title);
    box.setText(m.text);
    switch (m.icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
    }
    QList<QMessageBox::StandardButton> buttons;
    switch (m.buttons) {
    case MsgButtons::Ok: buttons = {QMessageBox::Ok}; break;
    case MsgButtons::OkCancel: buttons = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    case MsgButtons::YesNo: buttons = {QMessageBox::Yes, QMessageBox::No}; break;
    case MsgButtons::YesNoCancel: buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case MsgButtons::RetryCancel: buttons = {QMessageBox::Retry, QMessageBox::Cancel}; break;
    case MsgButtons::AbortRetryIgnore: buttons = {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}; break;
    }
    QMessageBox::StandardButtons all;
    for (auto b : buttons) all |= b;
    box.setStandardButtons(all);
    if (m.defaultButton >= 0 && m.defaultButton < buttons.size()) box.setDefaultButton(buttons.at(m.defaultButton));
    LettersAnswerNothing letters;
    if (m.keysRunOn) box.installEventFilter(&letters);
    // The box sizes itself to its text and buttons as it shows, and gives its
    // title only a little room beyond the title's own width: a long title
    // over a short text was cut in the title bar. A spacer as wide as the
    // title bar needs, laid across the buttons' row, keeps the box at least
    // that wide.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()); grid && grid->rowCount() > 0) {
        const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
        grid->addItem(new QSpacerItem(titleBarWidth(box.windowTitle()) - margins, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount() - 1, 0, 1, grid->columnCount());
    }
    switch (box.exec()) {
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Retry: return MsgAnswer::Retry;
    case QMessageBox::Abort: return MsgAnswer::Abort;
    case QMessageBox::Ignore: return MsgAnswer::Ignore;
    default: return MsgAnswer::Ok;
    }
}

}  // namespace qm
