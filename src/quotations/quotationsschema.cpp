#include "quotations/quotationsschema.h"

#include "core/dbconnection.h"

namespace qm::pos {

namespace {

void createQuotationsV1(DbConnection& db)
{
    // The window caps what is typed (name and e-mail 50, the rest 40), but
    // the account pick fills the header from the debtor's record, so the
    // columns take a debtor's longest texts.
    db.ddl(QStringLiteral(
        "CREATE TABLE QUOTATIONS (QUOTATIONID INTEGER NOT NULL, QUOTLINENO INTEGER NOT NULL, PRODUCTCODE INTEGER, "
        "PACKSIZE {QTY}, QUANTITY {QTY}, SELLINGPRICE {MONEY}, COSTPRICE {MONEY}, CUSTOMERNAME VARCHAR(100), "
        "CUSTOMERSTREET VARCHAR(100), CUSTOMERAREA VARCHAR(100), CUSTOMERCITY VARCHAR(100), CONTACTPERSON VARCHAR(100), "
        "PHONE VARCHAR(100), EMAIL VARCHAR(100), AUTHORIZEDBY SMALLINT DEFAULT 0, USERID SMALLINT DEFAULT 0, "
        "TIMETRANS {DATE}, SALESTRANSNO INTEGER DEFAULT 0 NOT NULL, PRIMARY KEY (QUOTATIONID, QUOTLINENO))"));
    // The list shows the unsold quotations, by day.
    db.ddl(QStringLiteral("CREATE INDEX IX_QUOTATIONS_SOLD ON QUOTATIONS (SALESTRANSNO, QUOTATIONID)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_QUOTATIONS_TIMETRANS ON QUOTATIONS (TIMETRANS)"));
}

// The quotation list's two views, one row per quotation: its header (from
// its first line, the one that carries it) and its total, the sum of the
// lines' totals as the quotation window shows them (price x quantity / pack
// size, to the cent).
void createQuotationViewsV2(DbConnection& db)
{
    db.ddl(QStringLiteral(
        "CREATE VIEW VIEW_QUOTATIONNAMES AS SELECT Q.QUOTATIONID, Q.TIMETRANS, Q.CUSTOMERNAME, Q.CUSTOMERSTREET, Q.CUSTOMERAREA, "
        "Q.CUSTOMERCITY, Q.CONTACTPERSON, Q.PHONE, Q.EMAIL, Q.SALESTRANSNO FROM QUOTATIONS Q "
        "WHERE Q.QUOTLINENO = (SELECT MIN(F.QUOTLINENO) FROM QUOTATIONS F WHERE F.QUOTATIONID = Q.QUOTATIONID)"));
    db.ddl(QStringLiteral(
        "CREATE VIEW VIEW_QUOTATIONAMOUNTS AS SELECT QUOTATIONID, "
        "SUM(ROUND(SELLINGPRICE * QUANTITY * 1.0 / NULLIF(PACKSIZE, 0), 2)) AS TOTALAMOUNT FROM QUOTATIONS GROUP BY QUOTATIONID"));
}

}  // namespace

SchemaModule quotationsSchemaModule()
{
    return SchemaModule{QStringLiteral("quotations"), {{1, createQuotationsV1}, {2, createQuotationViewsV2}}};
}

}  // namespace qm::pos
