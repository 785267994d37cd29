#pragma once
// Keys at a user's pace: the next key is given only once the window has
// taken the one before and whatever that key set off has come (a box it
// raised is up, the focus moved where it moves). Nothing here counts time:
// the key is waited on, never a clock, so a loaded machine types the same
// way as an idle one, only slower.

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qm::test::userpace {

// A user's pace: a timer a window starts for a moment later than this is
// beyond the next key (a user types again within about a tenth of a second).
constexpr int kPaceMs = 150;

// Something a key set off is still on its way: a button pressed by its
// letter (its click comes a moment later), or a window's one-shot timer
// due within a user's pace (a first load, a refusal's box, a grid fitted).
inline bool somethingOnItsWay()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
            if (b->isDown() && b->isVisible()) return true;
        for (QTimer* t : top->findChildren<QTimer*>())
            if (t->isActive() && t->isSingleShot() && t->interval() <= kPaceMs) return true;
    }
    return false;
}

// What the user sees of where the keys go: the active window, the modal
// window on top and the control with the keys.
struct Where {
    QPointer<QWidget> active;
    QPointer<QWidget> modal;
    QPointer<QWidget> focus;
    static Where now() { return {QApplication::activeWindow(), QApplication::activeModalWidget(), QApplication::focusWidget()}; }
    bool operator==(const Where& o) const { return active == o.active && modal == o.modal && focus == o.focus; }
};

// Counts the turns of the event loop over which nothing was on its way and
// the keys stayed where they were; `settled` once there were enough of them.
class Calm {
public:
    explicit Calm(int turns = 2) : m_turns(turns) {}
    // One more turn of the event loop seen: true once settled.
    bool turn()
    {
        const Where here = Where::now();
        if (somethingOnItsWay() || !(here == m_last)) {
            m_last = here;
            m_calm = 0;
            return false;
        }
        return ++m_calm >= m_turns;
    }
    void reset()
    {
        m_calm = 0;
        m_last = Where::now();
    }

private:
    int m_turns;
    int m_calm = 0;
    Where m_last;
};

// Runs the events until what the last key set off has come (see Calm). A
// box a click on its way raises runs its own loop in here: whatever answers
// it (a step watching for it) lets this go on. False when it never settled.
inline bool letTheKeyLand(int turns = 2)
{
    QDeadlineTimer deadline(30000);
    Calm calm(turns);
    calm.reset();
    while (!deadline.hasExpired()) {
        // (What is on its way is a timer: the loop wakes for it.)
        QCoreApplication::processEvents(somethingOnItsWay() ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        if (calm.turn()) return true;
    }
    return false;
}

// Where a key typed now goes: the control with the keys, or the active
// window; none when no window is up.
inline QWidget* keysGoTo()
{
    QWidget* to = QApplication::focusWidget();
    return to ? to : QApplication::activeWindow();
}

// A key typed where the keys go, as a user types it: the test goes on once
// it has landed. False when there was nowhere to type it.
inline bool press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* to = keysGoTo();
    if (!to) return false;
    QTest::keyClick(to, key, mods);
    letTheKeyLand();
    return true;
}

// Text typed where the keys go, a key at a time, each once the one before
// has landed.
inline void type(const QString& text)
{
    for (const QChar c : text) {
        QWidget* to = keysGoTo();
        if (!to) return;
        QTest::keyClicks(to, QString(c));
        letTheKeyLand();
    }
}

// Runs the events until `done`, at most `ms` milliseconds; false when it
// was never so. Unlike QTest::qWaitFor it does not sleep between turns of
// the loop: keys given from a timer come as fast as the window takes them.
template <class Done>
bool runUntil(Done done, int ms)
{
    QDeadlineTimer deadline(ms);
    QTimer wake;  // the loop wakes at least this often to look again
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// A timer the program started to act a moment later (a first load, a list
// read again after a change, the pointer put back) run at once, as if the
// moment had passed, and waited for; its interval kept for the next start.
// False when it did not run within `ms`.
inline bool runTimerNow(QTimer* timer, int ms = 20000)
{
    if (!timer || !timer->isActive()) return true;
    const int interval = timer->interval();
    timer->start(0);
    const bool ran = runUntil([timer] { return !timer->isActive() || timer->interval() != 0; }, ms);
    timer->setInterval(interval);
    return ran;
}

// Keys typed one after another into whatever has them, as a user types
// them: each key given once the window has taken the one before and what it
// set off has come (a box it raised is up with the keys, see Calm), each
// posted as the keyboard hands it over from a timer of its own, so a window
// or box it opens takes the next one while it waits for its answer. Steps:
//   "<F2>", "<Return>", "<Alt+G>"  a key
//   "@txtAmount"                  the keys put in that control of the window, as a click
//   "[No]", "[cmdSave]"           a click on the button of the box up of that
//                                 caption, else on the window's button of that name
//   "~frmDrugDetails"             waits until that window is up with the keys
//   "~*"                          waits until a window (a list) is up over the window
//   "!"                           waits until nothing is up over the window
//   any other text                typed, a character at a time
// With AnswerOk a box with only OK is answered with Enter as it comes up;
// with PutAway what the steps leave up over the window is put away with Esc
// at the end, as the operator would before going on (without it a box left
// up means the keys are stuck: put away after a while, the keys fail).
class Typist {
public:
    enum Way { Strict = 0, AnswerOk = 1, PutAway = 2 };
    // A box as it came up: its text and whether No was its default.
    struct Box {
        QString text;
        bool noByDefault = false;
    };

    Typist(QWidget* home, QWidget* window, QStringList steps, int way = Strict)
        : m_home(home), m_window(window), m_steps(std::move(steps)), m_way(way)
    {
        m_timer.setInterval(1);
        m_since.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        // The program waits for input again (in whatever loop it runs).
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &m_timer, [this] { m_idle = true; });
        m_timer.start();
    }
    // The keys typed into `window`, its own top window the home of the keys.
    Typist(QWidget* window, QStringList steps, int way = Strict) : Typist(window ? window->window() : nullptr, window, std::move(steps), way) {}
    // A test that failed halfway leaves no box up for the next one.
    ~Typist()
    {
        m_timer.stop();
        for (int i = 0; i < 20; ++i) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) break;
            box->done(QMessageBox::Cancel);
            QCoreApplication::processEvents();
        }
    }
    // Every key typed and taken, what the last set off come, and nothing
    // left up over the window.
    bool done() const { return m_finished && m_inFlight == 0 && !QApplication::activeModalWidget(); }
    // Types no more and answers nothing more (the next keys are another's).
    void stop() { m_timer.stop(); }
    // Types the steps and waits for them all to be taken; false when a step
    // never came or the keys were not done in `ms`.
    bool run(int ms = 30000)
    {
        const bool typed = runUntil([this] { return done(); }, ms) && stuckAt().isEmpty();
        stop();
        return typed;
    }
    QString stuckAt() const { return !m_stuck.isEmpty() ? m_stuck : m_steps.isEmpty() ? QString() : m_steps.first(); }
    QList<Box> boxes;  // the boxes that came up
    QStringList texts() const
    {
        QStringList t;
        for (const Box& b : boxes) t << b.text;
        return t;
    }

private:
    static bool tracing() { return qEnvironmentVariableIsSet("QM_KEYS_TRACE"); }
    // `act` run as the keyboard (or a click) hands it over, from a timer of
    // its own: a window it opens runs while the typing goes on.
    void give(std::function<void()> act)
    {
        ++m_inFlight;
        const int key = ++m_given;
        m_modalAtKey = QApplication::activeModalWidget();
        m_calm.reset();
        m_idle = false;
        QTimer::singleShot(0, [this, key, act = std::move(act)] {
            act();
            if (key == m_given) m_lastTaken = true;
            --m_inFlight;
        });
        m_lastTaken = false;
    }
    // The key as the keyboard types it (QTest marks it so).
    void post(QWidget* to, int key, Qt::KeyboardModifiers mods, const QString& text)
    {
        QPointer<QWidget> target(to);
        if (tracing()) qInfo() << "key" << QKeySequence(key | mods).toString() << text << "to" << to->metaObject()->className() << to->objectName();
        give([target, key, mods, text] {
            if (!target) return;
            if (text.isEmpty() || key != Qt::Key_unknown) QTest::keyClick(target, Qt::Key(key), mods);
            else QTest::keyClicks(target, text);
        });
    }
    // The key before taken (its handling returned, or it raised a window
    // now up with the keys), the program back waiting for input, and what
    // the key set off come.
    bool landed()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // A window came or went: taken once the program that showed or
        // closed it waits for input again.
        if (modal != m_lastModal) {
            m_lastModal = modal;
            m_idle = false;
        }
        const bool taken = m_lastTaken || (modal && modal != m_modalAtKey && QApplication::focusWidget() && modal->isAncestorOf(QApplication::focusWidget()));
        if (!taken || !m_idle) {
            m_calm.reset();
            return false;
        }
        return m_calm.turn();
    }
    void tick()
    {
        // A step that waits and never comes (a window that does not open, a
        // control not shown) ends the steps.
        if (!m_steps.isEmpty() && m_since.elapsed() > 15000) {
            m_stuck = m_steps.first();
            m_steps.clear();
            m_pending.clear();
        }
        QWidget* active = QApplication::activeWindow();
        QWidget* modal = QApplication::activeModalWidget();
        // The offscreen platform hands the activation to no window when one
        // opens or closes: a desktop gives it to the window on top.
        if (modal && modal != active) {
            if (tracing()) qInfo() << "activating" << modal->metaObject()->className() << modal->objectName() << "active" << active;
            QApplication::setActiveWindow(modal);
            return;
        }
        if (tracing())
            qInfo() << "tick" << (active ? active->objectName() : QString()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString())
                    << (m_steps.isEmpty() ? QString() : m_steps.first()) << m_pending << m_inFlight << m_lastTaken
                    << (qobject_cast<QMessageBox*>(active) ? qobject_cast<QMessageBox*>(active)->text() : QString());
        if (!active) {
            if (m_home) QApplication::setActiveWindow(m_home);
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(active);
        if (box && !box->property("qmSeen").toBool()) {
            box->setProperty("qmSeen", true);
            boxes << Box{box->text(), box->defaultButton() && box->defaultButton() == box->button(QMessageBox::No)};
        }
        if (!landed()) return;
        if (box && (m_way & AnswerOk) && box->buttons().size() == 1) {
            post(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            return;
        }
        QWidget* to = QApplication::focusWidget();
        if (!to) to = active;
        if (m_steps.isEmpty() && m_pending.isEmpty()) {
            if (!modal) m_finished = true;
            else if (m_way & PutAway) post(to, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
            else if (m_since.elapsed() > 15000) {
                // A box the keys left up and nobody answers: the keys are
                // stuck there (it runs its own loop beneath the test's wait,
                // so it is put away for the test to end).
                m_stuck = QStringLiteral("a box left up: ") + (box ? box->text() : modal->objectName());
                m_way |= PutAway;
            }
            return;
        }
        if (!m_pending.isEmpty()) {
            const QChar c = m_pending.front();
            m_pending.remove(0, 1);
            m_since.restart();
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c == u' ' ? Qt::Key_Space : c == u'.' ? Qt::Key_Period : Qt::Key_unknown;
            post(to, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
            return;
        }
        const QString step = m_steps.first();
        if (step == QLatin1String("~*")) {
            // Any list or window opened over the window, with the keys.
            if (!modal || !QApplication::focusWidget()) return;
        } else if (step == QLatin1String("!")) {
            // Back at the window: nothing up over it, no key on its way.
            if (modal || m_inFlight > 0) return;
        } else if (step.startsWith(QLatin1Char('~'))) {
            const QString name = step.mid(1);
            if (!active || (active->objectName() != name && !(m_window && m_window->objectName() == name && active->isAncestorOf(m_window))))
                return;
            if (active->objectName() == name && !QApplication::focusWidget()) return;
        } else if (step.startsWith(QLatin1Char('[')) && step.endsWith(QLatin1Char(']'))) {
            // A button of the box up (by its caption), else of the window (by its name).
            const QString name = step.mid(1, step.size() - 2);
            QAbstractButton* button = nullptr;
            if (auto* up = qobject_cast<QMessageBox*>(modal))
                for (QAbstractButton* b : up->buttons())
                    if (b->text().remove(QLatin1Char('&')) == name) button = b;
            if (!button && !modal && m_window) button = m_window->findChild<QAbstractButton*>(name);
            if (!button || !button->isVisible()) return;  // not there yet
            QPointer<QAbstractButton> target(button);
            give([target] {
                if (target) QTest::mouseClick(target, Qt::LeftButton);
            });
        } else if (step.startsWith(QLatin1Char('@'))) {
            QWidget* control = m_window ? m_window->findChild<QWidget*>(step.mid(1)) : nullptr;
            if (!control || !control->isVisible()) return;
            if (modal) return;
            // As a click in it: a list the box left opens meanwhile runs
            // while the next keys come.
            QPointer<QWidget> target(control);
            give([target] {
                if (!target) return;
                target->setFocus(Qt::MouseFocusReason);
                if (auto* e = qobject_cast<QLineEdit*>(target.data())) e->selectAll();
                else if (auto* c = qobject_cast<QComboBox*>(target.data()); c && c->lineEdit()) c->lineEdit()->selectAll();
            });
        } else if (step.startsWith(QLatin1Char('<')) && step.endsWith(QLatin1Char('>'))) {
            const QKeyCombination k = QKeySequence::fromString(step.mid(1, step.size() - 2))[0];
            QString text;
            if (k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter) text = QStringLiteral("\r");
            else if (k.key() == Qt::Key_Tab) text = QStringLiteral("\t");
            else if (k.key() == Qt::Key_Escape) text = QString(QChar(27));
            post(to, k.key(), k.keyboardModifiers(), k.keyboardModifiers() & Qt::AltModifier ? QString() : text);
        } else {
            m_pending = step;
        }
        m_steps.removeFirst();
        m_since.restart();
    }

    QPointer<QWidget> m_home;
    QPointer<QWidget> m_window;
    QStringList m_steps;
    QString m_pending;
    int m_way;
    int m_inFlight = 0;              // keys given whose handling has not returned yet
    int m_given = 0;                 // keys given so far
    bool m_lastTaken = true;         // the last key's handling returned
    bool m_idle = true;              // the program waited for input since the last key or window change
    QPointer<QWidget> m_modalAtKey;  // the window on top as the last key was given
    QPointer<QWidget> m_lastModal;   // the window on top as last seen
    Calm m_calm;
    bool m_finished = false;
    QString m_stuck;  // the step that never came
    QElapsedTimer m_since;
    QTimer m_timer;
};

}  // namespace qm::test::userpace
