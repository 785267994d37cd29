/*
 * Fills an empty user table with the demo people in a single transaction. The administrator is
 * written first through writeAdministrator, then come the two other groups, the users of
 * kDemoUsers with their access rows, and last the counters that give out the next ids.
 */
#include "security/demodata.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/workstation.h"
#include "security/firstadmin.h"
#include "security/password.h"

#include <iterator>

namespace qm::security {

namespace {

struct DemoUser {
    // Ids have to run on from 2 without a gap, because NEXTUSERID is worked out from the number of
    // entries.
    int id;
    const char* name;
    const char* fullName;
    const char* position;
    const char* password;
    bool supervisor;
    // One of the groups inserted below: 2 for supervisors, 3 for till operators.
    int groupId;
    int ranking;
};

// Ranking 1 authorises (and holds administrator rights); ranking 2 does not.
// The administrator, user 1 "admin" (password "admin"), is written as a new
// database's first administrator is.
const DemoUser kDemoUsers[] = {
    {2, "till", "Till Operator", "Cashier", "till1", false, 3, 2},
    {3, "super", "Shift Supervisor", "Supervisor", "super", true, 2, 1},
};

}  // namespace

void addDemoRows(DbConnection& db)
{
    // Any existing user ends the call, so running it again adds nothing.
    if (db.exists(QStringLiteral("SELECT 1 FROM SYSTEMUSERS"))) return;
    Transaction tx(db);
    const QDate today = Clock::today();
    // Far enough ahead that the login neither refuses these accounts nor reminds them to change
    // the password.
    const QDate farAhead = today.addYears(50);
    AdministratorAccount admin;
    admin.userName = QStringLiteral("admin");
    admin.fullName = QStringLiteral("Administrator");
    admin.passwordHash = ScramblePassword(QStringLiteral("admin"));
    admin.passwordExpiry = farAhead;
    admin.today = today;
    writeAdministrator(db, admin);
    db.execute(QStringLiteral("INSERT INTO POS_USERGROUPS (GROUPID, GROUPNAME, GROUPCLASSID, USERID, TIMETRANS) VALUES "
                              "(2, 'Supervisors', 2, 1, ?), (3, 'Till Operators', 3, 1, ?)"),
               {today, today});
    const QString addUser = QStringLiteral(
        "INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, POSITION, PASSWORD, SUPERVISOR, PASSWORDEXPIRY, DEACTIVATED, "
        "CREATEDBY, TIMETRANS, FISCALUSERID, GROUPID, USERRANKING) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 1, ?, ?, ?, ?)");
    const QString addAccess = QStringLiteral(
        "INSERT INTO SYSTEMACCESS (USERID, SYSTEMID, USERGROUPID, USERRANKING, CREATEDBY, TIMETRANS) VALUES (?, 1, ?, ?, 1, ?)");
    for (const DemoUser& u : kDemoUsers) {
        db.execute(addUser, {u.id, QString::fromLatin1(u.name), QString::fromLatin1(u.fullName), QString::fromLatin1(u.position),
                             ScramblePassword(QString::fromLatin1(u.password)), u.supervisor ? 1 : 0, farAhead, today,
                             QString::number(u.id), u.groupId, u.ranking});
        // Authorise::onOk reads the ranking from this row, not from the copy in SYSTEMUSERS.
        db.execute(addAccess, {u.id, u.groupId, u.ranking, today});
    }
    // User 1 and the others before the next.
    Counters::set(db, QStringLiteral("NEXTUSERID"), 1 + qint64(std::size(kDemoUsers)) + 1);
    // Groups 2 and 3 are taken above, so the next one must be at least 4.
    Counters::raiseTo(db, QStringLiteral("NEXTGROUPID"), 4);
    tx.commit();
}

}  // namespace qm::security
