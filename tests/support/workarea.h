#pragma once
// The main window as the program shows it, for window tests: a menu bar whose
// menus have Alt keys of their own, and the work area the registry opens
// windows in. Header only: a test that includes it links the window kit.
#include "core/ui/windowregistry.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>

namespace qm::test {

// Every window the registry holds unloaded, and waited for until each one
// it unloaded is gone: the registry deletes an unloaded window a moment
// later, and until then a timer of its own (a first load or a refresh still
// due) may run and read the database. A test's database closes after the
// test; no window of the test may outlive it. False when one is still there
// after `ms`.
inline bool unloadAllAndWait(int ms = 5000)
{
    auto& r = WindowRegistry::instance();
    r.unloadAll();
    return QTest::qWaitFor([&] { return r.going().isEmpty(); }, ms);
}

class WorkArea {
public:
    // menus: captions such as "&Stocktake"; each counts its openings in menusOpened.
    explicit WorkArea(const QStringList& menus = {})
    {
        for (const QString& caption : menus) {
            QMenu* m = main.menuBar()->addMenu(caption);
            m->addAction(QStringLiteral("Anything"));
            QObject::connect(m, &QMenu::aboutToShow, &main, [this] { ++menusOpened; });
        }
        mdi = new QMdiArea(&main);
        main.setCentralWidget(mdi);
        main.resize(1000, 700);
        WindowRegistry::instance().setMdiArea(mdi);
        main.show();
        QApplication::setActiveWindow(&main);
        active = QTest::qWaitForWindowActive(&main);
    }
    ~WorkArea()
    {
        unloadAllAndWait();
        WindowRegistry::instance().setMdiArea(nullptr);
    }
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    // Opens the registered window in the work area with the focus on the
    // named control; null unless it sits in a frame of the work area.
    QWidget* open(const QString& name, const char* focus)
    {
        auto& r = WindowRegistry::instance();
        r.show(name);
        QWidget* w = r.loaded(name);
        if (!w || !qobject_cast<QMdiSubWindow*>(w->parentWidget()) || w->window() != &main) return nullptr;
        if (auto* c = w->findChild<QWidget*>(QString::fromLatin1(focus))) c->setFocus();
        QApplication::processEvents();
        return w;
    }
    // The key, pressed in the named control, closes the window and its frame.
    bool closesWith(QWidget* w, const char* control, Qt::Key key)
    {
        const QString name = w->objectName();
        QTest::keyClick(w->findChild<QWidget*>(QString::fromLatin1(control)), key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return !WindowRegistry::instance().loaded(name) && mdi->subWindowList().isEmpty();
    }

    QMainWindow main;
    QMdiArea* mdi = nullptr;
    int menusOpened = 0;
    bool active = false;
};

}  // namespace qm::test
