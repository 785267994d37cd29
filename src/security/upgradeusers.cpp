/*
 * Writes the user tables during an upgrade and adjusts groups afterwards. writeUpgradedUsers
 * replaces the users and the two system rows in one transaction, adds access rows and returns the
 * names that still need a password. setUpgradedUserGroup and moveGroupOneAccessToFour change
 * groups in rows that exist already, so they have an effect only once those rows are written.
 */
#include "security/upgradeusers.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "security/password.h"

#include <sodium.h>

namespace qm::security {

namespace {

// A password nobody is told: 24 random letters and digits.
QString randomPassword()
{
    // The alphabet leaves out I, O, 0 and 1, which are easily confused. That makes 32 characters;
    // sizeof counts 33 with the closing zero byte, hence the minus one, and
    // randombytes_uniform(32) gives an index from 0 to 31.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < 24; ++i) out += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return out;
}

}  // namespace

bool holdsPreviousVersionUsers(DbConnection& db)
{
    return db.tableExists(QStringLiteral("DISP_USERS")) && db.tableExists(QStringLiteral("POS_USERS"));
}

QStringList writeUpgradedUsers(DbConnection& db, const QList<UpgradedUser>& users, const QList<UpgradedAccess>& access,
                               int createdBy, const QDate& today, int adminUserId, const QString& adminPassword)
{
    Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM SYSTEMUSERS"));
    db.execute(QStringLiteral("DELETE FROM SYSTEMS"));
    // The ids are fixed because the access rows refer to them: UpgradedAccess.systemId is 1 or 2.
    for (const auto& [id, name] : {std::pair{1, "QUILLOMART"}, std::pair{2, "CORVANTIX"}})
        db.execute(QStringLiteral("INSERT INTO SYSTEMS (SYSTEMID, SYSTEMNAME, USERID, TIMETRANS) VALUES (?, ?, ?, ?)"),
                   {id, QString::fromLatin1(name), createdBy, today});
    QStringList toReset;
    for (const UpgradedUser& u : users) {
        const bool admin = u.userId == adminUserId;
        // A random password gets yesterday as its expiry, so it has run out from the start. The
        // administrator's expiry is a null date instead. Column '1' is the fiscal operator number.
        db.execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, POSITION, PASSWORD, PASSWORDEXPIRY, "
                                  "SUPERVISOR, GROUPID, USERRANKING, FISCALUSERID, DEACTIVATED, CREATEDBY, TIMETRANS) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '1', 0, ?, ?)"),
                   {u.userId, u.userName, u.fullName, u.position, ScramblePassword(admin ? adminPassword : randomPassword()),
                    admin ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(today.addDays(-1)), u.supervisor ? 1 : 0,
                    u.groupId, u.ranking, createdBy, today});
        if (!admin) toReset << u.userName;
    }
    for (const UpgradedAccess& a : access)
        db.execute(QStringLiteral("INSERT INTO SYSTEMACCESS (SYSTEMID, USERID, USERGROUPID, USERRANKING, CREATEDBY, TIMETRANS) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {a.systemId, a.userId, a.groupId, a.ranking, createdBy, today});
    // A user added later takes a number none of these holds.
    Counters::liftPast(db, QStringLiteral("NEXTUSERID"), QStringLiteral("SYSTEMUSERS"), QStringLiteral("USERID"));
    // The commit comes after the counter is lifted, so the users and the next free number become
    // visible together.
    tx.commit();
    return toReset;
}

bool setUpgradedUserGroup(DbConnection& db, const QString& userName, int groupId)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT USERID FROM SYSTEMUSERS WHERE %1")
                                      .arg(db.dialect().textEquals(QStringLiteral("USERNAME"))),
                                  {userName});
    // An unknown name ends here, before a transaction is opened or a row changed.
    if (!id.isValid() || id.isNull()) return false;
    Transaction tx(db);
    db.execute(QStringLiteral("UPDATE SYSTEMUSERS SET GROUPID = ? WHERE USERID = ?"), {groupId, id});
    // There is no filter on SYSTEMID, so the user's group changes in both programs.
    db.execute(QStringLiteral("UPDATE SYSTEMACCESS SET USERGROUPID = ? WHERE USERID = ?"), {groupId, id});
    tx.commit();
    return true;
}

void moveGroupOneAccessToFour(DbConnection& db)
{
    // User 1 stays in group 1. A second run finds nothing left to move.
    db.execute(QStringLiteral("UPDATE SYSTEMACCESS SET USERGROUPID = 4 WHERE USERGROUPID = 1 AND USERID <> 1"));
}

}  // namespace qm::security
