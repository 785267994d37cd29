// The system products a database is delivered with (codes 1 to 10, the rows
// the money rows of TRANSACTIONS name), on a new database and on one that
// already holds a product of its own under such a code; and that the product
// window and the stock lists still leave them out.
#include "catalogue/catalogueschema.h"
#include "catalogue/products.h"
#include "catalogue/stockview.h"
#include "core/schema.h"
#include "fixture.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_systemproducts {

using namespace qm;

// The catalogue's steps up to (and without) `before`; all of them with 0.
SchemaModule catalogueUpTo(int before) { return test::stepsBefore(catalogue::schemaModule(), before); }

// The database built through the schema itself, as the program builds it
// (the tests' own templates leave the delivered products out).
void upgrade(DbConnection& db, const QList<SchemaModule>& modules)
{
    SchemaRegistry registry;
    for (const SchemaModule& m : modules) registry.add(m);
    registry.upgrade(db);
}

QStringList systemRows(DbConnection& db)
{
    QStringList rows;
    QSqlQuery q = db.exec("SELECT PRODUCTCODE, PRODUCTNAME, TAXCODE FROM PRODUCTS WHERE PRODUCTCODE <= 10 ORDER BY PRODUCTCODE");
    while (q.next()) rows << q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString();
    return rows;
}

const QStringList kDelivered{"1|Interest Charge|0",         "2|Debtor Payment|0",          "3|Cash On Delivery Payment|0",
                             "4|Debtor Discount|0",         "5|Debit Journal|1",           "6|Credit Journal|0",
                             "7|Money Paid Out|0",          "8|Loyalty Funding|0",         "9|Inter-Branch Set-off In|0",
                             "10|Inter-Branch Set-off Out|0"};

class TstSystemProducts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new database holds the ten rows, named as the money rows are
    // called, the debit journal's (5) on the standard VAT code 1 and the
    // others zero-rated; none has a stock line, a department or a supplier,
    // and none travels with the branch exchange (saved by nobody on no day).
    void newDatabase()
    {
        test::TestEnv env;
        DbConnection& db = env.db();
        upgrade(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule()});
        QCOMPARE(systemRows(db), kDelivered);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUCTS WHERE PRODUCTCODE <= 10 AND (DEPTID IS NOT NULL OR SUPPLIERCODE IS NOT NULL "
                           "OR TIMETRANS IS NOT NULL OR DISCONTINUEDON IS NOT NULL OR MAINPRODUCTCODE <> 0)")
                     .toInt(),
                 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKMAST").toInt(), 0);
        // A later start adds nothing twice.
        upgrade(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule()});
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), 10);
    }

    // A shop that already named a product of its own with such a code (a
    // database from before) keeps it as it is; the other codes come.
    void aShopsOwnCodeStays()
    {
        test::TestEnv env;
        DbConnection& db = env.db();
        upgrade(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogueUpTo(8)});
        db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE, DEPTID, SUPPLIERCODE, USERID) VALUES (5, 'Journal', 2, 5, 3, 4)");
        upgrade(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule()});
        QStringList expected = kDelivered;
        expected[4] = "5|Journal|2";
        QCOMPARE(systemRows(db), expected);
        QCOMPARE(db.scalar("SELECT USERID FROM PRODUCTS WHERE PRODUCTCODE = 5").toInt(), 4);
    }

    // The product window finds no system row by its code, and the stock
    // lists (which list stock lines) show none, beside a product of the shop.
    void listsLeaveThemOut()
    {
        test::TestEnv env;
        DbConnection& db = env.db();
        upgrade(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule()});
        fixture::seed(db);
        fixture::product(db, 12, "Bath Soap");
        fixture::line(db, 12, 1, "4");
        for (int code = 1; code <= 10; ++code) QVERIFY2(!catalogue::Products::find(db, QString::number(code), 2), qPrintable(QString::number(code)));
        QVERIFY(catalogue::Products::find(db, "12", 2));
        catalogue::StockList list(db);
        const QList<catalogue::StockLine> lines = list.first();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().productCode, 12);
    }
};

}  // namespace tst_systemproducts

QM_TEST_GUILESS_MAIN(tst_systemproducts::TstSystemProducts)
#include "tst_systemproducts.moc"
