/*
 * Checks typed user names and passwords against SYSTEMUSERS and turns the result into an outcome
 * for the window, an operator session or an authorisation. A login takes two calls: Login::run
 * leaves the user and branch it read in a shared slot, and Login::startSession takes them out and
 * begins the session, so run has to come first. PosLogin::onOk does both in one step for a change
 * of operator. Authorise::onOk fills in who answered and his rights, and the gates weigh such an
 * answer against the branch settings and the logged-in operator. The window methods mostly show an
 * AppError and return an outcome, while the functions in gates let it through to the command.
 */
#include "security/access.h"

#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/printersettings.h"
#include "core/sessionwriter.h"
#include "core/valueconv.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "security/firstadmin.h"
#include "security/password.h"
#include "security/users.h"

#include <optional>
#include <utility>

namespace qm::security {

namespace {

const QString kLoginTitle = QStringLiteral("Quillomart Login");
const QString kAuthTitle = QStringLiteral("Quillomart Authorisation");
const QString kDeactivated = QStringLiteral("This user account is deactivated");

// Shared by the checks that apply the branch's authoriseElsewhere rule, so they all refuse with
// the same words.
void operatorRuleRefused()
{
    msgBox(QStringLiteral("Authorization cannot be done by the logged in operator"), QStringLiteral("Authorization Error"),
           MsgIcon::Warning);
}

}  // namespace

namespace {

// The branch's local row of BRANCHES; nothing when it has none.
std::optional<BranchIdentity> readLocalBranchRow()
{
    // ORDER BY makes the choice steady: when several rows are marked local, the one with the
    // lowest BRANCHNO is taken.
    const auto row = db().firstRow(QStringLiteral("SELECT * FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO"));
    if (!row) return std::nullopt;
    const QSqlRecord& r = *row;
    // The values are matched to BranchIdentity by position, so their order here has to follow the
    // order of its fields. A NULL text column becomes an empty string and a NULL CLIENTID becomes
    // 0.
    return BranchIdentity{r.value(QStringLiteral("BRANCHNO")).toString(),    r.value(QStringLiteral("BRANCHNAME")).toString(),
                          r.value(QStringLiteral("ORGANIZATIONNAME")).toString(), r.value(QStringLiteral("CLIENTID")).toInt(),
                          r.value(QStringLiteral("STREET")).toString(),      r.value(QStringLiteral("AREA")).toString(),
                          r.value(QStringLiteral("CITY")).toString(),        r.value(QStringLiteral("PHONENO")).toString(),
                          r.value(QStringLiteral("EMAILADDRESS")).toString()};
}

// Who the user row names, with his group in this program.
SessionUser userOf(const QSqlRecord& user)
{
    SessionUser u;
    u.id = toInt16(user.value(QStringLiteral("USERID")).toString());
    u.fullName = user.value(QStringLiteral("FULLNAME")).toString();
    u.groupId = GetUserGroupId(u.id);
    return u;
}

// What the last accepted login read, until its session begins: the user
// and the branch. A refused or failed login leaves nothing here.
struct AcceptedLogin {
    SessionUser user;
    BranchIdentity branch;
};
std::optional<AcceptedLogin>& acceptedLogin()
{
    // Built on the first call and kept until the program ends. The reference lets Login::run clear
    // and fill the same slot that Login::startSession empties.
    static std::optional<AcceptedLogin> a;
    return a;
}

// The main window's caption of the session now.
QString captionFor(const QString& lead)
{
    // Reads the session at the moment of the call, so a caption for a new operator has to be made
    // after beginSession.
    const Session& s = session();
    return lead + s.branch.branchNo + QStringLiteral(" - ") + s.branch.name + QStringLiteral("  Operator: ") + s.user.fullName +
           QStringLiteral("  Till No: ") + QString::number(s.tillNo);
}

// The logged-in operator (0 when nobody is: the authorisation rule then
// weighs nobody).
int operatorId() { return sessionOrNobody().user.id; }

}  // namespace

// ---- Login ----------------------------------------------------------------

void Login::reloadLocalBranch()
{
    // Only the branch is replaced: the session is copied, given the new row and begun again, so
    // user, till and printers carry over. An AppError from the query is not caught here and
    // reaches the caller.
    const auto b = readLocalBranchRow();
    if (!b || !hasSession()) return;
    Session s = session();
    s.branch = *b;
    beginSession(s);
}

void Login::startSession()
{
    // The exchange empties the slot while taking its value, so one accepted login begins one
    // session. A second call without a new successful run finds nothing and throws.
    std::optional<AcceptedLogin> accepted = std::exchange(acceptedLogin(), std::nullopt);
    if (!accepted) throw AppError(AppError::ObjectRequired, QStringLiteral("Object required"));
    // What this login read, never what a session before it left behind: a
    // till without Printers.ini, or a database without a local branch, has
    // none in its session. The till's own file gives the till, its card
    // terminal and the warehouse it counts, as the program read it at start.
    SessionPrinters printers;
    // Fills the fresh, local SessionPrinters, which is why nothing from an earlier session can
    // show through where the settings give no value.
    LoadPrinterSettings(&printers);
    const Globals& workstation = g();
    beginSession({0, accepted->user, workstation.TillNo, workstation.EftTerminalId, printers, accepted->branch,
                  workstation.StocktakeLocationId});
    // The main window loads here on first use, in the session: its login
    // log names the user.
    ApplyMenuPermissions(session().user.groupId);
}

// False means that no window was asked for: the table is in another state, or reading it failed
// and the error has been shown. True is returned even when the hook is not set.
bool Login::offerFirstAdministrator(const LoginHooks& hooks)
{
    try {
        if (emptyUserTable(db()) != EmptyUserTable::AwaitsFirstAdministrator) return false;
    } catch (const AppError& e) {
        showStandardError(e);
        return false;
    }
    if (hooks.openFirstAdministrator) hooks.openFirstAdministrator();
    return true;
}

QString Login::mainCaption() { return captionFor(QStringLiteral("Quillomart  - Branch: ")); }

LoginOutcome Login::run(const QString& userName, const QString& password, const LoginHooks& hooks)
{
    // Cleared before any check, so each early return below leaves startSession nothing to begin a
    // session from.
    acceptedLogin().reset();
    // The password is looked at first, so with both boxes empty the focus goes to the password
    // box.
    if (password.isEmpty()) return LoginOutcome::FocusPassword;
    if (userName.isEmpty()) return LoginOutcome::FocusUserName;
    try {
        DbConnection& conn = db();
        // Only the No case goes on to look up the typed name. The other three end the run here,
        // because an empty user table has nobody to log in.
        switch (emptyUserTable(conn)) {
        case EmptyUserTable::No: break;
        case EmptyUserTable::AwaitsUpgrade:
            msgBox(kUpgradePending, QStringLiteral("Login Error"), MsgIcon::Warning);
            if (hooks.openUpgrade) hooks.openUpgrade();
            return LoginOutcome::UpgradePending;
        case EmptyUserTable::AwaitsFirstAdministrator:
            if (hooks.openFirstAdministrator) hooks.openFirstAdministrator();
            return LoginOutcome::FirstAdministrator;
        case EmptyUserTable::UsersRemoved:
            msgBox(kUsersRemoved, QStringLiteral("Login Error"), MsgIcon::Stop);
            return LoginOutcome::NoUsers;
        }
        const auto user = findUser(userName);
        if (!user) {
            msgBox(QStringLiteral("User Name Not Found"), kLoginTitle, MsgIcon::Information);
            return LoginOutcome::FocusUserName;
        }
        if (isDeactivated(*user)) {
            msgBox(kDeactivated, kLoginTitle, MsgIcon::Warning);
            return LoginOutcome::Refused;
        }
        const QVariant expiry = user->value(QStringLiteral("PASSWORDEXPIRY"));
        // An account with no expiry date, or with one that does not read as a date, skips both the
        // refusal and the reminder.
        if (!expiry.isNull() && expiry.toDate().isValid()) {
            // Whole days from today to the expiry date. With today the 10th, an expiry on the 9th
            // gives -1 and is refused, the 10th gives 0 and still logs in with a reminder, the
            // 13th gives 3 and reminds, and the 14th gives 4 and says nothing.
            const qint64 days = Clock::today().daysTo(expiry.toDate());
            if (days < 0) {
                msgBox(QStringLiteral("Your password is expired. please set a new one before you proceed"),
                       QStringLiteral("Login Error"), MsgIcon::Warning);
                if (hooks.openChangePassword) hooks.openChangePassword(userName, false);
                return LoginOutcome::Expired;
            }
            if (days <= 3) {
                const QString q = QStringLiteral("Your Password Will expire in ") + QString::number(days) +
                                  QStringLiteral(" Day(s)\r\nDo you want to set a new on?");
                // Answering no, or closing the window without a change, does not stop the login.
                // The row in user was read before the window opened, so the check below still
                // compares the password typed at login with the one stored at that time.
                if (askYesNo(q, QString(), MsgIcon::Question, true) && hooks.openChangePassword)
                    hooks.openChangePassword(userName, true);
            }
        }
        if (!PasswordMatches(password, user->value(QStringLiteral("PASSWORD")))) {
            msgBox(QStringLiteral("Invalid Password, try again"), kLoginTitle, MsgIcon::Warning);
            return LoginOutcome::Refused;
        }
        if (hooks.accepted) hooks.accepted();
        // Both reads finish in a local value before the slot is filled. If either throws, the slot
        // stays empty and the run ends as Failed, although the accepted hook has already been
        // called. Without a local branch row the branch is left blank.
        AcceptedLogin accepted{userOf(*user), readLocalBranchRow().value_or(BranchIdentity{})};
        acceptedLogin() = std::move(accepted);
        return LoginOutcome::LoggedIn;
    } catch (const AppError& e) {
        showStandardError(e);
        return LoginOutcome::Failed;
    }
}

// ---- Authorisation ----------------------------------------------------------

AuthoriseOutcome Authorise::onOk(const QString& userName, const QString& password, AuthoriserAnswer& answer)
{
    // Emptied first, so a missing entry, a refusal or an error hands back nobody instead of an
    // earlier authoriser.
    answer = {};
    if (password.isEmpty()) return AuthoriseOutcome::FocusPassword;
    if (userName.isEmpty()) return AuthoriseOutcome::FocusUserName;
    try {
        DbConnection& conn = db();
        // Deactivated users authorise nothing.
        const auto row = conn.firstRow(
            QStringLiteral("SELECT U.USERID, U.USERNAME, U.PASSWORD, U.SUPERVISOR, A.USERRANKING, A.USERGROUPID AS GROUPID "
                           "FROM SYSTEMUSERS U INNER JOIN SYSTEMACCESS A ON U.USERID = A.USERID "
                           "INNER JOIN SYSTEMS S ON A.SYSTEMID = S.SYSTEMID "
                           "WHERE %1 AND (A.USERRANKING <> 0 OR U.SUPERVISOR <> 0) AND S.SYSTEMNAME = ? "
                           "AND COALESCE(U.DEACTIVATED, 0) = 0 ORDER BY U.USERID")
                .arg(conn.dialect().textEquals(QStringLiteral("U.USERNAME"))),
            {userName, MainWindow::programSystemName()});
        // No row can mean an unknown name, a deactivated account, a user without access to this
        // program, or one whose ranking is 0 and who is no supervisor. All of them get the same
        // message.
        if (!row) {
            msgBox(QStringLiteral("No Access right"), kAuthTitle, MsgIcon::Information);
            return AuthoriseOutcome::Close;
        }
        if (!PasswordMatches(password, row->value(QStringLiteral("PASSWORD")))) {
            msgBox(QStringLiteral("Invalid Password"), kAuthTitle, MsgIcon::Warning);
            return AuthoriseOutcome::Close;
        }
        AuthoriserAnswer a;
        a.supervisor = yesNo(row->value(QStringLiteral("SUPERVISOR")));
        // Only ranking 1 gives these two rights. A user with ranking 2 passes the query and the
        // password check, yet ends with both false, and only his supervisor flag can still count,
        // in gates::supervisor.
        a.admin = a.authorised = row->value(QStringLiteral("USERRANKING")).toInt() == 1;
        a.by = row->value(QStringLiteral("USERID")).toInt();
        a.groupId = row->value(QStringLiteral("GROUPID")).toInt();
        // Handed over in one go after the last column has been read, so an error on the way leaves
        // the cleared answer.
        answer = a;
    } catch (const AppError& e) {
        showStandardError(e);
    }
    return AuthoriseOutcome::Close;
}

// Applies the same rule as gates::authorisation, but shows an AppError itself and treats it as not
// given. A caller only has to test for an empty result.
std::optional<Authorisation> CheckAuthorisation()
{
    try {
        const BranchSettings& settings = branchSettings(db());
        if (!settings.seekAuthorisation) return givenWithoutAsking();
        const auto a = requestAuthorisation();
        if (!a) return std::nullopt;
        // The comparison is by user id, and it comes after the dialog because only the answer
        // tells who authorised.
        if (settings.authoriseElsewhere && a->by == operatorId()) {
            operatorRuleRefused();
            return std::nullopt;
        }
        return a;
    } catch (const AppError& e) {
        showStandardError(e);
        return std::nullopt;
    }
}

namespace gates {

// Asks whatever seekAuthorisation says, and accepts only an answer with the admin right. The
// operator himself may give it, as his id is not compared.
std::optional<Authorisation> administrator()
{
    const AuthoriserAnswer a = askAuthoriser();
    if (a.admin) return a.granted();
    msgBox(QStringLiteral("User account does not have administrative rights"), QStringLiteral("Authorisation"), MsgIcon::Warning);
    return std::nullopt;
}

// Passes without a dialog when the branch does not seek authorisation. Otherwise the dialog has to
// grant it, and with authoriseElsewhere set the operator's own id is refused.
std::optional<Authorisation> authorisation()
{
    if (!branchSettings(db()).seekAuthorisation) return givenWithoutAsking();
    const auto a = requestAuthorisation();
    if (!a) return std::nullopt;
    if (branchSettings(db()).authoriseElsewhere && a->by == operatorId()) {
        operatorRuleRefused();
        return std::nullopt;
    }
    return a;
}

// Leaves out the operator rule: where the branch seeks authorisation, the logged-in operator may
// give it himself even with authoriseElsewhere set.
std::optional<Authorisation> plainAuthorisation()
{
    if (!branchSettings(db()).seekAuthorisation) return givenWithoutAsking();
    return requestAuthorisation();
}

// Wider than the other gates: either ranking 1 or the supervisor flag is enough, so a supervisor
// with ranking 2 passes here but not at administrator. The operator rule is not applied.
std::optional<Authorisation> supervisor()
{
    if (!branchSettings(db()).seekAuthorisation) return givenWithoutAsking(true);
    const AuthoriserAnswer a = askAuthoriser();
    tellWhenRankRefused(a, a.authorised || a.supervisor);
    if (!(a.authorised || a.supervisor)) return std::nullopt;
    return a.granted();
}

// Shows the dialog even when the branch does not seek authorisation, and does not compare the
// authoriser with the operator.
std::optional<Authorisation> unconditionalAuthorisation() { return requestAuthorisation(); }

// Asks first in every case, then lets authoriseElsewhere decide whether the operator rule applies
// as well. Authorise::onOk sets admin and authorised from the same ranking, so both branches ask
// for ranking 1. A missing right returns empty without a message from here.
std::optional<Authorisation> administratorWithOperatorRule()
{
    const AuthoriserAnswer a = askAuthoriser();
    if (!branchSettings(db()).authoriseElsewhere) {
        if (!a.authorised) return std::nullopt;
        return a.granted();
    }
    if (!a.admin) return std::nullopt;
    if (a.by == operatorId()) {
        operatorRuleRefused();
        return std::nullopt;
    }
    return a.granted();
}

}  // namespace gates

// ---- Password change ----------------------------------------------------------

namespace {
const QString kChangeTitle = QStringLiteral("Change password");
// The 5 is written out in the text, so it has to be changed together with kMinPasswordLength.
const QString kTooShort = QStringLiteral("Password length must be at least 5 Characters long");
const QString kNoTally = QStringLiteral("Password does not tally its confirmation");
}  // namespace

// An empty name comes back when nobody is logged in, when the operator's row is gone, or after an
// error has been shown.
QString ChangePassword::onLoad()
{
    QString name;
    try {
        DbConnection& conn = db();
        if (!hasSession()) return name;
        const auto user = conn.firstRow(QStringLiteral("SELECT USERNAME FROM SYSTEMUSERS WHERE USERID = ?"), {session().user.id});
        if (user) name = user->value(0).toString();
    } catch (const AppError& e) {
        showStandardError(e);
    }
    return name;
}

// Only warns and keeps nobody in the box; onOk repeats the length check before anything is stored.
void ChangePassword::validateNew(const QString& newPassword)
{
    if (newPassword.size() < kMinPasswordLength) msgBox(kTooShort, kChangeTitle, MsgIcon::Warning);
}

// Length is tested before equality, so a confirmation that is too short gets the length message
// even when it equals the new password.
bool ChangePassword::validateConfirmation(const QString& newPassword, const QString& confirmation)
{
    if (confirmation.size() < kMinPasswordLength) {
        msgBox(kTooShort, kChangeTitle, MsgIcon::Warning);
        return false;
    }
    if (confirmation != newPassword) {
        msgBox(kNoTally, kChangeTitle, MsgIcon::Warning);
        return false;
    }
    return true;
}

ChangePasswordOutcome ChangePassword::onOk(const QString& userName, const QString& oldPassword, const QString& newPassword,
                                           const QString& confirmation)
{
    // The three checks that need no database come first, so a mistyped entry is refused without a
    // query.
    if (confirmation != newPassword) {
        msgBox(kNoTally, kChangeTitle, MsgIcon::Warning);
        return ChangePasswordOutcome::Refused;
    }
    if (newPassword.size() < kMinPasswordLength) {
        msgBox(kTooShort, kChangeTitle, MsgIcon::Warning);
        return ChangePasswordOutcome::Refused;
    }
    // Upper and lower case count as the same here, so changing "Abcde" to "aBCDE" is refused.
    if (newPassword.toUpper() == oldPassword.toUpper()) {
        msgBox(QStringLiteral("New password must be different from old password"), QStringLiteral("Change Password Error"),
               MsgIcon::Warning);
        return ChangePasswordOutcome::Refused;
    }
    try {
        const auto user = findUser(userName);
        if (!user) {
            msgBox(QStringLiteral("User Account Not Found"), QStringLiteral("Change Password"), MsgIcon::Information);
            return ChangePasswordOutcome::NotFound;
        }
        if (!PasswordMatches(oldPassword, user->value(QStringLiteral("PASSWORD")))) {
            msgBox(QStringLiteral("Old Password is Incorrect"), QStringLiteral("Change Password"), MsgIcon::Warning);
            return ChangePasswordOutcome::Refused;
        }
        // Password and expiry date go in one statement, so a new password cannot be stored with
        // the old date still beside it. The date is worked out from today and the branch's
        // passwordExpiryDays.
        db().execute(QStringLiteral("UPDATE SYSTEMUSERS SET PASSWORD = ?, PASSWORDEXPIRY = ? WHERE USERID = ?"),
                     {ScramblePassword(newPassword), newPasswordExpiry(branchSettings(db()).passwordExpiryDays, Clock::today()),
                      user->value(QStringLiteral("USERID"))});
        msgBox(QStringLiteral("New Password Set"), QStringLiteral("Change Password"), MsgIcon::Warning);
        return ChangePasswordOutcome::Changed;
    } catch (const AppError& e) {
        showStandardError(e);
        return ChangePasswordOutcome::Close;
    }
}

// ---- Till lock ----------------------------------------------------------------

bool TillLock::unlock(const QString& password)
{
    try {
        // Looked up by the session's user id, so another user's password does not unlock the till.
        // The row is read anew on each try, which makes a deactivation since the login count.
        const auto user = db().firstRow(QStringLiteral("SELECT USERID, PASSWORD, DEACTIVATED FROM SYSTEMUSERS WHERE USERID = ?"),
                                        {session().user.id});
        if (!user) return false;
        if (isDeactivated(*user) || !PasswordMatches(password, user->value(QStringLiteral("PASSWORD")))) {
            msgBox(QStringLiteral("Wrong Password"), QStringLiteral("Error"), MsgIcon::Warning);
            return false;
        }
        return true;
    } catch (const AppError& e) {
        showStandardError(e);
        return false;
    }
}

// ---- Operator change at the till ---------------------------------------------

void PosLogin::onLoad()
{
    // The main window stays disabled while the operator change is open. A cancel or an accepted
    // login enables it again; a refused name or password leaves it disabled for the next try.
    if (MainWindowControls* w = mainWindow(false)) w->setWindowEnabled(false);
}

void PosLogin::onCancel()
{
    if (MainWindowControls* w = mainWindow(false)) w->setWindowEnabled(true);
}

QString PosLogin::mainCaption() { return captionFor(QStringLiteral("Quillomart         Branch:  ")); }

PosLoginOutcome PosLogin::onOk(const QString& userName, const QString& password)
{
    if (password.isEmpty()) return PosLoginOutcome::FocusPassword;
    if (userName.isEmpty()) return PosLoginOutcome::FocusUserName;
    try {
        const auto user = findUser(userName);
        if (!user) {
            msgBox(QStringLiteral("Username not found"), QStringLiteral("POS Login Error"), MsgIcon::Information);
            return PosLoginOutcome::Stay;
        }
        if (isDeactivated(*user)) {
            msgBox(kDeactivated, QStringLiteral("POS Login Error"), MsgIcon::Information);
            return PosLoginOutcome::Stay;
        }
        if (!PasswordMatches(password, user->value(QStringLiteral("PASSWORD")))) {
            msgBox(QStringLiteral("Invalid Password, try again"), QStringLiteral("POS Login"), MsgIcon::Warning);
            return PosLoginOutcome::WrongPassword;
        }
        // May be null when there is no main window, hence the tests before enabling it and setting
        // its caption.
        MainWindowControls* w = mainWindow(false);
        if (w) w->setWindowEnabled(true);
        SessionUser changed = userOf(*user);
        // The group is read from changed before it is moved into the new session below.
        ApplyMenuPermissions(changed.groupId);
        // The new operator's session: the till, its printers and the branch
        // stay; nothing else of the one before, no authoriser either. A till
        // nobody logged in at (tests) has the till's own file and the local
        // branch, and no printers.
        const Globals& workstation = g();
        Session next = hasSession() ? session()
                                     : Session{0, {}, workstation.TillNo, workstation.EftTerminalId, {},
                                               readLocalBranchRow().value_or(BranchIdentity{}), workstation.StocktakeLocationId};
        next.user = std::move(changed);
        beginSession(std::move(next));
        // Has to follow beginSession, since the caption is built from the current session and
        // would otherwise name the previous operator.
        if (w) w->setCaption(mainCaption());
        return PosLoginOutcome::Changed;
    } catch (const AppError& e) {
        showStandardError(e);
        return PosLoginOutcome::Stay;
    }
}

// ---- User picker --------------------------------------------------------------

QList<UserEntry> findUsersForPicker(const QString& text)
{
    // Errors are not caught here and reach the window that asked. With the text "till", both a
    // user named "till" and one whose full name is "Till Operator" are found; a row that meets
    // both conditions is listed once.
    DbConnection& conn = db();
    const Dialect::Condition starts = conn.dialect().textStartsWith(QStringLiteral("FULLNAME"), text);
    // The bound values have to follow the order of the conditions: the text for the user name
    // first, then whatever textStartsWith supplied for the full name.
    QSqlQuery q = conn.exec(QStringLiteral("SELECT USERID, USERNAME, FULLNAME FROM SYSTEMUSERS WHERE %1 OR (%2) "
                                           "ORDER BY FULLNAME, USERID")
                                .arg(conn.dialect().textEquals(QStringLiteral("USERNAME")), starts.sql),
                            QVariantList{text} + starts.binds);
    QList<UserEntry> list;
    while (q.next()) list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return list;
}

}  // namespace qm::security
