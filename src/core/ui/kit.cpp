#include "core/ui/kit.h"

#include "core/ui/formwindow.h"
#include "core/ui/programapplication.h"

#include <QTableWidget>

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/textcheck.h"
#include "core/ui/leaving.h"
#include "core/ui/nextdocument.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QFrame>
#include <QGroupBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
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

bool deliverGuarded(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const AppError& e) {
        showEscapedError(e.number(), e.description());
    } catch (const std::exception& e) {
        showEscapedError(QStringLiteral("0"), QString::fromUtf8(e.what()));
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

// The operator's own moves out of a box (as against the program's): the
// ones a box that refused its text holds back.
bool operatorsOwnMove(Qt::FocusReason r)
{
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason || r == Qt::ShortcutFocusReason;
}

// The window a control belongs to: the nearest one with window keys (every
// window on the kit, marked by its keys), else its top-level window. Read
// from a mark, not the children: a window being destroyed takes the focus
// from its box while its children go.
const char* const kKitWindow = "qmKitWindow";
QWidget* windowOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (p->property(kKitWindow).toBool()) return p;
        if (p->isWindow()) return p;
    }
    return nullptr;
}

// The box's window is going: the window itself (or its frame's content in
// the work area) is no longer shown, while the box may merely sit on a page
// not shown.
bool closing(QWidget* box)
{
    if (QWidget* window = windowOf(box); window && window->property("qmGoing").toBool()) return true;
    QWidget* w = box;
    while (!w->isWindow() && w->parentWidget() && !qobject_cast<QMdiSubWindow*>(w->parentWidget())) w = w->parentWidget();
    return !w->isVisible();
}

// The test switches.
testing::Answer g_everyLeave = testing::Answer::Taken;
std::function<void(const QString&, Gate)> g_recorder;

// A command of the window runs (its own moves of the focus check no box),
// or an abandoning one (no box is checked at all): counted on the window.
const char* const kTaking = "qmCommandRunning";
const char* const kAbandoning = "qmAbandoning";

class WindowScope {
public:
    WindowScope(QWidget* window, const char* what) : m_window(window), m_what(what)
    {
        if (m_window) m_window->setProperty(m_what, m_window->property(m_what).toInt() + 1);
    }
    ~WindowScope()
    {
        if (m_window) m_window->setProperty(m_what, m_window->property(m_what).toInt() - 1);
    }
    WindowScope(const WindowScope&) = delete;
    WindowScope& operator=(const WindowScope&) = delete;

private:
    QPointer<QWidget> m_window;
    const char* m_what;
};

bool inScope(const QWidget* box, const char* what)
{
    const QWidget* w = windowOf(const_cast<QWidget*>(box));
    return w && w->property(what).toInt() > 0;
}

// What the box holds, as the operator reads it.
QString boxText(const QWidget* box)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(box)) return e->text();
    if (const auto* c = qobject_cast<const QComboBox*>(box)) return c->currentText();
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(box)) return s->text();
    if (const auto* t = qobject_cast<const QTextEdit*>(box)) return t->toPlainText();
    if (const auto* p = qobject_cast<const QPlainTextEdit*>(box)) return p->toPlainText();
    return {};
}

// The box's text selected, so what is typed replaces it; again once a
// leaving under way has cleared the selection.
void selectText(QWidget* box)
{
    const auto select = [](QWidget* b) {
        if (auto* e = qobject_cast<QLineEdit*>(b)) e->selectAll();
        else if (auto* c = qobject_cast<QComboBox*>(b); c && c->lineEdit()) c->lineEdit()->selectAll();
        else if (auto* s = qobject_cast<QAbstractSpinBox*>(b)) s->selectAll();
    };
    select(box);
    QTimer::singleShot(0, box, [box, select] {
        if (box->hasFocus()) select(box);
    });
}

// The control a box is: an editable list's or a spin box's own line edit
// stands for its box.
QWidget* boxOf(QWidget* focus)
{
    if (focus && qobject_cast<QLineEdit*>(focus) && focus->parentWidget()
        && (qobject_cast<QComboBox*>(focus->parentWidget()) || qobject_cast<QAbstractSpinBox*>(focus->parentWidget())))
        return focus->parentWidget();
    return focus;
}

// Where a refusal sends the focus instead of back to its box (refusedTo), or
// that it leaves the focus where the operator moved it (refusedMovingOn), or
// that it holds the box against the operator's moves alone (commandJudges).
QPointer<QWidget> g_refusedTo;
bool g_refusedMovingOn = false;
bool g_refusedForMoves = false;
bool g_forCommand = false;  // the gate runs the checks
bool g_inHandler = false;   // a focus-out handler runs
// The box whose check runs and its text as the check began: what a command
// stopped by a put-back leaves in it.
struct Checking {
    QPointer<QWidget> box;
    QString typed;
};
Checking g_checking;

const char* const kHeldForMoves = "qmHeldForMoves";
void forgetRefusal(QWidget* box) { box->setProperty("qmRefused", false); }

// The box holds a text it refused with a word: every command stops with no
// second box. One held against the operator's moves alone (in silence, its
// command judging the text) lets a command judge it.
bool stopsCommands(const QWidget* box) { return refusedStill(box) && !box->property(kHeldForMoves).toBool(); }

// The control is a button whose command takes what the boxes hold: a click
// on it leaves the box for that command (defined with the commands, below).
bool givesTakingCommand(const QWidget* control);

// The box's text as a check puts it back.
void setBoxText(QWidget* box, const QString& value)
{
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        e->setText(value);
        e->selectAll();
    } else if (auto* c = qobject_cast<QComboBox*>(box); c && c->isEditable()) {
        c->setEditText(value);
    }
}

// The box a refusal is putting the keys back into: that is no entering of
// the box, so its focus-in handlers leave what it holds (a text refused
// stays as typed).
QPointer<QWidget> g_keysBackTo;

// The box is back with the focus, its text selected.
void focusBack(QWidget* box)
{
    if (auto* date = qobject_cast<DateBox*>(box)) {
        // Coming back, the box shows what was typed, selected.
        date->holdTyped();
        return;
    }
    if (QApplication::focusWidget() != box) {
        const QPointer<QWidget> outer = std::exchange(g_keysBackTo, box);
        box->setFocus(Qt::OtherFocusReason);
        g_keysBackTo = outer;
    }
    selectText(box);
}

}  // namespace

namespace detail {

bool refusingEveryLeave() { return g_everyLeave == testing::Answer::Refused; }
bool abandoning(const QWidget* box) { return inScope(box, kAbandoning); }

void noteRefused(QWidget* box)
{
    box->setProperty("qmRefused", true);
    box->setProperty("qmRefusedText", boxText(box));
    box->setProperty(kHeldForMoves, false);
}

namespace {

// The mouse press that moved the focus out of a box that refused to be left
// goes no further once the box has the focus back: the button under it
// neither stays pressed nor clicks, the row under it is not chosen. It is on
// its way in this very turn of the event loop; gone by the next.
class DropPressOnItsWay : public QObject {
public:
    DropPressOnItsWay()
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return false;
        qApp->removeEventFilter(this);
        deleteLater();
        return true;
    }
};

}  // namespace

void dropPressOnItsWay() { new DropPressOnItsWay; }

}  // namespace detail

Leave refusedTo(QWidget* control)
{
    g_refusedTo = control;
    return Leave::Refused;
}

Leave refusedMovingOn()
{
    g_refusedMovingOn = true;
    return Leave::Refused;
}

Leave commandJudges(const std::function<Leave()>& asTheOperatorMoves)
{
    // Left for a command: its own steps judge what was typed.
    if (g_forCommand) return Leave::Taken;
    const Leave answer = asTheOperatorMoves();
    if (answer == Leave::Refused) g_refusedForMoves = true;
    return answer;
}

Leave putBack(QWidget* box, const QString& value, const std::function<void()>& sayForCommand)
{
    if (g_forCommand) {
        // Refused, the box holding what was typed (given back where the
        // check emptied it on its way: a look-up that found nothing).
        if (box == g_checking.box && boxText(box) != g_checking.typed) setBoxText(box, g_checking.typed);
        if (sayForCommand) sayForCommand();
        return Leave::Refused;
    }
    setBoxText(box, value);
    return Leave::Taken;
}

bool refusedStill(const QWidget* box)
{
    return box && box->property("qmRefused").toBool() && box->property("qmRefusedText").toString() == boxText(box);
}

namespace {

class FocusInHook : public QObject {
public:
    FocusInHook(QWidget* w, std::function<void()> handler) : QObject(w), m_handler(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::FocusIn || m_running) return false;
        if (!operatorMove(static_cast<QFocusEvent*>(e)->reason())) return false;
        if (g_keysBackTo && g_keysBackTo == parent()) return false;
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget() != modalAtStart()) return false;
        m_running = true;
        runGuarded(m_handler);
        m_running = false;
        return false;
    }

private:
    // The modal window the hooked box itself lives in (null for a modeless one).
    QWidget* modalAtStart() const
    {
        auto* w = static_cast<QWidget*>(parent())->window();
        return w->isModal() ? w : nullptr;
    }
    std::function<void()> m_handler;
    bool m_running = false;
};

// The leave hooks of one box: its focus-out handlers (never refusing) and
// its leave checks (answering), run as the operator leaves it and by the
// gate before a command.
class LeaveHooks : public QObject {
public:
    explicit LeaveHooks(QWidget* box) : QObject(box), m_box(box), m_entered(box->hasFocus())
    {
        setObjectName(QStringLiteral("qmLeaveHooks"));
        box->installEventFilter(this);
    }
    static LeaveHooks* of(const QWidget* box)
    {
        return box ? box->findChild<LeaveHooks*>(QStringLiteral("qmLeaveHooks"), Qt::FindDirectChildrenOnly) : nullptr;
    }
    static LeaveHooks* make(QWidget* box)
    {
        if (LeaveHooks* h = of(box)) return h;
        return new LeaveHooks(box);
    }
    struct Hook {
        std::function<void()> handler;   // a focus-out handler, or
        std::function<Leave()> check;    // a check that answers
        bool first = false;              // runs before every other hook (a figure's limit)
    };
    void add(Hook h)
    {
        // The hooks run from the back: one that runs first stays there.
        const auto others = std::find_if(m_hooks.begin(), m_hooks.end(), [](const Hook& k) { return k.first; });
        if (h.first) m_hooks.push_back(std::move(h));
        else m_hooks.insert(others, std::move(h));
    }
    bool answers() const
    {
        return std::any_of(m_hooks.begin(), m_hooks.end(), [](const Hook& h) { return bool(h.check); });
    }

    // The box is left: the date box takes its date (or refuses), then the
    // hooks run, the last added first, the first refusal stopping the rest.
    // A refusal puts the focus back (or where the check sends it) and is
    // remembered. `reason`: the focus change, or OtherFocusReason for the
    // gate.
    static Leave leave(QWidget* box, Qt::FocusReason reason)
    {
        LeaveHooks* hooks = of(box);
        auto* date = qobject_cast<DateBox*>(box);
        const bool byMouse = reason == Qt::MouseFocusReason;
        std::vector<Hook> run = hooks ? hooks->m_hooks : std::vector<Hook>{};
        if (g_everyLeave != testing::Answer::Taken) {
            // The test switch: one answer in place of the box's checks.
            const bool switched = (hooks && hooks->answers()) || (date && g_everyLeave == testing::Answer::Refused);
            if (!switched) return Leave::Taken;
            run = {Hook{{}, switchedCheck(box)}};
        }
        forgetRefusal(box);
        if (date && g_everyLeave == testing::Answer::Taken && !date->leaveChecked(reason)) return Leave::Refused;  // the date box said so, once
        if (run.empty()) return Leave::Taken;
        g_refusedTo = nullptr;
        g_refusedMovingOn = false;
        g_refusedForMoves = false;
        const QString typed = boxText(box);
        Leave answer = Leave::Taken;
        if (hooks) hooks->m_running = true;
        const QPointer<QWidget> guard(box);
        for (auto it = run.rbegin(); it != run.rend(); ++it) {
            const Hook& hook = *it;
            bool ran = false;
            if (hook.check) {
                const Checking outer = std::exchange(g_checking, Checking{box, boxText(box)});
                ran = runGuarded([&] { answer = hook.check(); });
                g_checking = outer;
            } else {
                const bool outer = std::exchange(g_inHandler, true);
                ran = runGuarded(hook.handler);
                g_inHandler = outer;
            }
            if (!ran) {
                // Its box is the error's: the command stops, the focus goes
                // on as the operator moved it.
                answer = Leave::Refused;
                g_refusedMovingOn = true;
            }
            if (answer == Leave::Refused || !guard) break;
        }
        if (!guard) return answer;
        // The refusal's own moves of the focus are no leaving of the box.
        const auto done = qScopeGuard([hooks] {
            if (hooks) hooks->m_running = false;
        });
        if (answer == Leave::Refused) {
            if (byMouse) detail::dropPressOnItsWay();
            const QPointer<QWidget> elsewhere = g_refusedTo;
            const bool movingOn = g_refusedMovingOn;
            const bool forMoves = g_refusedForMoves;
            g_refusedTo = nullptr;
            g_refusedMovingOn = false;
            g_refusedForMoves = false;
            if (movingOn) return answer;
            if (elsewhere) {
                // Sent there (or back to the box) without holding the box.
                elsewhere->setFocus(Qt::OtherFocusReason);
                selectText(elsewhere);
            } else {
                focusBack(box);
                // Held while it shows what it refused; a value the check put
                // back instead is no text refused.
                if (boxText(box) == typed) {
                    detail::noteRefused(box);
                    box->setProperty(kHeldForMoves, forMoves);
                }
            }
        }
        return answer;
    }

    // The test switch's answer, in place of the box's checks.
    static std::function<Leave()> switchedCheck(QWidget* box)
    {
        switch (g_everyLeave) {
        case testing::Answer::RefusedMovingOn: return [] { return refusedMovingOn(); };
        case testing::Answer::PutBack: return [box] { return putBack(box, QStringLiteral("0")); };
        case testing::Answer::CommandJudges: return [] { return commandJudges([] { return Leave::Refused; }); };
        case testing::Answer::Taken:
        case testing::Answer::Refused: break;
        }
        return [] { return Leave::Refused; };
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) m_entered = true;
        if (e->type() != QEvent::FocusOut) return false;
        // A box the focus never reached (taken back before it arrived, by a
        // refusal of the box it was leaving) is not left.
        const bool entered = std::exchange(m_entered, false);
        if (!entered || m_running) return false;
        // The keys taken back to a box that refused what it holds: the
        // control the operator's move had reached (given the keys as the
        // refusal's box closed) is not left by the operator either.
        if (g_keysBackTo && g_keysBackTo != m_box) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        // A click on the window where nothing takes the focus from a click
        // (its background, a label, a button that abandons) hands the focus
        // to the window's own frame: that is no leaving, the box keeps it.
        if (QWidget* to = QApplication::focusWidget(); reason == Qt::MouseFocusReason && to && to != m_box && to->isAncestorOf(m_box)) {
            m_box->setFocus(Qt::ActiveWindowFocusReason);
            return true;
        }
        if (!operatorMove(reason)) return false;
        // A window closing takes the focus from its box: that is no leaving.
        if (closing(m_box)) return false;
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget() != modalAtStart()) return false;
        // An abandoning command, or the command's own moves: nothing is checked.
        if (inScope(m_box, kAbandoning) || m_box->property("qmLeftByGate").toBool()
            || (inScope(m_box, kTaking) && !operatorsOwnMove(reason))) {
            forgetRefusal(m_box);
            return false;
        }
        // The focus already sits on the control the mouse went down on: a
        // click on a command's button leaves the box for that command.
        QPointer<QAbstractButton> clicked = reason == Qt::MouseFocusReason ? qobject_cast<QAbstractButton*>(QApplication::focusWidget()) : nullptr;
        const bool forCommand = clicked && givesTakingCommand(clicked);
        if (refusedStill(m_box) && !(forCommand && !stopsCommands(m_box))) {
            // It refused this text: the operator stays in it, with no second box.
            if (operatorsOwnMove(reason)) {
                if (reason == Qt::MouseFocusReason) detail::dropPressOnItsWay();
                focusBack(m_box);
                return false;
            }
            forgetRefusal(m_box);
            return false;
        }
        const bool buttonDown = QApplication::mouseButtons() != Qt::NoButton;
        const bool outer = std::exchange(g_forCommand, g_forCommand || forCommand);
        // Where Tab or Enter is taking the keys: a box there is selected as
        // they arrive, also when a window the checks showed had them meanwhile.
        const QPointer<QLineEdit> next = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                                             ? qobject_cast<QLineEdit*>(QApplication::focusWidget())
                                             : nullptr;
        const Leave answer = leave(m_box, reason);
        g_forCommand = outer;
        if (answer == Leave::Taken && next && next.data() != m_box) selectedAsTheKeysArrive(next);
        if (answer == Leave::Taken && clicked && buttonDown && QApplication::mouseButtons() == Qt::NoButton) {
            // A box a handler showed took the mouse release: the click that
            // moved the focus still counts (queued handlers run first).
            QTimer::singleShot(0, clicked, [clicked] {
                if (!clicked || QApplication::focusWidget() != clicked.data()) return;
                clicked->setDown(false);
                if (clicked->isEnabled() && clicked->isVisible()) clicked->click();
            });
        }
        return false;
    }

private:
    QWidget* modalAtStart() const
    {
        QWidget* w = m_box->window();
        return w->isModal() ? w : nullptr;
    }
    QWidget* m_box;
    std::vector<Hook> m_hooks;
    bool m_running = false;
    bool m_entered;  // the focus came into the box since it was last left
};

}  // namespace

bool leaveForCommand(QWidget* window)
{
    window = windowOf(window);
    // (The menu bar holds the keys while a command is chosen by keys: the
    // box is the one they go back to.)
    QWidget* focus = keysHolder(QApplication::focusWidget());
    if (!window || !focus || (focus != window && !window->isAncestorOf(focus))) return true;
    QWidget* box = boxOf(focus);
    if (stopsCommands(box)) {
        // It refused what it holds already: the command stops, with no second box.
        focusBack(box);
        return false;
    }
    if (!qobject_cast<DateBox*>(box) && !LeaveHooks::of(box)) return true;
    const bool outer = g_forCommand;
    g_forCommand = true;
    const Leave answer = LeaveHooks::leave(box, Qt::OtherFocusReason);
    g_forCommand = outer;
    return answer == Leave::Taken;
}

bool leavingForCommand() { return g_forCommand; }

namespace {

// Runs the command's work (or tells the recorder) in its window's scope.
bool runCommand(QWidget* window, const std::function<void()>& run, Gate gate, const QString& name)
{
    // A save still under way is not given again, nor is any command that
    // takes what the boxes hold meanwhile.
    if (gate == Gate::Leaves && saveUnderWay(window)) return false;
    // The handler of a command of its own decides everything itself.
    std::optional<WindowScope> scope;
    if (gate != Gate::Own) scope.emplace(window, gate == Gate::Abandons ? kAbandoning : kTaking);
    if (g_recorder) {
        g_recorder(name, gate);
        return true;
    }
    return runGuarded(run);
}

}  // namespace

bool giveCommand(QWidget* window, const std::function<void()>& run, Gate gate, const QString& name)
{
    window = windowOf(window);
    if (gate == Gate::Leaves && saveUnderWay(window)) return false;
    if (gate == Gate::Leaves && !leaveForCommand(window)) return false;
    return runCommand(window, run, gate, name);
}

namespace {

// A command on a button: a click, Enter or Space on it, its Alt letter and
// Enter as a dialog's default button give it through the gate. A click by
// the mouse on a button that takes the focus from a click left the box as
// the button went down (its checks ran then, and a refusal kept the press
// from the button); anything else leaves the box with the focus now.
class ButtonCommand : public QObject {
public:
    ButtonCommand(QAbstractButton* button, std::function<void()> run, Gate gate, QString name)
        : QObject(button), m_button(button), m_run(std::move(run)), m_gate(gate), m_name(std::move(name))
    {
        setObjectName(QStringLiteral("qmCommand"));
        // A button that abandons takes no focus from a click: the box keeps
        // it, unchecked, and the command drops what was typed.
        if (gate == Gate::Abandons) button->setFocusPolicy(Qt::TabFocus);
        QObject::connect(button, &QAbstractButton::clicked, this, [this] { clicked(); });
        button->installEventFilter(this);
    }
    static ButtonCommand* of(const QObject* button)
    {
        return button ? button->findChild<ButtonCommand*>(QStringLiteral("qmCommand"), Qt::FindDirectChildrenOnly) : nullptr;
    }
    Gate gate() const { return m_gate; }
    const QString& name() const { return m_name; }
    QAbstractButton* button() const { return m_button; }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) m_byMouse = true;
        if (e->type() == QEvent::MouseButtonRelease) QTimer::singleShot(0, this, [this] { m_byMouse = false; });
        return false;
    }

    // Its Alt letter: the box is left through the gate, then the button
    // takes the focus (the box checked once) and gives the command; an
    // abandoning one runs where the focus is.
    void byMnemonic()
    {
        QWidget* window = windowOf(m_button);
        if (m_gate == Gate::Own) {
            // As a button's letter has always done: there, and pressed.
            m_button->setFocus(Qt::ShortcutFocusReason);
            if (QApplication::focusWidget() == m_button) m_button->animateClick();
            return;
        }
        if (m_gate == Gate::Abandons) {
            m_button->click();
            return;
        }
        if (!leaveForCommand(window)) return;
        if (QWidget* box = boxOf(QApplication::focusWidget()); box && box != m_button) {
            box->setProperty("qmLeftByGate", true);
            m_button->setFocus(Qt::ShortcutFocusReason);
            box->setProperty("qmLeftByGate", false);
        }
        m_left = true;
        m_button->click();
        m_left = false;  // a button that would not click keeps nothing for later
    }

private:
    void clicked()
    {
        QWidget* window = windowOf(m_button);
        const bool left = m_left || (m_byMouse && (m_button->focusPolicy() & Qt::ClickFocus));
        m_left = false;
        m_byMouse = false;
        if (m_gate != Gate::Leaves) {
            runCommand(window, m_run, m_gate, m_name);
            return;
        }
        if (left) {
            // The box was left as the button went down; one that refused and
            // kept the focus stops the command.
            if (QWidget* focus = boxOf(QApplication::focusWidget()); focus && focus != m_button && stopsCommands(focus)) return;
            runCommand(window, m_run, m_gate, m_name);
            return;
        }
        giveCommand(window, m_run, m_gate, m_name);
    }

    QAbstractButton* m_button;
    std::function<void()> m_run;
    Gate m_gate;
    QString m_name;
    bool m_byMouse = false;
    bool m_left = false;  // the Alt letter left the box already
};

bool givesTakingCommand(const QWidget* control)
{
    const ButtonCommand* command = ButtonCommand::of(control);
    return command && command->gate() == Gate::Leaves;
}

}  // namespace

void onCommand(QAbstractButton* button, std::function<void()> run, Gate gate)
{
    if (ButtonCommand* old = ButtonCommand::of(button)) delete old;
    new ButtonCommand(button, std::move(run), gate, button->objectName());
}

std::optional<Gate> commandGate(const QAbstractButton* button)
{
    if (const ButtonCommand* command = ButtonCommand::of(button)) return command->gate();
    return std::nullopt;
}

namespace {

class KeyHook : public QObject {
public:
    KeyHook(QWidget* w, int key, std::function<void()> handler, bool alsoShifted = false, std::optional<Gate> gate = std::nullopt)
        : QObject(w), m_key(key), m_handler(std::move(handler)), m_alsoShifted(alsoShifted), m_gate(gate)
    {
    }
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress && ev->type() != QEvent::ShortcutOverride) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (!takes(ke)) return false;
        ev->accept();
        if (ev->type() != QEvent::KeyPress) return true;
        auto* control = static_cast<QWidget*>(parent());
        if (m_gate) {
            giveCommand(control, m_handler, *m_gate, QKeySequence(m_key).toString());
            return true;
        }
        // A key of a date box acts on the date typed in it.
        if (auto* box = qobject_cast<DateBox*>(control); box && !box->takeTyped()) return true;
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
    int key() const { return m_key; }
    std::optional<Gate> gate() const { return m_gate; }

private:
    int m_key;
    std::function<void()> m_handler;
    bool m_alsoShifted;
    std::optional<Gate> m_gate;
};

}  // namespace

void onKey(QWidget* w, int key, std::function<void()> handler) { w->installEventFilter(new KeyHook(w, key, std::move(handler))); }
void onKeyShiftedOrNot(QWidget* w, int key, std::function<void()> handler)
{
    w->installEventFilter(new KeyHook(w, key, std::move(handler), true));
}
void onCommandKey(QWidget* w, int key, std::function<void()> handler, Gate gate)
{
    w->installEventFilter(new KeyHook(w, key, std::move(handler), false, gate));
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

void onFocusIn(QWidget* w, std::function<void()> handler) { w->installEventFilter(new FocusInHook(w, std::move(handler))); }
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

void onFocusOut(QWidget* w, std::function<void()> handler) { LeaveHooks::make(w)->add({std::move(handler), {}}); }

void onLeaving(QWidget* box, std::function<Leave()> check) { LeaveHooks::make(box)->add({{}, std::move(check)}); }

void onLeavingFirst(QWidget* box, std::function<Leave()> check) { LeaveHooks::make(box)->add({{}, std::move(check), true}); }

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
    window->setProperty(kKitWindow, true);
    // One application filter: it sees controls created later, too.
    qApp->installEventFilter(this);
}

void WindowKeys::setDefaultButton(QPushButton* b) { m_default = b; }
QPushButton* WindowKeys::defaultButton() const { return m_default; }

WindowKeys* WindowKeys::of(QWidget* window)
{
    if (auto* k = window->findChild<WindowKeys*>(QStringLiteral("qm_windowKeys"), Qt::FindDirectChildrenOnly)) return k;
    return new WindowKeys(window, true, false);
}

void WindowKeys::bindKey(const QKeySequence& key, std::function<void()> handler, Gate gate)
{
    m_keys.push_back(Binding{key, std::move(handler), gate, nullptr, true, key.toString()});
}

void WindowKeys::bindCommandKey(const QKeySequence& key, QAbstractButton* button, std::function<void()> handler, Gate gate,
                                bool keyAlways, const QString& name)
{
    m_keys.push_back(Binding{key, std::move(handler), gate, button, keyAlways, name});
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

namespace {

std::optional<QKeySequence> altLetter(const QKeyEvent* ke)
{
    if (ke->modifiers() != Qt::AltModifier || ke->key() < Qt::Key_0 || ke->key() > Qt::Key_Z) return std::nullopt;
    return QKeySequence(Qt::ALT | Qt::Key(ke->key()));
}

// The tab of a tab strip whose caption's letter it is; -1: none.
int tabOfLetter(const QTabBar* bar, const QKeySequence& letter)
{
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabEnabled(i) && bar->isTabVisible(i) && QKeySequence::mnemonic(bar->tabText(i)) == letter) return i;
    return -1;
}

// The first control inside `within` the Tab key reaches, shown and enabled.
QWidget* firstTabStop(QWidget* within)
{
    for (QWidget* c = within->nextInFocusChain(); c && c != within; c = c->nextInFocusChain())
        if ((c->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !c->focusProxy() && within->isAncestorOf(c) && c->isVisible() && c->isEnabled())
            return c;
    return nullptr;
}

}  // namespace

QWidget* WindowKeys::mnemonicTarget(const QKeyEvent* ke) const
{
    const std::optional<QKeySequence> seq = altLetter(ke);
    if (!seq) return nullptr;
    for (QAbstractButton* b : m_window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == *seq) return b;
    for (QLabel* l : m_window->findChildren<QLabel*>())
        if (l->buddy() && l->isVisible() && l->buddy()->isEnabled() && QKeySequence::mnemonic(l->text()) == *seq) return l->buddy();
    // A tab strip's captions, a frame's title: the window's letters too.
    for (QTabBar* bar : m_window->findChildren<QTabBar*>())
        if (bar->isVisible() && bar->isEnabled() && tabOfLetter(bar, *seq) >= 0) return bar;
    for (QGroupBox* g : m_window->findChildren<QGroupBox*>())
        if (g->isVisible() && g->isEnabled() && QKeySequence::mnemonic(g->title()) == *seq) return g;
    return nullptr;
}

void WindowKeys::pressMnemonic(QWidget* target, const QKeyEvent* ke)
{
    if (ButtonCommand* command = ButtonCommand::of(target)) {
        command->byMnemonic();
        return;
    }
    if (auto* bar = qobject_cast<QTabBar*>(target)) {
        // Its page comes up. The keys on the page that goes leave their box
        // as by a mnemonic (its checks run; a box that refused and holds
        // them keeps them there) for the page that comes, as Qt moves them;
        // anywhere else they stay.
        const int tab = tabOfLetter(bar, altLetter(ke).value_or(QKeySequence()));
        if (tab < 0) return;
        auto* tabs = qobject_cast<QTabWidget*>(bar->parentWidget());
        QWidget* page = tabs ? tabs->currentWidget() : nullptr;
        QWidget* focus = QApplication::focusWidget();
        const bool onPage = page && focus && page->isAncestorOf(focus);
        if (onPage) {
            bar->setFocus(Qt::ShortcutFocusReason);
            if (QWidget* held = QApplication::focusWidget(); held && page->isAncestorOf(held) && refusedStill(held)) return;
        }
        bar->setCurrentIndex(tab);
        if (!onPage || !tabs) return;
        QWidget* next = tabs->currentWidget();
        QWidget* to = next->focusWidget() && next->focusWidget()->isVisible() && next->focusWidget()->isEnabled() ? next->focusWidget()
                                                                                                                : firstTabStop(next);
        if (to) to->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(target)) {
        // A frame that ticks is ticked; any other takes the operator to its
        // first control.
        if (!group->isCheckable()) {
            if (QWidget* first = firstTabStop(group)) first->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        group->setFocus(Qt::ShortcutFocusReason);
        if (QApplication::focusWidget() != group) return;
        group->setChecked(!group->isChecked());
        Q_EMIT group->clicked(group->isChecked());
        return;
    }
    // A check box, a radio button, a label's buddy: the operator moves there
    // (leaving the box as Tab does); a button is pressed once it has the focus.
    target->setFocus(Qt::ShortcutFocusReason);
    if (auto* b = qobject_cast<QAbstractButton*>(target); b && QApplication::focusWidget() == b) b->animateClick();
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
        if (ev->type() == QEvent::KeyPress) pressMnemonic(target, ke);
        return true;
    }
    // A control's own key (onKey) comes first.
    for (const QObject* child : obj->children())
        if (const auto* hook = dynamic_cast<const KeyHook*>(child); hook && hook->takes(ke)) return false;
    const QKeySequence pressed(ke->keyCombination());
    const Binding* bound = nullptr;
    for (const Binding& b : m_keys)
        if (b.key == pressed) bound = &b;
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
        const Binding b = *bound;
        // A command row's key does what a click could do: nothing while its
        // button cannot be clicked, unless it runs whatever the button's state.
        if (!b.keyAlways && !(b.button && b.button->isVisible() && b.button->isEnabled())) return true;
        giveCommand(m_window, b.handler, b.gate, b.name);
        return true;
    }
    if (mnemonic) {
        pressMnemonic(mnemonic, ke);
        return true;
    }
    if (closeKey) {
        giveCommand(m_window, [this] { m_window->close(); }, Gate::Abandons, QKeySequence(ke->key()).toString());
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

Command abandoning(Command c)
{
    c.abandons = true;
    return c;
}

Command closeCommand(const QString& caption, const QString& name, std::function<void()> run, const QKeySequence& key)
{
    return abandoning({caption, name, std::move(run), key});
}

Command acceptCommand(std::function<void()> run, const QString& name)
{
    return {QStringLiteral("&Accept (F3)"), name, std::move(run), Qt::Key_F3};
}

CommandRow::CommandRow(QWidget* window, std::initializer_list<Command> commands) : CommandRow(window, window, commands) {}

CommandRow::CommandRow(QWidget* window, QWidget* parent, std::initializer_list<Command> commands)
{
    WindowKeys* keys = WindowKeys::of(window);
    for (const Command& c : commands) {
        QPushButton* b = namedButton(parent, c.caption, c.name);
        const Gate gate = c.abandons ? Gate::Abandons : Gate::Leaves;
        new ButtonCommand(b, c.run, gate, c.name);
        if (!c.key.isEmpty()) keys->bindCommandKey(c.key, b, c.run, gate, c.keyAlways, c.name);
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

void widenToContents(QTableView* grid, int column, int giving)
{
    widenToContents(grid, column);
    QHeaderView* header = grid->horizontalHeader();
    int total = 0;
    for (int c = 0; c < header->count(); ++c)
        if (!grid->isColumnHidden(c)) total += grid->columnWidth(c);
    int room = grid->viewport()->width();
    if (!grid->verticalScrollBar()->isVisible() && grid->verticalHeader()->length() > grid->viewport()->height())
        room -= grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    if (total <= room) return;
    grid->setColumnWidth(giving, std::max(header->sectionSizeHint(giving), grid->columnWidth(giving) - (total - room)));
}

void oneLineRows(QTableView* grid)
{
    grid->setWordWrap(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
}

namespace {

// A cell the operator reads as a value: a number, an amount, a date or a
// time ("1,227.40", "-40.00", "16/12/2026", "16/12/2026 09:30", "12.5%"):
// blanks, a sign or an opening bracket, blanks, a digit, then digits, blanks
// and the marks , . / : -, a closing bracket or a percent sign, blanks. Read
// a character at a time (every cell of every grid is read so).
bool readsAsValue(const QString& text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r')); };
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const auto mark = [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char(':') || c == QLatin1Char('-');
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && blank(text[i])) ++i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+') || text[i] == QLatin1Char('('))) ++i;
    while (i < n && blank(text[i])) ++i;
    if (i == n || !digit(text[i])) return false;
    while (i < n && (digit(text[i]) || blank(text[i]) || mark(text[i]))) ++i;
    if (i < n && (text[i] == QLatin1Char(')') || text[i] == QLatin1Char('%'))) ++i;
    while (i < n && blank(text[i])) ++i;
    return i == n;
}

// Whether a font sets every digit at one width, with no kerning between a
// digit and another digit or a sign a value holds (tabular figures, as most
// fonts have): then a value is as wide as the same value with each digit a 0.
bool tabularDigits(const QFont& font)
{
    static QHash<QString, bool> known;
    const QString key = font.key();
    if (const auto it = known.constFind(key); it != known.cend()) return *it;
    const QFontMetricsF metrics(font);
    const QString digits = QStringLiteral("0123456789");
    const QString all = digits + QStringLiteral(",./:-+()% ");
    const qreal width = metrics.horizontalAdvance(QLatin1Char('0'));
    bool tabular = true;
    for (const QChar d : digits) {
        tabular = tabular && metrics.horizontalAdvance(d) == width;
        for (const QChar x : all) {
            const qreal other = metrics.horizontalAdvance(x);
            tabular = tabular && metrics.horizontalAdvance(QString(d) + x) == width + other
                      && metrics.horizontalAdvance(QString(x) + d) == other + width;
        }
    }
    known.insert(key, tabular);
    return tabular;
}

// A value's text with each digit a 0, where it holds only digits and the
// signs tabularDigits() tries; else the text itself.
QString digitsAsZeros(const QString& text)
{
    static const QString signs = QStringLiteral(",./:-+()% ");
    QString shape = text;
    for (QChar& c : shape) {
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) c = QLatin1Char('0');
        else if (c != QLatin1Char('0') && !signs.contains(c)) return text;
    }
    return shape;
}

// How many rows of a column one fit reads at most. Each row is read once,
// as it comes in (a page fetched, a line added) or changes; a larger load
// (a list filled at once, a sort) is read on in the next turns of the event
// loop, so the operator's keys are answered in between.
constexpr int kRowsRead = 2000;

// keepColumnsWhole, and the values kept whole in every other grid of a
// window: the widths the window gives its columns (its design), and a fit
// after every change that moves what the columns need or the room they have
// (one fit for a burst of changes, as a grid is filled cell by cell). The
// window may give its columns new widths, or its grid a new model, at any
// time: what it sets is the design from then on.
//
// What the cells need is kept as each column's widest cell so far: a fit
// reads only the rows that came in or changed since the last one. Rows
// taken out leave the widest as it is (a column does not narrow while the
// operator looks at it); a list loaded again (a reset, a new model, a sort,
// every row gone) and a new font, style or showing start afresh.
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
            afresh();
            m_pending.start();
        });
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            // Hiding records 0, showing again the width it comes back at.
            if (m_fitting) return;
            if (column >= m_design.size()) m_design.resize(column + 1);
            m_design[column] = size;
            m_widthsDue = true;
            m_pending.start();
        });
        // A row shown again is read again.
        connect(grid->verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int before, int size) {
            if (before != 0 || size == 0) return;
            changed(row, row);
            m_pending.start();
        });
        connect(grid->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { m_pending.start(); });
        grid->installEventFilter(this);
        header->installEventFilter(this);
        bindModel();
        fit();
    }

    // The kept grid of a window: replaces the values-only watch.
    static WholeColumns* of(const QTableView* grid) { return grid->findChild<WholeColumns*>(QStringLiteral("qmWholeColumns"), Qt::FindDirectChildrenOnly); }
    bool valuesOnly() const { return m_giving == kValuesOnly; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool captions = watched != m_grid;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LocaleChange:
            // The captions shown or their font: their widths; the grid's:
            // every cell afresh.
            if (captions) m_widthsDue = true;
            else if (event->type() != QEvent::Hide) afresh();
            m_pending.start();
            break;
        case QEvent::Resize:
            if (!captions) m_pending.start();
            break;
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
        followModel();
    }

    // Follows the grid's model: the view hands its headings the new model
    // before it takes it itself, and a model of as many columns changes no
    // count, so a fit looks again.
    void followModel()
    {
        QAbstractItemModel* model = m_grid->model();
        if (model == m_model) return;
        if (m_model) disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        m_root = QModelIndex();
        afresh();
        if (!model) return;
        const auto again = [this] {
            afresh();
            m_pending.start();
        };
        connect(model, &QAbstractItemModel::modelReset, this, again);
        connect(model, &QAbstractItemModel::layoutChanged, this, again);
        connect(model, &QAbstractItemModel::rowsMoved, this, again);
        connect(model, &QAbstractItemModel::columnsMoved, this, again);
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
            if (parent != m_root) return;
            inserted(first, last);
            m_pending.start();
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent, int first, int last) {
            if (parent != m_root) return;
            removed(first, last);
            m_pending.start();
        });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            if (topLeft.parent() != m_root) return;
            changed(topLeft.row(), bottomRight.row());
            m_pending.start();
        });
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] {
            m_widthsDue = true;
            m_pending.start();
        });
    }

    // Every column starts again from no cell, read from the next fit. It
    // touches no widget: a grid's own model says it was reset as the grid
    // goes, after its headings went.
    void afresh()
    {
        m_fresh = true;
        m_changed.clear();
        m_changedRows = 0;
        m_widthsDue = true;
    }

    // Rows [first, last] changed: read again where a column had read them;
    // a column that has not got so far reads them as it goes on. Many rows
    // at once: the columns read on from the first of them.
    void changed(int first, int last)
    {
        if (m_fresh) return;
        int read = 0;
        for (int r : std::as_const(m_read)) read = std::max(read, r);
        last = std::min(last, read - 1);
        if (last < first) return;
        m_changedRows += last - first + 1;
        if (m_changedRows > kRowsRead) {
            int from = first;
            for (const auto& range : std::as_const(m_changed)) from = std::min(from, range.first);
            for (int& r : m_read) r = std::min(r, from);
            m_changed.clear();
            m_changedRows = 0;
            return;
        }
        if (!m_changed.isEmpty() && first <= m_changed.last().second + 1 && last >= m_changed.last().first - 1) {
            m_changed.last().first = std::min(first, m_changed.last().first);
            m_changed.last().second = std::max(last, m_changed.last().second);
        } else {
            m_changed.append({first, last});
        }
    }

    // Rows [first, last] came in: the rows after them move down.
    void inserted(int first, int last)
    {
        if (m_fresh) return;
        const int n = last - first + 1;
        for (auto& range : m_changed) {
            if (range.first >= first) range.first += n;
            if (range.second >= first) range.second += n;
        }
        bool inside = false;
        for (int& r : m_read) {
            if (r <= first) continue;
            r += n;
            inside = true;
        }
        if (inside) changed(first, last);
    }

    // Rows [first, last] went: the rows after them move up; the widest
    // cells stay (every row gone: a new list starts afresh).
    void removed(int first, int last)
    {
        if (m_fresh) return;
        if (m_model && m_model->rowCount(m_root) == 0) {
            afresh();
            return;
        }
        const int n = last - first + 1;
        const auto moved = [first, last, n](int row) { return row < first ? row : row <= last ? first : row - n; };
        for (int& r : m_read)
            if (r > first) r = first + std::max(0, r - last - 1);
        QVector<QPair<int, int>> kept;
        for (const auto& range : std::as_const(m_changed)) {
            const int from = moved(range.first);
            const int to = range.second < first ? range.second : range.second <= last ? first - 1 : range.second - n;
            if (to >= from) kept.append({from, to});
        }
        m_changed = kept;
    }

    // The columns whose cells are read: shown, of a width the window gave
    // (a design's column of no width stays so), and not the giving column
    // (its width is what the others leave, whatever its cells hold).
    bool readsColumn(int column) const
    {
        const QHeaderView* header = m_grid->horizontalHeader();
        if (header->isSectionHidden(column)) return false;
        const int design = column < m_design.size() ? m_design.at(column) : header->sectionSize(column);
        if (valuesOnly())
            return design != 0 && header->sectionResizeMode(column) != QHeaderView::Stretch
                   && header->sectionResizeMode(column) != QHeaderView::ResizeToContents;
        if (column == m_giving) return false;
        return design != 0;
    }

    // What a cell needs: its size hint (and an editor's in it, every cell
    // kept whole); only a value (number, amount, date) where values alone
    // are kept whole; 0 for a hidden row. A plain cell (the grid's font, no
    // picture, tick box or size of its own) needs what the column's plain
    // cells of the same text through the same delegate needed: the widths of
    // the texts met are kept, so repeated amounts and dates are laid out once,
    // and in a font of tabular figures a value of the same shape (the same
    // text with each digit a 0: every code of five digits) too.
    int cellWidth(const QModelIndex& index)
    {
        if (m_grid->isRowHidden(index.row())) return 0;
        QAbstractItemDelegate* delegate = m_grid->itemDelegateForIndex(index);
        // The text the cell shows: through its delegate where that is a
        // styled one (the date and amount columns' own formats).
        const QVariant value = index.data(Qt::DisplayRole);
        const auto* styled = qobject_cast<const QStyledItemDelegate*>(delegate);
        const QString text = styled ? styled->displayText(value, m_grid->locale()) : value.toString();
        const bool values = valuesOnly() || m_whole == Whole::Values;
        if (values && !readsAsValue(text)) return 0;
        if (!values)
            if (const QWidget* editor = m_grid->indexWidget(index))
                return std::max(m_grid->sizeHintForIndex(index).width(), editor->sizeHint().width());
        for (const int role : {Qt::FontRole, Qt::DecorationRole, Qt::CheckStateRole, Qt::SizeHintRole})
            if (index.data(role).isValid()) return m_grid->sizeHintForIndex(index).width();
        KnownTexts& known = m_known[index.column()];
        if (known.delegate != delegate) {
            known.widths.clear();
            known.delegate = delegate;
        }
        const QString shape = m_tabular ? digitsAsZeros(text) : text;
        if (const auto it = known.widths.constFind(shape); it != known.widths.cend()) return *it;
        const int width = m_grid->sizeHintForIndex(index).width();
        if (known.widths.size() >= kTextsKept) known.widths.clear();
        known.widths.insert(shape, width);
        return width;
    }

    // Reads the rows that came in or changed into each column's widest
    // cell, at most kRowsRead a column; answers whether rows are left.
    bool readCells()
    {
        const QAbstractItemModel* model = m_grid->model();
        const int count = m_grid->horizontalHeader()->count();
        const QModelIndex root = m_grid->rootIndex();
        if (root != m_root) {
            m_root = root;
            afresh();
        }
        if (m_fresh || m_widest.size() != count) {
            m_widest.fill(0, count);
            m_read.fill(0, count);
            m_known.clear();
            m_known.resize(count);
            m_changed.clear();
            m_changedRows = 0;
            m_fresh = false;
            m_widthsDue = true;
        }
        const int rows = model->rowCount(root);
        m_tabular = tabularDigits(m_grid->font());
        bool left = false;
        for (int c = 0; c < count; ++c) {
            if (!readsColumn(c)) {
                // Read from the first row again once it counts.
                m_widest[c] = 0;
                m_read[c] = 0;
                continue;
            }
            int widest = m_widest.at(c);
            const int read = std::min(m_read.at(c), rows);
            for (const auto& range : std::as_const(m_changed))
                for (int r = range.first, to = std::min(range.second, read - 1); r <= to; ++r)
                    widest = std::max(widest, cellWidth(model->index(r, c, root)));
            const int to = std::min(rows, read + kRowsRead);
            for (int r = read; r < to; ++r) widest = std::max(widest, cellWidth(model->index(r, c, root)));
            if (widest > m_widest.at(c)) m_widthsDue = true;
            m_widest[c] = widest;
            m_read[c] = to;
            left = left || to < rows;
        }
        m_changed.clear();
        m_changedRows = 0;
        return left;
    }

    // The width a column's cells need: the widest read, with the grid's line.
    int cellsNeed(int column) const
    {
        const int widest = m_widest.value(column);
        return widest > 0 && m_grid->showGrid() ? widest + 1 : widest;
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

    // A grid of any size: no value and no caption cut; the columns the
    // window made narrower than those grow, the rest stay as they are.
    void fitValues()
    {
        QHeaderView* header = m_grid->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            if (!readsColumn(c)) continue;
            int need = cellsNeed(c);
            if (header->isVisible()) need = std::max(need, header->sectionSizeHint(c));
            if (header->sectionSize(c) < need) header->resizeSection(c, need);
        }
    }

    void fit()
    {
        if (!m_grid->model()) return;
        followModel();
        const bool left = readCells();
        m_fitting = true;
        // A grid of values only: its widths answer to its cells, its
        // captions and the window's widths, not to its room.
        if (!valuesOnly()) fitInside();
        else if (m_widthsDue) fitValues();
        m_widthsDue = false;
        m_fitting = false;
        if (left) m_pending.start();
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
            need[c] = std::max(header->sectionSizeHint(c), cellsNeed(c));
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
    QVector<int> m_widest;  // each column's widest cell read (without the grid's line)
    QVector<int> m_read;    // each column has read its rows [0, m_read)
    QVector<QPair<int, int>> m_changed;  // rows [first, last] to read again below m_read
    int m_changedRows = 0;
    // The widths of plain cells' texts met in a column, through its delegate.
    struct KnownTexts {
        QPointer<QAbstractItemDelegate> delegate;
        QHash<QString, int> widths;
    };
    static constexpr int kTextsKept = 4096;
    QVector<KnownTexts> m_known;
    bool m_tabular = false;  // the grid's font has tabular figures
    bool m_widthsDue = true;  // a values-only grid's widths to be looked at again
    bool m_fresh = true;      // every column to be read from its first row
    QPersistentModelIndex m_root;  // the grid's root as the last fit found it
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

namespace detail {

void watchLeaving(QWidget* box) { LeaveHooks::make(box); }

}  // namespace detail

namespace testing {

void answerEveryLeave(Answer answer) { g_everyLeave = answer; }
void refuseEveryLeave(bool on) { g_everyLeave = on ? Answer::Refused : Answer::Taken; }

void recordCommands(std::function<void(const QString& name, Gate gate)> recorder) { g_recorder = std::move(recorder); }

std::vector<CommandInfo> commandsOf(QWidget* window)
{
    std::vector<CommandInfo> out;
    for (QObject* o : window->findChildren<QObject*>(QStringLiteral("qmCommand")))
        if (const auto* c = dynamic_cast<const ButtonCommand*>(o)) out.push_back({c->name(), c->gate(), c->button(), {}, nullptr, false});
    if (auto* keys = window->findChild<WindowKeys*>(QStringLiteral("qm_windowKeys"), Qt::FindDirectChildrenOnly)) {
        for (const auto& b : keys->bindings()) {
            // A command row's key goes with its button.
            auto same = std::find_if(out.begin(), out.end(), [&b](const CommandInfo& c) { return b.button && c.button == b.button && c.key.isEmpty(); });
            if (same != out.end()) {
                same->key = b.key;
                same->keyAlways = b.keyAlways;
                continue;
            }
            out.push_back({b.name, b.gate, b.button, b.key, nullptr, b.keyAlways});
        }
        // The close keys, where no binding took them.
        if (keys->closesOnF7Esc())
            for (const Qt::Key k : {Qt::Key_F7, Qt::Key_Escape})
                if (std::none_of(keys->bindings().begin(), keys->bindings().end(), [k](const auto& b) { return b.key == QKeySequence(k); }))
                    out.push_back({QKeySequence(k).toString(), Gate::Abandons, nullptr, QKeySequence(k), nullptr, true});
    }
    for (QWidget* w : window->findChildren<QWidget*>())
        for (QObject* o : w->children())
            if (const auto* k = dynamic_cast<const KeyHook*>(o); k && k->gate())
                out.push_back({QKeySequence(k->key()).toString(), *k->gate(), nullptr, QKeySequence(k->key()), w, true});
    return out;
}

QList<QWidget*> checkedBoxes(QWidget* window)
{
    QList<QWidget*> boxes;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const LeaveHooks* hooks = LeaveHooks::of(w);
        if (qobject_cast<DateBox*>(w) || (hooks && hooks->answers())) boxes << w;
    }
    return boxes;
}

QList<QWidget*> leftBoxes(QWidget* window)
{
    QList<QWidget*> boxes;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (LeaveHooks::of(w) || qobject_cast<DateBox*>(w)) boxes << w;
    return boxes;
}

bool inFocusOutHandler() { return g_inHandler; }

void forgetRefusals(QWidget* window)
{
    for (QWidget* w : window->findChildren<QWidget*>()) forgetRefusal(w);
}

QStringList controlKeys(QWidget* window)
{
    QStringList keys;
    for (QWidget* w : window->findChildren<QWidget*>())
        for (QObject* o : w->children())
            if (const auto* k = dynamic_cast<const KeyHook*>(o); k && !k->gate())
                keys << w->objectName() + QLatin1Char(' ') + QKeySequence(k->key()).toString();
    return keys;
}

}  // namespace testing

}  // namespace qm::ui
