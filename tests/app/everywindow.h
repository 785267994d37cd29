#pragma once
// Tests over every registered window: the demo shop with every window
// registered and the demo till's session, the names of the windows, and a
// watcher that answers with nothing a window that asks for something as it
// opens (a chooser, a prompt).

#include "app/modules.h"
#include "core/session.h"
#include "core/ui/windowregistry.h"
#include "demoseed.h"
#include "testsession.h"
#include "testsupport.h"
#include "userpace.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QtTest>
#include <initializer_list>

namespace qm::test {

// The demo shop, its workstation files written, every window registered,
// administrator 1 logged in on till 1 of branch 1.
struct EveryWindowShop {
    TestEnv env{{}, demoShopSeed()};
    EveryWindowShop()
    {
        writeDemoWorkstationFiles();
        registerWindows();
        editSession([](Session& edited) {
            edited.user.id = 1;
            edited.tillNo = 1;
            edited.branch.branchNo = QStringLiteral("1");
        });
    }
};

// While alive (and not stopped), the modal window on view is answered with
// nothing: rejected, or hidden. `answered` counts them.
class AnswerNothing {
public:
    AnswerNothing()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            ++answered;
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            else modal->hide();
        });
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    int answered = 0;

private:
    QTimer m_timer;
};

// Opens the registered window, shown and active, once its first load has
// run (a window's first load runs from a one-shot timer a moment after it
// opens, Account History's 200 ms: given at once here, as if the moment had
// passed, and waited for, so whatever it shows belongs to the opening and
// not to the first key or command of the test on a loaded machine); nothing
// when it does not stay on view (it closes itself as it opens, for want of
// what it needs).
inline QWidget* openRegisteredWindow(const QString& name)
{
    QWidget* w = WindowRegistry::instance().window(name);
    w->show();
    QApplication::setActiveWindow(w->window());
    QApplication::processEvents();
    for (QTimer* t : w->findChildren<QTimer*>())
        if (t->isSingleShot() && t->isActive() && t->interval() < 5000) (void)userpace::runTimerNow(t);
    if (w->isVisible()) return w;
    WindowRegistry::instance().unloadAll();
    return nullptr;
}

// Every window closed and gone (each one the registry unloaded deleted,
// also one that goes a moment after its unload).
inline void closeAllWindows()
{
    auto& r = WindowRegistry::instance();
    r.unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)QTest::qWaitFor([&r] { return r.going().isEmpty(); }, 5000);
}

// The registered windows' names, those named left out (the main window
// holds no list or box of its own).
inline QStringList registeredWindowNames(std::initializer_list<const char*> leftOut = {"frmMenu"})
{
    QStringList names = WindowRegistry::instance().registeredNames();
    for (const char* name : leftOut) names.removeAll(QString::fromLatin1(name));
    return names;
}

}  // namespace qm::test
