#include "core/ui/frmmenu.h"

#include "core/ui/windowregistry.h"
#include "core/workstation.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>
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

    m_file = menuBar()->addMenu(QStringLiteral("&File"));
    m_file->setObjectName(QStringLiteral("mnuFile"));
    connect(addItem(m_file, QStringLiteral("menuChangePassword"), QStringLiteral("&Change Password")), &QAction::triggered, this,
            [] { showWindow(QStringLiteral("frmChangePassword")); });
    connect(addItem(m_file, QStringLiteral("menuLockTill"), QStringLiteral("&Lock Till")), &QAction::triggered, this,
            [] { showWindow(QStringLiteral("frmLock"), WindowMode::Modal); });
    QAction* branch = addItem(m_file, QStringLiteral("mnuUserBranch"), QStringLiteral("Switch &Branch"));
    branch->setVisible(false);
    branch->setEnabled(false);
    connect(addItem(m_file, QStringLiteral("menuLogOff"), QStringLiteral("&LogOff"), QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, &frmMenu::logOff);
    connect(addItem(m_file, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &frmMenu::exitProgram);

    QMenu* pos = menuBar()->addMenu(QStringLiteral("P.O.&S"));
    pos->setObjectName(QStringLiteral("mnuPOS"));
    addItem(pos, QStringLiteral("cmdSales"), QStringLiteral("&POS"));
    addItem(pos, QStringLiteral("mnuXread"), QStringLiteral("X-Read"))->setVisible(false);
    QMenu* inv = menuBar()->addMenu(QStringLiteral("&Inventory"));
    inv->setObjectName(QStringLiteral("mnuInventory"));
    addItem(inv, QStringLiteral("cmdReceive"), QStringLiteral("&Receive Stock"));
    addItem(inv, QStringLiteral("menuProducts"), QStringLiteral("&Products"));
    addItem(inv, QStringLiteral("mnuManufacture"), QStringLiteral("Manufacture"));
    QMenu* stk = menuBar()->addMenu(QStringLiteral("S&tocktake"));
    stk->setObjectName(QStringLiteral("mnuStocktake"));
    addItem(stk, QStringLiteral("cmdStkPrepare"), QStringLiteral("&Prepare For Stocktake"));
    addItem(stk, QStringLiteral("mnuStocktakeClose"), QStringLiteral("&Close Stocktake"));
    QMenu* admin = menuBar()->addMenu(QStringLiteral("&Administration"));
    admin->setObjectName(QStringLiteral("ctrlAdmin"));
    admin->menuAction()->setObjectName(QStringLiteral("ctrlAdmin"));
    addItem(admin, QStringLiteral("cmdUserGroups"), QStringLiteral("User &Groups"));
    addItem(admin, QStringLiteral("cmdPermissions"), QStringLiteral("&Permissions"));
    addItem(admin, QStringLiteral("cmdModules"), QStringLiteral("&Modules"));
    QAction* sep = admin->addSeparator();
    sep->setObjectName(QStringLiteral("sepUtils"));
    QMenu* utils = admin->addMenu(QStringLiteral("&Utilities"));
    utils->setObjectName(QStringLiteral("mnuUtilities"));
    utils->menuAction()->setObjectName(QStringLiteral("mnuUtilities"));
    addItem(utils, QStringLiteral("mnuBackup"), QStringLiteral("&Backup"));
    QMenu* reports = menuBar()->addMenu(QStringLiteral("&Reports"));
    reports->setObjectName(QStringLiteral("mnuReports"));
    addItem(reports, QStringLiteral("mnuShop2Reports"), QStringLiteral("&Shop Two Reports"));

    m_toolbar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    auto tool = [this](const QString& name, const QString& tip) {
        QAction* a = m_toolbar->addAction(tip);
        a->setObjectName(name);
        a->setToolTip(tip);
        return a;
    };
    tool(QStringLiteral("cmdToolSales"), QStringLiteral("Sales"));
    tool(QStringLiteral("cmdToolReceiveStock"), QStringLiteral("Receive Stock"));
    tool(QStringLiteral("cmdToolProducts"), QStringLiteral("Products"));
    connect(tool(QStringLiteral("cmdToolClose"), QStringLiteral("Exit")), &QAction::triggered, this, &frmMenu::exitProgram);

    resize(1024, 720);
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

QAction* frmMenu::addItem(QMenu* menu, const QString& name, const QString& text, const QKeySequence& key)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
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

int frmMenu::openWindowCount()
{
    const QStringList names = WindowRegistry::instance().loadedNames();
    int n = 0;
    for (const QString& s : names)
        if (s != kProgress) ++n;
    return n;
}

void frmMenu::logOff()
{
    if (!MainWindow::canLogOff(openWindowCount())) return;
    // The program must not end between the main window's close and the login.
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    const bool closed = close();
    if (closed) showWindow(QStringLiteral("frmLogin"));
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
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
