#include "reports/reportsschema.h"

#include "core/dbconnection.h"

namespace qm::reports {

namespace {

// Every product line of a document with its transaction type's category;
// the units moved as a positive number, whatever the direction (the
// category says which way). The money rows (interest, payments, discounts,
// journals, money paid out, loyalty funding, set-offs) name the system
// products 1 to 10 and move no stock: a set-off's category is a transfer's,
// a journal's may be a stock adjustment's, so the codes keep them out. The
// product test is written so that no engine reads it from the product
// index: the passes find their lines by day, never walking the years before
// their first day.
void createStockMovementView(DbConnection& db)
{
    db.ddl(QStringLiteral(
        "CREATE VIEW VIEW_STOCKMOVEMENTOTC AS SELECT T.PRODUCTCODE, T.PACKSIZE, T.WAREHOUSEID, T.TIMETRANS, "
        "ABS(T.QUANTITY) AS QUANTITY, Y.CATEGORYID, COALESCE(T.SCRIPTNO, 0) AS SCRIPTNO "
        "FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE WHERE COALESCE(T.PRODUCTCODE, 0) > 10"));
}

void createV1(DbConnection& db)
{
    // One row per stock line and workstation: each workstation builds and
    // reads only its own rows (TILLNO), so two reports run at once on two
    // workstations never mix. The key is not unique: the non-moving stock
    // rows put every stock line of a product under warehouse 1.
    db.ddl(QStringLiteral(
        "CREATE TABLE TEMP_STOCKMOVEMENTS (TILLNO INTEGER NOT NULL, BRANCHNO VARCHAR(10), PRODUCTCODE INTEGER, "
        "PACKSIZE {QTY}, WAREHOUSEID INTEGER, STARTQTY {QTY} DEFAULT 0, ENDQTY {QTY} DEFAULT 0, QTYSOLD {QTY} DEFAULT 0, "
        "QTYDISPENSED {QTY} DEFAULT 0, COSTPRICE {MONEY}, SELLINGPRICE {MONEY}, PURCHASEQUANTITY {QTY}, STARTCOST {MONEY}, "
        "ENDCOST {MONEY})"));
    db.ddl(QStringLiteral(
        "CREATE INDEX IX_TEMP_STOCKMOVEMENTS_LINE ON TEMP_STOCKMOVEMENTS (TILLNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID)"));

    // The dispensing program's label printings: it writes them, this program
    // only reads them (through the view below). A row names either a
    // dispensary stock line (each label used INGREDIENTQUANTITY units of it)
    // or a till stock line (each label added a pack of it).
    db.ddl(QStringLiteral(
        "CREATE TABLE DISPENSINGLABELS (TRANSDATE {DATETIME}, LABELSPRINTED INTEGER DEFAULT 0, INGREDIENTQUANTITY {QTY} DEFAULT 0, "
        "DISPPRODCODE INTEGER DEFAULT 0, DISPPACKSIZE {QTY}, DISPLOCATIONID INTEGER, OTCPOSCODE INTEGER DEFAULT 0, "
        "OTCPACKSIZE {QTY}, POSLOCATIONID INTEGER)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_DISPENSINGLABELS_DATE ON DISPENSINGLABELS (TRANSDATE)"));
    db.ddl(QStringLiteral(
        "CREATE VIEW VIEW_LABELSPRINTED AS SELECT TRANSDATE, LABELSPRINTED, INGREDIENTQUANTITY, DISPPRODCODE, DISPPACKSIZE, "
        "DISPLOCATIONID, OTCPOSCODE, OTCPACKSIZE, POSLOCATIONID FROM DISPENSINGLABELS"));

    createStockMovementView(db);
}

// The ageing analysis's work table: each workstation's rows under its till
// number, in the order they were written (ROWNO). And the one row the
// ageing reports lock while they recalculate and read the balances' ageing
// columns, so that two workstations' recalculations take turns.
void createV2(DbConnection& db)
{
    db.ddl(QStringLiteral(
        "CREATE TABLE TEMP_ACCAGEING (TILLNO INTEGER NOT NULL, ROWNO INTEGER NOT NULL, ACCOUNTID INTEGER, SUPPLIERCODE INTEGER, "
        "OPENINGBALANCE {MONEY}, CLOSINGBALANCE {MONEY}, ARREARSCURRENT {MONEY}, ARREARS30DAYS {MONEY}, ARREARS60DAYS {MONEY}, "
        "ARREARS90DAYS {MONEY}, ARREARS120DAYS {MONEY}, PRIMARY KEY (TILLNO, ROWNO))"));
    db.ddl(QStringLiteral("CREATE TABLE REP_AGEINGLOCK (LOCKID INTEGER NOT NULL PRIMARY KEY, TAKEN INTEGER DEFAULT 0)"));
    db.execute(QStringLiteral("INSERT INTO REP_AGEINGLOCK (LOCKID, TAKEN) VALUES (1, 0)"));
}

// The ledger listings' and the profit and loss statement's work tables:
// each workstation's rows under its till number, replaced whole by its own
// next build and read by its own report only.
void createV3(DbConnection& db)
{
    db.ddl(QStringLiteral(
        "CREATE TABLE TEMP_ACC_BALANCES (TILLNO INTEGER NOT NULL, ACCOUNTID INTEGER NOT NULL, OPENINGBALANCE_DR {MONEY} DEFAULT 0, "
        "OPENINGBALANCE_CR {MONEY} DEFAULT 0, CLOSINGBALANCE_DR {MONEY} DEFAULT 0, CLOSINGBALANCE_CR {MONEY} DEFAULT 0, "
        "PRIMARY KEY (TILLNO, ACCOUNTID))"));
    db.ddl(QStringLiteral(
        "CREATE TABLE ACC_REPORTING (TILLNO INTEGER NOT NULL, REPORTORDERID INTEGER NOT NULL, DETAILSONE VARCHAR(100), "
        "DETAILSTWO VARCHAR(100), AMOUNTONE {MONEY} DEFAULT 0, AMOUNTTWO {MONEY} DEFAULT 0, AMOUNTTHREE {MONEY} DEFAULT 0, "
        "BOLDTEXT {BOOL} DEFAULT 0, UNDERLINECOLTWO {BOOL} DEFAULT 0, UNDERLINEBOTTOM {BOOL} DEFAULT 0, UNDERLINETOP {BOOL} DEFAULT 0, "
        "PRIMARY KEY (TILLNO, REPORTORDERID))"));
}

// The stock movements leave out the money rows' system products (a database
// made before took every code above 0).
void stockMovementsWithoutMoneyRows(DbConnection& db)
{
    db.ddl(QStringLiteral("DROP VIEW VIEW_STOCKMOVEMENTOTC"));
    createStockMovementView(db);
}

}  // namespace

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("reports"), {{1, createV1}, {2, createV2}, {3, createV3}, {4, stockMovementsWithoutMoneyRows}}};
}

void rekeyDispensedLabels(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE DISPENSINGLABELS SET DISPPRODCODE = ?, DISPPACKSIZE = ? WHERE DISPPRODCODE = ? AND DISPPACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

void rekeyTillLabels(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE DISPENSINGLABELS SET OTCPOSCODE = ?, OTCPACKSIZE = ? WHERE OTCPOSCODE = ? AND OTCPACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

}  // namespace qm::reports
