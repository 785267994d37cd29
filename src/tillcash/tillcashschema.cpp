#include "tillcash/tillcashschema.h"

#include "core/dbconnection.h"

namespace qm::tillcash {

namespace {

// A period is open while ZREADID is 0; the newest period has the highest id.
void createTradingPeriods(DbConnection& db)
{
    // Databases made before this module took the table over already hold it,
    // in this very layout, from the reference data's fourth step: adopt it.
    if (db.tableExists(QStringLiteral("WORKPLANLOGS"))) return;
    db.ddl(QStringLiteral(
        "CREATE TABLE WORKPLANLOGS (WORKPLANID {IDENTITY}, VALIDDAYFROM {DATE}, VALIDDAYTO {DATE}, AUTHORIZEDBY INTEGER, "
        "ZREADID INTEGER DEFAULT 0)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_WORKPLANLOGS_OPEN ON WORKPLANLOGS (ZREADID, WORKPLANID)"));
}

// Amounts are in the tender's own currency, exact; rates as units of the
// tender per base unit. Open rows carry ZREADID (SHIFTENDID) 0, and the
// open day-end rows hold at most one row per operator and tender (per
// operator and denomination): the partial unique indexes keep it so even
// when two workstations save the same operator at once.
const char* kDenominations = R"(CREATE TABLE TENDERDENOMINATIONS (
  DENOMINATIONID {IDENTITY}, TENDERTYPE INTEGER NOT NULL, DENOMINATIONNAME VARCHAR(50), DENOMINATIONVALUE {MONEY},
  USERID INTEGER, TIMETRANS {DATETIME}
))";

const char* kDayEndTotals = R"(CREATE TABLE DAYENDTOTALS (
  BRANCHNO INTEGER, OPERATORID INTEGER NOT NULL, TENDERTYPEID INTEGER NOT NULL, ACTUALTOTAL {MONEY} DEFAULT 0,
  SYSTEMTOTAL {MONEY}, TENDEREXCHANGE {RATE}, BANKEDBY INTEGER DEFAULT 0, VERIFIEDBY INTEGER DEFAULT 0,
  AUTHORIZEDBY INTEGER DEFAULT 0, USERID INTEGER DEFAULT 0, FORDAY {DATE}, TIMETRANS {DATETIME},
  ZREADID INTEGER DEFAULT 0 NOT NULL
))";

const char* kDayEndDenominations = R"(CREATE TABLE DAYENDDENOMINATIONS (
  BRANCHNO INTEGER, DENOMINATIONID INTEGER NOT NULL, DENOMINATIONVALUE {MONEY}, NOOFCOPIES INTEGER DEFAULT 0,
  OPERATORID INTEGER NOT NULL, BANKEDBY INTEGER DEFAULT 0, AUTHORIZEDBY INTEGER DEFAULT 0, TIMETRANS {DATETIME},
  ZREADID INTEGER DEFAULT 0 NOT NULL
))";

const char* kDayEndShiftTotals = R"(CREATE TABLE DAYENDSHIFTTOTALS (
  BRANCHNO INTEGER, OPERATORID INTEGER NOT NULL, TENDERTYPEID INTEGER NOT NULL, TRANSFROM INTEGER DEFAULT 0,
  TRANSTO INTEGER DEFAULT 0, ACTUALTOTAL {MONEY} DEFAULT 0, TENDEREXCHANGE {RATE}, BANKEDBY INTEGER DEFAULT 0,
  FORDAY {DATE}, SYSTEMTOTAL {MONEY}, AUTHORIZEDBY INTEGER DEFAULT 0, USERID INTEGER DEFAULT 0, TIMETRANS {DATETIME},
  SHIFTENDID INTEGER DEFAULT 0 NOT NULL
))";

// One row per tender record of a till document (never one per document
// line): the tender record, with its operator, joined with its document's
// first line, which carries the document's branch, type and account, and
// with the category of that type and the tender's name. The operator comes
// from the tender record itself, so that one operator's records are picked
// before any line is looked up.
const char* kZReadValues = R"(CREATE VIEW VIEW_ZREADVALUES AS
SELECT T.BRANCHNO AS BRANCHNO, TT.TRANSNO AS TRANSNO, TT.USERID AS USERID, Y.CATEGORYID AS CATEGORYID,
       T.TRANTYPE AS TRANTYPE, T.ACCOUNTID AS ACCOUNTID, TT.TENDERTYPE AS TENDER_TYPEID, N.TENDERNAME AS TENDERNAME,
       TT.AMOUNTTENDERED AS AMOUNTTENDERED, TT.CHANGEAMOUNT AS CHANGEAMOUNT, TT.TENDEREXCHANGE AS TENDEREXCHANGE,
       T.TIMETRANS AS TIMETRANS
FROM TRANSACTIONTOTALS TT
INNER JOIN TRANSACTIONS T ON T.TRANSNO = TT.TRANSNO
  AND T.TRANSLINENO = (SELECT MIN(L.TRANSLINENO) FROM TRANSACTIONS L WHERE L.TRANSNO = TT.TRANSNO)
LEFT OUTER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE
LEFT OUTER JOIN TENDERS N ON N.TENDERTYPE = TT.TENDERTYPE)";

void createCashUp(DbConnection& db)
{
    db.ddl(QString::fromLatin1(kDenominations));
    db.ddl(QStringLiteral("CREATE INDEX IX_TENDERDENOMINATIONS_TENDER ON TENDERDENOMINATIONS (TENDERTYPE, DENOMINATIONID)"));
    db.ddl(QString::fromLatin1(kDayEndTotals));
    db.ddl(QStringLiteral("CREATE UNIQUE INDEX UX_DAYENDTOTALS_OPEN ON DAYENDTOTALS (OPERATORID, TENDERTYPEID) WHERE ZREADID = 0"));
    db.ddl(QStringLiteral("CREATE INDEX IX_DAYENDTOTALS_ZREAD ON DAYENDTOTALS (ZREADID, OPERATORID)"));
    db.ddl(QString::fromLatin1(kDayEndDenominations));
    db.ddl(QStringLiteral(
        "CREATE UNIQUE INDEX UX_DAYENDDENOMINATIONS_OPEN ON DAYENDDENOMINATIONS (DENOMINATIONID, OPERATORID) WHERE ZREADID = 0"));
    db.ddl(QString::fromLatin1(kDayEndShiftTotals));
    db.ddl(QStringLiteral("CREATE INDEX IX_DAYENDSHIFTTOTALS_TRANSTO ON DAYENDSHIFTTOTALS (TRANSTO)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_DAYENDSHIFTTOTALS_OPEN ON DAYENDSHIFTTOTALS (SHIFTENDID, OPERATORID)"));
    // The view finds a document's first line by number and reads what it
    // needs of it from the index alone; the tender records of a range of
    // documents come from TRANSACTIONTOTALS' own index.
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_DOCLINE ON TRANSACTIONS (TRANSNO, TRANSLINENO, TRANTYPE, ACCOUNTID, BRANCHNO)"));
    db.ddl(QString::fromLatin1(kZReadValues));
}

// The view reads each tender record alone: the record carries its
// document's branch, type and account (taken from the document's first line
// when the record is written), and only the category of that type and the
// tender's name are joined, from their small tables. The first-line index
// served the earlier view only.
const char* kZReadValuesFromRecords = R"(CREATE VIEW VIEW_ZREADVALUES AS
SELECT TT.DOCBRANCHNO AS BRANCHNO, TT.TRANSNO AS TRANSNO, TT.USERID AS USERID, Y.CATEGORYID AS CATEGORYID,
       TT.DOCTRANTYPE AS TRANTYPE, TT.DOCACCOUNTID AS ACCOUNTID, TT.TENDERTYPE AS TENDER_TYPEID, N.TENDERNAME AS TENDERNAME,
       TT.AMOUNTTENDERED AS AMOUNTTENDERED, TT.CHANGEAMOUNT AS CHANGEAMOUNT, TT.TENDEREXCHANGE AS TENDEREXCHANGE,
       TT.TIMETRANS AS TIMETRANS
FROM TRANSACTIONTOTALS TT
LEFT OUTER JOIN TRANTYPE Y ON Y.TRANTYPE = TT.DOCTRANTYPE
LEFT OUTER JOIN TENDERS N ON N.TENDERTYPE = TT.TENDERTYPE)";

void zreadValuesFromRecords(DbConnection& db)
{
    db.ddl(QStringLiteral("DROP VIEW VIEW_ZREADVALUES"));
    db.ddl(QString::fromLatin1(kZReadValuesFromRecords));
    db.ddl(QStringLiteral("DROP INDEX IX_TRANSACTIONS_DOCLINE"));
}

// The day end's check for operators not cashed up walks the operators of the
// documents and asks each for a document of the day.
void operatorDocuments(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_OPERATOR ON TRANSACTIONS (USERID, TRANSNO)"));
}

// The saved readings: one row per day end and per shift end, keyed by the id
// the save takes as the highest + 1.
void createReadingHistory(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE TABLE ZREADHISTORY (ZREADID INTEGER NOT NULL PRIMARY KEY, TRANSFROM INTEGER, TRANSTO INTEGER, "
                          "USERID SMALLINT, AUTHORIZEDBY SMALLINT, TRANSDATE {DATE})"));
    db.ddl(QStringLiteral("CREATE TABLE SHIFTENDHISTORY (SHIFTENDID INTEGER NOT NULL PRIMARY KEY, TRANSFROM INTEGER, TRANSTO INTEGER, "
                          "USERID SMALLINT, AUTHORIZEDBY SMALLINT, TIMETRANS {DATE})"));
    // The day end sums the shift cash-ups from the day's first document on.
    db.ddl(QStringLiteral("CREATE INDEX IX_DAYENDSHIFTTOTALS_TRANSFROM ON DAYENDSHIFTTOTALS (TRANSFROM)"));
}

// The cash handed to till operators and the drawer's openings outside a
// sale. TILLFLOAT holds one standing float per operator: the operator is the
// key, so two workstations saving the same operator's float at once leave
// one row. CASHDRAWER_LOG is written once per no-sale opening.
void createCashMoves(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE TABLE TILLFLOAT (TILLOPERATOR SMALLINT NOT NULL PRIMARY KEY, AMOUNT {MONEY} DEFAULT 0, "
                          "USERID SMALLINT DEFAULT 0, TIMETRANS {DATE})"));
    db.ddl(QStringLiteral("CREATE TABLE CASHDRAWER_LOG (LOGID {IDENTITY}, USERID SMALLINT, AUTHORIZEDBY SMALLINT, TILLNO SMALLINT, "
                          "TIMETRANS {DATE}, TTIME TIME)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_CASHDRAWER_LOG_TILL ON CASHDRAWER_LOG (TILLNO, TIMETRANS)"));
}

// The X reading takes the lines of a range of days, of every operator or
// of one.
void readingDays(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_DAYUSER ON TRANSACTIONS (TIMETRANS, USERID)"));
}

}  // namespace

SchemaModule tradingPeriodsSchemaModule()
{
    return SchemaModule{QStringLiteral("tradingperiods"), {{1, createTradingPeriods}}};
}

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("tillcash"),
                        {{1, createCashUp}, {2, createReadingHistory}, {3, zreadValuesFromRecords}, {4, operatorDocuments}, {5, createCashMoves},
                         {6, readingDays}}};
}

}  // namespace qm::tillcash
