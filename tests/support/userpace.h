#pragma once
// Keys at a user's pace: the next key is given only once the window has
// taken the one before and whatever that key set off has come (a box it
// raised is up, the focus moved where it moves). Nothing here counts time:
// the key is waited on, never a clock, so a loaded machine types the same
// way as an idle one, only slower.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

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

}  // namespace qm::test::userpace
