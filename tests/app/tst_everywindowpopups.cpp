// Every registered window, on the demo shop, opened as the menu opens it:
// Esc in an open list of any of its list boxes, or in the calendar of any of
// its date boxes, closes that pop-up alone, the window and the box with the
// keys staying as they were; a second Esc then gives the window's own Esc.
// Alt+Down, the key that opens a list, opens a date box's calendar.
//
// The Esc comes as a window system gives it: to the pop-up's own window,
// its shortcut looked for first, then the press, then the program waits for
// the operator (where keys addressed to a window that went meanwhile go on
// to the window that has the keys).
#include "app/modules.h"
#include "core/formats.h"
#include "core/ui/datebox.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "everywindow.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"
#include "workarea.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QWindow>
#include <QtTest>

namespace tst_everywindowpopups {

using namespace qm;

// The program waits for the operator once: every event on its way has been
// worked through and the event loop is about to block.
void waitForTheOperator()
{
    QEventLoop loop;
    const auto waiting =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&loop] { loop.quit(); });
    loop.exec();
    QObject::disconnect(waiting);
}

// The pop-up on view, or null.
QWidget* popup() { return QApplication::activePopupWidget(); }

// Esc as the window system types it into the pop-up's window, its shortcut
// looked for first; the pop-up gone, the window system gives the keys back
// to the window it was over (the offscreen platform leaves that to the
// program), and the program waits for the operator.
void escInto(QWidget* shown, QWidget* box)
{
    QTest::keyClick(shown->windowHandle(), Qt::Key_Escape);
    if (QApplication::activePopupWidget()) return;
    QWidget* under = box->window();
    if (QGuiApplication::focusWindow() != under->windowHandle()) under->activateWindow();
    (void)QTest::qWaitFor([under] { return QGuiApplication::focusWindow() == under->windowHandle(); }, 10000);
    waitForTheOperator();
}

// The window's own Esc: a command of its keys, or its close keys.
bool hasEscCommand(QWidget* window)
{
    for (const ui::testing::CommandInfo& c : ui::testing::commandsOf(window))
        if (c.key == QKeySequence(Qt::Key_Escape) && !c.control) return true;
    return false;
}

class tst_EveryWindowPopups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escClosesAnOpenListOrCalendarAlone();
};

void tst_EveryWindowPopups::escClosesAnOpenListOrCalendarAlone()
{
    test::EveryWindowShop shop;
    test::WorkArea area;
    QVERIFY(area.active);
    auto& registry = WindowRegistry::instance();
    registry.installAsOpener();
    // The commands' work is not done: each says it was given.
    QStringList given;
    ui::testing::recordCommands([&given](const QString& name, ui::Gate) { given << name; });
    const auto off = qScopeGuard([] { ui::testing::recordCommands({}); });
    QStringList faults;
    int lists = 0, calendars = 0, windows = 0;
    for (const QString& name : test::registeredWindowNames({"frmMenu", "frmProgress"})) {
        QApplication::setActiveWindow(&area.main);
        {
            // A window that asks for something as it opens (a chooser, a
            // prompt) is answered with nothing.
            test::AnswerNothing closer;
            showWindow(name);
            QApplication::processEvents();
        }
        QPointer<QWidget> w = registry.loaded(name);
        if (!w || !w->isVisible() || (QApplication::activeModalWidget() && QApplication::activeModalWidget() != w->window())) {
            registry.unloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        bool any = false;
        const bool escCommand = hasEscCommand(w);
        // Esc in the pop-up `opened` of `box`: the pop-up alone goes, the
        // keys still in the box; the next Esc is the window's.
        const auto escClosesAlone = [&](QWidget* box, const QString& where) {
            QWidget* opened = popup();
            if (!opened) {
                faults << where + QStringLiteral(": nothing opened");
                return false;
            }
            given.clear();
            escInto(opened, box);
            if (popup()) {
                faults << where + QStringLiteral(": still open after Esc");
                popup()->close();
                return false;
            }
            if (!w || !w->isVisible() || !given.isEmpty()) {
                faults << where + QStringLiteral(": Esc closed the window too (%1)").arg(given.join(QLatin1Char(',')));
                return false;
            }
            // The control its window gives the keys to.
            QWidget* keys = box->window()->focusWidget();
            if (keys != box && !box->isAncestorOf(keys)) {
                faults << where + QStringLiteral(": the keys went to %1").arg(keys ? keys->objectName() : QStringLiteral("nothing"));
                return false;
            }
            // The second Esc, where the keys are.
            if (QWindow* focusWindow = QGuiApplication::focusWindow()) {
                QTest::keyClick(focusWindow, Qt::Key_Escape);
                waitForTheOperator();
            }
            if (escCommand && !given.contains(QStringLiteral("Esc")))
                faults << where + QStringLiteral(": the second Esc gave %1, not the window's Esc").arg(given.join(QLatin1Char(',')));
            return w && w->isVisible();
        };
        // The keys put in a box as when its window comes back to the front:
        // no box is left on the way (a chooser opened on leaving the first
        // one would keep them there).
        const auto keysTo = [](QWidget* box) {
            box->setFocus(Qt::ActiveWindowFocusReason);
            QWidget* keys = QApplication::focusWidget();
            return keys && (keys == box || box->isAncestorOf(keys)) ? keys : nullptr;
        };
        bool open = true;
        for (QComboBox* box : w->findChildren<QComboBox*>()) {
            if (!open) break;
            if (!box->isVisible() || !box->isEnabled()) continue;
            QWidget* keys = keysTo(box);
            if (!keys) continue;
            // The list opened by its key, where the keys are (a list filled
            // as it opens is filled then).
            QTest::keyClick(keys, Qt::Key_Down, Qt::AltModifier);
            if (!popup() && box->count() == 0) continue;  // nothing to list
            ++lists;
            any = true;
            open = escClosesAlone(box, name + QLatin1Char(' ') + box->objectName());
        }
        for (ui::DateBox* box : w->findChildren<ui::DateBox*>()) {
            if (!open) break;
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly() || !box->calendarPopup()) continue;
            QWidget* keys = keysTo(box);
            if (!keys) continue;
            const QDate held = box->date();
            const QString where = name + QLatin1Char(' ') + box->objectName();
            // Alt+Down, the key that opens a list, opens the calendar and
            // leaves the date as it was.
            QTest::keyClick(keys, Qt::Key_Down, Qt::AltModifier);
            ++calendars;
            any = true;
            if (box->date() != held) faults << where + QStringLiteral(": Alt+Down made %1 of %2").arg(fmt::date(box->date()), fmt::date(held));
            open = escClosesAlone(box, where);
            if (box->date() != held) faults << where + QStringLiteral(": its calendar's Esc made %1 of %2").arg(fmt::date(box->date()), fmt::date(held));
        }
        windows += any ? 1 : 0;
        registry.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    setWindowOpener(nullptr);
    qInfo("%d lists and %d calendars in %d windows", lists, calendars, windows);
    for (const QString& fault : std::as_const(faults)) qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, the first: %2").arg(faults.size()).arg(faults.value(0))));
    QVERIFY2(lists > 40, qPrintable(QString::number(lists)));
    QVERIFY2(calendars > 20, qPrintable(QString::number(calendars)));
}

}  // namespace tst_everywindowpopups

QM_TEST_MAIN(tst_everywindowpopups::tst_EveryWindowPopups)
#include "tst_everywindowpopups.moc"
