#include "documents/documentsschema.h"

#include "core/dbconnection.h"

namespace qm::documents {

namespace {

// Amounts in the tender's currency (AMOUNTTENDERED, CHANGEAMOUNT) divided by
// TENDEREXCHANGE give base-currency amounts; TRANSTOTAL and DISCOUNT are in
// the base currency. The text widths are the ones WriteTransactionTotal checks
// (see transactiontotals.h). The cash pick-up names only some columns: the
// rest take these defaults.
const char* kTotals = R"(CREATE TABLE TRANSACTIONTOTALS (
  TRANSNO INTEGER NOT NULL, SALESPERSONID SMALLINT DEFAULT 0, TENDERTYPE INTEGER NOT NULL,
  TRANSTOTAL {MONEY} DEFAULT 0, DISCOUNTFACTOR {MONEY} DEFAULT 0, DISCOUNT {MONEY} DEFAULT 0,
  AUTHORIZEDBY SMALLINT DEFAULT 0, AMOUNTTENDERED {MONEY} DEFAULT 0, CHANGEAMOUNT {MONEY} DEFAULT 0,
  TENDEREXCHANGE {RATE} DEFAULT 1, TENDERREF VARCHAR(50) DEFAULT '', FISCALTRANSREF VARCHAR(200) DEFAULT '',
  RETURNREASON VARCHAR(255) DEFAULT '', EFTACCOUNTTYPE VARCHAR(50) DEFAULT '', EFTTERMINALID VARCHAR(50) DEFAULT '',
  EFTMERCHANTNO VARCHAR(50) DEFAULT '', EFTACCOUNTNO VARCHAR(50) DEFAULT '', EFTTRANSNO VARCHAR(20) DEFAULT '',
  EFTREFERENCENO VARCHAR(20) DEFAULT '', USERID SMALLINT DEFAULT 0, TIMETRANS {DATETIME},
  REVMAXDEVICEID VARCHAR(100) DEFAULT '', FISCALDAYCOUNT VARCHAR(100) DEFAULT '', ZIMRARECEIPTNO VARCHAR(100) DEFAULT '',
  ZIMRAINVOICENO VARCHAR(100) DEFAULT '', POSTED {BOOL} DEFAULT 0 NOT NULL
))";

void createV1(DbConnection& db)
{
    db.ddl(QString::fromLatin1(kTotals));
    // A document's tender rows (every reader selects by TRANSNO); the
    // accounting export's unexported documents.
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONTOTALS_TRANSNO ON TRANSACTIONTOTALS (TRANSNO, TENDERTYPE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONTOTALS_POSTED ON TRANSACTIONTOTALS (POSTED, TRANSNO)"));
}

// The loyalty funding of a sale's change: the funding's TRANSNO on the
// sale's tender rows, 0 while the change is not funded.
void loyaltyChange(DbConnection& db)
{
    db.ddl(QStringLiteral("ALTER TABLE TRANSACTIONTOTALS ADD LOYALTYCHANGETRANSNO INTEGER DEFAULT 0 NOT NULL"));
}

// The document's own branch, transaction type and debtor account, as its
// first line (lowest TRANSLINENO) holds them, on each of its tender records:
// the cash-up and the Z reading read them here instead of looking the line
// up for every record. Records of earlier documents take them from their
// first lines; a record whose document has no line keeps them empty.
void documentFields(DbConnection& db)
{
    db.ddl(QStringLiteral("ALTER TABLE TRANSACTIONTOTALS ADD DOCBRANCHNO VARCHAR(10)"));
    db.ddl(QStringLiteral("ALTER TABLE TRANSACTIONTOTALS ADD DOCTRANTYPE INTEGER"));
    db.ddl(QStringLiteral("ALTER TABLE TRANSACTIONTOTALS ADD DOCACCOUNTID INTEGER"));
    if (!db.tableExists(QStringLiteral("TRANSACTIONS"))) return;
    db.execute(QStringLiteral(
        "UPDATE TRANSACTIONTOTALS SET (DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID) = "
        "(SELECT L.BRANCHNO, L.TRANTYPE, L.ACCOUNTID FROM TRANSACTIONS L WHERE L.TRANSNO = TRANSACTIONTOTALS.TRANSNO "
        "AND L.TRANSLINENO IS NOT NULL ORDER BY L.TRANSLINENO LIMIT 1)"));
}

// The order in which a document's tenders were taken: a split sale's slip
// and its copies list them so. Earlier records keep 0 and stay in tender
// order.
void tenderLines(DbConnection& db)
{
    db.ddl(QStringLiteral("ALTER TABLE TRANSACTIONTOTALS ADD TENDERLINE INTEGER DEFAULT 0 NOT NULL"));
}

// A tender record is its own branch's: records never travel. One that was
// stamped with a branch's document (its first line read back by the number
// alone, at the central branch, where a branch's file had brought a
// document of the same number) takes its own document's branch, type and
// account again, so the cash-up and the Z reading count it.
void ownDocumentFields(DbConnection& db)
{
    if (!db.tableExists(QStringLiteral("TRANSACTIONS")) || !db.tableExists(QStringLiteral("BRANCHES"))) return;
    const QVariant local = db.scalar(QStringLiteral("SELECT MIN(BRANCHNO) FROM BRANCHES WHERE LOCAL <> 0"));
    if (!local.isValid() || local.isNull()) return;
    const QString here = local.toString().trimmed();
    db.execute(QStringLiteral(
                   "UPDATE TRANSACTIONTOTALS SET (DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID) = "
                   "(SELECT L.BRANCHNO, L.TRANTYPE, L.ACCOUNTID FROM TRANSACTIONS L WHERE L.TRANSNO = TRANSACTIONTOTALS.TRANSNO "
                   "AND COALESCE(L.BRANCHNO, '') IN ('', ?) AND L.TRANSLINENO IS NOT NULL ORDER BY L.TRANSLINENO LIMIT 1) "
                   "WHERE COALESCE(DOCBRANCHNO, '') NOT IN ('', ?) AND EXISTS (SELECT 1 FROM TRANSACTIONS L "
                   "WHERE L.TRANSNO = TRANSACTIONTOTALS.TRANSNO AND COALESCE(L.BRANCHNO, '') IN ('', ?) AND L.TRANSLINENO IS NOT NULL)"),
               {here, here, here});
}

}  // namespace

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("transactiontotals"), {{1, createV1}, {2, loyaltyChange}, {3, documentFields}, {4, tenderLines}, {5, ownDocumentFields}}};
}

}  // namespace qm::documents
