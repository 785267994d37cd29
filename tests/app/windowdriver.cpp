// Not a test: loaded into the program itself (LD_PRELOAD) by the tests that
// start it as a process, it works the program's windows as an operator would,
// by the steps in QM_DRIVE, and prints what it sees on standard output. Steps
// are separated by ";", each a word and its argument. A step that waits for
// something waits for it, never for a time: as long as the program takes (at
// most 30 s, as on a loaded machine), and no longer:
//
//   wait frmLogin                    until the window shows
//   gone frmItemDetail               until the window is no longer shown
//   type frmLogin.txtUserName=owner  a box's text
//   click frmLogin.cmdOK             a button
//   key frmLogin=Escape              a key (Escape, Return) to the window's focus
//   close frmLogin                   the window's close box
//   trigger frmMenu.menuLogOff       a menu item
//   report frmLogin                  prints "REPORT frmLogin shown=… user=… focus=… centred=…"
//   press F2                         a key (Return, Tab, F3, Alt+T, …; Alt alone) as the keyboard
//                                    types it: to whichever window has the keys, once the window
//                                    system hands them to the window the program made active
//   typed 2000000001784              text, as the keyboard types it (the same), a key at a time
//   pressahead Return=189            a key as `press` does, and text typed straight after it,
//                                    while what the key started still runs: the window system
//                                    hands the text to the window that had the keys as it was
//                                    typed, once the program waits for input again
//   focus cmbTType                   until that control has the keys (the keyboard's too)
//   focusin frmLogin.txtPassword     until the window's own focus is on that control,
//                                    active or not
//   keysin frmTillFloat              until the control with the keys is inside that window
//   activate frmMenu                 makes the window active (the offscreen platform gives the
//                                    activation to no window when a modal one closes), and waits
//                                    until it is, the keyboard's keys going there
//   visible frmSales.fmeScript       prints "VISIBLE fmeScript=1" (or 0): whether a control of the
//                                    window is on view; "…fmeScript=0" waits until it is so first
//   keys                             prints "KEYS active=… focus=… text=… progress=… selected=…":
//                                    the active window, the control with the keys and its
//                                    text, whether the progress window is on view, and the
//                                    part of the text selected; or "KEYS box=…" with the text
//                                    of the box that is up
//   keys focus=txtCode|text=189      the same, once the named parts are so ("box=53 *": a box
//                                    whose text begins so) and the keyboard's keys go to the
//                                    active window; still not so in the end, it prints them as
//                                    they are and the steps stop
//   until focus=txtCode|text=        waits as `keys …` does, printing nothing
//   throw paint frmMenu              a fault of the program's own, once: a part of the window whose
//   throw data frmMenu               paint fails ("6 Overflow"), a grid of the window whose model
//   throw timer                      fails as the grid paints it, or a timer's step that fails
//
// A window is found by name among the windows and the windows inside the main
// window's work area.
//
// What the operator does (press, typed, pressahead, click, trigger, key,
// close, type) waits, as a user does, until the program has taken what the
// operator did before and what that set off has come: a box it raised is up,
// the focus moved (userpace.h); each key of a text the same.
//
// A step that cannot be done prints "STUCK <step> (KEYS …)" and ends the steps; once
// they are done it prints "DONE". The program goes on running either way.
#include "core/apperror.h"
#include "userpace.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// The program's own error, as its logic throws it.
[[noreturn]] void fail() { throw qm::AppError(qm::AppError::Overflow, QStringLiteral("Overflow")); }

// A part of a window whose first paint fails.
class FailingPart : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (std::exchange(m_failed, true)) return;
        fail();
    }

private:
    bool m_failed = false;
};

// A grid's model whose first read of a cell fails.
class FailingModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid() && !std::exchange(m_failed, true)) fail();
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("12.00")) : QVariant();
    }

private:
    mutable bool m_failed = false;
};

// Plants the fault named ("paint", "data", "timer") in the window;
// false for a fault it does not know.
bool plantFault(const QString& kind, QWidget* window)
{
    if (kind == QLatin1String("timer")) {
        QTimer::singleShot(0, qApp, [] { fail(); });
        return true;
    }
    if (!window) return false;
    if (kind == QLatin1String("paint")) {
        auto* part = new FailingPart(window);
        part->setGeometry(0, 0, 40, 20);
        part->show();
        return true;
    }
    if (kind == QLatin1String("data")) {
        auto* grid = new QTableView(window);
        grid->setObjectName(QStringLiteral("qmFailingGrid"));
        grid->setModel(new FailingModel(grid));
        grid->setGeometry(0, 0, 120, 60);
        grid->show();
        return true;
    }
    return false;
}

QWidget* shownWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name) return w;
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible() && w->objectName() == name && qobject_cast<QMdiSubWindow*>(w->parentWidget())) return w;
    return nullptr;
}

// Whether a key typed now goes to some window, as on a desktop.
bool keysHaveAWindow() { return QGuiApplication::focusWindow() || QApplication::focusWidget() || QApplication::activeWindow(); }

// What `keys` reports, part by part.
QList<QPair<QString, QString>> keysParts()
{
    const QWidget* active = QApplication::activeWindow();
    const QWidget* focus = QApplication::focusWidget();
    const auto* edit = qobject_cast<const QLineEdit*>(focus);
    // A box up: its text.
    if (const auto* box = qobject_cast<const QMessageBox*>(active))
        return {{QStringLiteral("box"), QString(box->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'))}};
    bool progress = false;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmProgress") && w->isVisible()) progress = true;
    return {{QStringLiteral("active"), active ? active->objectName() : QString()},
            {QStringLiteral("focus"), focus ? focus->objectName() : QString()},
            {QStringLiteral("text"), edit ? edit->text() : QString()},
            {QStringLiteral("progress"), QString::number(int(progress))},
            {QStringLiteral("selected"), edit ? edit->selectedText() : QString()}};
}

QString keysReport()
{
    QStringList parts;
    for (const auto& [name, value] : keysParts()) parts << name + QLatin1Char('=') + value;
    return QStringLiteral("KEYS ") + parts.join(QLatin1Char(' '));
}

// The window system hands the keyboard's keys to the window that has them
// (the offscreen platform gives a window the activation a moment after the
// program made it active: a key typed before then goes to the one before).
bool keyboardAgrees()
{
    // (An open menu takes them whichever window the platform names.)
    if (QApplication::activePopupWidget()) return true;
    const QWidget* active = QApplication::activeWindow();
    return QGuiApplication::focusWindow() == (active ? active->windowHandle() : nullptr);
}

// The parts named ("focus=txtCode|text=189") are so now, and the keyboard's
// keys go there; a value ending in "*" is the start of the part.
bool keysAre(const QString& wanted)
{
    if (!keyboardAgrees()) return false;
    const QList<QPair<QString, QString>> parts = keysParts();
    for (const QString& condition : wanted.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString name = condition.section(QLatin1Char('='), 0, 0);
        const QString value = condition.section(QLatin1Char('='), 1);
        const auto it = std::find_if(parts.begin(), parts.end(), [&name](const auto& p) { return p.first == name; });
        if (it == parts.end()) return false;
        const bool so = value.endsWith(QLatin1Char('*')) ? it->second.startsWith(value.chopped(1)) : it->second == value;
        if (!so) return false;
    }
    return true;
}

void say(const QString& line)
{
    fprintf(stdout, "%s\n", qPrintable(line));
    fflush(stdout);
}

class Driver : public QObject {
public:
    explicit Driver(QStringList steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
        m_since.start();
    }

private:
    void step()
    {
        if (m_busy) return;  // a step that opened a modal loop runs on inside it
        m_busy = true;
        while (m_next < m_steps.size()) {
            const QString s = m_steps.at(m_next).trimmed();
            const int blank = s.indexOf(QLatin1Char(' '));
            const QString word = blank < 0 ? s : s.left(blank);
            const QString arg = blank < 0 ? QString() : s.mid(blank + 1);
            const int result = run(word, arg);
            if (result == 0) break;  // not yet: again at the next tick
            if (result == 2) {       // done by the operator: the next step at the next tick
                ++m_next;
                m_since.restart();
                break;
            }
            if (result < 0) {
                say(QStringLiteral("STUCK ") + s + QStringLiteral(" (") + keysReport() + QLatin1Char(')'));
                m_next = m_steps.size();
                m_timer.stop();
                m_busy = false;
                return;
            }
            ++m_next;
            m_since.restart();
        }
        if (m_next >= m_steps.size() && m_timer.isActive()) {
            m_timer.stop();
            say(QStringLiteral("DONE"));
        }
        m_busy = false;
    }

    // 1 done, 2 done by the operator (the next step at the next tick), 0 not
    // yet, -1 cannot be done.
    int run(const QString& word, const QString& arg)
    {
        const QString window = arg.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('='), 0, 0);
        const QString control = arg.section(QLatin1Char('.'), 1).section(QLatin1Char('='), 0, 0);
        const QString value = arg.section(QLatin1Char('='), 1);
        QWidget* w = shownWindow(window);
        if (operatorStep(word) && !landed()) return waited();
        if (word == QLatin1String("wait")) {
            if (w) return 1;
            return waited();
        }
        if (word == QLatin1String("gone")) {
            if (!w) return 1;
            return waited();
        }
        if (word == QLatin1String("throw")) {
            const QString kind = arg.section(QLatin1Char(' '), 0, 0);
            const QString target = arg.section(QLatin1Char(' '), 1);
            QWidget* in = target.isEmpty() ? nullptr : shownWindow(target);
            if (!target.isEmpty() && !in) return waited();
            return plantFault(kind, in) ? 1 : -1;
        }
        if (word == QLatin1String("report")) {
            say(report(window, w));
            return 1;
        }
        if (word == QLatin1String("keys") || word == QLatin1String("until")) {
            const bool so = keysAre(arg);
            if (!so && m_since.elapsed() <= kLimitMs) return 0;
            if (word == QLatin1String("keys") || !so) say(keysReport());
            return so ? 1 : -1;
        }
        if (word == QLatin1String("press")) {
            const QKeyCombination k = keyOf(arg);
            if (k.key() == Qt::Key_unknown) return -1;
            // As the operator types: once the window they see has the keys.
            if (!keyboardAgrees()) return waited();
            if (!keysHaveAWindow()) return -1;
            return act([k] { QTest::keyClick(static_cast<QWidget*>(nullptr), k.key(), k.keyboardModifiers()); });
        }
        if (word == QLatin1String("pressahead")) {
            const QKeySequence sequence = QKeySequence::fromString(arg.section(QLatin1Char('='), 0, 0));
            QWindow* typedTo = QGuiApplication::focusWindow();
            if (sequence.isEmpty() || !typedTo) return -1;
            const QKeyCombination k = sequence[0];
            const int done = act([k] { QTest::keyClick(static_cast<QWidget*>(nullptr), k.key(), k.keyboardModifiers()); });
            for (const QChar c : arg.section(QLatin1Char('='), 1)) {
                const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode();
                QCoreApplication::postEvent(typedTo, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
                QCoreApplication::postEvent(typedTo, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
            }
            return done;
        }
        if (word == QLatin1String("focus")) {
            if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == arg && keyboardAgrees()) return 1;
            return waited();
        }
        if (word == QLatin1String("typed")) {
            if (m_typedAt >= arg.size()) {
                m_typedAt = 0;
                return 1;
            }
            if (!keyboardAgrees()) return waited();
            if (!keysHaveAWindow()) return -1;
            const char c = arg.at(m_typedAt++).toLatin1();
            act([c] { QTest::keyClick(static_cast<QWidget*>(nullptr), c); });
            m_since.restart();
            return 0;
        }
        if (!w) return waited();
        if (word == QLatin1String("focusin")) {
            if (w->focusWidget() && w->focusWidget()->objectName() == control) return 1;
            return waited();
        }
        if (word == QLatin1String("keysin")) {
            if (QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()) && keyboardAgrees()) return 1;
            return waited();
        }
        if (word == QLatin1String("visible")) {
            auto* c = w->findChild<QWidget*>(control);
            if (!c) return -1;
            const bool so = value.isEmpty() || value.toInt() == int(c->isVisible());
            if (!so && m_since.elapsed() <= kLimitMs) return 0;
            say(QStringLiteral("VISIBLE %1=%2").arg(control).arg(int(c->isVisible())));
            return so ? 1 : -1;
        }
        if (word == QLatin1String("type")) {
            auto* box = w->findChild<QLineEdit*>(control);
            if (!box) return -1;
            box->setText(value);
            return 1;
        }
        if (word == QLatin1String("click")) {
            auto* button = w->findChild<QAbstractButton*>(control);
            if (!button) return -1;
            return act([button] { button->click(); });
        }
        if (word == QLatin1String("trigger")) {
            auto* action = w->findChild<QAction*>(control);
            if (!action) return -1;
            return act([action] { action->trigger(); });
        }
        if (word == QLatin1String("key")) {
            const int key = value == QLatin1String("Escape") ? Qt::Key_Escape : Qt::Key_Return;
            QWidget* target = w->focusWidget() ? w->focusWidget() : w;
            return act([target, key] { QTest::keyClick(target, Qt::Key(key)); });
        }
        if (word == QLatin1String("close")) return act([w] { w->close(); });
        if (word == QLatin1String("activate")) {
            if (QApplication::activeWindow() != w->window() || !keyboardAgrees()) {
                QApplication::setActiveWindow(w->window());
                w->window()->activateWindow();
            }
            if (QApplication::activeWindow() == w->window() && keyboardAgrees()) return 1;
            return waited();
        }
        return -1;
    }

    // Not yet (0), or not within the limit (-1).
    int waited() const { return m_since.elapsed() > kLimitMs ? -1 : 0; }

    // A key as `press` names it: a combination ("Alt+T", "Return"), or a
    // modifier alone ("Alt": pressed and let go, as the menu bar knows it).
    static QKeyCombination keyOf(const QString& name)
    {
        if (name == QLatin1String("Alt")) return QKeyCombination(Qt::AltModifier, Qt::Key_Alt);
        const QKeySequence sequence = QKeySequence::fromString(name);
        return sequence.isEmpty() ? QKeyCombination(Qt::Key_unknown) : sequence[0];
    }

    // Does what the operator does, at once, from a timer of its own: it may
    // open a modal loop, and the steps after it run inside that loop (this
    // tick is over, so the next ticks come there), as the operator goes on
    // in the window it shows.
    int act(const std::function<void()>& operatorDoes)
    {
        const int given = ++m_given;
        m_taken = false;
        m_modalAtAct = QApplication::activeModalWidget();
        m_calm.reset();
        QTimer::singleShot(0, this, [this, given, operatorDoes] {
            operatorDoes();
            if (given == m_given) m_taken = true;
        });
        return 2;
    }

    // What the operator did last is taken (its handling returned, or it
    // raised a window now up) and what it set off has come.
    bool landed()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!m_taken && !(modal && modal != m_modalAtAct)) {
            m_calm.reset();
            return false;
        }
        return m_calm.turn();
    }
    static bool operatorStep(const QString& word)
    {
        static const QStringList words{"press", "typed", "pressahead", "click", "trigger", "key", "close", "type"};
        return words.contains(word);
    }

    static QString report(const QString& name, QWidget* w)
    {
        if (!w) return QStringLiteral("REPORT %1 shown=0").arg(name);
        const auto* user = w->findChild<QLineEdit*>(QStringLiteral("txtUserName"));
        const QWidget* focus = w->focusWidget();
        bool centred = false;
        if (const QScreen* s = w->screen()) {
            const QPoint off = w->frameGeometry().center() - s->availableGeometry().center();
            centred = qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2;
        }
        return QStringLiteral("REPORT %1 shown=1 user=%2 focus=%3 centred=%4")
            .arg(name, user ? user->text() : QString(), focus ? focus->objectName() : QString())
            .arg(int(centred));
    }

    static constexpr qint64 kLimitMs = 30000;  // the longest a step waits
    QStringList m_steps;
    QTimer m_timer;
    QElapsedTimer m_since;
    int m_next = 0;
    bool m_busy = false;
    int m_given = 0;                 // what the operator did, counted
    bool m_taken = true;             // the last of it handled
    QPointer<QWidget> m_modalAtAct;  // the window on top as it was done
    qm::test::userpace::Calm m_calm;
    int m_typedAt = 0;               // the keys of a `typed` text given
};

// The steps, taken as the driver is loaded, before the program runs; the
// variables that brought the driver in go from the program's environment, so
// that the programs it starts in turn neither load the driver nor work its
// steps (nor have the loader complain of a driver it cannot find from their
// folder).
QString takeSteps()
{
    static const QString steps = [] {
        const QString s = qEnvironmentVariable("QM_DRIVE");
        qunsetenv("QM_DRIVE");
        qunsetenv("LD_PRELOAD");
        return s;
    }();
    return steps;
}
__attribute__((constructor)) void takeStepsOnLoad() { takeSteps(); }

void startDriver()
{
    const QString steps = takeSteps();
    if (steps.isEmpty()) return;
    // Once the program's event loop runs (or the first modal loop before it).
    QTimer::singleShot(0, [steps] { new Driver(steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
