#pragma once
// What the security windows do, headless: the login, the authorisation
// request, the password change, the till lock, the operator change at the
// till and the user picker's list. The windows pass what was typed and act
// on the outcome (focus, close); messages go through the message service.

#include "core/authorisation.h"
#include "core/gates.h"
#include "core/windowref.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qm::security {

// ---- Login ----------------------------------------------------------------
enum class LoginOutcome {
    FocusPassword,       // the password box was empty
    FocusUserName,       // the user name box was empty, or the name was not found
    UpgradePending,      // no user, the previous version's user tables: the upgrade window was opened
    FirstAdministrator,  // no user on a new database: the first administrator's window was opened
    NoUsers,             // no user, but documents: refused (see security/firstadmin.h)
    Expired,             // the password has expired: the change-password window is open
    Refused,             // wrong password (or a deactivated account)
    LoggedIn,
    Failed,              // an error ended the run (the standard error box was shown)
};

// The change-password window is opened for a user: his name shows in it.
// Opened from the menu it is handed nothing and shows the operator's.
struct ChangePasswordOpening {
    QString userName;
};
inline constexpr WindowRef<void, ChangePasswordOpening> kChangePassword{"frmChangePassword"};

struct LoginHooks {
    // Opens the change-password window for the user (modal: returns when it closed).
    std::function<void(const QString& userName, bool modal)> openChangePassword;
    // Opens the database upgrade window modally.
    std::function<void()> openUpgrade;
    // Opens the first administrator's window modally.
    std::function<void()> openFirstAdministrator;
    // The password matched: the login window hides and the progress window
    // shows and hides again at once, before the main window loads.
    std::function<void()> accepted;
};

class Login {
public:
    // LoggedIn: the user and the local branch were read; the caller begins
    // the session (startSession), then shows the main window. Any other
    // outcome leaves the session as it was.
    static LoginOutcome run(const QString& userName, const QString& password, const LoginHooks& hooks);
    // Reads the till's printers (LoadPrinterSettings) and begins the session
    // of the user the last run logged in, with the branch it read, on this
    // till (core/session.h); then applies his group's menu permissions, which
    // loads the main window. Throws AppError 424 when no run logged anybody in.
    static void startSession();
    // What the login does when the user table is empty, before anything is
    // typed: a new database's first administrator is asked for at once
    // (true: the window was opened). Errors show the standard box.
    static bool offerFirstAdministrator(const LoginHooks& hooks);
    // The session's: "Quillomart  - Branch: 1 - Name  Operator: Full Name  Till No: 3"
    static QString mainCaption();
    // After the local branch row changed under a running session (the
    // database upgrade): the session's branch read again; nothing changes
    // when the database has no local branch or nobody is logged in.
    static void reloadLocalBranch();
};

// ---- Authorisation ----------------------------------------------------------
enum class AuthoriseOutcome { FocusPassword, FocusUserName, Close };

class Authorise {
public:
    // What the dialog answers (answer: who and his rights once the password
    // matched, nobody otherwise); Close: the dialog hands the answer back.
    static AuthoriseOutcome onOk(const QString& userName, const QString& password, AuthoriserAnswer& answer);
};

// Shows frmAuthorise when the branch seeks authorisation and applies the rule
// that the authoriser is not the logged-in operator when the branch wants it
// given elsewhere.
// The authorisation when the check passes.
std::optional<Authorisation> CheckAuthorisation();

// The fixed ways a command asks for an authorisation; each shows frmAuthorise
// as it needs and hands back the authorisation when the command may go ahead.
namespace gates {
std::optional<Authorisation> administrator();
std::optional<Authorisation> authorisation();
std::optional<Authorisation> plainAuthorisation();
std::optional<Authorisation> supervisor();
std::optional<Authorisation> unconditionalAuthorisation();
std::optional<Authorisation> administratorWithOperatorRule();
}  // namespace gates

// ---- Password change ----------------------------------------------------------
enum class ChangePasswordOutcome { Refused, Changed, NotFound, Close };

class ChangePassword {
public:
    // The logged-in operator's user name (none before a login: the login
    // hands the window the name itself).
    static QString onLoad();
    static ChangePasswordOutcome onOk(const QString& userName, const QString& oldPassword, const QString& newPassword,
                                      const QString& confirmation);
    // The checks when leaving the new-password and confirmation boxes; false
    // when the box is to be emptied (confirmation only).
    static void validateNew(const QString& newPassword);
    static bool validateConfirmation(const QString& newPassword, const QString& confirmation);
};

// ---- Till lock ----------------------------------------------------------------
class TillLock {
public:
    // True when the logged-in operator's own password was typed.
    static bool unlock(const QString& password);
};

// ---- Operator change at the till ---------------------------------------------
enum class PosLoginOutcome { FocusPassword, FocusUserName, Stay, WrongPassword, Changed };

class PosLogin {
public:
    static void onLoad();
    // Changed: the session is replaced by the new operator's, on the same
    // till, printers and branch.
    static PosLoginOutcome onOk(const QString& userName, const QString& password);
    static void onCancel();
    static QString mainCaption();
};

// ---- User picker --------------------------------------------------------------
struct UserEntry {
    int userId = 0;
    QString userName;
    QString fullName;
};
// Users whose user name equals the text or whose full name begins with it
// (any case; "%" and "_" ordinary characters), by full name.
QList<UserEntry> findUsersForPicker(const QString& text);
// The pick list of users (frmUserNames): handed the search text, it hands
// back the user picked; Esc and the close box hand back nothing.
struct UserSearch {
    QString text;
};
inline constexpr WindowRef<UserEntry, UserSearch> kUserNames{"frmUserNames"};

}  // namespace qm::security
