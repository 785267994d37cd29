#include "stock/stockschema.h"

#include "core/dbconnection.h"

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

}  // namespace

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("stock"), {{1, adoptOrCreate}}};
}

}  // namespace qm::stock
