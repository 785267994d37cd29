#include "pharmacy/pharmacyschema.h"

#include "core/dbconnection.h"
#include "core/dialect.h"
#include "pharmacy/scriptdue.h"

namespace qm::pharmacy {

namespace {

// One row per script line, or per ingredient of a compounded line. Money is
// in the base currency: SELLINGPRICE the full price, SHORTFALL the patient's
// part, the rest the medical aid's. A line the dispensing program adds starts
// with nothing paid, live (DELETED 0), unclaimed and no award.
const char* kScript = R"(CREATE TABLE SCRIPT (
  SCRIPTNO INTEGER NOT NULL, SCRIPTLINENO INTEGER NOT NULL, INGREDIENTID INTEGER DEFAULT 0, MIXTURENAME VARCHAR(100),
  MEMBERCODE INTEGER, DEPENDENTID SMALLINT, MEDICALAIDCODE SMALLINT, DOCTORCODE VARCHAR(20), PRODUCTCODE INTEGER,
  PACKSIZE {QTY}, WAREHOUSEID INTEGER, QUANTITY {QTY} DEFAULT 0, COSTPRICE {MONEY} DEFAULT 0, PRICEB4TAX {MONEY} DEFAULT 0,
  SELLINGPRICE {MONEY} DEFAULT 0, SHORTFALL {MONEY} DEFAULT 0, POS_AMOUNTPAID {MONEY} DEFAULT 0,
  POS_MEDAIDPAID {MONEY} DEFAULT 0, MEDAIDAWARD {MONEY} DEFAULT 0, TIMETRANS {DATETIME}, DISP_FLAG VARCHAR(2) DEFAULT 'D',
  UNPAID {BOOL} DEFAULT 0, UNPAIDBY SMALLINT, DELETED INTEGER DEFAULT 0, DEL_REASON VARCHAR(50), AUTHCODE VARCHAR(50),
  MEDAIDCLAIMID INTEGER DEFAULT 0, EDIFILENO INTEGER DEFAULT 0, EDIPREVFILENO INTEGER DEFAULT 0, CLAIMDATE {DATE}
))";

const char* kScriptHeaders = R"(CREATE TABLE SCRIPTHEADERS (
  SCRIPTNO INTEGER NOT NULL PRIMARY KEY, MEDICALAIDNO VARCHAR(50), DEPENDENTSUFFIX VARCHAR(10), TENDEREXCHANGERATE {RATE}
))";

const char* kPatients = R"(CREATE TABLE PATIENTS (
  MEMBERCODE INTEGER NOT NULL PRIMARY KEY, SURNAME VARCHAR(50), CLAIMNUMBER VARCHAR(50)
))";

const char* kPatientDependents = R"(CREATE TABLE PATIENTDEPENDENTS (
  MEMBERCODE INTEGER NOT NULL, DEPENDENTID SMALLINT NOT NULL, DEPENDENTSURNAME VARCHAR(50), DEPENDENTFIRSTNAME VARCHAR(50),
  DEPENDENTSUFFIX VARCHAR(10), DATEOFBIRTH {DATE}, UNPAIDSCRIPTS {MONEY} DEFAULT 0, PRIMARY KEY (MEMBERCODE, DEPENDENTID)
))";

const char* kDoctors = R"(CREATE TABLE DOCTORS (DOCTORCODE VARCHAR(20) NOT NULL, PRACTICENO VARCHAR(50)))";

const char* kSocieties = R"(CREATE TABLE MEDICALAIDSOCIETIES (
  MEDICALAIDCODE SMALLINT NOT NULL PRIMARY KEY, MEDICALAIDNAME VARCHAR(50), ACCOUNTID INTEGER, CLAIMINGCODE VARCHAR(50),
  MIXTURECLAIMCODE VARCHAR(50), NEXTEDIFILENO INTEGER DEFAULT 0, STARTCLAIMID INTEGER, ENDCLAIMID INTEGER, NEXTCLAIMID INTEGER,
  CLAIMCODESWITHOUTLEADINGZEROES {BOOL} DEFAULT 0, EDIFILETYPE VARCHAR(10), SCRIPTCOLNO SMALLINT, AWARDCOLNO SMALLINT
))";

const char* kNmmasCodes = R"(CREATE TABLE PRODUCTNMMASCODES (
  PRODUCTCODE INTEGER NOT NULL, MEDICALAIDCODE SMALLINT NOT NULL, OTHERNMMASCODE VARCHAR(50),
  PRIMARY KEY (PRODUCTCODE, MEDICALAIDCODE)
))";

void createV1(DbConnection& db)
{
    db.ddl(QString::fromLatin1(kScript));
    db.ddl(QString::fromLatin1(kScriptHeaders));
    db.ddl(QString::fromLatin1(kPatients));
    db.ddl(QString::fromLatin1(kPatientDependents));
    db.ddl(QString::fromLatin1(kDoctors));
    db.ddl(QString::fromLatin1(kSocieties));
    db.ddl(QString::fromLatin1(kNmmasCodes));
    // The index rebuild knows these four by name.
    db.ddl(QStringLiteral("CREATE INDEX INDX_SCRIPTNO ON SCRIPT (SCRIPTNO)"));
    db.ddl(QStringLiteral("CREATE INDEX INDX_MEMMEMCODE ON PATIENTS (MEMBERCODE)"));
    db.ddl(QStringLiteral("CREATE INDEX INDX_DEPMEMCODE ON PATIENTDEPENDENTS (MEMBERCODE)"));
    db.ddl(QStringLiteral("CREATE INDEX INDX_DOCNO ON DOCTORS (DOCTORCODE)"));
    // The lines whose medical-aid part is still to be charged, in script
    // order: the Z reading's work list reads them alone, however many lines
    // were charged before.
    db.ddl(QStringLiteral("CREATE INDEX IX_SCRIPT_MEDAIDDUE ON SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID) "
                          "WHERE DELETED = 0 AND (POS_MEDAIDPAID IS NULL OR POS_MEDAIDPAID <> SELLINGPRICE - SHORTFALL)"));
}

// The register of scripts in open sales: one row per script and kind of
// money (ISSHORTFALL 1 for the patient's shortfall, 0 for the medical aid's
// part). Its key lets one till at a time hold a script of a kind.
const char* kScriptSalesCurrent = R"(CREATE TABLE SCRIPTSALESCURRENT (
  SCRIPTNO INTEGER NOT NULL, ISSHORTFALL SMALLINT NOT NULL, USERID INTEGER, TIMETRANS {DATE},
  PRIMARY KEY (SCRIPTNO, ISSHORTFALL)
))";

void createV2(DbConnection& db)
{
    db.ddl(QString::fromLatin1(kScriptSalesCurrent));
    db.ddl(QStringLiteral("CREATE INDEX IX_SCRIPTSALESCURRENT_USER ON SCRIPTSALESCURRENT (USERID)"));
    // A script's lines in line order; the index keeps its name for the
    // index rebuild.
    db.ddl(QStringLiteral("DROP INDEX INDX_SCRIPTNO"));
    db.ddl(QStringLiteral("CREATE INDEX INDX_SCRIPTNO ON SCRIPT (SCRIPTNO, SCRIPTLINENO)"));
    // The lines the till's lists offer, one index for each kind: the lists
    // and the day end's check read them alone (the index holds every column
    // they read), however many lines were paid before. The lists select
    // with the same conditions (scriptdue.h).
    const QString listed = QStringLiteral("SCRIPTNO, SCRIPTLINENO, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, PRODUCTCODE, DISP_FLAG, "
                                          "SELLINGPRICE, SHORTFALL, TIMETRANS, DELETED, UNPAID");
    db.ddl(QStringLiteral("CREATE INDEX IX_SCRIPT_SHORTFALLDUE ON SCRIPT (%1, POS_AMOUNTPAID) WHERE ").arg(listed) + due::shortfallListed());
    db.ddl(QStringLiteral("CREATE INDEX IX_SCRIPT_MEDAIDLIST ON SCRIPT (%1, POS_MEDAIDPAID) WHERE ").arg(listed) + due::medicalAidListed());
    // PostgreSQL cannot tell how few lines are due on the medical aid's side
    // from the columns' statistics; without these it reads the whole table.
    if (db.dialect().engine() == Engine::PostgreSQL)
        db.ddl(QStringLiteral("CREATE STATISTICS ST_SCRIPT_MEDAIDDUE ON ((%1)) FROM SCRIPT").arg(due::medicalAidUncharged()));
}

// The Z reading's work list in the form the expression statistic covers, so
// PostgreSQL knows how few lines the index holds (with the older form it
// planned for all of SCRIPT: parallel workers and JIT for a few hundred lines).
void createV3(DbConnection& db)
{
    db.ddl(QStringLiteral("DROP INDEX IX_SCRIPT_MEDAIDDUE"));
    db.ddl(QStringLiteral("CREATE INDEX IX_SCRIPT_MEDAIDDUE ON SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID) WHERE ") +
           due::medicalAidToCharge());
}

// One row per claim file written: its number, the society, the claims in it,
// the amount claimed in currency units, who ran it and on which day.
const char* kEdiClaims = R"(CREATE TABLE EDICLAIMS (
  EDIID {IDENTITY}, FILENO INTEGER, MEDICALAIDID SMALLINT, RECORDS INTEGER, AMOUNTCLAIMED {MONEY}, USERID INTEGER, TIMETRANS {DATE}
))";

void createV4(DbConnection& db)
{
    db.ddl(QString::fromLatin1(kEdiClaims));
    // The claim export reads the unclaimed lines in script and line order,
    // however many lines were claimed before.
    db.ddl(QStringLiteral("CREATE INDEX IX_SCRIPT_EDIFILENO ON SCRIPT (EDIFILENO, SCRIPTNO, SCRIPTLINENO, INGREDIENTID)"));
}

// The script numbers of the lines not yet claimed, alone: a few thousand
// entries however many lines were claimed before, and a claimed line leaves
// it without a new entry. The claim window looks each listed line's script up
// here and reads the unclaimed scripts' lowest and highest numbers off its
// ends.
void createV5(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_SCRIPT_UNCLAIMED ON SCRIPT (SCRIPTNO) WHERE EDIFILENO = 0"));
}

// The script lines of a period by day: the stock movements build reads the
// dispensing since a date without the years before it.
void createV6(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_SCRIPT_DAY ON SCRIPT (TIMETRANS)"));
}

}  // namespace

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("pharmacy"), {{1, createV1}, {2, createV2}, {3, createV3}, {4, createV4}, {5, createV5}, {6, createV6}}};
}

void rekeyProductClaimCodes(DbConnection& db, qint32 fromCode, qint32 toCode)
{
    db.execute(QStringLiteral("UPDATE PRODUCTNMMASCODES SET PRODUCTCODE = ? WHERE PRODUCTCODE = ?"), {toCode, fromCode});
}

void rekeySocietyAccount(DbConnection& db, qint32 fromAccount, qint32 toAccount)
{
    db.execute(QStringLiteral("UPDATE MEDICALAIDSOCIETIES SET ACCOUNTID = ? WHERE ACCOUNTID = ?"), {toAccount, fromAccount});
}

}  // namespace qm::pharmacy
