#include "security/securityschema.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/workstation.h"

namespace qm::security {

namespace {

const char* kSystems = R"(CREATE TABLE SYSTEMS (
  SYSTEMID INTEGER NOT NULL PRIMARY KEY, SYSTEMNAME VARCHAR(50) {NOCASE}, USERID INTEGER, TIMETRANS {DATE}
))";

const char* kUsers = R"(CREATE TABLE SYSTEMUSERS (
  USERID INTEGER NOT NULL PRIMARY KEY, USERNAME VARCHAR(30) {NOCASE}, FULLNAME VARCHAR(30), POSITION VARCHAR(30),
  PASSWORD VARCHAR(255), SUPERVISOR {BOOL} DEFAULT 0, PASSWORDEXPIRY {DATE}, DEACTIVATED {BOOL} DEFAULT 0 NOT NULL,
  CREATEDBY INTEGER, TIMETRANS {DATE}, FISCALUSERID VARCHAR(10), FISCALPASSWORD VARCHAR(10), GROUPID INTEGER,
  USERRANKING INTEGER
))";

const char* kAccess = R"(CREATE TABLE SYSTEMACCESS (
  USERID INTEGER NOT NULL, SYSTEMID INTEGER NOT NULL, USERGROUPID INTEGER, USERRANKING INTEGER, CREATEDBY INTEGER,
  TIMETRANS {DATE}
))";

const char* kGroups = R"(CREATE TABLE POS_USERGROUPS (
  GROUPID SMALLINT NOT NULL, GROUPNAME VARCHAR(20) {NOCASE}, GROUPCLASSID SMALLINT, USERID SMALLINT, TIMETRANS {DATE}
))";

const char* kModules = R"(CREATE TABLE POS_SYSTEMMODULES (
  MODULEID {IDENTITY}, MODULENAME VARCHAR(50) {NOCASE}, MENUNAME VARCHAR(50) {NOCASE}, FRIENDINDEX INTEGER,
  USERID SMALLINT, TIMETRANS {DATE}
))";

const char* kPermissions = R"(CREATE TABLE POS_USERPERMISSIONS (
  GROUPID SMALLINT NOT NULL, MODULEID INTEGER NOT NULL, USERID SMALLINT
))";

const char* kLogs = R"(CREATE TABLE SYSTEMLOGS (
  LOGINID {IDENTITY}, SYSTEMID INTEGER, USERID INTEGER, LOGINTIME {DATETIME}, LOGOUTTIME {DATETIME}
))";

const char* kLogsView = R"(CREATE VIEW VIEW_SYSTEMLOGS AS
  SELECT L.LOGINID, L.SYSTEMID, L.USERID, L.LOGINTIME, L.LOGOUTTIME, U.USERNAME, U.FULLNAME, S.SYSTEMNAME
  FROM SYSTEMLOGS L LEFT JOIN SYSTEMUSERS U ON U.USERID = L.USERID LEFT JOIN SYSTEMS S ON S.SYSTEMID = L.SYSTEMID)";

void createV1(DbConnection& db)
{
    for (const char* t : {kSystems, kUsers, kAccess, kGroups, kModules, kPermissions, kLogs, kLogsView})
        db.ddl(QString::fromLatin1(t));
    // Names are looked up without regard to case.
    const bool pg = db.engine() == Engine::PostgreSQL;
    const QString userName = pg ? QStringLiteral("LOWER(USERNAME)") : QStringLiteral("USERNAME");
    db.execute(QStringLiteral("CREATE INDEX IX_SYSTEMUSERS_NAME ON SYSTEMUSERS (%1)").arg(userName));
    db.execute(QStringLiteral("CREATE INDEX IX_SYSTEMACCESS_USER ON SYSTEMACCESS (USERID, SYSTEMID)"));
    db.execute(QStringLiteral("CREATE INDEX IX_USERGROUPS_ID ON POS_USERGROUPS (GROUPID)"));
    db.execute(QStringLiteral("CREATE INDEX IX_USERPERMISSIONS_GROUP ON POS_USERPERMISSIONS (GROUPID, MODULEID)"));
    db.execute(QStringLiteral("CREATE INDEX IX_SYSTEMLOGS_USER ON SYSTEMLOGS (USERID, SYSTEMID)"));

    // The programs of the family that share the database.
    const QDate today = Clock::today();
    db.execute(QStringLiteral("INSERT INTO SYSTEMS (SYSTEMID, SYSTEMNAME, USERID, TIMETRANS) VALUES (1, 'QUILLOMART', 1, ?)"), {today});
    db.execute(QStringLiteral("INSERT INTO SYSTEMS (SYSTEMID, SYSTEMNAME, USERID, TIMETRANS) VALUES (2, 'CORVANTIX', 1, ?)"), {today});
}

// The user administration: a branch's fiscal password column (no longer
// read: every user sets a fiscal password of their own), the counter of group
// ids (a group's id is never given again after a delete) and the indexes of
// the name look-ups of groups and modules.
void createV2(DbConnection& db)
{
    db.ddl(QStringLiteral("ALTER TABLE SETUP ADD DEFAULTFISCALPASSWORD VARCHAR(10)"));
    db.ddl(QStringLiteral("ALTER TABLE CONTROLS ADD NEXTGROUPID INTEGER"));
    Counters::liftPast(db, QStringLiteral("NEXTGROUPID"), QStringLiteral("POS_USERGROUPS"), QStringLiteral("GROUPID"));
    const bool pg = db.engine() == Engine::PostgreSQL;
    const auto col = [pg](const char* c) { return pg ? QStringLiteral("LOWER(%1)").arg(QLatin1String(c)) : QString::fromLatin1(c); };
    db.execute(QStringLiteral("CREATE INDEX IX_USERGROUPS_NAME ON POS_USERGROUPS (%1)").arg(col("GROUPNAME")));
    db.execute(QStringLiteral("CREATE INDEX IX_SYSTEMMODULES_NAME ON POS_SYSTEMMODULES (%1)").arg(col("MODULENAME")));
    db.execute(QStringLiteral("CREATE INDEX IX_SYSTEMACCESS_GROUP ON SYSTEMACCESS (USERGROUPID)"));
}

// User, group, module and program names compared letter case aside; full
// names found by their beginning.
void foldedIndexes(DbConnection& db)
{
    // PostgreSQL has had the equality indexes on lower() from the start.
    if (db.engine() != Engine::PostgreSQL) {
        createFoldedIndex(db, QStringLiteral("IX_SYSTEMUSERS_NAME_F"), QStringLiteral("SYSTEMUSERS"), QStringLiteral("USERNAME"), false);
        createFoldedIndex(db, QStringLiteral("IX_USERGROUPS_NAME_F"), QStringLiteral("POS_USERGROUPS"), QStringLiteral("GROUPNAME"), false);
        createFoldedIndex(db, QStringLiteral("IX_SYSTEMMODULES_NAME_F"), QStringLiteral("POS_SYSTEMMODULES"), QStringLiteral("MODULENAME"), false);
    }
    createFoldedIndex(db, QStringLiteral("IX_SYSTEMUSERS_FULLNAME_F"), QStringLiteral("SYSTEMUSERS"), QStringLiteral("FULLNAME"), true);
    createFoldedIndex(db, QStringLiteral("IX_SYSTEMS_NAME_F"), QStringLiteral("SYSTEMS"), QStringLiteral("SYSTEMNAME"), false);
}

// The system modules a database is delivered with: one for every menu item
// that the main window's design hides until a group is granted it, so that an
// administrator can grant them in the permissions window. FRIENDINDEX is the
// highest group class that may hold the module. A shop that already named an
// item in a module of its own keeps that one.
struct DeliveredModule {
    const char* name;
    const char* menuName;
    int friendIndex;
};

const DeliveredModule kDeliveredModules[] = {
    {"Tender Denomination", "mnuTenderDenomination", 3},
    {"Lay-by Activation", "mnuLayByActivation", 2},
    {"Shift Readings", "mnuShiftReadings", 3},
    {"Shift End", "mnuShiftEnd", 3},
    {"Accounts Setup", "mnuAccountsSetup", 2},
    {"General Ledger Journals", "mnuJournals", 2},
    {"Business Expenses", "mnuBusinessExpenses", 2},
    {"General Ledger Reports", "mnuGLReports", 2},
    {"General Ledger Ageing", "mnuAgeing", 2},
    {"Export Data", "mnuExportData", 2},
    {"Cashbook", "mnuCashBook", 2},
    {"Email Statements", "menuEmailStatements", 2},
    {"Reverse Balances", "mnuReverseBalances", 1},
};

void deliveredModules(DbConnection& db)
{
    createFoldedIndex(db, QStringLiteral("IX_SYSTEMMODULES_MENU_F"), QStringLiteral("POS_SYSTEMMODULES"), QStringLiteral("MENUNAME"), false);
    const QDate today = Clock::today();
    const QString named = QStringLiteral("SELECT 1 FROM POS_SYSTEMMODULES WHERE %1").arg(db.dialect().textEquals(QStringLiteral("MENUNAME")));
    for (const DeliveredModule& m : kDeliveredModules) {
        if (db.exists(named, {QString::fromLatin1(m.menuName)})) continue;
        db.execute(QStringLiteral("INSERT INTO POS_SYSTEMMODULES (MODULENAME, MENUNAME, FRIENDINDEX, USERID, TIMETRANS) VALUES (?, ?, ?, 1, ?)"),
                   {QString::fromLatin1(m.name), QString::fromLatin1(m.menuName), m.friendIndex, today});
    }
}

// The debtor runs' menu items, hidden until a group is granted them.
void periodRunModules(DbConnection& db)
{
    const QDate today = Clock::today();
    const QString named = QStringLiteral("SELECT 1 FROM POS_SYSTEMMODULES WHERE %1").arg(db.dialect().textEquals(QStringLiteral("MENUNAME")));
    const DeliveredModule modules[] = {{"Interest Charge", "mnuInterestCharge", 2}, {"Debtor Discounts", "mnuDebtorDiscounts", 2}};
    for (const DeliveredModule& m : modules) {
        if (db.exists(named, {QString::fromLatin1(m.menuName)})) continue;
        db.execute(QStringLiteral("INSERT INTO POS_SYSTEMMODULES (MODULENAME, MENUNAME, FRIENDINDEX, USERID, TIMETRANS) VALUES (?, ?, ?, 1, ?)"),
                   {QString::fromLatin1(m.name), QString::fromLatin1(m.menuName), m.friendIndex, today});
    }
}

// The month-end preparation's menu item, hidden until a group is granted it.
void monthEndPrepareModule(DbConnection& db)
{
    const QString named = QStringLiteral("SELECT 1 FROM POS_SYSTEMMODULES WHERE %1").arg(db.dialect().textEquals(QStringLiteral("MENUNAME")));
    if (db.exists(named, {QStringLiteral("mnuMonthEndPrepare")})) return;
    db.execute(QStringLiteral("INSERT INTO POS_SYSTEMMODULES (MODULENAME, MENUNAME, FRIENDINDEX, USERID, TIMETRANS) VALUES (?, ?, ?, 1, ?)"),
               {QStringLiteral("Prepare Period-End Run"), QStringLiteral("mnuMonthEndPrepare"), 2, Clock::today()});
}

// No fiscal password is shared by default: the column of the branch's
// password loses its default. Rows stored before keep their values; users'
// own fiscal passwords are not touched.
void noSharedFiscalPassword(DbConnection& db)
{
    const QString drop = db.dialect().dropColumnDefault(QStringLiteral("SETUP"), QStringLiteral("DEFAULTFISCALPASSWORD"));
    if (!drop.isEmpty()) db.ddl(drop);
}

// The users by id and full name, as the lists that name an authoriser join
// them. A database that holds the view already keeps its own.
void usersView(DbConnection& db)
{
    if (db.tableExists(QStringLiteral("VIEW_SYSTEMUSERS"))) return;
    db.ddl(QStringLiteral("CREATE VIEW VIEW_SYSTEMUSERS AS SELECT USERID, FULLNAME FROM SYSTEMUSERS"));
}

}  // namespace

// One user per name, whatever the case it was typed in.
void createV3(DbConnection& db)
{
    addCaseInsensitiveUnique(db, QStringLiteral("UX_SYSTEMUSERS_USERNAME"), QStringLiteral("SYSTEMUSERS"), QStringLiteral("USERNAME"),
                             QStringLiteral("user names"));
}

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("security"),
                        {{1, createV1}, {2, createV2}, {3, createV3}, {4, foldedIndexes}, {5, deliveredModules}, {6, noSharedFiscalPassword}, {7, periodRunModules}, {8, usersView},
                         {9, monthEndPrepareModule}}};
}

}  // namespace qm::security
