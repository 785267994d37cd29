#include "exchange/exchangeschema.h"

#include "core/dbconnection.h"
#include "core/schema.h"

namespace qm::exchange {

namespace {

// One row per statement typed into the SQL console, run or not: who typed
// it, who authorised the console's opening (0: nobody was asked), and
// whether it failed or was refused.
void createV1(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE TABLE SYSTEMQUERIES (QUERYCODE VARCHAR(500), USERID SMALLINT, TIMETRANS {DATETIME}, "
                          "AUTHORIZEDBY INTEGER DEFAULT 0, FAILED {BOOL} DEFAULT 0)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_SYSTEMQUERIES_TIME ON SYSTEMQUERIES (TIMETRANS)"));
}

// The manufacturers products name (PRODUCTS.MANUCODE); the central branch's
// exchange files are their only writer.
void manufacturers(DbConnection& db)
{
    if (db.tableExists(QStringLiteral("MANUFACTURERS"))) return;
    db.ddl(QStringLiteral("CREATE TABLE MANUFACTURERS (MANUCODE INTEGER NOT NULL PRIMARY KEY, MANUNAME VARCHAR(100) {NOCASE})"));
}

// The dosage forms products name (PRODUCTS.FORMCODE); the central branch's
// exchange files are their only writer. Databases made before this step have
// the table from the catalogue's first step, with its rows and its folded
// code index: those are kept as they are.
void dosageForms(DbConnection& db)
{
    if (db.tableExists(QStringLiteral("FORM"))) return;
    db.ddl(QStringLiteral(
        "CREATE TABLE FORM (FORMCODE VARCHAR(10) {NOCASE} NOT NULL PRIMARY KEY, FORMNAME VARCHAR(50) {NOCASE}, "
        "MEASURESINGULAR VARCHAR(20), MEASUREPLURAL VARCHAR(20), USAGE VARCHAR(255), TIMEMARK {DATE}, USERID INTEGER)"));
    createFoldedIndex(db, QStringLiteral("IX_FORM_CODE_F"), QStringLiteral("FORM"), QStringLiteral("FORMCODE"), false);
}

// The export sends the dosage forms changed since a day.
void formsChangedSince(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_FORM_TIMEMARK ON FORM (TIMEMARK)"));
}

// The received files' claims, one row per file name: the import that reads
// a file holds its row locked in its own transaction, so a crash lets the
// claim go with the transaction. DIGEST is the fingerprint of the file
// applied last under the name, kept until that file is deleted: a file whose
// deletion a crash cut off is recognised and not applied twice.
void receivedFiles(DbConnection& db)
{
    if (db.tableExists(QStringLiteral("EXCHANGEIMPORTS"))) return;
    db.ddl(QStringLiteral("CREATE TABLE EXCHANGEIMPORTS (FILENAME VARCHAR(20) NOT NULL PRIMARY KEY, DIGEST VARCHAR(64), "
                          "RECORDS INTEGER, USERID INTEGER, TIMETRANS {DATETIME})"));
}

// At the central branch: the records each branch made that its files
// carried (by the branch, the record's line type and the key the branch gave
// it), each with the code it has here; SENDCODE while the branch's files
// still carry the record, so that the files to that branch say its code;
// RECORDDIGEST the fingerprint of the record as last taken in (its line and
// a product's stock lines), so that a change the branch makes before it has
// the code is taken and the same record carried again is not.
void branchRecords(DbConnection& db)
{
    if (db.tableExists(QStringLiteral("BRANCHRECORDS"))) return;
    db.ddl(QStringLiteral("CREATE TABLE BRANCHRECORDS (BRANCHNO INTEGER NOT NULL, RECORDTYPE INTEGER NOT NULL, RECORDKEY VARCHAR(60) NOT NULL, "
                          "CODE INTEGER NOT NULL, SENDCODE {BOOL} DEFAULT 1, RECORDDIGEST VARCHAR(64), USERID INTEGER, TIMETRANS {DATETIME}, "
                          "PRIMARY KEY (BRANCHNO, RECORDTYPE, RECORDKEY))"));
}

// The order in which the files of each sender were taken in (APPLIEDSEQ,
// from 1 on over all senders; none for a file taken in after a later one of
// its sender, or before this step): a file read after a later one of its
// sender (one refused until its party came) does not write its older
// records over what the later one brought.
void appliedOrder(DbConnection& db)
{
    if (!db.columnExists(QStringLiteral("EXCHANGEIMPORTS"), QStringLiteral("APPLIEDSEQ")))
        db.ddl(QStringLiteral("ALTER TABLE EXCHANGEIMPORTS ADD COLUMN APPLIEDSEQ {BIGINT}"));
}

}  // namespace

SchemaModule schemaModule()
{
    return {QStringLiteral("exchange"),
            {{1, &createV1}, {2, &manufacturers}, {3, &dosageForms}, {4, &formsChangedSince}, {5, &receivedFiles}, {6, &branchRecords}, {7, &appliedOrder}}};
}

}  // namespace qm::exchange
