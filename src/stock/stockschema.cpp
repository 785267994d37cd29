#include "stock/stockschema.h"

#include "core/dbconnection.h"
#include "core/messages.h"

#include <QSqlQuery>

namespace qm::stock {

namespace {

// Each table is created where it is missing and kept, rows and all, where an
// earlier version of the catalogue or the till made it in this very layout.
void adoptOrCreate(DbConnection& db)
{
    if (!db.tableExists(QStringLiteral("STOCKTAKES"))) {
        db.ddl(QStringLiteral(
            "CREATE TABLE STOCKTAKES (BRANCHNO VARCHAR(10), STOCKTAKEID INTEGER, WAREHOUSEID INTEGER, LOCATIONID INTEGER, "
            "PRODUCTCODE INTEGER, PACKSIZE {QTY}, PRIORQTY {QTY}, ACTUALQTY {QTY}, SUPPLIERCOST {MONEY}, COSTPRICE {MONEY}, "
            "PRICEB4TAX {MONEY}, SELLINGPRICE {MONEY}, COSTINFOREX {MONEY}, USERID INTEGER, TIMETRANS {DATETIME})"));
        db.ddl(QStringLiteral("CREATE INDEX IX_STOCKTAKES_LINE ON STOCKTAKES (STOCKTAKEID, PRODUCTCODE, PACKSIZE)"));
    }
    // Read by the shared promotion price look-up at the till.
    if (!db.tableExists(QStringLiteral("PRODUCTPROMOTIONPRICES"))) {
        db.ddl(QStringLiteral(
            "CREATE TABLE PRODUCTPROMOTIONPRICES (PROMOROWID {IDENTITY}, PRODUCTCODE INTEGER, PACKSIZE {QTY}, "
            "ORIGINALSELLINGPRICE {MONEY}, PROMOSELLINGPRICE {MONEY}, STARTDATE {DATETIME}, ENDDATE {DATETIME}, USERID SMALLINT, "
            "TIMETRANS {DATETIME}, AUTHORIZEDBY SMALLINT)"));
        db.ddl(QStringLiteral("CREATE INDEX IX_PROMOPRICES_LINE ON PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, PROMOROWID)"));
    }
    // One row per stored price change (the till's too).
    if (!db.tableExists(QStringLiteral("PRICEHISTORY"))) {
        db.ddl(QStringLiteral(
            "CREATE TABLE PRICEHISTORY (PRODUCTCODE INTEGER, PACKSIZE {QTY}, OLDCOST {MONEY}, NEWCOST {MONEY}, "
            "OLDSELLING {MONEY}, NEWSELLING {MONEY}, USERID SMALLINT, AUTHORIZEDBY SMALLINT DEFAULT 0, "
            "AUTHORIZERTWO SMALLINT DEFAULT 0, TIMETRANS {DATE}, TTIME TIME)"));
        db.ddl(QStringLiteral("CREATE INDEX IX_PRICEHISTORY_LINE ON PRICEHISTORY (PRODUCTCODE, PACKSIZE, TIMETRANS)"));
    }
}

// The price history as every writer fills it: a table an earlier version
// made without some of these columns gets them (its rows keep their values,
// the new columns start empty, the authorisers at 0).
void priceHistoryLayout(DbConnection& db)
{
    const QList<QPair<QString, QString>> columns{
        {QStringLiteral("PRODUCTCODE"), QStringLiteral("INTEGER")},     {QStringLiteral("PACKSIZE"), QStringLiteral("{QTY}")},
        {QStringLiteral("OLDCOST"), QStringLiteral("{MONEY}")},         {QStringLiteral("NEWCOST"), QStringLiteral("{MONEY}")},
        {QStringLiteral("OLDSELLING"), QStringLiteral("{MONEY}")},      {QStringLiteral("NEWSELLING"), QStringLiteral("{MONEY}")},
        {QStringLiteral("USERID"), QStringLiteral("SMALLINT")},         {QStringLiteral("AUTHORIZEDBY"), QStringLiteral("SMALLINT DEFAULT 0")},
        {QStringLiteral("AUTHORIZERTWO"), QStringLiteral("SMALLINT DEFAULT 0")}, {QStringLiteral("TIMETRANS"), QStringLiteral("{DATE}")},
        {QStringLiteral("TTIME"), QStringLiteral("TIME")}};
    for (const auto& [column, type] : columns)
        if (!db.columnExists(QStringLiteral("PRICEHISTORY"), column))
            db.ddl(QStringLiteral("ALTER TABLE PRICEHISTORY ADD COLUMN %1 %2").arg(column, type));
}

// The stocktake bin logs, which databases made before this step hold from
// the reference data's first steps (adopted with their rows), and the
// indexes the stocktake reads by. A bin of a warehouse is open at most once:
// a unique index on the open rows keeps a second preparation from opening it
// again. An existing database whose bins are open twice already keeps its
// rows; the step reports them (for staff to close) and goes on without that
// index.
void stocktakeLogs(DbConnection& db)
{
    if (!db.tableExists(QStringLiteral("STOCKTAKELOGS"))) {
        db.ddl(QStringLiteral(
            "CREATE TABLE STOCKTAKELOGS (BRANCHNO VARCHAR(10), STOCKTAKEID INTEGER, WAREHOUSEID INTEGER, LOCATIONID INTEGER, "
            "CLOSEDBY INTEGER, CLOSEDON {DATETIME}, RECEIPTTRANSNO INTEGER, RETURNSTRANSNO INTEGER, USERID INTEGER, TIMETRANS {DATE})"));
        db.ddl(QStringLiteral("CREATE INDEX IX_STOCKTAKELOGS_OPEN ON STOCKTAKELOGS (CLOSEDBY, STOCKTAKEID)"));
        db.ddl(QStringLiteral("CREATE INDEX IX_STOCKTAKELOGS_BIN ON STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, LOCATIONID)"));
    }
    // The close reads a bin's count lines in product and pack size order;
    // the capture finds a product's lines in the warehouse counted, with
    // their bins, off one index (it takes the place of the line index,
    // whose columns lead it).
    db.ddl(QStringLiteral("CREATE INDEX IX_STOCKTAKES_BIN ON STOCKTAKES (STOCKTAKEID, WAREHOUSEID, LOCATIONID, PRODUCTCODE, PACKSIZE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_STOCKTAKES_COUNT ON STOCKTAKES (STOCKTAKEID, PRODUCTCODE, PACKSIZE, WAREHOUSEID, LOCATIONID)"));
    db.ddl(QStringLiteral("DROP INDEX IF EXISTS IX_STOCKTAKES_LINE"));
    QStringList twice;
    QSqlQuery q = db.exec(QStringLiteral("SELECT WAREHOUSEID, LOCATIONID, COUNT(*) FROM STOCKTAKELOGS WHERE CLOSEDBY = 0 "
                                         "GROUP BY WAREHOUSEID, LOCATIONID HAVING COUNT(*) > 1 ORDER BY WAREHOUSEID, LOCATIONID"));
    while (q.next())
        twice << QStringLiteral("warehouse %1, bin %2: %3 open rows").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    if (twice.isEmpty()) {
        db.ddl(QStringLiteral("CREATE UNIQUE INDEX UX_STOCKTAKELOGS_OPENBIN ON STOCKTAKELOGS (WAREHOUSEID, LOCATIONID) WHERE CLOSEDBY = 0"));
        return;
    }
    msgBox(QStringLiteral("These stocktake bins are open more than once:\n%1\nClose the stocktake; from then on a bin is opened only once.")
               .arg(twice.join(QLatin1Char('\n'))),
           QStringLiteral("Database Upgrade"), MsgIcon::Warning);
}

// The compound recipes: one row per line, all lines of a compound under
// one number, which the key keeps from being given twice.
void compounds(DbConnection& db)
{
    if (db.tableExists(QStringLiteral("COMPOUNDS"))) return;
    db.ddl(QStringLiteral(
        "CREATE TABLE COMPOUNDS (COMPOUNDID INTEGER NOT NULL, COMPOUNDNAME VARCHAR(100), COMPOUNDLINENO INTEGER NOT NULL, "
        "COMPOUNDPRODUCTCODE INTEGER, COMPOUNDPACKSIZE {QTY}, PRODUCTCODE INTEGER, PACKSIZE {QTY}, QUANTITY {QTY}, "
        "DISCONTINUED SMALLINT DEFAULT 0, USERID INTEGER, TIMETRANS {DATE}, PRIMARY KEY (COMPOUNDID, COMPOUNDLINENO))"));
    db.ddl(QStringLiteral("CREATE INDEX IX_COMPOUNDS_LIST ON COMPOUNDS (COMPOUNDLINENO, DISCONTINUED)"));
    // The list runs by name, whatever its case.
    createFoldedIndex(db, QStringLiteral("IX_COMPOUNDS_NAME_F"), QStringLiteral("COMPOUNDS"), QStringLiteral("COMPOUNDNAME"), false,
                      QStringLiteral(", COMPOUNDPACKSIZE"));
}

// The counted lines of the cycle counts (databases of the previous version
// hold the table already, rows and all). A new row waits for confirmation:
// its two marks start at 0, and so do the prices the posting copies. The
// counts still waiting are found off an index of their own rows only, so
// the confirmation list never reads the history of posted counts.
void cycleCounts(DbConnection& db)
{
    if (!db.tableExists(QStringLiteral("STOCKCYCLECOUNT")))
        db.ddl(QStringLiteral(
            "CREATE TABLE STOCKCYCLECOUNT (CYCLECOUNTID INTEGER, PRODUCTCODE INTEGER, PACKSIZE {QTY}, WAREHOUSEID INTEGER, "
            "PRIORQTY {QTY}, ACTUALQTY {QTY}, COSTPRICE {MONEY}, COMMENT VARCHAR(100), USERID INTEGER, AUTHORIZEDBY INTEGER, "
            "TIMETRANS {DATETIME}, CONFIRMEDBY INTEGER DEFAULT 0, DISCONFIRMEDBY INTEGER DEFAULT 0, SELLINGPRICE {MONEY} DEFAULT 0, "
            "PRICEB4TAX {MONEY} DEFAULT 0, COSTINFOREX {MONEY} DEFAULT 0)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_STOCKCYCLECOUNT_COUNT ON STOCKCYCLECOUNT (CYCLECOUNTID, PRODUCTCODE, PACKSIZE, WAREHOUSEID)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_STOCKCYCLECOUNT_WAITING ON STOCKCYCLECOUNT (CYCLECOUNTID) "
                          "WHERE CONFIRMEDBY = 0 AND DISCONFIRMEDBY = 0"));
}

// The receiving window's auto-saved lines, one row a line, found by
// receipt and line number (each line's number is its own within the receipt).
void autoSavedReceipts(DbConnection& db)
{
    if (db.tableExists(QStringLiteral("TEMPTRANS"))) return;
    db.ddl(QStringLiteral(
        "CREATE TABLE TEMPTRANS (BRANCHNO VARCHAR(10), TEMPTRANSNO INTEGER, LINENO INTEGER, SUPPLIERCODE INTEGER, INVOICENO VARCHAR(50), "
        "INVOICEDATE {DATE}, GRNO INTEGER, IBT_BRANCH SMALLINT DEFAULT 0, PRODUCTCODE INTEGER, PACKSIZE {QTY}, WAREHOUSEID INTEGER, "
        "QUANTITY {QTY}, COSTPRICE {MONEY}, PRICEB4TAX {MONEY}, SELLINGPRICE {MONEY}, BATCHNO VARCHAR(50), BATCHEXPIRY {DATE}, "
        "TAXCODE SMALLINT, TRANTYPE SMALLINT, USERID SMALLINT, TIMETRANS {DATETIME})"));
    db.ddl(QStringLiteral("CREATE UNIQUE INDEX UX_TEMPTRANS_LINE ON TEMPTRANS (TEMPTRANSNO, LINENO)"));
}

// The till's promotion price look-up reads a line's rows newest first and
// takes the first whose days hold today: with the days and the price in the
// index it reads them off the index alone, never the table's rows. The new
// index takes the place of the line index, whose columns lead it.
void promotionPriceIndex(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_PROMOPRICES_PRICE ON PRODUCTPROMOTIONPRICES "
                          "(PRODUCTCODE, PACKSIZE, PROMOROWID, ENDDATE, STARTDATE, PROMOSELLINGPRICE)"));
    db.ddl(QStringLiteral("DROP INDEX IF EXISTS IX_PROMOPRICES_LINE"));
}

// Manufacturing orders: one row per line, all lines of an order under one
// number, numbered 1, 2, 3 ... (the key); the closing rows, one or more per
// closed order, found by order number; and the view the order control lists,
// one row per order, read off each order's first line. The amount is the sum
// of the lines' selling totals.
void manufacturingOrders(DbConnection& db)
{
    if (!db.tableExists(QStringLiteral("MNU_ORDERS")))
        db.ddl(QStringLiteral(
            "CREATE TABLE MNU_ORDERS (BRANCHNO VARCHAR(10), ORDERNO INTEGER NOT NULL, ORDERLINENO INTEGER NOT NULL, ACCOUNTID INTEGER, "
            "PRODUCTCODE INTEGER, PACKSIZE {QTY}, ORDERDATE {DATETIME}, QUANTITY {QTY}, COSTINFOREX {MONEY}, COSTPRICE {MONEY}, "
            "PRICEB4TAX {MONEY}, SELLINGPRICE {MONEY}, FOREXEXCHANGERATE {RATE}, LINETOTAL {MONEY}, TAXCODE SMALLINT, "
            "QTYGIVEN {QTY} DEFAULT 0 NOT NULL, USERID SMALLINT, TIMETRANS {DATETIME}, PRIMARY KEY (ORDERNO, ORDERLINENO))"));
    // The list runs down the orders' first lines, highest number first, and
    // sums each listed order's lines off an index that holds what it sums.
    db.ddl(QStringLiteral("CREATE INDEX IX_MNU_ORDERS_FIRSTLINE ON MNU_ORDERS (ORDERLINENO, ORDERNO)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_MNU_ORDERS_AMOUNT ON MNU_ORDERS (ORDERNO, SELLINGPRICE, QUANTITY, PACKSIZE)"));
    if (!db.tableExists(QStringLiteral("MNU_ORDERSCLOSED")))
        db.ddl(QStringLiteral("CREATE TABLE MNU_ORDERSCLOSED (ORDERNO INTEGER NOT NULL, REASONID SMALLINT, USERID SMALLINT, "
                              "TIMETRANS {DATETIME})"));
    db.ddl(QStringLiteral("CREATE INDEX IX_MNU_ORDERSCLOSED_ORDER ON MNU_ORDERSCLOSED (ORDERNO)"));
    db.ddl(QStringLiteral(
        "CREATE VIEW VIEW_MNU_ORDERS AS SELECT O.ORDERNO, COALESCE(D.SURNAME, '') || ' ' || COALESCE(D.FIRSTNAME, '') AS CUSTOMERNAME, "
        "D.TEL, (SELECT SUM(ROUND(L.SELLINGPRICE * L.QUANTITY * 1.0 / NULLIF(L.PACKSIZE, 0), 2)) FROM MNU_ORDERS L "
        "WHERE L.ORDERNO = O.ORDERNO) AS ORDERAMOUNT, O.TIMETRANS, U.FULLNAME FROM MNU_ORDERS O "
        "LEFT JOIN DEBTORS D ON D.ACCOUNTID = O.ACCOUNTID LEFT JOIN SYSTEMUSERS U ON U.USERID = O.USERID WHERE O.ORDERLINENO = 1"));
}

// The material and order item types, with the rows the database is
// delivered with.
void manufacturingTypes(DbConnection& db)
{
    if (!db.tableExists(QStringLiteral("MNU_MATERIALTYPES"))) {
        db.ddl(QStringLiteral("CREATE TABLE MNU_MATERIALTYPES (TYPEID INTEGER NOT NULL PRIMARY KEY, TYPENAME VARCHAR(50) {NOCASE})"));
        db.execute(QStringLiteral("INSERT INTO MNU_MATERIALTYPES (TYPEID, TYPENAME) VALUES (1, 'Raw Material'), (2, 'Packaging'), "
                                  "(3, 'Consumable')"));
    }
    if (!db.tableExists(QStringLiteral("MNU_ITEMTYPES"))) {
        db.ddl(QStringLiteral("CREATE TABLE MNU_ITEMTYPES (ITEMTYPEID INTEGER NOT NULL PRIMARY KEY, TYPENAME VARCHAR(50) {NOCASE})"));
        db.execute(QStringLiteral("INSERT INTO MNU_ITEMTYPES (ITEMTYPEID, TYPENAME) VALUES (1, 'Finished Goods'), (2, 'Service')"));
    }
    // A type is found by its name, whatever its case.
    createFoldedIndex(db, QStringLiteral("IX_MNU_MATERIALTYPES_NAME_F"), QStringLiteral("MNU_MATERIALTYPES"), QStringLiteral("TYPENAME"), false);
    createFoldedIndex(db, QStringLiteral("IX_MNU_ITEMTYPES_NAME_F"), QStringLiteral("MNU_ITEMTYPES"), QStringLiteral("TYPENAME"), false);
}

// The issues of manufacturing orders: one row per order line handed over,
// all rows of one issue under its number, only ever added. The collection
// note reads an issue's rows by its number.
void mnuOrdersIssued(DbConnection& db)
{
    if (!db.tableExists(QStringLiteral("MNU_ORDERSISSUED")))
        db.ddl(QStringLiteral("CREATE TABLE MNU_ORDERSISSUED (BRANCHNO VARCHAR(10), ORDERISSUEID INTEGER NOT NULL, ORDERNO INTEGER NOT NULL, "
                              "ORDERLINENO SMALLINT NOT NULL, PRODUCTCODE INTEGER, PACKSIZE {QTY}, QTYGIVEN {QTY}, USERID SMALLINT, "
                              "TIMETRANS {DATETIME})"));
    db.ddl(QStringLiteral("CREATE INDEX IX_MNU_ORDERSISSUED_ISSUE ON MNU_ORDERSISSUED (ORDERISSUEID, ORDERNO, ORDERLINENO)"));
}

// The rows a manufacturing order's materials were posted under: found by
// the order's number, among the rows that carry a reference.
void manufacturingPostingRows(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANSACTIONS_MNUORDER ON TRANSACTIONS (DOCNO, TRANTYPE) WHERE REFERENCE IS NOT NULL"));
}

}  // namespace

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("stock"), {{1, adoptOrCreate},
                                                  {2, priceHistoryLayout},
                                                  {3, stocktakeLogs},
                                                  {4, compounds},
                                                  {5, cycleCounts},
                                                  {6, autoSavedReceipts},
                                                  {7, promotionPriceIndex}}};
}

SchemaModule mnuOrdersSchemaModule() { return SchemaModule{QStringLiteral("mnuorders"), {{1, manufacturingOrders}, {2, manufacturingTypes}, {3, mnuOrdersIssued}, {4, manufacturingPostingRows}}}; }

}  // namespace qm::stock
