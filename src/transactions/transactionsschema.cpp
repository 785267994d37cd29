#include "transactions/transactionsschema.h"

#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/schema.h"

namespace qm::pos {

namespace {

// Every writer names its own columns; what a row does not write keeps these
// defaults (a sale line reads RETURNID 0 until a return takes it back).
const char* kTransactions = R"(CREATE TABLE TRANSACTIONS (
  BRANCHNO VARCHAR(10), PRODUCTCODE INTEGER, PACKSIZE {QTY}, WAREHOUSEID INTEGER, BATCHNO VARCHAR(50), BATCHEXPIRY {DATE},
  TRANTYPE INTEGER, TENDER_TYPE INTEGER, FOREXEXCHANGERATE {RATE}, ACCOUNTID INTEGER DEFAULT 0, LAYBYACCOUNTID INTEGER DEFAULT 0,
  CORPORATEMEMBER VARCHAR(50), CHEQUEHOLDERID INTEGER DEFAULT 0, CHEQUENUMBER VARCHAR(50), BANKNAME VARCHAR(50),
  BANKACCOUNTNO VARCHAR(50), QUANTITY {QTY} DEFAULT 0, QTYLEFT {QTY} DEFAULT 0, ORIGINALQTY {QTY} DEFAULT 0,
  SCRIPTNO INTEGER DEFAULT 0, PRICEB4TAX {MONEY} DEFAULT 0, COSTPRICE {MONEY} DEFAULT 0, SELLINGPRICE {MONEY} DEFAULT 0,
  LINETOTAL {MONEY} DEFAULT 0, DISCOUNTAMOUNT {MONEY} DEFAULT 0, CUSTOMERID INTEGER DEFAULT 0, TAXCODE SMALLINT,
  ACC_PAYMENT {MONEY} DEFAULT 0, TILLNO SMALLINT, TRANSNO INTEGER, TRANSLINENO INTEGER, DOCNO INTEGER,
  BASECURRENCYRATE {RATE} DEFAULT 1, USERID SMALLINT, TIMETRANS {DATE}, TTIME TIME,
  RETURNID INTEGER DEFAULT 0, IBT_BRANCH INTEGER DEFAULT 0, GRNO INTEGER, SUPPLIERCODE INTEGER, INVOICENO VARCHAR(50),
  INVOICEDATE {DATE}, SUPPLIERCURRENCYID INTEGER, SUPPLIERCURRENCYEXCHANGERATE {RATE}, COSTINFOREX {MONEY},
  CONFIRMEDBY INTEGER, DISCONFIRMEDBY INTEGER, PERIODID INTEGER, TENDEREXCHANGERATE {RATE}, SHORTFALLAMT {MONEY},
  COMMENT VARCHAR(255), REFERENCE VARCHAR(100), EFFECTIVEDATE {DATE}, AUTHORIZEDBY INTEGER, AUTHORIZERTWO INTEGER
))";

void createV1(DbConnection& db)
{
    db.ddl(QString::fromLatin1(kTransactions));
    // A document's lines; a stock line's history by day; an account's lines
    // by day, carrying the amounts and the type so that balances, ageing,
    // history and statements read the index alone; a supplier's lines by day.
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_TRANSNO ON TRANSACTIONS (TRANSNO)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_STOCKLINE ON TRANSACTIONS (PRODUCTCODE, PACKSIZE, TIMETRANS)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_ACCOUNT ON TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, LINETOTAL, "
                          "ACC_PAYMENT, DISCOUNTAMOUNT, BASECURRENCYRATE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_SUPPLIER ON TRANSACTIONS (SUPPLIERCODE, TIMETRANS)"));
}

// A stock line's movements in the order the history pages them (replacing
// the shorter index on the line and day); a day's lines by till.
void historyAndDayIndexes(DbConnection& db)
{
    db.ddl(QStringLiteral("DROP INDEX IX_TRANSACTIONS_STOCKLINE"));
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_HISTORY ON TRANSACTIONS (PRODUCTCODE, PACKSIZE, TIMETRANS, TTIME, TRANSNO, "
                          "TRANSLINENO)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_DAY ON TRANSACTIONS (TIMETRANS, TILLNO, TRANSNO)"));
}

// A document's lines with their tender type: the invoice preview's list of
// the newest sales, returns and payments reads the index alone (replacing
// the index on the number, which this one's first column serves as well).
void documentTenderIndex(DbConnection& db)
{
    db.ddl(QStringLiteral("DROP INDEX IX_TRANSACTIONS_TRANSNO"));
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_TRANSNO ON TRANSACTIONS (TRANSNO, TENDER_TYPE)"));
}

// The script numbers of an account's lines: the claim export finds the
// scripts charged to a society from the index alone.
void accountScriptIndex(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_ACCSCRIPT ON TRANSACTIONS (ACCOUNTID, SCRIPTNO)"));
}

// The claim window's list filters an account's lines by day with
// "TIMETRANS + 0", which keeps PostgreSQL off the day index. Without
// statistics of that expression the planner takes the filter to keep almost
// nothing and looks each line's product up one by one; with them it expects
// the year's lines it gets and joins the products at once.
void claimDayStatistics(DbConnection& db)
{
    if (db.dialect().engine() == Engine::PostgreSQL)
        db.ddl(QStringLiteral("CREATE STATISTICS ST_TRANSACTIONS_CLAIMDAY ON ((TIMETRANS + 0)) FROM TRANSACTIONS"));
}

// The stock exits waiting for a second person's confirmation, found by
// their types and both marks 0 without reading the other lines.
void exitWaitIndex(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_EXITWAIT ON TRANSACTIONS (TRANTYPE, CONFIRMEDBY, DISCONFIRMEDBY)"));
}

// A document is its branch and its number: at the central branch the rows a
// branch's file brought stand under the same numbers as its own, and every
// look-up by number keeps to its own branch's rows (documentrows.h). The
// branch joins the document index, so the invoice preview's list still
// reads the index alone.
void documentBranchIndex(DbConnection& db)
{
    db.ddl(QStringLiteral("DROP INDEX IX_TRANSACTIONS_TRANSNO"));
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_TRANSNO ON TRANSACTIONS (TRANSNO, TENDER_TYPE, BRANCHNO)"));
}

}  // namespace

SchemaModule transactionsSchemaModule()
{
    return SchemaModule{QStringLiteral("transactions"),
                        {{1, createV1}, {2, historyAndDayIndexes}, {3, documentTenderIndex}, {4, accountScriptIndex}, {5, claimDayStatistics},
                         {6, exitWaitIndex}, {7, documentBranchIndex}}};
}

}  // namespace qm::pos
