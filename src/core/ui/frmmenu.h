#pragma once
// The main window: the MDI area every modeless window opens in, the menus and
// the toolbar. Its creation runs the main window's load; closing it runs the
// close procedure (logout stamp, the question when other windows are open,
// every window unloaded). Menu items are QActions named by their control
// names, so the menu permissions find them by name.

#include "core/mainwindow.h"

#include <QMainWindow>
#include <QPointer>

class QMdiArea;

namespace qm {

class MainMenu;

class frmMenu : public QMainWindow, public MainWindowControls {
    Q_OBJECT
public:
    explicit frmMenu(QWidget* parent = nullptr);
    ~frmMenu() override;

    // Installs the accessor of the main window (registry name "frmMenu").
    static void install();

    QMdiArea* mdiArea() const { return m_mdi; }
    // A menu's or toolbar's action by control name (menus added by later
    // windows are found too); null when none.
    QAction* action(const QString& name) const;
    MainMenu* menu() const { return m_menu; }

    bool setControlEnabled(const QString& name, bool enabled) override;
    bool setControlVisible(const QString& name, bool visible) override;
    bool isControlEnabled(const QString& name) const override;
    bool isControlVisible(const QString& name) const override;
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    QString caption() const override { return windowTitle(); }
    // Disabled (the till lock, the operator change), it keeps the control
    // that had the keys; enabled again, that control has them again.
    void setWindowEnabled(bool enabled) override;
    bool isWindowEnabled() const override { return isEnabled(); }

    // The windows open now (shown), as the close procedure counts them.
    static int openWindowCount();

public Q_SLOTS:
    void logOff();
    void exitProgram();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QList<QObject*> controls(const QString& name) const;

    QMdiArea* m_mdi = nullptr;
    MainMenu* m_menu = nullptr;
    QPointer<QWidget> m_keysWhileDisabled;  // the control that had the keys as the window was disabled
    bool m_closing = false;
};

}  // namespace qm
