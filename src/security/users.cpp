/*
 * Reads users, programs and groups from the database and turns a group's stored permissions into
 * enabled and visible controls on the main window. The Get functions and ApplyMenuPermissions
 * catch AppError themselves and show the standard error box, while findUser and groupClass let it
 * pass to their caller. ApplyMenuPermissions works in layers over the same controls, first
 * switching off, then granting, then copying menu states to the toolbar, so the order of its steps
 * decides the result.
 */
#include "security/users.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QFile>

namespace qm::security {

namespace {

// Each pair is a toolbar control followed by the control whose enabled state it copies in
// ApplyMenuPermissions.
const char* const kToolbarPairs[][2] = {
    {"cmdToolSales", "cmdSales"}, {"cmdToolReceiveStock", "cmdReceive"}, {"cmdToolProducts", "menuProducts"}};

}  // namespace

std::optional<QSqlRecord> findUser(const QString& userName)
{
    DbConnection& conn = db();
    // The order by USERID makes the choice repeatable: if several rows match the name, the lowest
    // USERID wins.
    return conn.firstRow(QStringLiteral("SELECT * FROM SYSTEMUSERS WHERE %1 ORDER BY USERID").arg(conn.dialect().textEquals(QStringLiteral("USERNAME"))),
                         {userName});
}

bool isDeactivated(const QSqlRecord& user) { return yesNo(user.value(QStringLiteral("DEACTIVATED"))); }

int GetUserIdByName(const QString& userName)
{
    try {
        const auto row = findUser(userName);
        return row ? row->value(QStringLiteral("USERID")).toInt() : 0;
    } catch (const AppError& e) {
        showStandardError(e);
        return 0;
    }
}

QString GetUserFullName(int userId)
{
    try {
        const auto row = db().firstRow(QStringLiteral("SELECT FULLNAME FROM SYSTEMUSERS WHERE USERID = ?"), {userId});
        return row ? row->value(0).toString() : QString();
    } catch (const AppError& e) {
        showStandardError(e);
        return {};
    }
}

int GetSystemId(const QString& systemName)
{
    try {
        const QVariant v = db().scalar(QStringLiteral("SELECT SYSTEMID FROM SYSTEMS WHERE SYSTEMNAME = ?"), {systemName});
        return v.isValid() ? v.toInt() : 0;
    } catch (const AppError& e) {
        showStandardError(e);
        return 0;
    }
}

int GetUserGroupId(int userId)
{
    try {
        const QVariant v = db().scalar(
            QStringLiteral("SELECT USERGROUPID FROM SYSTEMACCESS WHERE USERID = ? AND SYSTEMID IN "
                           "(SELECT SYSTEMID FROM SYSTEMS WHERE SYSTEMNAME = ?)"),
            {userId, MainWindow::programSystemName()});
        return v.isValid() ? v.toInt() : 0;
    } catch (const AppError& e) {
        showStandardError(e);
        return 0;
    }
}

int groupClass(int groupId)
{
    const auto row = db().firstRow(QStringLiteral("SELECT GROUPCLASSID FROM POS_USERGROUPS WHERE GROUPID = ?"), {groupId});
    // A missing row and a null class are different cases: the first gives 3, the second throws,
    // which GetUserGroupClass turns into an error box and 3.
    if (!row) return 3;
    const QVariant v = row->value(0);
    if (v.isNull()) throw AppError::invalidUseOfNull();
    return v.toInt();
}

int GetUserGroupClass()
{
    try {
        return groupClass(session().user.groupId);
    } catch (const AppError& e) {
        showStandardError(e);
        return 3;
    }
}

void ApplyMenuPermissions(int groupId)
{
    try {
        // Read before any control is touched, so an error here leaves the menus as they were.
        const int cls = groupClass(groupId);
        MainWindowControls* w = mainWindow();  // loads the main window on first use
        if (!w) return;
        DbConnection& conn = db();
        // This pass clears the enabled state and leaves visibility alone; a control shown for an
        // earlier group stays visible but disabled.
        QSqlQuery all = conn.exec(QStringLiteral("SELECT MENUNAME FROM POS_SYSTEMMODULES ORDER BY MODULEID"));
        while (all.next()) w->setControlEnabled(all.value(0).toString(), false);
        QSqlQuery granted = conn.exec(
            QStringLiteral("SELECT MENUNAME FROM POS_SYSTEMMODULES WHERE MODULEID IN "
                           "(SELECT MODULEID FROM POS_USERPERMISSIONS WHERE GROUPID = ?) ORDER BY MODULEID"),
            {groupId});
        while (granted.next()) {
            const QString name = granted.value(0).toString();
            w->setControlEnabled(name, true);
            w->setControlVisible(name, true);
        }
        // Has to follow the grants, because it reads the enabled state they have just set.
        for (const auto& pair : kToolbarPairs)
            w->setControlEnabled(QLatin1String(pair[0]), w->isControlEnabled(QLatin1String(pair[1])));
        if (cls == 1 && QFile::exists(Workstation::path(QStringLiteral("BranchServerSetup.ini")))) {
            w->setControlEnabled(QStringLiteral("mnuUserBranch"), true);
            w->setControlVisible(QStringLiteral("mnuUserBranch"), true);
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

QVariant newPasswordExpiry(int expiryDays, const QDate& today)
{
    // Returns a null that still has the date type. With 30 days, 1 March gives 31 March; with 0
    // days there is no expiry.
    if (expiryDays < 1) return QVariant(QMetaType::fromType<QDate>());
    return today.addDays(expiryDays);
}

}  // namespace qm::security
