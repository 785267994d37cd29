#pragma once
// The upgrade of a database of the previous version to version 6, in one
// transaction that stops at the first error (and then changes nothing):
// the old till and dispensing users merged into the user tables, the first
// fiscal year with its periods 1 to 13, the debtor accounts renumbered 1 to
// N with every row that names one following, each document row stamped
// with the accounting period of its date, the account ids made whole
// numbers, the groups of the user import file, and the access rows of group
// 1 moved to group 4. Each table changes through its owner's routine. One
// run at a time: a second run started meanwhile waits for the first and is
// then refused, as is any run on a database of version 6.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::exchange {

struct UpgradeInput {
    // "Change Numeric Acc First": the accounts are numbered in the text
    // order of their temporary ids (see debtors::renumberAccountsForUpgrade).
    bool numericFirst = false;
    // The user import file (empty: none). Each line that is not blank is a
    // user name and a group id, separated by a comma.
    QString importFile;
    // The new password of the administrator (the first user of ranking 1,
    // else the first user), who can then log in and set the others'.
    QString adminPassword;
    // Who runs it: the operator logged in, 0 at the login (no session yet).
    int operatorId = 0;
    // Opened from the login window: runs only while SYSTEMUSERS is empty.
    bool fromLogin = false;
    QDate today;
};

struct UpgradeReport {
    QString administrator;      // the user who got the password typed
    QStringList usersToReset;   // the users an administrator gives a password
    int accounts = 0;           // debtor accounts renumbered (the system account not counted)
};

// The refusal of a run that may not start (its text is the message shown).
struct UpgradeRefused {
    QString text;
};

inline const QString kAlreadyVersion6 = QStringLiteral("This database is already at version 6");

// Whether the database still has the previous version's user tables.
bool isPreviousVersion(DbConnection& db);

// The lines of the user import file that are not blank, as read. Throws
// AppError when it cannot be read.
QStringList readUserImportLines(const QString& file);

// The whole upgrade. Throws UpgradeRefused, or AppError after rolling back.
UpgradeReport upgradeToVersion6(DbConnection& db, const UpgradeInput& in);

// The Convert button: the upgrade and its messages (the refusal, the
// standard error box, or the closing message and the users to reset).
// The report when it ran; nothing is thrown.
std::optional<UpgradeReport> runUpgrade(DbConnection& db, const UpgradeInput& in);

}  // namespace qm::exchange
