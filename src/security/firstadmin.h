#pragma once
// A database with no user. It is one of three: a database of the previous
// version, whose users wait in its old user tables for the upgrade; a new
// database nobody has used yet (no user, and no row a user writes in the
// tables a shop fills: documents, ledger rows, debtors beyond the system
// account, suppliers, products, branches, user groups and access rows), which
// gets its first administrator from whoever starts the program on it; or a
// shop whose user table was emptied while its records stay, which is refused:
// nobody who reaches a till is handed administrator rights.
//
// The administrator's rows are the ones the demo shop's administrator has:
// user 1 (the built-in administrator), group 1 "Administrators" of class 1,
// and user 1's access row for this program in group 1 at ranking 1.

#include "core/windowref.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace qm {
class DbConnection;
}

namespace qm::security {

enum class EmptyUserTable {
    No,                        // the database has users
    AwaitsUpgrade,             // the previous version's user tables are there
    AwaitsFirstAdministrator,  // no user and no row a user wrote: a new database
    UsersRemoved,              // a shop's rows but no user: refused
};
// Why the user table is empty, when it is. Throws AppError.
EmptyUserTable emptyUserTable(DbConnection& db);

inline const QString kFirstAdministratorTitle = QStringLiteral("First Administrator");
// What the login tells a database of the previous version.
inline const QString kUpgradePending = QStringLiteral("The system is in the process of an upgrade to version 6");
// The refusal for a shop whose users were removed.
inline const QString kUsersRemoved = QStringLiteral(
    "This database holds a shop's records but no user accounts. Nobody can log in until the user accounts are restored "
    "(from a backup).");
// What the workstation that lost the race for the first administrator is told.
inline const QString kCreatedElsewhere = QStringLiteral("The first administrator has just been created on another workstation; log in.");

// The administrator's account as written.
struct AdministratorAccount {
    QString userName;
    QString fullName;
    QString position = QStringLiteral("Administrator");
    QString passwordHash;     // ScramblePassword's
    bool supervisor = true;
    QVariant passwordExpiry;  // a date, or null: never
    QDate today;
};
// Writes user 1 first (its key decides between two workstations making it
// at once: the later one fails with a key conflict), then group 1
// "Administrators" of class 1 and user 1's access row for this program in
// group 1 at ranking 1, each made by user 1 today. The user counter is left
// at 2 at least and the group counter past 1. Inside the caller's
// transaction; throws AppError.
void writeAdministrator(DbConnection& db, const AdministratorAccount& account);

// What the first administrator's window hands over.
struct FirstAdministratorForm {
    QString userName;
    QString fullName;
    QString password;
    QString confirmation;
};
enum class FirstAdministratorOutcome {
    Created,
    Refused,           // a rule of the user window refused it (its message shown)
    CreatedElsewhere,  // another workstation was first: nothing written here
    NotNew,            // the database is no longer a new one (its refusal shown)
    Failed,            // the standard error box was shown
};
// Checks the form by the user window's rules, then writes the administrator
// in one transaction, the password hashed and expiring as the branch's
// settings say (never, without a settings row).
FirstAdministratorOutcome createFirstAdministrator(DbConnection& db, const FirstAdministratorForm& form);

// The window that asks for the first administrator; it hands back the user
// name once the administrator was made.
struct FirstAdministratorCreated {
    QString userName;
};
inline constexpr WindowRef<FirstAdministratorCreated> kFirstAdministrator{"frmFirstAdministrator"};

}  // namespace qm::security
