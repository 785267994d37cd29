// The stock folder's tables: adopted with their rows from a database whose
// catalogue and till made them, made afresh on a new one, and written through
// the folder's own writers.
#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "stock/stocktables.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

namespace tst_stocktables {

using namespace qm;

// The tables as databases of the earlier versions hold them, with a row each.
void earlierTables(DbConnection& db)
{
    // The names in braces are placeholders, not SQL types, so the text has to go through ddl(),
    // which puts the column types in their place; execute() is kept for the plain INSERTs further
    // down.
    db.ddl(QStringLiteral(
        "CREATE TABLE STOCKTAKES (BRANCHNO VARCHAR(10), STOCKTAKEID INTEGER, WAREHOUSEID INTEGER, LOCATIONID INTEGER, "
        "PRODUCTCODE INTEGER, PACKSIZE {QTY}, PRIORQTY {QTY}, ACTUALQTY {QTY}, SUPPLIERCOST {MONEY}, COSTPRICE {MONEY}, "
        "PRICEB4TAX {MONEY}, SELLINGPRICE {MONEY}, COSTINFOREX {MONEY}, USERID INTEGER, TIMETRANS {DATETIME})"));
    // PROMOROWID is numbered by the database. The INSERT below leaves it out, and so does the one
    // made after the upgrade, which is how the test sees that the numbering outlives the adoption.
    db.ddl(QStringLiteral(
        "CREATE TABLE PRODUCTPROMOTIONPRICES (PROMOROWID {IDENTITY}, PRODUCTCODE INTEGER, PACKSIZE {QTY}, "
        "ORIGINALSELLINGPRICE {MONEY}, PROMOSELLINGPRICE {MONEY}, STARTDATE {DATETIME}, ENDDATE {DATETIME}, USERID SMALLINT, "
        "TIMETRANS {DATETIME}, AUTHORIZEDBY SMALLINT)"));
    // The day and the time of a change sit in two columns, TIMETRANS as a date and TTIME as a
    // time. The authoriser columns fall back to 0 when an INSERT does not name them.
    db.ddl(QStringLiteral(
        "CREATE TABLE PRICEHISTORY (PRODUCTCODE INTEGER, PACKSIZE {QTY}, OLDCOST {MONEY}, NEWCOST {MONEY}, "
        "OLDSELLING {MONEY}, NEWSELLING {MONEY}, USERID SMALLINT, AUTHORIZEDBY SMALLINT DEFAULT 0, "
        "AUTHORIZERTWO SMALLINT DEFAULT 0, TIMETRANS {DATE}, TTIME TIME)"));
    // The bin logs as the reference data's first steps made them.
    db.ddl(QStringLiteral(
        "CREATE TABLE STOCKTAKELOGS (BRANCHNO VARCHAR(10), STOCKTAKEID INTEGER, WAREHOUSEID INTEGER, LOCATIONID INTEGER, "
        "CLOSEDBY INTEGER, CLOSEDON {DATETIME}, RECEIPTTRANSNO INTEGER, RETURNSTRANSNO INTEGER, USERID INTEGER, TIMETRANS {DATE})"));
    // CLOSEDBY 0 is what marks a bin as open. The column has no default here, so the row has to
    // say it; the tests below build on warehouse 1, bin 7 being open in stocktake 3.
    db.execute(QStringLiteral("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY) VALUES (3, 1, 7, 0)"));
    db.execute(QStringLiteral("INSERT INTO STOCKTAKES (STOCKTAKEID, PRODUCTCODE, PACKSIZE, ACTUALQTY) VALUES (3, 10, 1, 4)"));
    db.execute(QStringLiteral("INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, PROMOSELLINGPRICE) VALUES (10, 1, 2.5)"));
    db.execute(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, NEWSELLING) VALUES (10, 1, 3)"));
}

// A table name cannot be bound as a parameter, so it is joined into the text; pass only fixed
// names.
int rows(DbConnection& db, const QString& table) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

// Each test builds its own TestEnv and runs the stock module through a registry or the
// environment, so none depends on rows or versions another one left.
class TstStockTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Builds the earlier tables first and upgrades over them, then checks the version, the rows,
    // the rule of one open row for a bin, and the promotion numbering.
    void existingTablesKeepTheirRows()
    {
        // No modules are passed, because earlierTables() uses a plain CREATE TABLE, which fails if
        // a schema step has already made the table.
        test::TestEnv env;
        earlierTables(env.db());
        SchemaRegistry r;
        r.add(stock::schemaModule());
        r.upgrade(env.db());
        // The expected version is read from the module's last step, so adding a step does not call
        // for a change here. The steps must therefore stay in order, with the newest last.
        QCOMPARE(SchemaRegistry::installedVersion(env.db(), QStringLiteral("stock")), stock::schemaModule().steps.last().version);
        // Exactly one row each: 0 would mean that a table was dropped and made again, 2 that its
        // rows were copied in a second time.
        for (const QString& t : {QStringLiteral("STOCKTAKES"), QStringLiteral("PRODUCTPROMOTIONPRICES"), QStringLiteral("PRICEHISTORY"),
                                QStringLiteral("STOCKTAKELOGS")})
            QCOMPARE(rows(env.db(), t), 1);
        // Its bin is open once: a second open row of it is refused, a closed one is not.
        QVERIFY_THROWS_EXCEPTION(AppError, env.db().execute(QStringLiteral("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, "
                                                                           "LOCATIONID, CLOSEDBY) VALUES (4, 1, 7, 0)")));
        // Same warehouse and bin as the open row, but CLOSEDBY is 5. The uniqueness covers open
        // rows only, so a bin can gather closed rows from many stocktakes.
        env.db().execute(QStringLiteral("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY) VALUES (2, 1, 7, 5)"));
        // The new promotion row still takes the next number.
        env.db().execute(QStringLiteral("INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE) VALUES (11, 1)"));
        QCOMPARE(rows(env.db(), QStringLiteral("PRODUCTPROMOTIONPRICES")), 2);
    }

    // Bins an earlier version opened twice keep their rows; the upgrade says
    // which and goes on without the index that would refuse them.
    void binsOpenTwiceAreReported()
    {
        test::TestEnv env;
        earlierTables(env.db());
        // This has to come before the upgrade, since afterwards the index would refuse it. Bin 7
        // of warehouse 1 is now open in stocktakes 3 and 4.
        env.db().execute(QStringLiteral("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY) VALUES (4, 1, 7, 0)"));
        SchemaRegistry r;
        r.add(stock::schemaModule());
        r.upgrade(env.db());
        // The version still reaches the last step: the duplicate bins are reported and do not stop
        // the upgrade halfway.
        QCOMPARE(SchemaRegistry::installedVersion(env.db(), QStringLiteral("stock")), stock::schemaModule().steps.last().version);
        // The whole list of messages is compared, so a second message, or the same one shown
        // twice, fails as well.
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("These stocktake bins are open more than once:\nwarehouse 1, bin 7: 2 "
                                                                    "open rows\nClose the stocktake; from then on a bin is opened only once.")});
        QCOMPARE(rows(env.db(), QStringLiteral("STOCKTAKELOGS")), 2);
    }

    // A price history an earlier till made without the cost and authoriser
    // columns gets them; its rows keep their values.
    void priceHistoryGetsItsWholeLayout()
    {
        test::TestEnv env;
        // The five columns checked below are missing here, and the table already exists, so a step
        // that only creates missing tables would not be enough.
        env.db().ddl(QStringLiteral("CREATE TABLE PRICEHISTORY (PRODUCTCODE INTEGER, PACKSIZE {QTY}, OLDSELLING {MONEY}, "
                                    "NEWSELLING {MONEY}, USERID SMALLINT, TIMETRANS {DATE})"));
        env.db().execute(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, NEWSELLING) VALUES (10, 1, 3)"));
        SchemaRegistry r;
        r.add(stock::schemaModule());
        r.upgrade(env.db());
        for (const char* c : {"OLDCOST", "NEWCOST", "AUTHORIZEDBY", "AUTHORIZERTWO", "TTIME"})
            QVERIFY2(env.db().columnExists(QStringLiteral("PRICEHISTORY"), QLatin1String(c)), c);
        // The old row is read back to show that the columns were added around it. It is still the
        // only row, so the query needs no condition.
        QCOMPARE(Money::fromVariant(env.db().scalar(QStringLiteral("SELECT NEWSELLING FROM PRICEHISTORY"))), Money(3));
        // Writing through the folder's own writer shows that the added columns can be used, not
        // merely that they exist. The second authoriser is left unset and is expected to read as
        // 0.
        stock::PriceChange p;
        p.productCode = 11;
        p.packSize = Quantity(1);
        p.oldCost = Money(2);
        p.newCost = Money(3);
        p.newSelling = Money(4);
        p.authorisedBy = 6;
        // One moment fills two columns: its time is read back from TTIME below, and
        // writersWriteTheirRows() reads its day from TIMETRANS.
        p.when = QDateTime(QDate(2026, 4, 2), QTime(9, 30));
        stock::recordPriceChange(env.db(), p);
        // The condition on product 11 keeps the older row of product 10 out of the result.
        const auto h = env.db().firstRow(QStringLiteral("SELECT OLDCOST, NEWCOST, AUTHORIZEDBY, AUTHORIZERTWO, TTIME FROM PRICEHISTORY "
                                                        "WHERE PRODUCTCODE = 11"));
        QCOMPARE(Money::fromVariant(h->value(0)), Money(2));
        QCOMPARE(Money::fromVariant(h->value(1)), Money(3));
        QCOMPARE(h->value(2).toInt(), 6);
        QCOMPARE(h->value(3).toInt(), 0);
        QCOMPARE(h->value(4).toTime(), QTime(9, 30));
    }

    void newDatabaseGetsTheTablesFromTheStockFolderAlone()
    {
        // The three modules are installed without the stock module, so the first loop proves that
        // none of them makes these tables, and the second that the stock steps do.
        test::TestEnv env({reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule()});
        for (const char* t : {"STOCKTAKES", "PRODUCTPROMOTIONPRICES", "PRICEHISTORY"})
            QVERIFY2(!env.db().tableExists(QLatin1String(t)), t);
        SchemaRegistry r;
        r.add(stock::schemaModule());
        r.upgrade(env.db());
        for (const char* t : {"STOCKTAKES", "PRODUCTPROMOTIONPRICES", "PRICEHISTORY"})
            QVERIFY2(env.db().tableExists(QLatin1String(t)), t);
    }

    void writersWriteTheirRows()
    {
        test::TestEnv env({stock::schemaModule()});
        stock::CountLine c;
        // Only some fields are set. The counted quantity is left alone and must come out as 0,
        // because captured counts are later added to it.
        c.stocktakeId = 5;
        c.productCode = 10;
        c.packSize = Quantity(6);
        c.warehouse = 2;
        c.sellingPrice = Money(9);
        c.date = QDate(2026, 4, 1);
        stock::addCountLine(env.db(), c);
        const auto count = env.db().firstRow(QStringLiteral("SELECT STOCKTAKEID, PACKSIZE, WAREHOUSEID, ACTUALQTY, SELLINGPRICE, TIMETRANS "
                                                            "FROM STOCKTAKES"));
        QVERIFY(count);
        QCOMPARE(count->value(0).toInt(), 5);
        QCOMPARE(Quantity::fromVariant(count->value(1)), Quantity(6));
        QCOMPARE(count->value(2).toInt(), 2);
        QCOMPARE(Quantity::fromVariant(count->value(3)), Quantity(0));
        QCOMPARE(Money::fromVariant(count->value(4)), Money(9));
        QCOMPARE(count->value(5).toDate(), QDate(2026, 4, 1));

        stock::PriceChange p;
        p.productCode = 10;
        p.packSize = Quantity(1);
        // A null QVariant that still has a type stands for an old price that is not known. It must
        // reach the table as NULL, not as a price of 0.
        p.oldSelling = QVariant(QMetaType(QMetaType::QString));
        p.newSelling = Money(4);
        p.userId = 3;
        p.when = QDateTime(QDate(2026, 4, 2), QTime(9, 30));
        stock::recordPriceChange(env.db(), p);
        const auto h = env.db().firstRow(QStringLiteral("SELECT OLDSELLING, NEWSELLING, USERID, TIMETRANS, OLDCOST, NEWCOST, AUTHORIZEDBY "
                                                        "FROM PRICEHISTORY"));
        QVERIFY(h->value(0).isNull());
        // A change of the selling price alone leaves the costs empty.
        QVERIFY(h->value(4).isNull());
        QVERIFY(h->value(5).isNull());
        QCOMPARE(h->value(6).toInt(), 0);
        QCOMPARE(Money::fromVariant(h->value(1)), Money(4));
        QCOMPARE(h->value(2).toInt(), 3);
        QCOMPARE(h->value(3).toDate(), QDate(2026, 4, 2));
    }
};

}  // namespace tst_stocktables

// The test class has its Q_OBJECT in this source file, so the moc output is included below, after
// the class is complete.
QM_TEST_MAIN(tst_stocktables::TstStockTables)
#include "tst_stocktables.moc"
