/*
 * Converts a previous version's database in a single transaction. The import file and password are
 * checked first, while nothing has been changed; then the lock is taken, the old users are merged
 * in memory and written, and the old tables dropped. Accounts and documents follow in a fixed
 * order, because later steps use the fiscal year and the account map that earlier ones leave
 * behind. A refusal is thrown as UpgradeRefused and a failure as AppError, and runUpgrade turns
 * both into message boxes.
 */
#include "exchange/upgrade.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "debtors/renumbering.h"
#include "debtors/fiscalyear.h"
#include "security/password.h"
#include "security/upgradeusers.h"
#include "transactions/documentrows.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace qm::exchange {

namespace {

const QString kUpgradeTitle = QStringLiteral("System Upgrade");
// The key of the lock that lets one upgrade run at a time on PostgreSQL.
constexpr qint64 kUpgradeLock = 0x516d5536;

struct OldUsers {
    QList<security::UpgradedUser> users;
    QList<security::UpgradedAccess> access;
};

// Reads by position: both SELECTs below must keep these six columns in this order. SUPERVISOR, the
// seventh column of the till's query, is left to the caller.
security::UpgradedUser readUser(const QSqlQuery& q)
{
    security::UpgradedUser u;
    u.userId = q.value(0).toInt();
    u.userName = q.value(1).toString();
    u.fullName = q.value(2).toString();
    u.position = q.value(3).toString();
    u.groupId = q.value(4).toInt();
    u.ranking = q.value(5).toInt();
    return u;
}

// The dispensing users, then the till users: a till user with the id and
// the name of a dispensing user is the same user (the dispensing side's
// name, group and ranking, the till's supervisor flag); each user has an
// access row for each side he came from.
OldUsers mergeOldUsers(DbConnection& db)
{
    OldUsers out;
    QHash<int, int> byId;  // user id -> index in out.users
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT USERID, USERNAME, FULLNAME, POSITION, GROUPID, USERRANKING FROM DISP_USERS ORDER BY USERID"));
        while (q.next()) {
            const security::UpgradedUser u = readUser(q);
            if (byId.contains(u.userId))
                throw AppError(AppError::InvalidArgument, QStringLiteral("DISP_USERS holds user id %1 twice").arg(u.userId));
            // The index is taken before the user is appended, so it is the place he is about to
            // get: 0 for the first.
            byId.insert(u.userId, int(out.users.size()));
            out.users << u;
            // Side 2 is dispensing and side 1, further down, the till. A user found in both tables
            // ends with two access rows, each with the group and ranking of its own side.
            out.access << security::UpgradedAccess{u.userId, 2, u.groupId, u.ranking};
        }
    }
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT USERID, USERNAME, FULLNAME, POSITION, GROUPID, USERRANKING, SUPERVISOR FROM POS_USERS ORDER BY USERID"));
    while (q.next()) {
        security::UpgradedUser u = readUser(q);
        u.supervisor = q.value(6).toInt() != 0;
        const auto it = byId.constFind(u.userId);
        if (it != byId.constEnd()) {
            security::UpgradedUser& known = out.users[*it];
            // The same id under two names would join two people into one, so the upgrade stops.
            // Case is ignored: "ANN" and "Ann" are one user.
            if (known.userName.compare(u.userName, Qt::CaseInsensitive) != 0)
                throw AppError(AppError::InvalidArgument, QStringLiteral("User id %1 is %2 on the dispensing side and %3 at the till")
                                                              .arg(u.userId)
                                                              .arg(known.userName, u.userName));
            known.supervisor = u.supervisor;
        } else {
            byId.insert(u.userId, int(out.users.size()));
            out.users << u;
        }
        out.access << security::UpgradedAccess{u.userId, 1, u.groupId, u.ranking};
    }
    return out;
}

// Picks the lowest id of ranking 1, else the lowest id of all; 0 means none found yet. With users
// 3 (ranking 2), 7 (ranking 1) and 5 (ranking 1) it returns 5; were none of ranking 1, it would
// return 3. An empty list gives 0, which the caller rules out beforehand.
int administratorOf(const QList<security::UpgradedUser>& users)
{
    int admin = 0;
    for (const auto& u : users)
        if (u.ranking == 1 && (admin == 0 || u.userId < admin)) admin = u.userId;
    if (admin != 0) return admin;
    for (const auto& u : users)
        if (admin == 0 || u.userId < admin) admin = u.userId;
    return admin;
}

// Must be called inside the transaction: both server locks belong to it and are released when it
// ends, by commit or rollback.
void takeUpgradeLock(DbConnection& db)
{
    switch (db.engine()) {
    case Engine::PostgreSQL: db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kUpgradeLock}).finish(); break;
    case Engine::SqlServer:
        db.exec(QStringLiteral("EXEC sp_getapplock @Resource = 'QM_UPGRADE', @LockMode = 'Exclusive', @LockOwner = 'Transaction'")).finish();
        break;
    case Engine::SQLite: break;  // the transaction holds the write lock from its start
    }
}

// Restores the connection's statement time-out however the run ends.
struct NoTimeLimit {
    DbConnection& db;
    explicit NoTimeLimit(DbConnection& d) : db(d) { db.setStatementTimeout(0); }
    ~NoTimeLimit()
    {
        // An exception leaving a destructor ends the program, so a failure to set the time-out
        // back is dropped here.
        try {
            db.setStatementTimeout(db.settings().timeoutSeconds);
        } catch (const AppError&) {
        }
    }
};

}  // namespace

bool isPreviousVersion(DbConnection& db) { return security::holdsPreviousVersionUsers(db); }

QStringList readUserImportLines(const QString& file)
{
    QFile f(file);
    if (!f.exists()) throw AppError::fileNotFound();
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw AppError::pathFileAccess();
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.trimmed().isEmpty()) lines << line;
    }
    return lines;
}

UpgradeReport upgradeToVersion6(DbConnection& db, const UpgradeInput& in)
{
    if (!isPreviousVersion(db)) throw UpgradeRefused{kAlreadyVersion6};
    // Blanks at either end do not count, as the password is also passed on trimmed: " abcd " has
    // four characters.
    if (in.adminPassword.trimmed().size() < security::kMinPasswordLength)
        throw UpgradeRefused{QStringLiteral("Type the administrator's new password (at least 5 characters)")};
    const QStringList importLines = in.importFile.trimmed().isEmpty() ? QStringList() : readUserImportLines(in.importFile);
    struct GroupLine {
        QString userName;
        int groupId;
    };
    QList<GroupLine> groups;
    for (int i = 0; i < importLines.size(); ++i) {
        const QStringList parts = importLines[i].split(QLatin1Char(','));
        bool ok = false;
        // "ANN, 3" gives ANN and 3. A line without exactly one comma never reaches toInt, so ok
        // stays false and the line is rejected, as is one with an empty name or a group that is
        // not a number.
        const int group = parts.size() == 2 ? parts[1].trimmed().toInt(&ok) : 0;
        if (!ok || parts[0].trimmed().isEmpty())
            throw AppError(AppError::InvalidArgument,
                           QStringLiteral("User import file: \"%1\" is not a user name and a group id").arg(importLines[i]));
        groups << GroupLine{parts[0].trimmed(), group};
    }

    // Declared before the transaction and therefore destroyed after it: the usual time-out returns
    // only once the commit or rollback is done.
    NoTimeLimit noLimit(db);
    UpgradeReport report;
    Transaction tx(db);
    takeUpgradeLock(db);
    // Checked again under the lock: a run that waited for another finds the
    // old tables gone.
    if (!isPreviousVersion(db)) throw UpgradeRefused{kAlreadyVersion6};
    if (in.fromLogin && db.exists(QStringLiteral("SELECT USERID FROM SYSTEMUSERS")))
        throw UpgradeRefused{QStringLiteral("The database has users: an administrator runs the upgrade from the menu")};

    const OldUsers old = mergeOldUsers(db);
    if (old.users.isEmpty()) throw UpgradeRefused{QStringLiteral("The previous version's user tables hold no users")};
    const int admin = administratorOf(old.users);
    for (const auto& u : old.users)
        if (u.userId == admin) report.administrator = u.userName;
    report.usersToReset =
        security::writeUpgradedUsers(db, old.users, old.access, in.operatorId, in.today, admin, in.adminPassword.trimmed());
    // The users were read into memory and written above, so the old tables can go. All three
    // engines can roll back a DROP TABLE, so a later error brings them back.
    db.ddl(QStringLiteral("DROP TABLE POS_USERS"));
    db.ddl(QStringLiteral("DROP TABLE DISP_USERS"));

    // The year and its periods must exist before stampDocumentPeriods gives the document rows
    // their periods.
    debtors::openUpgradeYear(db, in.today.year(), in.today);

    // The order matters: renumbering the accounts leaves the map that the documents are then
    // renumbered from, so the map can be dropped only after both. The id columns become whole
    // numbers last, when the old ids have been replaced.
    report.accounts = debtors::renumberAccountsForUpgrade(db, in.numericFirst);
    pos::renumberDocumentAccounts(db, debtors::kAccountMapTable);
    debtors::dropAccountMap(db);
    pos::stampDocumentPeriods(db);
    debtors::ensureIntegerAccountIds(db);
    pos::ensureIntegerDocumentAccountIds(db);

    // Waits until the users are written, since the lines find them by name. An unknown name throws
    // before the commit and so undoes the whole upgrade.
    for (const GroupLine& g : groups)
        if (!security::setUpgradedUserGroup(db, g.userName, g.groupId))
            throw AppError(AppError::InvalidArgument, QStringLiteral("User import file: there is no user \"%1\"").arg(g.userName));
    // Comes after the import lines, so the groups they set are already in place when access is
    // moved.
    security::moveGroupOneAccessToFour(db);
    tx.commit();
    return report;
}

// The messages come after upgradeToVersion6 has returned, so success is announced only once the
// commit is done. UpgradeRefused is not an AppError and needs its own catch; either way the caller
// gets an empty result, with the box already shown.
std::optional<UpgradeReport> runUpgrade(DbConnection& db, const UpgradeInput& in)
{
    try {
        UpgradeReport r = upgradeToVersion6(db, in);
        msgBox(QStringLiteral("System Upgrade Successfully completed. Enjoy version 6"), kUpgradeTitle, MsgIcon::Information);
        QString text = QStringLiteral("%1 logs in with the password typed for the upgrade.").arg(r.administrator);
        if (!r.usersToReset.isEmpty())
            text += QStringLiteral("\nThese users have no password they know: set a new one for each in the user accounts window:\n") +
                    r.usersToReset.join(QStringLiteral(", "));
        msgBox(text, kUpgradeTitle, MsgIcon::Information);
        return r;
    } catch (const UpgradeRefused& r) {
        msgBox(r.text, kUpgradeTitle, MsgIcon::Warning);
    } catch (const AppError& e) {
        showStandardError(e);
    }
    return std::nullopt;
}

}  // namespace qm::exchange
