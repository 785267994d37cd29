/*
 * Defines the payment tables as step 1 of the "payments" schema module, which hands
 * createPaymentsV1() to whoever applies the schema.
 */
#include "sale/paymentsschema.h"

#include "core/dbconnection.h"
#include "core/schema.h"

namespace qm::pos {

namespace {

void createPaymentsV1(DbConnection& db)
{
    // A holder is barred (BADACCOUNT 1) after dishonoured cheques; a new
    // holder is good.
    db.ddl(QStringLiteral("CREATE TABLE CHEQUEHOLDER (HOLDERID INTEGER NOT NULL PRIMARY KEY, FULLNAME VARCHAR(40) {NOCASE}, "
                          "CONTACT VARCHAR(40), BADACCOUNT SMALLINT DEFAULT 0 NOT NULL, USERID SMALLINT, TIMETRANS {DATE})"));
    createFoldedIndex(db, QStringLiteral("IX_CHEQUEHOLDER_NAME"), QStringLiteral("CHEQUEHOLDER"), QStringLiteral("FULLNAME"), true, {});
    // TENDERTYPE is the key, so a tender has at most one configuration row, and its NEXTETRANSNO
    // starts at 1 unless the insert says otherwise.
    db.ddl(QStringLiteral("CREATE TABLE ELECTRONICFUNDS (TENDERTYPE INTEGER NOT NULL PRIMARY KEY, REQUESTMEDTHODID INTEGER, "
                          "NEXTETRANSNO INTEGER DEFAULT 1, TERMINALID VARCHAR(50), MERCHANTNO VARCHAR(50), MERCHANTCODE VARCHAR(50), "
                          "MERCHANTPIN VARCHAR(50), CURRENCYNAME VARCHAR(50), CHANNELNAME VARCHAR(50), CLIENTCORELATION VARCHAR(100), "
                          "USERNAME VARCHAR(50), PASSWORD VARCHAR(100))"));
    // The code is kept as text, so leading zeros count: "05" and "5" are different responses.
    db.ddl(QStringLiteral("CREATE TABLE EFTRESPONSES (EFTRESPONSECODE VARCHAR(10) NOT NULL PRIMARY KEY, "
                          "EFTRESPONSEDESCRIPTION VARCHAR(255))"));
}

}  // namespace

SchemaModule paymentsSchemaModule()
{
    return SchemaModule{QStringLiteral("payments"), {{1, createPaymentsV1}}};
}

}  // namespace qm::pos
