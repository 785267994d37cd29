/*
 * Carries out the look-up, save and delete steps of the group, module and permission windows. For
 * groups and modules the look-up puts the row's id in the form, and the later step acts on that
 * id: an id not in the table means an insert on save and a not-found message on delete. Lower
 * class numbers carry more rights, so the operator's class is the floor for the groups listed and
 * the classes saved. Permissions are loaded by group name but saved by group id, writing just the
 * differences. Saves and deletes show an AppError themselves; look-ups and lists pass it on.
 */
#include "security/groupadmin.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "core/textcheck.h"
#include "security/access.h"

#include <algorithm>
#include <limits>

namespace qm::security {

namespace {

const QString kGroupError = QStringLiteral("Group Error");
const QString kGroupsTitle = QStringLiteral("Groups");
const QString kModuleError = QStringLiteral("Module Error");
const QString kModulesTitle = QStringLiteral("Modules");
const QString kPermissionsTitle = QStringLiteral("User Permissions");

// The lengths of the GROUPNAME and MODULENAME columns; the second serves MENUNAME as well, which
// is equally long.
constexpr int kGroupNameLength = 20;
constexpr int kModuleNameLength = 50;

// A whole number that fits the 16-bit columns.
bool smallWhole(const QString& text, int* value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    // Empty text and "2.5" fail the conversion, "40000" converts but is above 32767, and "-5"
    // passes, so callers check the lower bound themselves. On failure *value is left as it was.
    if (!ok || v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) return false;
    *value = v;
    return true;
}

// The name must be the first column of the query; a null name comes back as an empty string.
QStringList names(const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q = db().exec(sql, binds);
    QStringList list;
    while (q.next()) list << q.value(0).toString();
    return list;
}

// The query must select the id first and the name second, as they are read by position.
QList<ModuleRow> moduleRows(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = db().exec(sql, binds);
    QList<ModuleRow> rows;
    while (q.next()) rows.append({q.value(0).toInt(), q.value(1).toString()});
    return rows;
}

}  // namespace

// ---- User groups ------------------------------------------------------------

QStringList UserGroups::groupNames(int operatorClass)
{
    // An operator of class 2 sees groups of class 2 and 3 but not of class 1. A group with a null
    // class fails the comparison and is not listed.
    return names(QStringLiteral("SELECT GROUPNAME FROM POS_USERGROUPS WHERE GROUPCLASSID >= ? ORDER BY GROUPNAME, GROUPID"),
                 {operatorClass});
}

void UserGroups::lookUp(GroupForm& f)
{
    if (f.name.isEmpty()) return;
    DbConnection& conn = db();
    // The index on group names is not a unique one, so several groups may share a name; the order
    // makes the lowest id win each time.
    const auto row = conn.firstRow(QStringLiteral("SELECT GROUPID, GROUPCLASSID FROM POS_USERGROUPS WHERE %1 ORDER BY GROUPID")
                                       .arg(conn.dialect().textEquals(QStringLiteral("GROUPNAME"))),
                                   {f.name});
    if (!row) {
        // The id "0" makes the save insert a new group, and the class "0" is below the lowest
        // allowed, so a class has to be chosen before that save succeeds.
        f.id = QStringLiteral("0");
        f.classText = QStringLiteral("0");
        return;
    }
    f.id = QString::number(row->value(0).toInt());
    // A null class gives an empty box, which the save refuses until a class is typed;
    // UserPermissions reads the same null as class 3.
    f.classText = row->value(1).isNull() ? QString() : QString::number(row->value(1).toInt());
}

void UserGroups::correctClass(GroupForm& f, int operatorClass)
{
    int cls = 0;
    // A class that is no whole number stays as typed: the save refuses it
    // with its message rather than saving a class nobody chose.
    if (!smallWhole(f.classText, &cls)) return;
    // The floor is 1 even for an operator of class 0. With an operator of class 2, a typed 1
    // becomes 2 and a typed 3 stays.
    const int lowest = std::max(1, operatorClass);
    if (cls < lowest) f.classText = QString::number(lowest);
}

int UserGroups::NextGroupId(DbConnection& conn)
{
    // Ids in the table that the counter has not seen (groups added by the
    // upgrade) lift it first; the counter never goes back after a delete.
    Counters::liftPast(conn, QStringLiteral("NEXTGROUPID"), QStringLiteral("POS_USERGROUPS"), QStringLiteral("GROUPID"));
    const qint64 id = Counters::take(conn, QStringLiteral("NEXTGROUPID"));
    // GROUPID is a 16-bit column, so a counter past 32767 stops here; save catches the error,
    // shows it and returns Failed.
    if (id < 1 || id > std::numeric_limits<int16_t>::max()) throw AppError::overflow();
    return int(id);
}

// Checks the form, then updates the group whose id it holds or inserts a new one. The checks come
// before the transaction, so a refusal has written nothing, and the form is cleared only after the
// commit, so a failed save keeps what was typed.
UserGroups::SaveOutcome UserGroups::save(GroupForm& f, int operatorClass)
{
    try {
        if (f.name.isEmpty()) {
            msgBox(QStringLiteral("Enter Group Name"), kGroupError, MsgIcon::Warning);
            return SaveOutcome::Refused;
        }
        int cls = 0;
        if (!smallWhole(f.classText, &cls)) {
            msgBox(QStringLiteral("Invalid class. Enter numeric values."), kGroupError, MsgIcon::Warning);
            return SaveOutcome::FocusClass;
        }
        // A group never gets more rights than the operator's own group.
        const int lowest = std::max(1, operatorClass);
        if (cls < lowest) {
            msgBox(QStringLiteral("Invalid class. The class cannot be below %1.").arg(lowest), kGroupError, MsgIcon::Warning);
            // The box is corrected but nothing is saved yet: the operator sees the new class and
            // has to save again.
            f.classText = QString::number(lowest);
            return SaveOutcome::FocusClass;
        }
        // The name is cut to the column's length; control characters are refused.
        if (const QString problem = textProblem(QStringLiteral("Group Name"), f.name, 0); !problem.isEmpty()) {
            msgBox(problem, kGroupError, MsgIcon::Warning);
            return SaveOutcome::Refused;
        }
        DbConnection& conn = db();
        const QString name = f.name.left(kGroupNameLength);
        const QDate today = Clock::today();
        Transaction tx(conn);
        int id = 0;
        // An id of 0 or one that is no number skips the query. A group deleted elsewhere since the
        // look-up is not found either, and is then inserted under a new id rather than its old
        // one.
        const bool found = smallWhole(f.id, &id) && id != 0 &&
                           conn.exists(QStringLiteral("SELECT GROUPID FROM POS_USERGROUPS WHERE GROUPID = ?"), {id});
        if (found) {
            conn.execute(QStringLiteral("UPDATE POS_USERGROUPS SET GROUPNAME = ?, GROUPCLASSID = ?, USERID = ?, TIMETRANS = ? WHERE GROUPID = ?"),
                         {name, cls, session().user.id, today, id});
        } else {
            // Taken in the same transaction as the insert, as NextGroupId requires of its caller.
            id = NextGroupId(conn);
            conn.execute(QStringLiteral("INSERT INTO POS_USERGROUPS (GROUPID, GROUPNAME, GROUPCLASSID, USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?)"),
                         {id, name, cls, session().user.id, today});
        }
        tx.commit();
        clear(f);
        return SaveOutcome::Saved;
    } catch (const AppError& e) {
        showStandardError(e);
        return SaveOutcome::Failed;
    }
}

bool UserGroups::remove(GroupForm& f)
{
    // An empty id means no look-up has been made yet, so there is nothing to delete and no
    // message. After clear the id is "0", which goes on to the question and the not-found message.
    if (f.id.isEmpty()) return false;
    try {
        DbConnection& conn = db();
        int id = 0;
        const bool numeric = smallWhole(f.id, &id);
        // Only access rows for this program block the delete; rows that place users in the group
        // for another program of the shared database do not count.
        if (numeric && id != 0 && conn.exists(QStringLiteral("SELECT USERID FROM SYSTEMACCESS WHERE USERGROUPID = ? AND SYSTEMID IN "
                                                  "(SELECT SYSTEMID FROM SYSTEMS WHERE SYSTEMNAME = ?)"),
                                   {id, MainWindow::programSystemName()})) {
            msgBox(QStringLiteral("This User Group cannot be deleted: users belong to it"), kGroupsTitle, MsgIcon::Warning);
            return false;
        }
        if (!askYesNo(QStringLiteral("Are you sure you want to delete this User Group"), kGroupsTitle, MsgIcon::Question)) return false;
        // Checked after the question, since the group may have been deleted elsewhere while the
        // box was open. Text that is no number ends here too.
        if (!numeric || !conn.exists(QStringLiteral("SELECT GROUPID FROM POS_USERGROUPS WHERE GROUPID = ?"), {id})) {
            msgBox(QStringLiteral("Group Not Found"), kGroupsTitle, MsgIcon::Information);
            clear(f);
            return false;
        }
        Transaction tx(conn);
        // The grants go in the same transaction as the group, so a failure between the two deletes
        // cannot leave a group stripped of its permissions.
        conn.execute(QStringLiteral("DELETE FROM POS_USERPERMISSIONS WHERE GROUPID = ?"), {id});
        conn.execute(QStringLiteral("DELETE FROM POS_USERGROUPS WHERE GROUPID = ?"), {id});
        tx.commit();
        clear(f);
        return true;
    } catch (const AppError& e) {
        showStandardError(e);
        return false;
    }
}

void UserGroups::clear(GroupForm& f)
{
    f.id = QStringLiteral("0");
    f.classText = QStringLiteral("0");
    f.name.clear();
}

// ---- System modules ---------------------------------------------------------

QStringList SystemModules::moduleNames()
{
    // Unlike the groups, modules are listed whatever the operator's class.
    return names(QStringLiteral("SELECT MODULENAME FROM POS_SYSTEMMODULES ORDER BY MODULENAME, MODULEID"));
}

void SystemModules::lookUp(ModuleForm& f)
{
    if (f.name.isEmpty()) return;
    DbConnection& conn = db();
    const auto row = conn.firstRow(QStringLiteral("SELECT MODULEID, MENUNAME FROM POS_SYSTEMMODULES WHERE %1 ORDER BY MODULEID")
                                       .arg(conn.dialect().textEquals(QStringLiteral("MODULENAME"))),
                                   {f.name});
    if (!row) {
        f.id = QStringLiteral("0");
        // The menu name is emptied as well, or that of the module looked up before would be saved
        // with the new name.
        f.menuName.clear();
        return;
    }
    f.id = QString::number(row->value(0).toInt());
    f.menuName = row->value(1).toString();
}

SystemModules::SaveOutcome SystemModules::save(ModuleForm& f)
{
    try {
        if (f.name.isEmpty()) {
            msgBox(QStringLiteral("Enter Module Name"), kModuleError, MsgIcon::Warning);
            return SaveOutcome::Refused;
        }
        if (f.menuName.isEmpty()) {
            msgBox(QStringLiteral("Enter the associated menu name"), kModuleError, MsgIcon::Warning);
            return SaveOutcome::Refused;
        }
        for (const auto& [label, value] : {std::pair{QStringLiteral("Module Name"), f.name}, std::pair{QStringLiteral("Menu Name"), f.menuName}}) {
            if (const QString problem = textProblem(label, value, 0); !problem.isEmpty()) {
                msgBox(problem, kModuleError, MsgIcon::Warning);
                return SaveOutcome::Refused;
            }
        }
        DbConnection& conn = db();
        const QString name = f.name.left(kModuleNameLength);
        const QString menu = f.menuName.left(kModuleNameLength);
        const QDate today = Clock::today();
        int id = 0;
        bool ok = false;
        // MODULEID is a full integer column, so the id is not held to the 16-bit range that
        // smallWhole sets for groups.
        id = f.id.trimmed().toInt(&ok);
        // The count of rows updated decides: 0, whether for a new module or for one deleted since
        // the look-up, leads to the insert, where the database assigns the id.
        const int updated =
            ok && id != 0
                ? conn.execute(QStringLiteral("UPDATE POS_SYSTEMMODULES SET MODULENAME = ?, MENUNAME = ?, USERID = ?, TIMETRANS = ? WHERE MODULEID = ?"),
                               {name, menu, session().user.id, today, id})
                : 0;
        if (updated == 0)
            conn.execute(QStringLiteral("INSERT INTO POS_SYSTEMMODULES (MODULENAME, MENUNAME, USERID, TIMETRANS) VALUES (?, ?, ?, ?)"),
                         {name, menu, session().user.id, today});
        clear(f);
        return SaveOutcome::Saved;
    } catch (const AppError& e) {
        showStandardError(e);
        return SaveOutcome::Failed;
    }
}

bool SystemModules::remove(ModuleForm& f)
{
    if (f.id.isEmpty()) return false;
    try {
        if (!askYesNo(QStringLiteral("Are you sure you want to delete this Module"), kModulesTitle, MsgIcon::Question)) return false;
        bool ok = false;
        const int id = f.id.trimmed().toInt(&ok);
        // Text that is no number counts as no row deleted and gives the same message as a module
        // already gone. The form is cleared in both cases.
        const int deleted = ok ? db().execute(QStringLiteral("DELETE FROM POS_SYSTEMMODULES WHERE MODULEID = ?"), {id}) : 0;
        if (deleted == 0) msgBox(QStringLiteral("Module Not Found"), kModulesTitle, MsgIcon::Information);
        clear(f);
        return deleted > 0;
    } catch (const AppError& e) {
        showStandardError(e);
        return false;
    }
}

void SystemModules::clear(ModuleForm& f)
{
    f.id = QStringLiteral("0");
    f.name.clear();
    f.menuName.clear();
}

// ---- Group permissions ------------------------------------------------------

QStringList UserPermissions::groupNames(int operatorClass) { return UserGroups::groupNames(operatorClass); }

GroupGrants UserPermissions::load(const QString& groupName, int operatorClass)
{
    DbConnection& conn = db();
    GroupGrants r;
    const auto row = conn.firstRow(QStringLiteral("SELECT GROUPID, GROUPCLASSID FROM POS_USERGROUPS WHERE %1 ORDER BY GROUPID")
                                       .arg(conn.dialect().textEquals(QStringLiteral("GROUPNAME"))),
                                   {groupName});
    if (row) {
        r.groupId = row->value(0).toInt();
        // A group without a class is treated as class 3, here and in save, so both judge its
        // modules alike.
        r.groupClass = row->value(1).isNull() ? 3 : row->value(1).toInt();
    }
    // FRIENDINDEX must reach both classes: a module at 2 is offered by an operator of class 1 to a
    // group of class 2, but not to one of class 3. A null FRIENDINDEX fails the test. For an
    // unknown name the query runs with group 0 and class 3.
    r.available = moduleRows(QStringLiteral("SELECT MODULEID, MODULENAME FROM POS_SYSTEMMODULES WHERE MODULEID NOT IN "
                                            "(SELECT MODULEID FROM POS_USERPERMISSIONS WHERE GROUPID = ?) "
                                            "AND FRIENDINDEX >= ? AND FRIENDINDEX >= ? ORDER BY MODULENAME, MODULEID"),
                             {r.groupId, operatorClass, r.groupClass});
    // Not filtered by class, so a grant beyond the present limits still shows and can be taken
    // away.
    r.granted = moduleRows(QStringLiteral("SELECT MODULEID, MODULENAME FROM POS_SYSTEMMODULES WHERE MODULEID IN "
                                          "(SELECT MODULEID FROM POS_USERPERMISSIONS WHERE GROUPID = ?) ORDER BY MODULENAME, MODULEID"),
                           {r.groupId});
    return r;
}

bool UserPermissions::save(int groupId, const QList<int>& notGranted, const QList<int>& granted, int operatorClass)
{
    try {
        DbConnection& conn = db();
        // Group 0 is what load returns for an unknown name, so it is refused without a query.
        const auto group = groupId == 0 ? std::optional<QSqlRecord>()
                                        : conn.firstRow(QStringLiteral("SELECT GROUPCLASSID FROM POS_USERGROUPS WHERE GROUPID = ?"), {groupId});
        if (!group) {
            msgBox(QStringLiteral("Group Not Found"), kPermissionsTitle, MsgIcon::Warning);
            return false;
        }
        const int groupClass = group->value(0).isNull() ? 3 : group->value(0).toInt();
        auto holds = [&](int moduleId) {
            return conn.exists(QStringLiteral("SELECT 1 FROM POS_USERPERMISSIONS WHERE GROUPID = ? AND MODULEID = ?"), {groupId, moduleId});
        };
        // Only what the group and the operator may hold is granted.
        auto mayHold = [&](int moduleId) {
            // The same test as in load, repeated because the lists come from the caller. A module
            // that fails it is left out without a message.
            return conn.exists(QStringLiteral("SELECT 1 FROM POS_SYSTEMMODULES WHERE MODULEID = ? AND FRIENDINDEX >= ? AND FRIENDINDEX >= ?"),
                               {moduleId, operatorClass, groupClass});
        };
        // Reduces the lists to real changes. If the group holds 4 and 5, with 4 and 6 not granted
        // and 5 and 7 granted, then 4 is removed, 7 is added if it may be held, and 5 and 6 are
        // left alone.
        QList<int> toRemove, toGrant;
        for (int moduleId : notGranted)
            if (holds(moduleId)) toRemove << moduleId;
        for (int moduleId : granted)
            if (!holds(moduleId) && mayHold(moduleId)) toGrant << moduleId;
        // Nothing to take away and nothing new to give: say so, ask for no
        // authorisation and write nothing.
        if (toRemove.isEmpty() && toGrant.isEmpty()) {
            msgBox(QStringLiteral("There are no permission changes to save"), kPermissionsTitle, MsgIcon::Information);
            return false;
        }
        // Asked before the transaction opens, so none is held while the dialog waits; a refusal
        // leaves the grants as they were.
        if (!gates::unconditionalAuthorisation()) return false;
        Transaction tx(conn);
        for (int moduleId : toRemove)
            conn.execute(QStringLiteral("DELETE FROM POS_USERPERMISSIONS WHERE GROUPID = ? AND MODULEID = ?"), {groupId, moduleId});
        for (int moduleId : toGrant)
            if (!holds(moduleId))  // another workstation may have granted it while the dialog was open
                conn.execute(QStringLiteral("INSERT INTO POS_USERPERMISSIONS (GROUPID, MODULEID, USERID) VALUES (?, ?, ?)"),
                             {groupId, moduleId, session().user.id});
        tx.commit();
        msgBox(QStringLiteral("User permissions updated successfully"), kPermissionsTitle, MsgIcon::Information);
        return true;
    } catch (const AppError& e) {
        showStandardError(e);
        return false;
    }
}

}  // namespace qm::security
