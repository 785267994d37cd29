/*
 * Finds out why a database has no users and, when it is a new one, gives it user 1 with a group
 * and an access row. createFirstAdministrator checks the form and hashes the password first, then
 * opens its transaction and calls emptyUserTable inside it, so that a change made since the window
 * opened is noticed. Only the answer AwaitsFirstAdministrator leads on to writeAdministrator. An
 * AppError on the way becomes an outcome with a message in createFirstAdministrator; the other two
 * functions leave it to their caller.
 */
#include "security/firstadmin.h"

#include "core/branchsettings.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "security/password.h"
#include "security/upgradeusers.h"
#include "security/useraccounts.h"
#include "security/users.h"

namespace qm::security {

namespace {

const QString kAdministrators = QStringLiteral("Administrators");
const QString kLoginError = QStringLiteral("Login Error");

// One row is enough, and a deactivated user counts too, so a shop with every account deactivated
// still has users.
bool hasUsers(DbConnection& db) { return db.exists(QStringLiteral("SELECT USERID FROM SYSTEMUSERS")); }

// The tables a shop fills, each with the rows a database is delivered with
// left out (the debtors' system account 1, the system products 1 to 10): a row there was written by a
// user, so the database is a shop's and no longer a new one. A table not
// installed yet holds nothing.
struct ShopTable {
    const char* table;
    // Appended as it stands after the table's name, so a condition needs its leading space; with
    // the empty default any row counts. Debtor 1 alone does not mark a shop, debtor 2 does.
    const char* userRows = "";  // the condition that leaves the delivered rows out
};
constexpr ShopTable kShopTables[] = {
    {"TRANSACTIONS"},   {"ACC_GLTRANSACTIONS"}, {"ACC_JOURNALS"},   {"ACC_ACCOUNTNAMES"}, {"DEBTORS", " WHERE ACCOUNTID <> 1"},
    {"SUPPLIERS"},      {"PRODUCTS", " WHERE PRODUCTCODE > 10"},    {"BRANCHES"},         {"POS_USERGROUPS"},
    {"SYSTEMACCESS"},
};

bool holdsShopRows(DbConnection& db)
{
    for (const ShopTable& t : kShopTables)
        if (const QString table = QLatin1String(t.table);
            db.tableExists(table) && db.exists(QStringLiteral("SELECT 1 FROM ") + table + QLatin1String(t.userRows)))
            return true;
    return false;
}

}  // namespace

EmptyUserTable emptyUserTable(DbConnection& db)
{
    if (hasUsers(db)) return EmptyUserTable::No;
    // Asked before the shop's rows: a previous version's database may hold those too and would
    // then be refused as one whose users were removed.
    if (holdsPreviousVersionUsers(db)) return EmptyUserTable::AwaitsUpgrade;
    if (holdsShopRows(db)) return EmptyUserTable::UsersRemoved;
    return EmptyUserTable::AwaitsFirstAdministrator;
}

void writeAdministrator(DbConnection& db, const AdministratorAccount& a)
{
    Transaction tx(db);
    db.execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, POSITION, PASSWORD, SUPERVISOR, PASSWORDEXPIRY, "
                              "DEACTIVATED, CREATEDBY, TIMETRANS, FISCALUSERID, GROUPID, USERRANKING) "
                              "VALUES (1, ?, ?, ?, ?, ?, ?, 0, 1, ?, '1', 1, 1)"),
               {a.userName, a.fullName, a.position, a.passwordHash, a.supervisor ? 1 : 0, a.passwordExpiry, a.today});
    db.execute(QStringLiteral("INSERT INTO POS_USERGROUPS (GROUPID, GROUPNAME, GROUPCLASSID, USERID, TIMETRANS) VALUES (1, ?, 1, 1, ?)"),
               {kAdministrators, a.today});
    // Without a row for this program, or with a null id, the access row is written for system 1.
    const QVariant systemId =
        db.scalar(QStringLiteral("SELECT SYSTEMID FROM SYSTEMS WHERE SYSTEMNAME = ?"), {MainWindow::programSystemName()});
    db.execute(QStringLiteral("INSERT INTO SYSTEMACCESS (USERID, SYSTEMID, USERGROUPID, USERRANKING, CREATEDBY, TIMETRANS) "
                              "VALUES (1, ?, 1, 1, 1, ?)"),
               {systemId.isValid() && !systemId.isNull() ? systemId.toInt() : 1, a.today});
    // Id 1 was written above without drawing on the counters, so they must not hand it out again.
    Counters::raiseTo(db, QStringLiteral("NEXTUSERID"), 2);
    Counters::raiseTo(db, QStringLiteral("NEXTGROUPID"), 2);
    tx.commit();
}

FirstAdministratorOutcome createFirstAdministrator(DbConnection& db, const FirstAdministratorForm& form)
{
    try {
        // In the user window's order: the password, then the names.
        if (!acceptNewPassword(form.password, form.confirmation)) return FirstAdministratorOutcome::Refused;
        if (!acceptUserNames(db, form.userName, form.fullName, QString())) return FirstAdministratorOutcome::Refused;
        AdministratorAccount account;
        account.userName = form.userName.trimmed();
        account.fullName = form.fullName;
        account.today = Clock::today();
        account.passwordExpiry = newPasswordExpiry(branchSettings(db).passwordExpiryDays, account.today);
        // Hashing is slow by design; done before the transaction opens, it does not lengthen it.
        account.passwordHash = ScramblePassword(form.password);
        Transaction tx(db);
        // Asked again inside the transaction: another workstation may have
        // made the administrator, or the first document, meanwhile.
        switch (emptyUserTable(db)) {
        case EmptyUserTable::AwaitsFirstAdministrator: break;
        case EmptyUserTable::No:
            msgBox(kCreatedElsewhere, kFirstAdministratorTitle, MsgIcon::Information);
            return FirstAdministratorOutcome::CreatedElsewhere;
        case EmptyUserTable::AwaitsUpgrade:
            msgBox(kUpgradePending, kLoginError, MsgIcon::Warning);
            return FirstAdministratorOutcome::NotNew;
        case EmptyUserTable::UsersRemoved:
            msgBox(kUsersRemoved, kLoginError, MsgIcon::Stop);
            return FirstAdministratorOutcome::NotNew;
        }
        writeAdministrator(db, account);
        tx.commit();
        return FirstAdministratorOutcome::Created;
    } catch (const AppError& e) {
        // Two workstations can both pass the check above before either commits; the second insert
        // of user 1 then breaks the primary key and ends here, with the same answer as a race seen
        // to be lost earlier.
        if (isKeyConflict(e)) {
            msgBox(kCreatedElsewhere, kFirstAdministratorTitle, MsgIcon::Information);
            return FirstAdministratorOutcome::CreatedElsewhere;
        }
        showStandardError(e);
        return FirstAdministratorOutcome::Failed;
    }
}

}  // namespace qm::security
