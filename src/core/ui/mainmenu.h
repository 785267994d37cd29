#pragma once
// The main window's menu bar and toolbar, built onto the program's main
// window. Every menu, item, separator and toolbar button carries its control
// name as object name (the menu permissions find them by it, without regard
// to case): menu items, separators and submenus are QActions (a submenu's or
// top menu's name is on its menuAction()), toolbar buttons are QToolButtons on
// the toolbar "picTask". Captions, shortcuts and start states are the
// window's design; the main window's load and the permissions change them
// afterwards.
//
// Each item runs its command from MenuCommands; log off, exit and printer
// setup are the main window's own and come in through the handlers.

#include "core/menucommands.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class QToolButton;

namespace qm {

struct MainMenuHandlers {
    // File > LogOff (Ctrl+L).
    std::function<void()> logOff;
    // File > Exit (Ctrl+X) and the toolbar's Exit button. Default: closes the
    // main window, so its close procedure runs.
    std::function<void()> exit;
    // File > Printer Setup. Default: the platform's printer dialog.
    std::function<void()> printerSetup;
    // Look-ups and hooks of the commands; what is left empty gets the
    // defaults (busy pointer, help, progress window and item states are
    // filled in by the menu itself).
    MenuServices services;
};

// One entry of the design: the control name, its caption ("-" for a
// separator), the submenu or top menu that holds it, its kind, shortcut and
// start state.
struct MainMenuEntry {
    enum Kind { TopMenu, Submenu, Command, Separator, Nothing, ToolButton };
    QString name;
    QString caption;  // the tooltip for toolbar buttons
    QString parent;   // empty for top menus and toolbar buttons
    Kind kind;
    QString shortcut;
    bool visible = true;
    bool enabled = true;
};
const QList<MainMenuEntry>& mainMenuDesign();

class MainMenu : public QObject {
    Q_OBJECT
public:
    MainMenu(QMainWindow* window, MainMenuHandlers handlers);
    MenuCommands& commands() { return *m_commands; }
    // The action of an item, separator or (sub)menu; the toolbar button.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    QToolButton* button(const QString& name) const { return m_buttons.value(name); }
    // The object bearing a control name (compared without regard to case).
    QObject* control(const QString& name) const;
    // Runs the command of a control, as its click does.
    void trigger(const QString& name);
    // The three toolbar buttons take the Enabled state of their items
    // (cmdSales, cmdReceive, menuProducts), once, as the permissions are
    // applied; cmdToolClose is left alone.
    void copyToolbarStates();

private:
    void build();
    // Gives the windows not built yet the caption of the item that opens them.
    void nameUnbuiltWindows();
    QMainWindow* m_window;
    MainMenuHandlers m_handlers;
    std::unique_ptr<MenuCommands> m_commands;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QToolButton*> m_buttons;
};

// Builds the menu bar and toolbar on the window and connects every item.
// The MainMenu is a child of the window and lives as long as it does.
MainMenu* buildMainMenu(QMainWindow* window, MainMenuHandlers handlers = {});

}  // namespace qm
