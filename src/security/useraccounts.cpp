/*
 * Applies the rules for creating, editing and deactivating user accounts, working on a form that
 * the window fills and shows again. load() comes first, since it sets the operator's class that
 * loadUser, save and remove compare with the user's. Classes count downwards: 1 has the most
 * rights, and an operator may not touch a user whose class number is lower than his own. The enter
 * methods remember a box's value when focus arrives, and chooseGroup and validateRanking compare
 * with it to decide whether an administrator must agree. save checks the form again before it
 * writes SYSTEMUSERS and SYSTEMACCESS in one transaction. Database errors end in the standard
 * error box and a failure result.
 */
#include "security/useraccounts.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/textcheck.h"
#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "security/access.h"
#include "security/password.h"
#include "security/users.h"

#include <limits>

namespace qm::security {

namespace {

const QString kAccountError = QStringLiteral("User Account Error");
const QString kAccountsError = QStringLiteral("User Accounts Error");
const QString kAccounts = QStringLiteral("User Accounts");
const QString kNoAdminRights = QStringLiteral("User account does not have administrative rights");
const QString kAccountsNoTally = QStringLiteral("Passwords Do Not Tally");
const QString kClassRefused = QStringLiteral("You are not allowed to edit user accounts in this class");
// What a deactivated user's password becomes: no hash, so nothing typed matches it.
const QString kDeactivatedPassword = QStringLiteral("@5MQWRT$9K");

// Accepts blanks around the number and a minus sign: " 12 " gives 12, while "", "1.5" and a number
// too large for int fail. On failure *value is left as it was, so a caller's default survives.
bool wholeNumber(const QString& text, int* value = nullptr)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok && value) *value = v;
    return ok;
}

// The user's access row for this program.
std::optional<QSqlRecord> accessRow(DbConnection& conn, const QVariant& userId)
{
    // A user can have one access row for each program, so the row is picked by this program's
    // name. Callers read by position: 0 is the group, 1 the ranking. No row means the user has no
    // group in this program.
    return conn.firstRow(QStringLiteral("SELECT USERGROUPID, USERRANKING FROM SYSTEMACCESS WHERE USERID = ? AND SYSTEMID IN "
                                        "(SELECT SYSTEMID FROM SYSTEMS WHERE SYSTEMNAME = ?)"),
                         {userId, MainWindow::programSystemName()});
}

// Empty when the group does not exist; save relies on that to refuse an unknown group id.
std::optional<QSqlRecord> groupById(DbConnection& conn, int groupId)
{
    return conn.firstRow(QStringLiteral("SELECT GROUPID, GROUPNAME, GROUPCLASSID FROM POS_USERGROUPS WHERE GROUPID = ? ORDER BY GROUPNAME"),
                         {groupId});
}

}  // namespace

void UserAccounts::load()
{
    // The state is reset before anything can fail, so a failed or refused load leaves no group
    // names from an earlier one.
    m_groupIdOnEntry = QStringLiteral("2");
    m_groupNames.clear();
    try {
        DbConnection& conn = db();
        const int operatorId = session().user.id;
        if (branchSettings(conn).seekAuthorisation) {
            if (!conn.exists(QStringLiteral("SELECT USERID FROM SYSTEMUSERS WHERE USERID = ?"), {operatorId})) {
                // Without an account of its own the operator gets the fewest rights.
                m_operatorClass = 3;
                msgBox(QStringLiteral("Administrator's user account not found"), kAccountError, MsgIcon::Warning);
                // Returning here leaves the list of groups empty, so none is offered.
                return;
            }
            // The operator's group in this program: the group the menus and
            // the authorisations go by.
            const auto access = accessRow(conn, operatorId);
            const QVariant group = access ? access->value(0) : QVariant();
            // A missing access row or an empty group counts as class 3, as it does in guard and
            // loadUser.
            m_operatorClass = group.isValid() && !group.isNull() ? groupClass(group.toInt()) : 3;
        } else {
            // With authorisation switched off the operator counts as class 1, so the test "class
            // lower than the operator's" refuses no user of class 1 or above.
            m_operatorClass = 1;
        }
        // The groups offered are those of the operator's own class number or higher: class 2 sees
        // groups of class 2, 3 and so on, but none of class 1. Group 1 itself is offered to user 1
        // alone, even when another operator is also of class 1.
        const QString sql = operatorId == 1
                                ? QStringLiteral("SELECT GROUPNAME FROM POS_USERGROUPS WHERE GROUPCLASSID >= ? ORDER BY GROUPNAME")
                                : QStringLiteral("SELECT GROUPNAME FROM POS_USERGROUPS WHERE GROUPCLASSID >= ? AND GROUPID > 1 ORDER BY GROUPNAME");
        QSqlQuery q = conn.exec(sql, {m_operatorClass});
        while (q.next()) m_groupNames << q.value(0).toString();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

// Judges the stored user, not what the form holds. The first test protects user 1 from everybody
// else whatever the classes are; the second compares classes.
UserAccounts::Guard UserAccounts::guard(const QSqlRecord& user)
{
    const int id = user.value(QStringLiteral("USERID")).toInt();
    if (id == 1 && session().user.id != 1) {
        msgBox(QStringLiteral("Account Higher than that of Logged on User"), kAccountError, MsgIcon::Warning);
        return Guard::HigherAccount;
    }
    const auto access = accessRow(db(), id);
    const QVariant group = access ? access->value(0) : QVariant();
    const int cls = group.isValid() && !group.isNull() ? groupClass(group.toInt()) : 3;
    // For an operator of class 2, a user of class 1 is refused, while users of class 2 and 3 pass.
    // Equal classes may edit each other.
    if (cls < m_operatorClass) {
        msgBox(kClassRefused, kAccountsError, MsgIcon::Warning);
        return Guard::ClassRefused;
    }
    return Guard::Allowed;
}

UserAccounts::LoadOutcome UserAccounts::loadUser(UserAccountForm& f)
{
    try {
        // The trimmed name goes back into the form, so the window shows the name that was looked
        // up.
        f.userName = f.userName.trimmed();
        DbConnection& conn = db();
        const auto user = findUser(f.userName);
        // An unknown name is not an error: the form is emptied for a new user, with ranking 2 and
        // no group, and the group must be chosen before save accepts it.
        if (!user) {
            f.fullName.clear();
            f.position.clear();
            f.conPass.clear();
            f.supervisor = false;
            f.groupId.clear();
            f.ranking = QStringLiteral("2");
            f.groupName.clear();
            // The user name is offered as the first password; it must be typed
            // again in the confirmation box.
            f.password = f.userName;
            return LoadOutcome::NewUser;
        }
        const int id = user->value(QStringLiteral("USERID")).toInt();
        // This comes before the form is filled, so none of user 1's details reach the window of
        // another operator.
        if (id == 1 && session().user.id != 1) {
            msgBox(QStringLiteral("Account Higher than that of Logged on User"), kAccountError, MsgIcon::Warning);
            return LoadOutcome::Refused;
        }
        f.fullName = user->value(QStringLiteral("FULLNAME")).toString();
        f.position = user->value(QStringLiteral("POSITION")).toString();
        f.supervisor = yesNo(user->value(QStringLiteral("SUPERVISOR")));
        // The stored password is never shown: empty boxes keep it.
        f.password.clear();
        f.conPass.clear();
        // The class stays 3 unless a group is found below, so a user without a group here can be
        // opened by an operator of class 1, 2 or 3.
        int cls = 3;
        const auto access = accessRow(conn, id);
        if (access && !access->value(0).isNull()) {
            f.groupId = QString::number(access->value(0).toInt());
            // An empty ranking in the table is shown as 2, the default used throughout this code.
            f.ranking = access->value(1).isNull() ? QStringLiteral("2") : QString::number(access->value(1).toInt());
            const auto group = groupById(conn, access->value(0).toInt());
            if (!group) {
                msgBox(QStringLiteral("Invalid User Group"), QStringLiteral("Application Error"), MsgIcon::Warning);
                return LoadOutcome::Refused;
            }
            const QVariant c = group->value(QStringLiteral("GROUPCLASSID"));
            // A group without a class cannot be compared, so the load stops here: the catch below
            // shows the error and returns Failed.
            if (c.isNull()) throw AppError::invalidUseOfNull();
            cls = c.toInt();
            f.groupName = group->value(QStringLiteral("GROUPNAME")).toString();
        } else {
            // No group in this program yet (a user of the sibling program):
            // one is chosen before the save.
            f.groupId.clear();
            f.groupName.clear();
            f.ranking = QStringLiteral("2");
        }
        // The user's details are already in the form by now, so they are wiped before the refusal
        // is shown. The group id becomes "0", which save rejects as no group.
        if (cls < m_operatorClass) {
            f.userName.clear();
            f.fullName.clear();
            f.position.clear();
            f.password.clear();
            f.conPass.clear();
            f.supervisor = false;
            f.groupId = QStringLiteral("0");
            f.groupName.clear();
            f.ranking = QStringLiteral("2");
            msgBox(kClassRefused, kAccountsError, MsgIcon::Warning);
            return LoadOutcome::ClassRefused;
        }
        return LoadOutcome::Loaded;
    } catch (const AppError& e) {
        showStandardError(e);
        return LoadOutcome::Failed;
    }
}

// Must run when focus enters the group box: chooseGroup takes the name kept here as the unchanged
// one and puts both values back when it refuses a class 1 group.
void UserAccounts::enterGroup(const UserAccountForm& f)
{
    // A group id that is no number, such as the empty one of a new user, is remembered as 2.
    m_groupIdOnEntry = wholeNumber(f.groupId) ? f.groupId : QStringLiteral("2");
    m_groupNameOnEntry = f.groupName;
}

UserAccounts::Choice UserAccounts::chooseGroup(UserAccountForm& f)
{
    try {
        // The group held on entry needs nobody's word; another one an
        // administrator's.
        const bool kept = f.groupName == m_groupNameOnEntry;
        // An unchanged name gets an empty Authorisation, so nobody is asked. The comparison is
        // exact: a name retyped in other letter case counts as changed and asks for authorisation.
        // An empty result means that authorisation was not given.
        const std::optional<Authorisation> authorisation = kept ? std::optional(Authorisation{}) : gates::unconditionalAuthorisation();
        if (!authorisation) {
            f.groupId.clear();
            f.groupName.clear();
            msgBox(kNoAdminRights, kAccounts, MsgIcon::Warning);
            return Choice::Refused;
        }
        DbConnection& conn = db();
        // The group is found by its name, and the lowest id wins if several match.
        const auto group = conn.firstRow(QStringLiteral("SELECT GROUPID, GROUPNAME, GROUPCLASSID FROM POS_USERGROUPS WHERE %1 ORDER BY GROUPID")
                                             .arg(conn.dialect().textEquals(QStringLiteral("GROUPNAME"))),
                                         {f.groupName});
        // An unknown name empties both group fields without a message; save then refuses the empty
        // id.
        if (!group) {
            f.groupId.clear();
            f.groupName.clear();
            return Choice::NotFound;
        }
        const int cls = group->value(2).toInt();
        // Copies id and name from the table, so the form ends up with the stored spelling of the
        // name.
        const auto take = [&] {
            f.groupId = QString::number(group->value(0).toInt());
            f.groupName = group->value(1).toString();
        };
        // Class 1 needs more than an authorisation: whoever gave it must belong to group 1.
        // Someone of group 2 can approve a class 3 group but not a class 1 group.
        if (cls == 1) {
            // Administrators' groups are handed out only by an administrator of group 1.
            if (kept || authorisation->groupId == 1) {
                take();
            } else if (authorisation->groupId > 1) {
                // Here the earlier group is put back, whereas a missing authorisation above
                // empties the fields.
                f.groupId = m_groupIdOnEntry;
                f.groupName = m_groupNameOnEntry;
                msgBox(QStringLiteral("User not an administrator"), kAccounts, MsgIcon::Warning);
                return Choice::Refused;
            }
        } else if (cls > 1) {
            take();
        }
        return Choice::Taken;
    } catch (const AppError& e) {
        showStandardError(e);
        return Choice::Refused;
    }
}

// Must run when focus enters the ranking box, because validateRanking measures the new value
// against this one. Text that is no number is remembered as 2, so the remembered value can be read
// as a number.
void UserAccounts::enterRanking(const UserAccountForm& f)
{
    m_rankingOnEntry = wholeNumber(f.ranking) ? f.ranking : QStringLiteral("2");
}

// Text that is no number is replaced by the remembered ranking without a message, and the result
// is NotFound.
UserAccounts::Choice UserAccounts::validateRanking(UserAccountForm& f)
{
    int value = 0;
    if (!wholeNumber(f.ranking, &value)) {
        f.ranking = m_rankingOnEntry;
        return Choice::NotFound;
    }
    // Only a lower number needs an administrator. With 3 on entry, typing 2 asks for
    // authorisation, while 3 or 4 is taken at once.
    if (value < m_rankingOnEntry.trimmed().toInt()) {
        if (!gates::unconditionalAuthorisation()) {
            f.ranking = m_rankingOnEntry;
            msgBox(kNoAdminRights, kAccounts, MsgIcon::Warning);
            return Choice::Refused;
        }
    }
    return Choice::Taken;
}

// Only the confirmation is emptied, so the password typed first stays. save compares the two again
// through acceptNewPassword.
bool UserAccounts::validateConfirmation(UserAccountForm& f)
{
    if (f.password == f.conPass) return true;
    msgBox(kAccountsNoTally, kAccountsError, MsgIcon::Warning);
    f.conPass.clear();
    return false;
}

// The checks run in a fixed order: passwords, group, ranking, names, then the operator's right to
// change the user. Nothing is written until they have passed, and the first refusal ends the save
// with the form still filled in.
UserAccounts::SaveOutcome UserAccounts::save(UserAccountForm& f)
{
    try {
        DbConnection& conn = db();
        const QString name = f.userName.trimmed();
        // An empty name is not looked up. It passes as a new user for now, and acceptUserNames
        // refuses it further down.
        const auto existing = name.isEmpty() ? std::optional<QSqlRecord>() : findUser(name);
        // Both password boxes left empty keep an existing user's password.
        const bool keepPassword = existing && f.password.isEmpty() && f.conPass.isEmpty();
        if (!acceptNewPassword(f.password, f.conPass, keepPassword)) return SaveOutcome::Refused;
        int groupId = 0;
        // Id 0 is refused outright; it is what loadUser leaves after a class refusal. The table is
        // asked only for a number other than 0.
        if (!wholeNumber(f.groupId, &groupId) || groupId == 0 || !groupById(conn, groupId)) {
            msgBox(QStringLiteral("Invalid user group. Select group"), kAccountsError, MsgIcon::Warning);
            return SaveOutcome::Refused;
        }
        int ranking = 2;
        // A ranking that is no number does not stop the save: it is set to 2, the user is told and
        // the work goes on.
        if (!wholeNumber(f.ranking, &ranking)) {
            f.ranking = QStringLiteral("2");
            ranking = 2;
            msgBox(QStringLiteral("Invalid user ranking. The ranking has been set to default"), kAccounts, MsgIcon::Warning);
        }
        if (!acceptUserNames(conn, f.userName, f.fullName, f.position)) return SaveOutcome::Refused;
        f.userName = name;
        // The right is checked on the row just read, because the name in the form need not be one
        // that loadUser has accepted.
        if (existing && guard(*existing) != Guard::Allowed) return SaveOutcome::Refused;

        const int operatorId = session().user.id;
        const QDate today = Clock::today();
        const QVariant expiry = newPasswordExpiry(branchSettings(conn).passwordExpiryDays, today);
        // Hashing is done before the transaction opens. The empty hash of a kept password is not
        // written, since that case uses the UPDATE without PASSWORD.
        const QString hash = keepPassword ? QString() : ScramblePassword(f.password);
        Transaction tx(conn);
        qint64 userId = 0;
        if (!existing) {
            userId = Counters::take(conn, QStringLiteral("NEXTUSERID"));
            // User ids must fit 16 bits: 32767 is the last one accepted, and 32768 throws before
            // any row is inserted. The catch below turns that into Failed.
            if (userId < 1 || userId > std::numeric_limits<int16_t>::max()) throw AppError::overflow();
            // Operator 1 on the fiscal printer, with no fiscal password: no
            // password is shared by default, the user sets one in the fiscal
            // user setup.
            conn.execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, POSITION, PASSWORD, SUPERVISOR, "
                                        "CREATEDBY, FISCALUSERID, FISCALPASSWORD, PASSWORDEXPIRY, TIMETRANS) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {userId, name, f.fullName, f.position, hash, f.supervisor ? 1 : 0, operatorId, QStringLiteral("1"),
                          QVariant(QMetaType::fromType<QString>()), expiry, today});
        } else {
            // An existing user keeps the id, and the updates below leave USERNAME alone, so saving
            // under another letter case does not change the stored spelling.
            userId = existing->value(QStringLiteral("USERID")).toLongLong();
            // Two statements are needed because a kept password must leave the PASSWORD column
            // out. The expiry is renewed in both.
            if (keepPassword)
                conn.execute(QStringLiteral("UPDATE SYSTEMUSERS SET FULLNAME = ?, POSITION = ?, SUPERVISOR = ?, CREATEDBY = ?, "
                                            "PASSWORDEXPIRY = ?, TIMETRANS = ? WHERE USERID = ?"),
                             {f.fullName, f.position, f.supervisor ? 1 : 0, operatorId, expiry, today, userId});
            else
                conn.execute(QStringLiteral("UPDATE SYSTEMUSERS SET FULLNAME = ?, POSITION = ?, PASSWORD = ?, SUPERVISOR = ?, "
                                            "CREATEDBY = ?, PASSWORDEXPIRY = ?, TIMETRANS = ? WHERE USERID = ?"),
                             {f.fullName, f.position, hash, f.supervisor ? 1 : 0, operatorId, expiry, today, userId});
        }
        // The update is tried first, and its row count tells whether an access row exists. It is
        // limited to this program, so the user's group and ranking in the other one stay as they
        // are.
        const int updated = conn.execute(
            QStringLiteral("UPDATE SYSTEMACCESS SET USERGROUPID = ?, USERRANKING = ?, CREATEDBY = ?, TIMETRANS = ? "
                           "WHERE USERID = ? AND SYSTEMID IN (SELECT SYSTEMID FROM SYSTEMS WHERE SYSTEMNAME = ?)"),
            {groupId, ranking, operatorId, today, userId, MainWindow::programSystemName()});
        // No row was changed for a new user, or for one known only to the other program, so the
        // access row is inserted.
        if (updated == 0) {
            const QVariant systemId =
                conn.scalar(QStringLiteral("SELECT SYSTEMID FROM SYSTEMS WHERE SYSTEMNAME = ?"), {MainWindow::programSystemName()});
            conn.execute(QStringLiteral("INSERT INTO SYSTEMACCESS (USERID, SYSTEMID, USERGROUPID, USERRANKING, CREATEDBY, TIMETRANS) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {userId, systemId.isValid() ? systemId.toInt() : 0, groupId, ranking, operatorId, today});
        }
        // Account and access row are committed together, and before the message box, so the
        // transaction is not held open while the box waits for an answer.
        tx.commit();
        msgBox(existing ? QStringLiteral("User details updated") : QStringLiteral("User Created"), QStringLiteral("User Records"),
               MsgIcon::Information);
        // The form is emptied only after success. The result below depends on `existing`, which
        // was read before the write, not on the form.
        clear(f);
        return existing ? SaveOutcome::Updated : SaveOutcome::Created;
    } catch (const AppError& e) {
        // Another workstation created the same name (in any case) meanwhile.
        if (isKeyConflict(e) && findUser(f.userName.trimmed())) {
            // A key conflict alone does not prove that the name is taken, so the name is looked up
            // again; other conflicts get the standard error box.
            msgBox(QStringLiteral("User name already exists"), kAccountsError, MsgIcon::Warning);
            return SaveOutcome::Refused;
        }
        showStandardError(e);
        return SaveOutcome::Failed;
    }
}

// Deactivates the account and keeps its row, so the user id stays in the table. False covers an
// unknown name, a refusal, a No to the question and an error.
bool UserAccounts::remove(UserAccountForm& f)
{
    try {
        const auto user = findUser(f.userName.trimmed());
        if (!user) return false;
        // The right is checked before the question, so an operator is not asked to confirm
        // something that would be refused.
        if (guard(*user) != Guard::Allowed) return false;
        const QString question = QStringLiteral("Are You Sure You Want To Delete ") +
                                 user->value(QStringLiteral("FULLNAME")).toString() + QStringLiteral("'s Record");
        if (!askYesNo(question, QStringLiteral("Delete User Account"), MsgIcon::Question)) return false;
        // CREATEDBY takes the operator who deactivated the account. The access rows are not
        // touched.
        db().execute(QStringLiteral("UPDATE SYSTEMUSERS SET PASSWORD = ?, DEACTIVATED = 1, CREATEDBY = ? WHERE USERID = ?"),
                     {kDeactivatedPassword, session().user.id, user->value(QStringLiteral("USERID"))});
        clear(f);
        return true;
    } catch (const AppError& e) {
        showStandardError(e);
        return false;
    }
}

// Assigning a fresh form resets every field, so a field added to the struct later is covered too.
// The ranking becomes empty here, not 2.
void UserAccounts::clear(UserAccountForm& f) { f = UserAccountForm{}; }

// The comparison comes first, so two different entries are reported as a mismatch even if both are
// too short.
bool acceptNewPassword(const QString& password, const QString& confirmation, bool keepStored)
{
    if (password != confirmation) {
        msgBox(kAccountsNoTally, kAccountsError, MsgIcon::Warning);
        return false;
    }
    // A kept password skips the length test, since both boxes are empty then and would fail it.
    // Otherwise four characters are refused and five pass.
    if (!keepStored && password.size() < kMinPasswordLength) {
        msgBox(QStringLiteral("The minimum password size is 5 characters."), kAccountsError, MsgIcon::Warning);
        return false;
    }
    return true;
}

bool acceptUserNames(DbConnection& db, const QString& userName, const QString& fullName, const QString& position)
{
    // A name of blanks alone is no name either (it is stored trimmed).
    const QString name = userName.trimmed();
    if (name.isEmpty()) {
        msgBox(QStringLiteral("Enter User name"), QStringLiteral("New User Error"), MsgIcon::Warning);
        return false;
    }
    // The user name is measured trimmed, as save stores it; full name and position are measured as
    // typed, because they are stored that way. An empty result means that all three passed,
    // otherwise it is the text to show.
    const QString problem = firstTextProblem(db, QStringLiteral("SYSTEMUSERS"),
                                             {{QStringLiteral("USERNAME"), QStringLiteral("User name"), name},
                                              {QStringLiteral("FULLNAME"), QStringLiteral("Full name"), fullName},
                                              {QStringLiteral("POSITION"), QStringLiteral("Position"), position}});
    if (!problem.isEmpty()) {
        msgBox(problem, kAccountsError, MsgIcon::Warning);
        return false;
    }
    return true;
}

// save gives a new user operator "1" and no fiscal password, and its updates leave both columns
// alone, so what is set here outlasts later edits of the account.
int setFiscalOperator(DbConnection& db, int userId, const QString& fiscalUserId, const QString& fiscalPassword)
{
    return db.execute(QStringLiteral("UPDATE SYSTEMUSERS SET FISCALUSERID = ?, FISCALPASSWORD = ? WHERE USERID = ?"),
                      {fiscalUserId, fiscalPassword, userId});
}

}  // namespace qm::security
