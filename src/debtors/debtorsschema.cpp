#include "debtors/debtorsschema.h"
#include "debtors/exchangeddebtors.h"
#include "debtors/fiscalyear.h"

#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/workstation.h"

namespace qm::debtors {

namespace {

const char* kDebtors = R"(CREATE TABLE DEBTORS (
  ACCOUNTID INTEGER NOT NULL PRIMARY KEY, ACCOUNTNO VARCHAR(8) {NOCASE}, CLASSCODE INTEGER, TITLE VARCHAR(20),
  FIRSTNAME VARCHAR(20) {NOCASE}, SURNAME VARCHAR(20) {NOCASE}, IDNO VARCHAR(15), STREET VARCHAR(25), AREA VARCHAR(25),
  CITY VARCHAR(25), TEL VARCHAR(20), EMAIL VARCHAR(50), CELLPHONENO VARCHAR(20), CREDITLIMIT {MONEY} DEFAULT 0,
  ONHOLD SMALLINT DEFAULT 0, DEFAULTTENDERTYPE INTEGER DEFAULT 8, GLACCOUNTID INTEGER DEFAULT 0, LINKACCOUNTNO VARCHAR(50),
  EMP_NAME VARCHAR(50), EMP_STREET VARCHAR(50), EMP_AREA VARCHAR(50), EMP_CITY VARCHAR(50), EMP_TEL VARCHAR(20),
  REF_NAME VARCHAR(50), REF_STREET VARCHAR(50), REF_AREA VARCHAR(50), REF_CITY VARCHAR(50), REF_TEL VARCHAR(20),
  USERID SMALLINT, TIMETRANS {DATE}
))";

const char* kDebtorBals = R"(CREATE TABLE DEBTOR_BALS (
  ACCOUNTID INTEGER NOT NULL PRIMARY KEY, OPENING_BALANCE {MONEY} DEFAULT 0, CURRENT_BALANCE {MONEY} DEFAULT 0,
  CLOSING_BALANCE {MONEY} DEFAULT 0, CUTOFF_DATE {DATE}, FIRST_DAY {DATE}, BASECURRENCYRATE {RATE} DEFAULT 1,
  ARREARS_CURRENT {MONEY} DEFAULT 0, ARREARS_30DAYS {MONEY} DEFAULT 0, ARREARS_60DAYS {MONEY} DEFAULT 0,
  ARREARS_90DAYS {MONEY} DEFAULT 0, ARREARS_120DAYS {MONEY} DEFAULT 0, REP_OPBAL {MONEY} DEFAULT 0, REP_CLBAL {MONEY} DEFAULT 0
))";

const char* kDebtorClasses = R"(CREATE TABLE DEBTOR_CLASSES (
  CLASSCODE INTEGER NOT NULL PRIMARY KEY, CLASSNAME VARCHAR(20) {NOCASE}, ACCOUNTPERIODDAYS INTEGER,
  DISCOUNTPERCENT {MONEY}, INTERESTPERCENT {MONEY}, USERID SMALLINT, TIMETRANS {DATETIME}, SEEKAUTHORIZATION SMALLINT DEFAULT 0
))";

// One ageing run's results before they are written in one update; a run's
// rows are removed in the same transaction, so other workstations never see them.
const char* kAgeingRun = R"(CREATE TABLE DEBTOR_AGEINGRUN (
  RUNID {BIGINT} NOT NULL, ACCOUNTID INTEGER NOT NULL, REP_OPBAL {MONEY}, REP_CLBAL {MONEY}, ARREARS_CURRENT {MONEY},
  ARREARS_30DAYS {MONEY}, ARREARS_60DAYS {MONEY}, ARREARS_90DAYS {MONEY}, ARREARS_120DAYS {MONEY},
  PRIMARY KEY (RUNID, ACCOUNTID)
))";

void createV1(DbConnection& db)
{
    db.ddl(QString::fromLatin1(kDebtors));
    db.ddl(QString::fromLatin1(kDebtorBals));
    db.ddl(QString::fromLatin1(kDebtorClasses));
    db.ddl(QString::fromLatin1(kAgeingRun));
    db.ddl(QStringLiteral("CREATE INDEX IX_DEBTORS_ACCOUNTNO ON DEBTORS (ACCOUNTNO)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_DEBTORS_SURNAME ON DEBTORS (SURNAME, FIRSTNAME)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_DEBTORS_GLACCOUNTID ON DEBTORS (GLACCOUNTID)"));
    // The system account, to which removed transactions are moved.
    db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, TITLE, FIRSTNAME, SURNAME, STREET, CREDITLIMIT, "
                              "ONHOLD, DEFAULTTENDERTYPE, GLACCOUNTID, USERID, TIMETRANS) "
                              "VALUES (1, 'SYS00001', 1, '', 'SYSTEM', 'SYSTEM', '', 0, 0, 8, 0, 0, ?)"),
               {Clock::today()});
    db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CLOSING_BALANCE, "
                              "BASECURRENCYRATE) VALUES (1, 0, 0, 0, 1)"));
}

// One account per number, whatever the case it was typed in.
void createV2(DbConnection& db)
{
    addCaseInsensitiveUnique(db, QStringLiteral("UX_DEBTORS_ACCOUNTNO"), QStringLiteral("DEBTORS"), QStringLiteral("ACCOUNTNO"),
                             QStringLiteral("debtor account numbers"));
}

// Account numbers and class names are looked up letter case aside, surnames
// by their beginning and listed in folded order.
void foldedIndexes(DbConnection& db)
{
    createFoldedIndex(db, QStringLiteral("IX_DEBTORS_ACCOUNTNO_F"), QStringLiteral("DEBTORS"), QStringLiteral("ACCOUNTNO"), false);
    createFoldedIndex(db, QStringLiteral("IX_DEBTORS_SURNAME_F"), QStringLiteral("DEBTORS"), QStringLiteral("SURNAME"), true,
                      QStringLiteral(", ACCOUNTID"));
    createFoldedIndex(db, QStringLiteral("IX_DEBTOR_CLASSES_NAME_F"), QStringLiteral("DEBTOR_CLASSES"), QStringLiteral("CLASSNAME"),
                      false);
}

// The account chooser pages through surnames in code-point order and finds a
// prefix on the same key (on SQLite the folded surname index serves).
void chooserNameOrder(DbConnection& db)
{
    const QString index = db.dialect().sortKeyIndex(QStringLiteral("IX_DEBTORS_SURNAME_C"), QStringLiteral("DEBTORS"),
                                                    QStringLiteral("SURNAME"), QStringLiteral(", ACCOUNTID"));
    if (!index.isEmpty()) db.ddl(index);
}

// The fiscal years and their accounting periods, which the period-end runs
// move on and every posting reads its period from. Databases made before
// this step have them from the ledger's first step, with their rows: those
// are kept as they are. A new database gets the current calendar year and
// its thirteen periods.
void fiscalPeriods(DbConnection& db)
{
    if (db.tableExists(QStringLiteral("ACC_FISCALPERIODS")) && db.tableExists(QStringLiteral("ACC_ACCOUNTINGPERIODS"))) return;
    if (!db.tableExists(QStringLiteral("ACC_FISCALPERIODS")))
        db.ddl(QStringLiteral(
            "CREATE TABLE ACC_FISCALPERIODS (FISCALID {IDENTITY}, FISCALSTART {DATE}, FISCALEND {DATE}, USERID SMALLINT, "
            "AUTHORIZEDBY SMALLINT, TIMETRANS {DATE})"));
    if (!db.tableExists(QStringLiteral("ACC_ACCOUNTINGPERIODS"))) {
        db.ddl(QStringLiteral(
            "CREATE TABLE ACC_ACCOUNTINGPERIODS (ACCPERIODID SMALLINT NOT NULL PRIMARY KEY, STARTDATE {DATE}, ENDDATE {DATE}, "
            "USERID SMALLINT, TIMETRANS {DATE})"));
        db.ddl(QStringLiteral("CREATE INDEX IX_ACCPERIODS_DATES ON ACC_ACCOUNTINGPERIODS (STARTDATE, ENDDATE)"));
    }
    const QDate today = Clock::today();
    openUpgradeYear(db, today.year(), today);
}

// The branch exchange sends the accounts changed since a day.
void changedSinceIndex(DbConnection& db) { db.ddl(QStringLiteral("CREATE INDEX IX_DEBTORS_TIMETRANS ON DEBTORS (TIMETRANS, ACCOUNTID)")); }

// The accounts the branch exchange took in without a number, which no
// look-up finds, each given a free one.
void numberedAccounts(DbConnection& db) { numberAccountsWithoutNumber(db); }

// An account opened here is marked so, under a key that names it wherever
// its id moves: a branch's file carries the accounts it opened to the
// central branch, which gives each an id of its own (suppliers/ownrecords.h).
// The accounts already here have no key and keep their ids.
void accountsMadeHere(DbConnection& db)
{
    if (!db.columnExists(QStringLiteral("DEBTORS"), QStringLiteral("MADEHERE")))
        db.ddl(QStringLiteral("ALTER TABLE DEBTORS ADD COLUMN MADEHERE {BOOL} DEFAULT 0"));
    if (!db.columnExists(QStringLiteral("DEBTORS"), QStringLiteral("OWNKEY"))) {
        db.ddl(QStringLiteral("ALTER TABLE DEBTORS ADD COLUMN OWNKEY VARCHAR(60)"));
        db.ddl(QStringLiteral("CREATE INDEX IX_DEBTORS_OWNKEY ON DEBTORS (OWNKEY)"));
    }
}

// Where and when each account was last changed (core/changestamp.h): the
// branch exchange writes a line from another branch over an account only
// when its change is the later one. The accounts already here carry no
// stamp until they are changed or arrive again.
void accountChangeStamps(DbConnection& db)
{
    if (!db.columnExists(QStringLiteral("DEBTORS"), QStringLiteral("CHANGEDAT")))
        db.ddl(QStringLiteral("ALTER TABLE DEBTORS ADD COLUMN CHANGEDAT {DATETIME}"));
    if (!db.columnExists(QStringLiteral("DEBTORS"), QStringLiteral("CHANGEDBRANCH")))
        db.ddl(QStringLiteral("ALTER TABLE DEBTORS ADD COLUMN CHANGEDBRANCH SMALLINT"));
}

}  // namespace

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("debtors"), {{1, createV1}, {2, createV2}, {3, foldedIndexes}, {4, chooserNameOrder}, {5, fiscalPeriods}, {6, changedSinceIndex}, {7, numberedAccounts}, {8, accountsMadeHere}, {9, accountChangeStamps}}};
}

}  // namespace qm::debtors
