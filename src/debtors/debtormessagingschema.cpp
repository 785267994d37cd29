#include "debtors/debtormessagingschema.h"

#include "core/dbconnection.h"

namespace qm::debtors {

namespace {

// One row per move or deletion of an account transaction; only written.
const char* kDebtLog = R"(CREATE TABLE DEBT_LOG (
  LOGID {IDENTITY}, OLDACCOUNTID INTEGER, NEWACCOUNTID INTEGER, TRANSNO INTEGER, USERID SMALLINT,
  TIMETRANS {DATETIME}, TTIME TIME
))";

// The queue the SMS companion sends from; the key is given by the database.
const char* kSmsQueue = R"(CREATE TABLE SMSTEXTINGMESSAGES (
  SMSID {IDENTITY}, BRANCHNO VARCHAR(10), CELLPHONE VARCHAR(20), SMSMESSAGE VARCHAR(142), SMSSENT SMALLINT DEFAULT 0,
  TIMETRANS {DATETIME}, USERID INTEGER
))";

// One row per debtor and closed period, written by the year-end roll.
const char* kBalsHistory = R"(CREATE TABLE DEBTOR_BALSHISTORY (
  ACCOUNTID INTEGER NOT NULL, PERIODSTART {DATE}, PERIODEND {DATE}, OPENING_BALANCE {MONEY}, CLOSING_BALANCE {MONEY},
  USERID SMALLINT, TIMETRANS {DATE}, CUTOFF_DATE {DATE}
))";

void createMessagingV1(DbConnection& db)
{
    db.ddl(QString::fromLatin1(kDebtLog));
    db.ddl(QString::fromLatin1(kSmsQueue));
    if (!db.tableExists(QStringLiteral("DEBTOR_BALSHISTORY"))) {
        db.ddl(QString::fromLatin1(kBalsHistory));
        db.ddl(QStringLiteral("CREATE INDEX IX_DEBTOR_BALSHISTORY_ACCOUNT ON DEBTOR_BALSHISTORY (ACCOUNTID, PERIODEND)"));
    }
    db.ddl(QStringLiteral("CREATE INDEX IX_DEBT_LOG_TRANSNO ON DEBT_LOG (TRANSNO)"));
}

}  // namespace

SchemaModule messagingSchemaModule()
{
    return SchemaModule{QStringLiteral("debtormessaging"), {{1, createMessagingV1}}};
}

}  // namespace qm::debtors
