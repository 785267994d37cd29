#include "transactions/cashondeliveryschema.h"

#include "core/dbconnection.h"

namespace qm::pos {

namespace {

void createCodV1(DbConnection& db)
{
    // The sale writes TRANSNO to TIMETRANS; the open list selects
    // UNPAIDBY = 0, so the marking columns default to 0 (UNPAIDDATE empty).
    db.ddl(QStringLiteral(
        "CREATE TABLE CODTRANS (TRANSNO INTEGER NOT NULL PRIMARY KEY, TRANSLINENO INTEGER, SURNAME VARCHAR(50) {NOCASE}, "
        "FIRSTNAME VARCHAR(50), CELLPHONENO VARCHAR(40), STREET VARCHAR(100), AREA VARCHAR(100), CITY VARCHAR(100), "
        "TRANSTOTAL {MONEY} DEFAULT 0 NOT NULL, AMOUNTPAID {MONEY} DEFAULT 0 NOT NULL, TIMETRANS {DATE}, "
        "UNPAIDBY SMALLINT DEFAULT 0 NOT NULL, UNPAIDDATE {DATE}, AUTHORIZEDBY SMALLINT DEFAULT 0 NOT NULL, "
        "ZYMPAYREQUESTID INTEGER DEFAULT 0)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_CODTRANS_OPEN ON CODTRANS (UNPAIDBY, SURNAME)"));
}

// Who closed a delivery with "COD RETURN" (goods back, no money), who
// authorised it and when. The rows are never deleted, so the open list is
// served by an index of the open rows only, in the list's order (its
// condition is the list's, word for word); the index of every row by
// UNPAIDBY gives way to it.
// PostgreSQL cannot tell from its column statistics how few rows have
// something outstanding, and would plan the list for a third of the table:
// statistics of the outstanding amount tell it.
void addCodReturnV2(DbConnection& db)
{
    db.ddl(QStringLiteral("ALTER TABLE CODTRANS ADD RETURNEDBY SMALLINT DEFAULT 0 NOT NULL"));
    db.ddl(QStringLiteral("ALTER TABLE CODTRANS ADD RETURNAUTHORIZEDBY SMALLINT DEFAULT 0 NOT NULL"));
    db.ddl(QStringLiteral("ALTER TABLE CODTRANS ADD RETURNDATE {DATE}"));
    // SQL Server takes no arithmetic in an index's condition: it keeps the
    // index of every row.
    if (db.engine() == Engine::SqlServer) return;
    db.ddl(QStringLiteral("DROP INDEX IX_CODTRANS_OPEN"));
    db.ddl(db.dialect().foldedIndex(QStringLiteral("IX_CODTRANS_OPENLIST"), QStringLiteral("CODTRANS"), QStringLiteral("SURNAME"),
                                    QStringLiteral(", TRANSNO"))
           + QStringLiteral(" WHERE ") + codOpenCondition());
    if (db.engine() == Engine::PostgreSQL)
        db.ddl(QStringLiteral("CREATE STATISTICS ST_CODTRANS_OUTSTANDING ON (TRANSTOTAL - AMOUNTPAID) FROM CODTRANS"));
}

// What a "COD RETURN" settled of a delivery for goods said to have come
// back that no return at the till has taken back yet: a later return of the
// sale's goods is taken to bring those goods, and gives no credit twice. A
// delivery closed so before this column was kept is taken to have been
// settled that way whole, so that no return pays back money that cannot be
// shown to have been paid.
void addReturnCreditV3(DbConnection& db)
{
    db.ddl(QStringLiteral("ALTER TABLE CODTRANS ADD RETURNCREDIT {MONEY} DEFAULT 0 NOT NULL"));
    db.execute(QStringLiteral("UPDATE CODTRANS SET RETURNCREDIT = AMOUNTPAID WHERE RETURNEDBY <> 0"));
}

}  // namespace

QString codOpenCondition() { return QStringLiteral("TRANSTOTAL - AMOUNTPAID > 0 AND UNPAIDBY = 0"); }

SchemaModule cashOnDeliverySchemaModule()
{
    return SchemaModule{QStringLiteral("cashondelivery"), {{1, createCodV1}, {2, addCodReturnV2}, {3, addReturnCreditV3}}};
}

}  // namespace qm::pos
