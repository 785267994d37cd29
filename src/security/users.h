#pragma once
// Look-ups of users, programs and groups, and the menu permissions of a
// group on the main window. Names are matched exactly, without regard to
// case, with bound values: "%" and "_" are ordinary characters.

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <optional>

namespace qm::security {

// USERID of the user of that name; 0 when none (or on an error, after the
// standard error box).
int GetUserIdByName(const QString& userName);
// FULLNAME of the user; "" when none.
QString GetUserFullName(int userId);
// SYSTEMID of the program of that name; 0 when none.
int GetSystemId(const QString& systemName);
// The user's group for this program; 0 without an access row.
int GetUserGroupId(int userId);
// The class of the logged-in user's group (UserGroupId); 3 when it has no row.
int GetUserGroupClass();
// The class of any group; 3 when it has no row. Throws AppError.
int groupClass(int groupId);

// Disables every main-window control named by a system module, then enables
// and shows the ones granted to the group; the toolbar buttons follow their
// menu items; the branch switch is offered to the top class where the branch
// server file lies. Errors end it with the standard error box.
void ApplyMenuPermissions(int groupId);

// The SYSTEMUSERS row of the user of that name (exact match, any case).
// Throws AppError on a database error.
std::optional<QSqlRecord> findUser(const QString& userName);
bool isDeactivated(const QSqlRecord& user);

// The expiry date of a newly stored password: none when the days are below 1.
QVariant newPasswordExpiry(int expiryDays, const QDate& today);

}  // namespace qm::security
