#pragma once
// The commands behind the main window's menu items and toolbar buttons. Each
// runs on the user-interface thread to completion: it passes its gate and
// checks, then opens a window of another subsystem by name (a placeholder
// stands in for a window not built yet), sets values on it, or acts in place.
// Headless: the windows are reached through showWindow() and the window
// controls service, the look-ups and the few user-interface acts through the
// services below.

#include "core/gatedwindows.h"
#include "core/gates.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qm {

struct MenuServices {
    // Whether a stocktake is running, and the newest open one; by default read
    // from SETUP.STOCKTAKERUNNING and STOCKTAKELOGS.
    std::function<bool()> isStocktakeRunning;
    std::function<int()> openStocktakeId;
    // Whether dispensed scripts wait to be processed (pharmacy). Without it
    // the Z-read's scripts check finds none.
    std::function<bool()> hasUnprocessedScripts;
    // The hourglass while a window that loads much data opens, and back.
    std::function<void(bool busy)> setBusyPointer;
    // The Enabled state of a main-window item (the user's grant); true when
    // unknown.
    std::function<bool(const QString& control)> isItemEnabled;
    // The help file at its default topic.
    std::function<void()> showHelpContents;
    // The shared progress window: shown with a label, set, hidden.
    std::function<void(const QString& label)> showProgress;
    std::function<void(int percent)> setProgress;
    std::function<void()> hideProgress;
};

// The check hasUnprocessedScripts falls back on, installed by the pharmacy
// folder's windows; without one the check finds none.
void setUnprocessedScriptsCheck(std::function<bool()> check);

// Logs a refused opening of the SQL console (the menu's gate said no) in the
// console's own log; installed by the console's folder. Without one nothing
// is logged.
void setConsoleRefusalLog(std::function<void()> log);

class MenuCommands {
public:
    explicit MenuCommands(MenuServices services = {});

    // Whether the item (control name) has a command here. Log off, exit,
    // printer setup and the no-op promotion item are the main window's own.
    bool has(const QString& control) const { return m_commands.contains(control); }
    QStringList controls() const { return m_commands.keys(); }
    // The window an item opens directly (empty for items that do more).
    QString windowOf(const QString& control) const { return m_windows.value(control); }
    // Runs the item's command. Run-time errors end it with the standard error
    // box (and the normal pointer).
    void run(const QString& control);

    // The stocktake warning of an item, shown when a stocktake is running;
    // the command goes on after it.
    void stocktakeWarning(const QString& control);

    // Procedures of the main window that no item invokes.
    void ShowCreditorPayments();
    void ShowXRead();
    void ShowDebtorDiscountRun();
    void ShowInterestRun();
    void ShowAccountHistory();
    void ShowCycleCount();
    void ShowStockLocations();

    MenuServices& services() { return m_s; }

private:
    void add(const QString& control, std::function<void()> fn) { m_commands.insert(control, std::move(fn)); }
    void addOpen(const QString& control, Gate gate, const QString& window, bool warn = false, bool busy = false);
    // The same for a window handed the authorisation that let it open.
    void addOpen(const QString& control, Gate gate, const WindowRef<void, Authorisation>& window, bool warn = false, bool busy = false);
    // A report menu: the launcher handed its caption, section titles and the
    // fields enabled (unset: left as they are) or shown.
    void addLauncher(const QString& control, const QString& section, const QString& caption, std::optional<bool> dates,
                     std::optional<bool> branch, bool product = false, Gate gate = Gate::None);
    void busy();
    bool stocktakeRunning();
    void trapped(const std::function<void()>& fn);

    void prepareStocktake();
    void captureStocktake();
    void closeStocktake();
    void cycleCount();
    void zRead();
    void shiftEnd();
    // "Debtors Reports" and "Creditors Reports": the window handed its
    // caption, frame and the titles of the frame's catalogue section.
    void ledgerReports(bool debtors);
    void cashBookReports();
    void shiftReadings();
    void cashBookTransactions();
    void tradingCharts();
    void reindexDatabase();
    void userBranch();

    MenuServices m_s;
    QHash<QString, std::function<void()>> m_commands;
    QHash<QString, QString> m_windows;
};

}  // namespace qm
