#pragma once
// The main window as the logic sees it: named controls (menu items, toolbar
// buttons) that can be enabled, disabled, shown and hidden, and a caption.
// The window itself lives in core/ui (frmMenu); its load and close run here,
// headless, so that tests drive them against a fake set of controls.

#include <QString>
#include <QStringList>
#include <functional>

namespace qm {

class DbConnection;

class MainWindowControls {
public:
    virtual ~MainWindowControls() = default;
    // Every control whose name equals the given one without regard to case.
    // Each returns whether any control bore the name.
    virtual bool setControlEnabled(const QString& name, bool enabled) = 0;
    virtual bool setControlVisible(const QString& name, bool visible) = 0;
    // The control's own Enabled state; false when no control has the name.
    virtual bool isControlEnabled(const QString& name) const = 0;
    virtual bool isControlVisible(const QString& name) const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual QString caption() const = 0;
    // The whole window enabled or disabled (the till lock, the operator change).
    virtual void setWindowEnabled(bool enabled) = 0;
    virtual bool isWindowEnabled() const = 0;
};

// The user interface installs the accessor of the main window; its first use
// creates the window, and the window's creation runs MainWindow::load().
// With load false the accessor gives the window only when it is loaded.
using MainWindowAccessor = std::function<MainWindowControls*(bool load)>;
void setMainWindowAccessor(MainWindowAccessor accessor);
// The main window, loaded when it is not yet (unless load is false); null
// when no accessor is set.
MainWindowControls* mainWindow(bool load = true);

// What starting a companion came to: started, or not and why. A starter
// that answers true or false says only whether it started.
struct CompanionStart {
    enum class Refusal {
        None,
        NotStarted,        // no such program, or the system could not start it
        WritableByOthers,  // users other than its owner may write the program
    };
    Refusal refusal = Refusal::None;
    CompanionStart(bool started) : refusal(started ? Refusal::None : Refusal::NotStarted) {}  // NOLINT: a plain answer
    CompanionStart(Refusal r) : refusal(r) {}
    bool started() const { return refusal == Refusal::None; }
};

// The card terminal companion is started through this hook (the platform
// library installs the real one): program and arguments, never a shell.
using CompanionStarter = std::function<CompanionStart(const QString& program, const QStringList& arguments)>;
void setCompanionStarter(CompanionStarter starter);
// Starts a companion through the installed hook; false without one.
bool startCompanionProgram(const QString& program, const QStringList& arguments);
// The same, telling why a companion was not started (NotStarted without a
// hook).
CompanionStart startCompanionTelling(const QString& program, const QStringList& arguments);

class MainWindow {
public:
    // The main window's load, in the session the login began: the menus the
    // SETUP row shows, the login log row (the session's user), the branch's
    // switches read again, the workstation's fiscal settings from Tillno.ini
    // and the initialisation of the session's card terminal. Errors end the
    // load with the standard error box; the window still opens.
    static void load(MainWindowControls& w);

    // This program's name as the SYSTEMS table knows it ("QUILLOMART").
    static QString programSystemName();
    // The login log row written by this session's last load (0: none).
    static qint64 sessionLoginId();
    static void setSessionLoginId(qint64 id);

    // The request line that initialises the card terminal. Throws AppError 5
    // when the terminal id holds characters a terminal id never has.
    static QString eftInitRequest(const QString& terminalId);

    // Closing the main window. windowCount: the program's loaded windows
    // (hidden ones and the main window included, the progress window not).
    // Returns false when the close is cancelled (the operator answered No);
    // else the session ends (log off, branch switch and exit close it so).
    // closeConnection is set when the connection is to be closed.
    static bool closeProcedure(int windowCount);
    // Stamps the logout time on this session's login row; errors pass over.
    static void recordLogout();
    // Log off: false (and the "Other module(s) are still open" box) when other
    // windows are open; the caller then closes the main window and shows the
    // login window.
    static bool canLogOff(int windowCount);
};

}  // namespace qm
