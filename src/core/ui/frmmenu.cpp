#include "core/ui/frmmenu.h"

#include "core/ui/formwindow.h"
#include "core/ui/mainmenu.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <QWidget>

namespace qm {

namespace {
const QString kName = QStringLiteral("frmMenu");
const QString kProgress = QStringLiteral("frmProgress");
}  // namespace

frmMenu::frmMenu(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("Quillomart"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdi);
    const QString logo = Workstation::path(QStringLiteral("PicProd/Logo.gif"));
    if (QFile::exists(logo)) {
        QPixmap pic(logo);
        if (!pic.isNull()) m_mdi->setBackground(pic);
    }

    MainMenuHandlers handlers;
    handlers.logOff = [this] { logOff(); };
    handlers.exit = [this] { exitProgram(); };
    m_menu = buildMainMenu(this, handlers);

    resize(1024, 720);
    // The main window starts maximised: the work area gets the whole screen.
    setWindowState(windowState() | Qt::WindowMaximized);
    WindowRegistry::instance().setMdiArea(m_mdi);
    MainWindow::load(*this);
}

frmMenu::~frmMenu()
{
    if (WindowRegistry::instance().mdiArea() == m_mdi) WindowRegistry::instance().setMdiArea(nullptr);
}

void frmMenu::install()
{
    setMainWindowAccessor([](bool load) -> MainWindowControls* {
        auto& r = WindowRegistry::instance();
        if (!load) return qobject_cast<frmMenu*>(r.loaded(kName));
        return r.window<frmMenu>(kName);
    });
}

QList<QObject*> frmMenu::controls(const QString& name) const
{
    QList<QObject*> found;
    if (name.isEmpty()) return found;
    const auto all = findChildren<QObject*>();
    for (QObject* o : all) {
        if (o->objectName().compare(name, Qt::CaseInsensitive) != 0) continue;
        if (qobject_cast<QAction*>(o) || qobject_cast<QWidget*>(o)) found << o;
    }
    return found;
}

QAction* frmMenu::action(const QString& name) const
{
    for (QObject* o : controls(name))
        if (auto* a = qobject_cast<QAction*>(o)) return a;
    return nullptr;
}

bool frmMenu::setControlEnabled(const QString& name, bool enabled)
{
    const auto list = controls(name);
    for (QObject* o : list) {
        if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(enabled);
        else if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(enabled);
    }
    return !list.isEmpty();
}

bool frmMenu::setControlVisible(const QString& name, bool visible)
{
    const auto list = controls(name);
    for (QObject* o : list) {
        if (auto* a = qobject_cast<QAction*>(o)) a->setVisible(visible);
        else if (auto* w = qobject_cast<QWidget*>(o)) {
            // A menu shows and hides through its entry in the menu above it.
            if (qobject_cast<QMenu*>(w)) continue;
            w->setVisible(visible);
        }
    }
    return !list.isEmpty();
}

bool frmMenu::isControlEnabled(const QString& name) const
{
    for (QObject* o : controls(name)) {
        if (auto* a = qobject_cast<QAction*>(o)) return a->isEnabled();
        if (auto* w = qobject_cast<QWidget*>(o)) return w->isEnabledTo(w->window());
    }
    return false;
}

bool frmMenu::isControlVisible(const QString& name) const
{
    for (QObject* o : controls(name)) {
        if (auto* a = qobject_cast<QAction*>(o)) return a->isVisible();
        if (auto* w = qobject_cast<QWidget*>(o)) return !w->isHidden();
    }
    return false;
}

void frmMenu::setWindowEnabled(bool enabled)
{
    if (enabled == isEnabled()) return;
    if (!enabled) {
        // Disabling takes the keys from the control that had them (Qt leaves
        // them nowhere, and enabled again the window gives them to its
        // toolbar): kept, to give back.
        m_keysWhileDisabled = ui::keysHolder(focusWidget());
        // The window that disables it (the lock, the operator change) takes
        // the activation first: the control loses the keys as to another
        // window, not as a control the operator leaves (a code left in the
        // sale screen's box is not looked up).
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this && isActiveWindow()) QApplication::setActiveWindow(modal);
        setEnabled(false);
        return;
    }
    setEnabled(true);
    if (QWidget* control = m_keysWhileDisabled.data(); control && control->isVisible() && control->isEnabled()) {
        for (QWidget* p = control; p && p != this; p = p->parentWidget())
            if (auto* frame = qobject_cast<QMdiSubWindow*>(p); frame && m_mdi->activeSubWindow() != frame) m_mdi->setActiveSubWindow(frame);
        ui::giveKeysBack(control);
    }
    m_keysWhileDisabled.clear();
}

int frmMenu::openWindowCount()
{
    const QStringList names = WindowRegistry::instance().openNames();
    int n = 0;
    for (const QString& s : names)
        if (s != kProgress) ++n;
    return n;
}

void frmMenu::logOff()
{
    if (!MainWindow::canLogOff(openWindowCount())) return;
    // The login shows in the same step: the program does not end between
    // the main window's close and the login (core/ui/programlife.h).
    if (close()) showWindow(QStringLiteral("frmLogin"));
}

void frmMenu::exitProgram() { close(); }

void frmMenu::closeEvent(QCloseEvent* e)
{
    if (m_closing) {
        e->accept();
        return;
    }
    // The progress window does not count and goes first.
    WindowRegistry::instance().unload(kProgress);
    if (!MainWindow::closeProcedure(openWindowCount())) {
        e->ignore();
        return;
    }
    m_closing = true;
    e->accept();
    WindowRegistry::instance().unloadAll();
}

}  // namespace qm
