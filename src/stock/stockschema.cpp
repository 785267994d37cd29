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

}  // namespace

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("stock"), {{1, adoptOrCreate}, {2, priceHistoryLayout}}};
}

}  // namespace qm::stock
