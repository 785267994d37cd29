#include "core/ui/kit.h"

#include <QTableWidget>

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/textcheck.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QFrame>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <optional>

namespace qm::ui {

bool runGuarded(const std::function<void()>& handler, ErrorBox box)
{
    // A wait pointer set before the handler stays; one the handler left on
    // when it failed comes off, so the operator is not left waiting.
    const bool pointerBefore = QApplication::overrideCursor() != nullptr;
    auto restorePointer = [pointerBefore] {
        if (pointerBefore) return;
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    };
    try {
        handler();
        return true;
    } catch (const AppError& e) {
        restorePointer();
        if (box == ErrorBox::TwoBlanks)
            showStandardErrorTwoBlanks(e);
        else if (box == ErrorBox::NoBlank)
            msgBox(e.number() + e.description(), QStringLiteral("Application Error"), MsgIcon::Stop);
        else
            showStandardError(e);
    } catch (const std::exception& e) {
        restorePointer();
        showStandardError(QStringLiteral("0"), QString::fromUtf8(e.what()));
    }
    return false;
}

bool runRetryingOverflow(const std::function<void(bool again)>& handler)
{
    bool again = false;
    for (;;) {
        std::optional<AppError> overflow;
        const bool ran = runGuarded([&] {
            try {
                handler(again);
            } catch (const AppError& e) {
                if (e.number() != QString::number(AppError::Overflow)) throw;
                overflow = e;
            }
        });
        if (!overflow) return ran;
        if (msgBox(overflow->text(), QStringLiteral("Application Error"), MsgIcon::None, MsgButtons::RetryCancel) != MsgAnswer::Retry)
            return false;
        again = true;
    }
}

BusyPointer::BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyPointer::~BusyPointer() { QApplication::restoreOverrideCursor(); }

namespace {

bool operatorMove(Qt::FocusReason r)
{
    switch (r) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::OtherFocusReason:
    case Qt::ShortcutFocusReason: return true;
    default: return false;  // a popup, another window, a menu: only for a moment
    }
}

// The box's window is going: the window itself (or its frame's content in
// the work area) is no longer shown, while the box may merely sit on a page
// not shown.
bool closing(QWidget* box)
{
    QWidget* w = box;
    while (!w->isWindow() && w->parentWidget() && !qobject_cast<QMdiSubWindow*>(w->parentWidget())) w = w->parentWidget();
    return !w->isVisible();
}

class FocusHook : public QObject {
public:
    FocusHook(QWidget* w, QEvent::Type type, std::function<void()> handler)
        : QObject(w), m_type(type), m_handler(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != m_type || m_running) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        // A date box left takes the date typed first, so the hook sees it; a
        // text that is no date keeps the operator in the box.
        if (auto* box = qobject_cast<DateBox*>(parent()); box && m_type == QEvent::FocusOut && !box->leave(reason))
            return false;
        if (!operatorMove(reason)) return false;
        // A window closing takes the focus from its box: that is no leaving.
        if (m_type == QEvent::FocusOut && closing(static_cast<QWidget*>(parent()))) return false;
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget() != m_modalAtStart()) return false;
        // The focus already sits on the control the mouse went down on.
        QPointer<QAbstractButton> clicked = reason == Qt::MouseFocusReason && m_type == QEvent::FocusOut
                                                ? qobject_cast<QAbstractButton*>(QApplication::focusWidget())
                                                : nullptr;
        const bool buttonDown = QApplication::mouseButtons() != Qt::NoButton;
        run();
        if (clicked && buttonDown && QApplication::mouseButtons() == Qt::NoButton) {
            // A box the handler showed took the mouse release: the click that
            // moved the focus still counts, unless the handler sent the focus
            // back (queued handlers run first).
            QTimer::singleShot(0, clicked, [clicked] {
                if (!clicked || QApplication::focusWidget() != clicked.data()) return;
                clicked->setDown(false);
                if (clicked->isEnabled() && clicked->isVisible()) clicked->click();
            });
        }
        return false;
    }

private:
    // The modal window the hooked box itself lives in (null for a modeless one).
    QWidget* m_modalAtStart() const
    {
        auto* w = static_cast<QWidget*>(parent())->window();
        return w->isModal() ? w : nullptr;
    }
    void run()
    {
        m_running = true;
        runGuarded(m_handler);
        m_running = false;
    }
    QEvent::Type m_type;
    std::function<void()> m_handler;
    bool m_running = false;
};

}  // namespace

namespace {

class KeyHook : public QObject {
public:
    KeyHook(QWidget* w, int key, std::function<void()> handler, bool alsoShifted = false)
        : QObject(w), m_key(key), m_handler(std::move(handler)), m_alsoShifted(alsoShifted)
    {
    }
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress && ev->type() != QEvent::ShortcutOverride) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (!takes(ke)) return false;
        ev->accept();
        if (ev->type() != QEvent::KeyPress) return true;
        // A key of a date box acts on the date typed in it.
        if (auto* box = qobject_cast<DateBox*>(parent()); box && !box->takeTyped()) return true;
        runGuarded(m_handler);
        return true;
    }
    // The key, with no modifier (or Shift alone where the hook allows it).
    bool takes(const QKeyEvent* ke) const
    {
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        const bool modsOk = mods == Qt::NoModifier || (m_alsoShifted && mods == Qt::ShiftModifier);
        return modsOk && (ke->key() == m_key || (m_key == Qt::Key_Return && ke->key() == Qt::Key_Enter));
    }

private:
    int m_key;
    std::function<void()> m_handler;
    bool m_alsoShifted;
};

}  // namespace

void onKey(QWidget* w, int key, std::function<void()> handler) { w->installEventFilter(new KeyHook(w, key, std::move(handler))); }
void onKeyShiftedOrNot(QWidget* w, int key, std::function<void()> handler)
{
    w->installEventFilter(new KeyHook(w, key, std::move(handler), true));
}

namespace {

// Found by the window's keys among the control's children.
class BeforeKeyHook : public QObject {
public:
    BeforeKeyHook(QWidget* w, std::function<void()> handler) : QObject(w), m_handler(std::move(handler)) {}
    void run() const { runGuarded(m_handler); }

private:
    std::function<void()> m_handler;
};

}  // namespace

void beforeEveryKey(QWidget* w, std::function<void()> handler) { new BeforeKeyHook(w, std::move(handler)); }

void onFocusIn(QWidget* w, std::function<void()> handler) { w->installEventFilter(new FocusHook(w, QEvent::FocusIn, std::move(handler))); }
DropKeysTypedAhead::DropKeysTypedAhead()
{
    qApp->installEventFilter(this);
    // Events posted while the queue is being worked through wait for the
    // next turn: the second turn starts once the keys already waiting (the
    // window system's events come after the posted ones) have gone by.
    QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { m_dropping = false; }); });
}

DropKeysTypedAhead::~DropKeysTypedAhead() { qApp->removeEventFilter(this); }

bool DropKeysTypedAhead::eventFilter(QObject*, QEvent* event)
{
    if (!m_dropping) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: return true;
    default: return false;
    }
}

void onFocusOut(QWidget* w, std::function<void()> handler) { w->installEventFilter(new FocusHook(w, QEvent::FocusOut, std::move(handler))); }

void lookUpOnLeaving(QLineEdit* box, std::function<QString()> lookedUp, std::function<void()> lookUp)
{
    onFocusOut(box, [box, lookedUp = std::move(lookedUp), lookUp = std::move(lookUp)] {
        if (box->text().isEmpty() || box->text().compare(lookedUp(), Qt::CaseInsensitive) == 0) return;
        lookUp();
    });
}

WindowKeys::WindowKeys(QWidget* window, bool enterAsTab, bool closeOnF7Esc)
    : QObject(window), m_window(window), m_enterAsTab(enterAsTab), m_closeKeys(closeOnF7Esc)
{
    setObjectName(QStringLiteral("qm_windowKeys"));
    // One application filter: it sees controls created later, too.
    qApp->installEventFilter(this);
}

void WindowKeys::setDefaultButton(QPushButton* b) { m_default = b; }

WindowKeys* WindowKeys::of(QWidget* window)
{
    if (auto* k = window->findChild<WindowKeys*>(QStringLiteral("qm_windowKeys"), Qt::FindDirectChildrenOnly)) return k;
    return new WindowKeys(window, true, false);
}

void WindowKeys::bindKey(const QKeySequence& key, std::function<void()> handler)
{
    m_keys.push_back(Binding{key, std::move(handler)});
}

bool WindowKeys::inWindow(QObject* obj) const
{
    auto* w = qobject_cast<QWidget*>(obj);
    // The window itself or a control inside it: inside the main window's work
    // area the top-level window is the main window, so ancestry decides. Its
    // frame there holds the keys of a window with no control to take them.
    const bool frame = w && w == m_window->parentWidget() && qobject_cast<QMdiSubWindow*>(w);
    return w && (w == m_window || frame || m_window->isAncestorOf(w)) && m_window->isVisible();
}

bool WindowKeys::activeFrameOutside(QObject* obj) const
{
    auto* w = qobject_cast<QWidget*>(obj);
    auto* frame = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
    if (!w || !frame || !m_window->isVisible() || !frame->mdiArea() || frame->mdiArea()->activeSubWindow() != frame) return false;
    if (w->window() != frame->window() || QApplication::activePopupWidget()) return false;
    for (QWidget* p = w; p; p = p->parentWidget()) {
        // The menu bar in use keeps its own letters.
        if (qobject_cast<QMenuBar*>(p)) return false;
        if (qobject_cast<QMdiSubWindow*>(p)) return p == frame;
    }
    return true;
}

QWidget* WindowKeys::mnemonicTarget(const QKeyEvent* ke) const
{
    if (ke->modifiers() != Qt::AltModifier || ke->key() < Qt::Key_0 || ke->key() > Qt::Key_Z) return nullptr;
    const QKeySequence seq(Qt::ALT | Qt::Key(ke->key()));
    for (QAbstractButton* b : m_window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == seq) return b;
    for (QLabel* l : m_window->findChildren<QLabel*>())
        if (l->buddy() && l->isVisible() && l->buddy()->isEnabled() && QKeySequence::mnemonic(l->text()) == seq) return l->buddy();
    return nullptr;
}

bool WindowKeys::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress && ev->type() != QEvent::ShortcutOverride) return false;
    auto* ke = static_cast<QKeyEvent*>(ev);
    if (!inWindow(obj)) {
        // Outside the window only its Alt letters, and only while its frame
        // is the active one with the focus in no other.
        QWidget* target = activeFrameOutside(obj) ? mnemonicTarget(ke) : nullptr;
        if (!target) return false;
        ev->accept();
        if (ev->type() == QEvent::KeyPress) {
            target->setFocus(Qt::ShortcutFocusReason);
            if (auto* b = qobject_cast<QAbstractButton*>(target)) b->animateClick();
        }
        return true;
    }
    // A control's own key (onKey) comes first.
    for (const QObject* child : obj->children())
        if (const auto* hook = dynamic_cast<const KeyHook*>(child); hook && hook->takes(ke)) return false;
    const QKeySequence pressed(ke->keyCombination());
    const std::function<void()>* bound = nullptr;
    for (const Binding& b : m_keys)
        if (b.key == pressed) bound = &b.handler;
    QWidget* focus = QApplication::focusWidget();
    QWidget* mnemonic = mnemonicTarget(ke);
    const bool closeKey = m_closeKeys && ke->modifiers() == Qt::NoModifier && (ke->key() == Qt::Key_F7 || ke->key() == Qt::Key_Escape);
    if (ev->type() == QEvent::ShortcutOverride) {
        // The window's own keys come before the main window's menu and shortcuts.
        if (bound || mnemonic || closeKey) {
            ev->accept();
            return true;
        }
        return false;
    }
    if (bound) {
        const auto run = *bound;
        // A key acts on the date typed in the box it is pressed in.
        if (auto* box = qobject_cast<DateBox*>(focus); box && inWindow(box) && !box->takeTyped()) return true;
        runGuarded(run);
        return true;
    }
    if (mnemonic) {
        if (auto* b = qobject_cast<QAbstractButton*>(mnemonic)) {
            b->setFocus(Qt::ShortcutFocusReason);
            b->animateClick();
        } else {
            mnemonic->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    }
    if (closeKey) {
        m_window->close();
        return true;
    }
    if (!m_movingOn)
        for (const QObject* child : obj->children())
            if (const auto* hook = dynamic_cast<const BeforeKeyHook*>(child)) hook->run();
    auto* w = static_cast<QWidget*>(obj);
    const bool enter = (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
                       && (ke->modifiers() == Qt::NoModifier || ke->modifiers() == Qt::KeypadModifier);
    if (!m_enterAsTab && m_default && enter && w == focus) {
        // As a dialog: the button with the focus, else the default one.
        auto* b = qobject_cast<QPushButton*>(w);
        if (!b) b = m_default;
        if (b->isVisible() && b->isEnabled()) b->click();
        return true;
    }
    if (m_enterAsTab && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
        // Enter on a button presses it rather than moving on.
        if (auto* b = qobject_cast<QPushButton*>(w); b && w == focus && !b->autoDefault()) {
            if (b->isEnabled()) b->click();
            return true;
        }
        if (w->property("qmKeepsEnter").toBool()) return false;
        // A check box is an entry field like a box: Enter moves on from it
        // (Space ticks it); other buttons keep the key.
        if ((qobject_cast<QAbstractButton*>(w) && !qobject_cast<QCheckBox*>(w)) || qobject_cast<QTextEdit*>(w)
            || qobject_cast<QPlainTextEdit*>(w))
            return false;
        if (w == m_window) return false;
        // Only the control the key was meant for moves on, not the parents
        // the key passes on its way up.
        if (focus && w != focus && w->isAncestorOf(focus)) return false;
        // A date box of the kit leaves on Tab (taking or refusing what was
        // typed); another spin box would take Tab for its own parts: Enter
        // moves on from it all the same, through its parent.
        QWidget* from = qobject_cast<QAbstractSpinBox*>(w) && !qobject_cast<DateBox*>(w) && w->parentWidget() ? w->parentWidget() : w;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        m_movingOn = true;  // the Tab is Enter's, already checked
        QApplication::sendEvent(from, &tab);
        m_movingOn = false;
        return true;
    }
    return false;
}

QLineEdit* namedEdit(QWidget* parent, const QString& name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

void limitToColumns(const QString& table, std::initializer_list<std::pair<QLineEdit*, QString>> edits)
{
    const auto& connection = g().DbConnection;
    if (!connection || !connection->isOpen()) return;
    for (const auto& [edit, column] : edits) {
        const int length = textColumnLength(*connection, table, column);
        // A box the window already holds shorter stays so.
        if (edit && length > 0 && length < edit->maxLength()) edit->setMaxLength(length);
    }
}

QPushButton* namedButton(QWidget* parent, const QString& caption, const QString& name, bool bold)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (bold) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    // Enter on a button presses it, never a default button elsewhere.
    b->setAutoDefault(false);
    return b;
}

QLabel* namedLabel(QWidget* parent, const QString& caption, const QString& name, bool rightAligned)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    if (rightAligned) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

DateBox* namedDateEdit(QWidget* parent, const QString& name, bool calendarPopup)
{
    auto* d = new DateBox(parent);
    d->setObjectName(name);
    d->setCalendarPopup(calendarPopup);
    return d;
}

QLabel* labelled(QWidget* parent, const QString& caption, const QString& labelName, QWidget* control, int x, int y,
                 int labelWidth, int width, int height)
{
    QLabel* l = namedLabel(parent, caption, labelName);
    l->setGeometry(x, y, labelWidth, height);
    l->setBuddy(control);
    control->setGeometry(x + labelWidth + 4, y, width, height);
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
    setCurrentIndex(-1);
    setEditText(text);
}

Command leavingBoxFirst(Command c)
{
    c.leavesBoxFirst = true;
    return c;
}

Command acceptCommand(std::function<void()> run, const QString& name)
{
    return leavingBoxFirst({QStringLiteral("&Accept (F3)"), name, std::move(run), Qt::Key_F3});
}

CommandRow::CommandRow(QWidget* window, std::initializer_list<Command> commands) : CommandRow(window, window, commands) {}

CommandRow::CommandRow(QWidget* window, QWidget* parent, std::initializer_list<Command> commands)
{
    WindowKeys* keys = WindowKeys::of(window);
    for (const Command& c : commands) {
        QPushButton* b = namedButton(parent, c.caption, c.name);
        QObject::connect(b, &QPushButton::clicked, window, guarded(c.run));
        if (!c.key.isEmpty()) {
            QPointer<QPushButton> button(b);
            keys->bindKey(c.key, [window, button, run = c.run, always = c.keyAlways, leaves = c.leavesBoxFirst] {
                if (!always && !(button && button->isVisible() && button->isEnabled())) return;
                if (!leaves || !button) {
                    run();
                    return;
                }
                QPointer<QWidget> box = window->focusWidget();
                if (!box || box == button || !window->isAncestorOf(box)) {
                    run();
                    return;
                }
                // Leaving the box runs its leave hooks; one that refuses puts
                // the focus back into it (its window's focus child, also while
                // a message box it showed is still giving the activation back).
                // One that takes what was typed may move the focus on (to the
                // next row of a list): the command runs, as after a click.
                button->setFocus(Qt::OtherFocusReason);
                if (!box || window->focusWidget() == box) return;
                run();
                if (box && button && window->focusWidget() == button) box->setFocus(Qt::OtherFocusReason);
            });
        }
        m_buttons.push_back(b);
    }
}

QPushButton* CommandRow::button(const QString& name) const
{
    for (QPushButton* b : m_buttons)
        if (b->objectName() == name) return b;
    return nullptr;
}

void CommandRow::place(int x, int y, int w, int h, int gap)
{
    for (QPushButton* b : m_buttons) {
        b->setGeometry(x, y, w, h);
        x += w + gap;
    }
}

void CommandRow::placeColumn(int x, int y, int w, int h, int gap)
{
    for (QPushButton* b : m_buttons) {
        b->setGeometry(x, y, w, h);
        y += h + gap;
    }
}

namespace {

class ZeroMaskStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) return '0';
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

}  // namespace

void maskWithZeros(QLineEdit* edit)
{
    auto* style = new ZeroMaskStyle;
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

void lockBox(QLineEdit* edit)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    edit->setPalette(p);
}

QLineEdit* hiddenEdit(QWidget* parent, const QString& name)
{
    QLineEdit* e = namedEdit(parent, name);
    e->setVisible(false);
    return e;
}

CredentialsPair CredentialsPair::make(QWidget* parent, const QString& userCaption, const QString& userLabelName,
                                      const QString& passwordCaption, const QString& passwordLabelName)
{
    CredentialsPair p;
    p.userLabel = namedLabel(parent, userCaption, userLabelName);
    p.userName = namedEdit(parent, QStringLiteral("txtUserName"));
    maskWithZeros(p.userName);
    p.userLabel->setBuddy(p.userName);
    p.passwordLabel = namedLabel(parent, passwordCaption, passwordLabelName);
    p.password = namedEdit(parent, QStringLiteral("txtPassword"));
    maskWithZeros(p.password);
    p.passwordLabel->setBuddy(p.password);
    return p;
}

void CredentialsPair::place(int labelX, int labelW, int editX, int editW, int y, int rowStep, int height) const
{
    userLabel->setGeometry(labelX, y, labelW, 18);
    userName->setGeometry(editX, y, editW, height);
    passwordLabel->setGeometry(labelX, y + rowStep, labelW, 18);
    password->setGeometry(editX, y + rowStep, editW, height);
}

void tabOrder(std::initializer_list<QWidget*> order)
{
    QWidget* prev = nullptr;
    for (QWidget* w : order) {
        if (prev) QWidget::setTabOrder(prev, w);
        prev = w;
    }
}

void placeInTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(fromTwips(left), fromTwips(top), fromTwips(width), fromTwips(height));
}

void openCentredOnScreen(QWidget* w)
{
    // In the main window's work area the window the operator sees is its
    // frame, and the area is its screen: the frame is centred there, the
    // window stays where the frame holds it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        const QMdiArea* area = frame->mdiArea();
        if (!area) return;
        QRect r(QPoint(), frame->size());
        r.moveCenter(area->viewport()->rect().center());
        frame->move(qMax(0, r.left()), qMax(0, r.top()));
        return;
    }
    // A control inside another window is placed by that window.
    if (!w->isWindow()) return;
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect r(QPoint(), w->size());
    r.moveCenter(screen->availableGeometry().center());
    w->move(r.topLeft());
}

namespace {

// The top left corner that keeps a rectangle of this size inside the room,
// moved as little as may be (at the room's top left when it is larger).
QPoint keptInside(QPoint at, QSize size, const QRect& room)
{
    return {qMax(room.left(), qMin(at.x(), room.right() + 1 - size.width())), qMax(room.top(), qMin(at.y(), room.bottom() + 1 - size.height()))};
}

// The top left corner of a rectangle of this size centred on the point.
QPoint centredAt(QPoint centre, QSize size)
{
    QRect r(QPoint(), size);
    r.moveCenter(centre);
    return r.topLeft();
}

}  // namespace

void resizeShown(QWidget* w, QSize size)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        const QMdiArea* area = frame->mdiArea();
        QSize outer = size.grownBy(frame->contentsMargins()).expandedTo(frame->minimumSizeHint());
        if (!area) {
            frame->resize(outer);
            return;
        }
        const QRect room = area->viewport()->rect();
        outer = outer.boundedTo(room.size());
        const QPoint centre = frame->geometry().center();
        frame->resize(outer);
        frame->move(keptInside(centredAt(centre, frame->size()), frame->size(), room));
        return;
    }
    if (!w->isWindow()) {
        w->resize(size);
        return;
    }
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        w->resize(size);
        return;
    }
    const QRect room = screen->availableGeometry();
    const QMargins decoration(w->geometry().left() - w->frameGeometry().left(), w->geometry().top() - w->frameGeometry().top(),
                              w->frameGeometry().right() - w->geometry().right(), w->frameGeometry().bottom() - w->geometry().bottom());
    const QPoint centre = w->frameGeometry().center();
    w->resize(size.boundedTo(room.size().shrunkBy(decoration)));
    w->move(keptInside(centredAt(centre, w->frameGeometry().size()), w->frameGeometry().size(), room));
}

void setColumnTwips(QTableView* grid, std::span<const int> twips, ZeroWidth zero)
{
    for (int c = 0; c < int(twips.size()); ++c) {
        grid->setColumnWidth(c, fromTwips(twips[c]));
        if (zero == ZeroWidth::Hides) grid->setColumnHidden(c, twips[c] == 0);
    }
}

void widenToCaptions(QTableView* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    const QAbstractItemModel* model = grid->model();
    if (!model) return;
    const QFontMetrics metrics(header->font());
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || header->sectionResizeMode(c) == QHeaderView::Stretch) continue;
        const int need = metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + margins;
        if (header->sectionSize(c) < need) header->resizeSection(c, need);
    }
}

namespace {

class MoneyColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        if (value.isNull() || !value.isValid() || value.toString().isEmpty()) return QString();
        return QLatin1Char(' ') + fmt::money(Money::fromVariant(value));
        Q_UNUSED(locale);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

}  // namespace

namespace {

class DateColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        Q_UNUSED(locale);
        if (value.isNull() || !value.isValid()) return QString();
        if (value.metaType().id() == QMetaType::QDateTime) return fmt::date(value.toDateTime().date());
        if (value.metaType().id() == QMetaType::QDate) return fmt::date(value.toDate());
        // Engines that hand dates over as text: the ISO date at its start.
        const QString text = value.toString();
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        return d.isValid() ? fmt::date(d) : text;
    }
};

}  // namespace

void widenToContents(QTableView* grid, int column)
{
    const int needed = static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(column);
    if (needed > grid->columnWidth(column)) grid->setColumnWidth(column, needed);
}

namespace {

// A cell the operator reads as a value: a number, an amount, a date or a
// time ("1,227.40", "-40.00", "16/12/2026", "16/12/2026 09:30", "12.5%").
bool readsAsValue(const QString& text)
{
    static const QRegularExpression value(QStringLiteral("^\\s*[-+(]?\\s*\\d[\\d,.\\s/:-]*[)%]?\\s*$"));
    return !text.isEmpty() && value.match(text).hasMatch();
}

// The text a cell shows: through its delegate where that is a styled one
// (the date and amount columns' own formats).
QString shownText(const QTableView* grid, const QModelIndex& index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    if (const auto* styled = qobject_cast<const QStyledItemDelegate*>(grid->itemDelegateForIndex(index)))
        return styled->displayText(value, grid->locale());
    return value.toString();
}

// How many rows a fit reads: enough for every list the operator scrolls
// through, bounded for a sale of many lines.
constexpr int kRowsRead = 2000;

// keepColumnsWhole, and the values kept whole in every other grid of a
// window: the widths the window gives its columns (its design), and a fit
// after every change that moves what the columns need or the room they have
// (one fit for a burst of changes, as a grid is filled cell by cell). The
// window may give its columns new widths, or its grid a new model, at any
// time: what it sets is the design from then on.
class WholeColumns : public QObject {
public:
    // giving: the column that gives way in a kept grid; kValuesOnly for a
    // grid whose values alone are kept whole (no fit inside the grid).
    static constexpr int kValuesOnly = -2;

    WholeColumns(QTableView* grid, int giving, Whole whole = Whole::EveryCell) : QObject(grid), m_grid(grid), m_giving(giving), m_whole(whole)
    {
        setObjectName(QStringLiteral("qmWholeColumns"));
        m_pending.setSingleShot(true);
        m_pending.setInterval(0);
        connect(&m_pending, &QTimer::timeout, this, [this] { fit(); });
        QHeaderView* header = grid->horizontalHeader();
        // A new model (or none) changes the count of sections: the window
        // gives its columns their widths again from there.
        connect(header, &QHeaderView::sectionCountChanged, this, [this] {
            bindModel();
            m_pending.start();
        });
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            // Hiding records 0, showing again the width it comes back at.
            if (m_fitting) return;
            if (column >= m_design.size()) m_design.resize(column + 1);
            m_design[column] = size;
            m_pending.start();
        });
        connect(grid->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { m_pending.start(); });
        grid->installEventFilter(this);
        bindModel();
        fit();
    }

    // The kept grid of a window: replaces the values-only watch.
    static WholeColumns* of(const QTableView* grid) { return grid->findChild<WholeColumns*>(QStringLiteral("qmWholeColumns"), Qt::FindDirectChildrenOnly); }
    bool valuesOnly() const { return m_giving == kValuesOnly; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange: m_pending.start(); break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void bindModel()
    {
        QHeaderView* header = m_grid->horizontalHeader();
        m_design.clear();
        for (int c = 0; c < header->count(); ++c) m_design << (m_grid->isColumnHidden(c) ? 0 : header->sectionSize(c));
        QAbstractItemModel* model = m_grid->model();
        if (model == m_model) return;
        if (m_model) disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        if (!model) return;
        const auto later = [this] { m_pending.start(); };
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::rowsRemoved, this, later);
        connect(model, &QAbstractItemModel::dataChanged, this, later);
        connect(model, &QAbstractItemModel::headerDataChanged, this, later);
    }

    // The width the columns may take: the grid less its frame, its row
    // heading and its vertical scroll bar where the rows need one.
    int room() const
    {
        // The headings as the grid lays them out: their size hints within
        // their least and most sizes.
        const QHeaderView* rows = m_grid->verticalHeader();
        const QHeaderView* columns = m_grid->horizontalHeader();
        const int frame = 2 * m_grid->frameWidth();
        int width = m_grid->width() - frame;
        if (rows->isVisible()) width -= std::min(std::max(rows->minimumWidth(), rows->sizeHint().width()), rows->maximumWidth());
        bool bar = m_grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
        if (m_grid->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
            int height = m_grid->height() - frame;
            if (columns->isVisible())
                height -= std::min(std::max(columns->minimumHeight(), columns->sizeHint().height()), columns->maximumHeight());
            bar = rows->length() > height;
        }
        if (bar) width -= m_grid->verticalScrollBar()->sizeHint().width();
        return width;
    }

    // The widest value (number, amount, date) the column's cells show.
    int widestValue(int column) const
    {
        const QAbstractItemModel* model = m_grid->model();
        const int rows = std::min(model->rowCount(m_grid->rootIndex()), kRowsRead);
        const int line = m_grid->showGrid() ? 1 : 0;
        int widest = 0;
        for (int r = 0; r < rows; ++r) {
            if (m_grid->isRowHidden(r)) continue;
            const QModelIndex index = model->index(r, column, m_grid->rootIndex());
            if (!readsAsValue(shownText(m_grid, index))) continue;
            widest = std::max(widest, m_grid->sizeHintForIndex(index).width() + line);
        }
        return widest;
    }

    // A grid of any size: no value and no caption cut; the columns the
    // window made narrower than those grow, the rest stay as they are.
    void fitValues()
    {
        QHeaderView* header = m_grid->horizontalHeader();
        if (!m_grid->model()) return;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c) || header->sectionResizeMode(c) == QHeaderView::Stretch
                || header->sectionResizeMode(c) == QHeaderView::ResizeToContents)
                continue;
            const int design = c < m_design.size() ? m_design.at(c) : header->sectionSize(c);
            if (design == 0) continue;  // a design's column of no width stays so
            int need = widestValue(c);
            if (header->isVisible()) need = std::max(need, header->sectionSizeHint(c));
            if (header->sectionSize(c) < need) header->resizeSection(c, need);
        }
    }

    void fit()
    {
        if (!m_grid->model()) return;
        m_fitting = true;
        if (valuesOnly()) fitValues();
        else fitInside();
        m_fitting = false;
    }

    // A kept grid: every column whole, inside the grid.
    void fitInside()
    {
        QHeaderView* header = m_grid->horizontalHeader();
        const int count = header->count();
        QVector<int> need(count), width(count);
        int total = 0;
        for (int c = 0; c < count; ++c) {
            if (header->isSectionHidden(c)) continue;
            const int design = c < m_design.size() ? m_design.at(c) : header->sectionSize(c);
            if (design == 0 && c != m_giving) continue;  // a design's column of no width stays so
            const int cells = m_whole == Whole::EveryCell ? static_cast<QAbstractItemView*>(m_grid)->sizeHintForColumn(c) : widestValue(c);
            need[c] = std::max(header->sectionSizeHint(c), cells);
            width[c] = std::max(design, need.at(c));
            total += width.at(c);
        }
        const int room = this->room();
        const bool giving = m_giving >= 0 && m_giving < count && !header->isSectionHidden(m_giving);
        if (giving) {
            const int least = header->sectionSizeHint(m_giving);
            if (total > room) {
                const int cut = std::min(total - room, std::max(0, width.at(m_giving) - least));
                width[m_giving] -= cut;
                total -= cut;
            } else {
                width[m_giving] += room - total;
                total = room;
            }
        }
        // Still too wide: the others give up what their designs gave beyond their needs.
        for (int c = count - 1; c >= 0 && total > room; --c) {
            if (c == m_giving) continue;
            const int cut = std::min(total - room, std::max(0, width.at(c) - need.at(c)));
            width[c] -= cut;
            total -= cut;
        }
        for (int c = 0; c < count; ++c)
            if (!header->isSectionHidden(c) && header->sectionSize(c) != width.at(c)) header->resizeSection(c, width.at(c));
    }

    QTableView* m_grid;
    int m_giving;
    Whole m_whole;
    QPointer<QAbstractItemModel> m_model;
    QVector<int> m_design;
    QTimer m_pending;
    bool m_fitting = false;
};

}  // namespace

void keepColumnsWhole(QTableView* grid, int giving, Whole whole)
{
    if (WholeColumns* values = WholeColumns::of(grid)) delete values;
    new WholeColumns(grid, giving, whole);
}

void keepValuesWhole(QTableView* grid)
{
    if (!WholeColumns::of(grid)) new WholeColumns(grid, WholeColumns::kValuesOnly);
}

void keepValuesWholeIn(QWidget* window)
{
    for (QTableView* grid : window->findChildren<QTableView*>()) keepValuesWhole(grid);
}

void showColumnsAsDates(QTableView* grid, std::initializer_list<int> columns)
{
    auto* delegate = new DateColumnDelegate(grid);
    for (int c : columns) grid->setItemDelegateForColumn(c, delegate);
}

void setHeadings(QTableView* grid, const QStringList& headings)
{
    QAbstractItemModel* model = grid->model();
    if (!model) return;
    for (int c = 0; c < headings.size() && c < model->columnCount(); ++c) model->setHeaderData(c, Qt::Horizontal, headings[c]);
}

void showColumnsAsMoney(QTableView* grid, std::initializer_list<int> columns)
{
    auto* delegate = new MoneyColumnDelegate(grid);
    for (int c : columns) grid->setItemDelegateForColumn(c, delegate);
}

void showNumberList(QTableWidget* list, const QVector<qint64>& numbers)
{
    list->setRowCount(0);
    list->setRowCount(int(numbers.size()));
    for (int r = 0; r < numbers.size(); ++r) list->setItem(r, 0, new QTableWidgetItem(QString::number(numbers[r])));
    if (!numbers.isEmpty()) list->setCurrentCell(0, 0);
}

std::optional<qint64> currentNumber(const QTableWidget* list)
{
    const QTableWidgetItem* item = list->currentItem();
    bool ok = false;
    const qint64 n = item ? item->text().toLongLong(&ok) : 0;
    if (!ok) return std::nullopt;
    return n;
}

QFrame* framedPanel(QWidget* parent, const QString& name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setLineWidth(2);
    f->setAutoFillBackground(true);
    return f;
}

void focusSelected(QLineEdit* box)
{
    box->setFocus();
    box->selectAll();
    // Called while the box is being left (a value refused on leaving it),
    // the box's own leaving clears the selection after this: select again
    // once that is done.
    QTimer::singleShot(0, box, [box] {
        if (box->hasFocus()) box->selectAll();
    });
}

}  // namespace qm::ui
