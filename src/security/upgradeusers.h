#pragma once
// The user tables as the upgrade from the previous version writes them:
// SYSTEMUSERS and SYSTEMS made anew from the old till and dispensing users,
// their access rows, the groups of the user import file, and the access
// rows of group 1 moved to group 4. All inside the caller's transaction.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qm {
class DbConnection;
}

namespace qm::security {

// Whether the database still has the previous version's user tables, the
// till's and the dispensary's: it waits for the upgrade to version 6.
bool holdsPreviousVersionUsers(DbConnection& db);

// One user as the merge of the old tables leaves it.
struct UpgradedUser {
    int userId = 0;
    QString userName;
    QString fullName;
    QString position;
    int groupId = 0;
    int ranking = 0;
    bool supervisor = false;
};

// One access row: the user in one program of the family (1: this program,
// 2: the dispensing program).
struct UpgradedAccess {
    int userId = 0;
    int systemId = 0;
    int groupId = 0;
    int ranking = 0;
};

// The previous version's passwords cannot be carried over: every user gets
// a random password, stored hashed and already expired, so an administrator
// sets a new one in the user accounts window; the administrator named by
// `adminUserId` gets `adminPassword` instead (not expired), so somebody can
// log in after the upgrade. No fiscal password is given. Empties SYSTEMUSERS
// and SYSTEMS and writes both programs' rows, then adds the access rows
// (SYSTEMACCESS keeps its rows); the user counter is lifted past the ids. The names of the users left to reset, in
// id order.
QStringList writeUpgradedUsers(DbConnection& db, const QList<UpgradedUser>& users, const QList<UpgradedAccess>& access,
                               int createdBy, const QDate& today, int adminUserId, const QString& adminPassword);

// A line of the user import file: the user of that name (any case) is put
// in the group, in SYSTEMUSERS and in each of the user's access rows. False
// when there is no such user.
bool setUpgradedUserGroup(DbConnection& db, const QString& userName, int groupId);

// Every access row of group 1 moves to group 4, except user 1's.
void moveGroupOneAccessToFour(DbConnection& db);

}  // namespace qm::security
