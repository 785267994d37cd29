// Products, stock-line prices and debtor accounts between branches, each
// branch its own database and program folder: the lines as the export
// writes them, byte for byte, and how the receiving branch applies them
// (new and known rows, the columns it keeps, the lines that fail and leave
// the file to be read again).
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/money.h"
#include "core/schema.h"
#include "catalogue/catalogueschema.h"
#include "catalogue/products.h"
#include "core/counters.h"
#include "core/workstation.h"
#include "debtors/accountsearch.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtormanagement.h"
#include "debtors/debtorpostings.h"
#include "reference/vatcodes.h"
#include "debtors/debtorsschema.h"
#include "exchange/branchexchange.h"
#include "exchange/exchangeschema.h"
#include "exchange/uploadsettings.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "transactions/transactionsschema.h"
#include "suppliers/suppliersschema.h"
#include "branchfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

namespace tst_exchangerecords {

using namespace qm;
using namespace qm::exchange;

using branchfixture::Branch;
using branchfixture::cell;
using branchfixture::kOperator;
using branchfixture::kToday;

// The lines of the given types, in file order.
QByteArray linesOf(const QByteArray& file, const QList<QByteArray>& heads)
{
    QByteArray out;
    for (const QByteArray& line : file.split('\n'))
        for (const QByteArray& head : heads)
            if (line.startsWith(head)) out += line + '\n';
    return out;
}

void addProduct(DbConnection& db, int code, const QVariantList& values)
{
    db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, ALT_PRODUCTNAME, FORMCODE, STRENGTH, NAMASCODE, "
                              "SUPPLIERCODE, MANUCODE, DEPTID, LOCATIONID, DRUGSCHEDULE, THERACODE, COUNSELLINGCODE, TAXCODE, MARKUP, "
                              "REORDERLEVEL, REORDERQUANTITY, DISCONTINUEDON, USERID, TIMETRANS, UNITOFMEASURE) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               QVariantList{code} + values);
}

void addStockLine(DbConnection& db, int code, const QString& pack, int warehouse, const QVariantList& values)
{
    db.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SUPPLIERCOST, COSTINFOREX, COSTPRICE, "
                              "PRICEB4TAX, SELLINGPRICE, BATCHNO, USERID, TIMETRANS, TTIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               QVariantList{code, pack, warehouse} + values);
}

void addDebtor(DbConnection& db, int id, const QVariantList& values)
{
    db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, FIRSTNAME, SURNAME, IDNO, TITLE, STREET, AREA, CITY, TEL, "
                              "CREDITLIMIT, EMP_NAME, EMP_STREET, EMP_TEL, REF_NAME, REF_TEL, ONHOLD, EMAIL, CELLPHONENO, GLACCOUNTID, "
                              "USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               QVariantList{id} + values);
}

const QVariant kNull;
QVariant nullDate() { return QVariant(QMetaType(QMetaType::QDate)); }
QVariant nullTime() { return QVariant(QMetaType(QMetaType::QTime)); }
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }
QVariant nullInt() { return QVariant(QMetaType(QMetaType::Int)); }

const QString kProductRow = QStringLiteral(
    "SELECT BARCODE, PRODUCTNAME, ALT_PRODUCTNAME, FORMCODE, STRENGTH, NAMASCODE, SUPPLIERCODE, MANUCODE, DEPTID, LOCATIONID, "
    "DRUGSCHEDULE, THERACODE, COUNSELLINGCODE, TAXCODE, MARKUP, REORDERLEVEL, REORDERQUANTITY, DISCONTINUEDON, USERID, TIMETRANS, "
    "UNITOFMEASURE FROM PRODUCTS WHERE PRODUCTCODE = 20");
const char* const kProductKinds = "ttttttiiiitttinnndidt";

const QString kStockRows = QStringLiteral(
    "SELECT PACKSIZE, WAREHOUSEID, QUANTITY, SUPPLIERCOST, COSTINFOREX, COSTPRICE, PRICEB4TAX, SELLINGPRICE, BATCHNO, USERID, "
    "TIMETRANS, TTIME FROM STOCKMAST WHERE PRODUCTCODE = 30 ORDER BY PACKSIZE, WAREHOUSEID");
const char* const kStockKinds = "ninnnnnntidh";

const QString kDebtorRow = QStringLiteral(
    "SELECT ACCOUNTNO, CLASSCODE, FIRSTNAME, SURNAME, IDNO, TITLE, STREET, AREA, CITY, TEL, CREDITLIMIT, EMP_NAME, EMP_STREET, EMP_AREA, "
    "EMP_CITY, EMP_TEL, REF_NAME, REF_STREET, REF_AREA, REF_CITY, REF_TEL, ONHOLD, EMAIL, CELLPHONENO, GLACCOUNTID, USERID, TIMETRANS "
    "FROM DEBTORS WHERE ACCOUNTID = ?");
const char* const kDebtorKinds = "tittttttttnttttttttttittiid";
const QString kBalanceRows = QStringLiteral(
    "SELECT OPENING_BALANCE, CURRENT_BALANCE, ARREARS_CURRENT, ARREARS_30DAYS, ARREARS_60DAYS, ARREARS_90DAYS, ARREARS_120DAYS, "
    "CUTOFF_DATE, FIRST_DAY FROM DEBTOR_BALS WHERE ACCOUNTID = ?");
const char* const kBalanceKinds = "nnnnnnndd";

class TstExchangeRecords : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::setFixed({}); }

    // The central branch's products and stock lines changed on or after
    // the since-date, as written; carried to a branch and applied there,
    // where no stock quantity moves.
    void productsAndStockLinesCrossToABranch()
    {
        Branch central(1, 1, {2});
        DbConnection& c = central.db();
        const QString name40 = QStringLiteral("Aspirin 300mg Dispersible Tablets, 24s  ");
        addProduct(c, 10, {QStringLiteral("CASH"), QStringLiteral("Cash"), kNull, kNull, kNull, kNull, 0, 0, 0, 0, kNull, kNull, kNull, 0, 0,
                           0, 0, nullDate(), 1, QDate(2026, 12, 5), kNull});
        addProduct(c, 11, {QStringLiteral("6001"), name40, QStringLiteral("Asp"), QStringLiteral("TAB"), QStringLiteral("300mg"),
                           QStringLiteral("N1"), 7, 3, 4, 5, QStringLiteral("S1"), QStringLiteral("T"), QStringLiteral("C"), 1,
                           QStringLiteral("0.5"), QStringLiteral("2.5"), 10, QDateTime(QDate(2026, 11, 30), QTime(14, 30)), 1,
                           QDate(2026, 12, 5), QStringLiteral("EA")});
        addProduct(c, 12, {nullText(), QStringLiteral("Plain"), nullText(), nullText(), nullText(), nullText(), 7, nullInt(), 4, 5,
                           nullText(), nullText(), nullText(), 0, QStringLiteral("-0.25"), kNull, kNull, nullDate(), 1, QDate(2026, 12, 1),
                           kNull});
        addProduct(c, 13, {QStringLiteral("6003"), QStringLiteral("Old"), kNull, kNull, kNull, kNull, 7, 3, 4, 5, kNull, kNull, kNull, 0, 0,
                           0, 0, nullDate(), 1, QDate(2026, 11, 30), kNull});
        addStockLine(c, 10, QStringLiteral("1"), 1, {0, 0, 0, 0, 0, 0, kNull, 1, QDate(2026, 12, 5), nullTime()});
        addStockLine(c, 11, QStringLiteral("1"), 1, {40, QStringLiteral("12.5"), 0, QStringLiteral("10.25"), QStringLiteral("0.5"),
                                                    QStringLiteral("14.95"), QStringLiteral("B1"), 1, QDate(2026, 12, 5), QTime(9, 5, 3)});
        addStockLine(c, 11, QStringLiteral("0.5"), 2, {6, kNull, 1, 2, 3, QStringLiteral("0.75"), kNull, 1, QDate(2026, 12, 2), nullTime()});
        addStockLine(c, 13, QStringLiteral("1"), 1, {1, 1, 1, 1, 1, 1, kNull, 1, QDate(2026, 11, 30), nullTime()});

        const QByteArray file = central.exportRun();
        // The system code and the rows changed before the since-date stay;
        // the name's first 40 characters, its comma a blank; a Null column an
        // empty field; field 19 always empty.
        QCOMPARE(linesOf(file, {"6: ", "7: ", "8: "}),
                 QByteArray("6: 11,6001,Aspirin 300mg Dispersible Tablets  24s,Asp,TAB,300mg,N1,7,3,4,5,S1,T,C,1,.5,2.5,10,,"
                            "30-Nov-2026 14:30:00,05-Dec-2026\r\n"
                            "6: 12,,Plain,,,,,7,,4,5,,,,0,-.25,,,,,01-Dec-2026\r\n"
                            "7: 11,0.5,,1,2,3,.75,02-Dec-2026,\r\n"
                            "7: 11,1,12.5,0,10.25,0.5,14.95,05-Dec-2026,09:05:03\r\n"));
        // All products before all stock lines, after the branch lines.
        QVERIFY(file.startsWith("0: "));

        // The branch knows product 11 with its own reorder figures and holds
        // it in two warehouses; the half pack has a supplier cost of its own.
        Branch branch(2, 1, {1});
        DbConnection& b = branch.db();
        addProduct(b, 11, {QStringLiteral("OLD"), QStringLiteral("Old name"), kNull, kNull, kNull, kNull, 1, 1, 1, 1, kNull, kNull, kNull,
                           2, 30, 4, 12, nullDate(), 3, QDate(2026, 10, 1), QStringLiteral("BOX")});
        addStockLine(b, 11, QStringLiteral("1"), 1, {7, 0, 0, 0, 0, 0, QStringLiteral("LOT"), 3, QDate(2026, 10, 1), nullTime()});
        addStockLine(b, 11, QStringLiteral("1"), 3, {5, 0, 0, 0, 0, 0, kNull, 3, QDate(2026, 10, 1), nullTime()});
        addStockLine(b, 11, QStringLiteral("0.5"), 1, {2, 3, 0, 0, 0, 0, kNull, 3, QDate(2026, 10, 1), nullTime()});
        const QStringList before = branch.quantities();
        const ImportedFile done = branch.receive(1, file);
        QVERIFY2(!done.error, qPrintable(done.error ? done.error->text() : QString()));
        QCOMPARE(done.records, 7);  // and the two VAT codes the products name
        QVERIFY(branch.files().isEmpty());
        QCOMPARE(branch.quantities(), before);
        QCOMPARE(branch.rows(QStringLiteral("SELECT PRODUCTCODE, PRODUCTNAME, SUPPLIERCODE, MARKUP, REORDERLEVEL, REORDERQUANTITY, "
                                            "DISCONTINUEDON, USERID, TIMETRANS, UNITOFMEASURE FROM PRODUCTS ORDER BY PRODUCTCODE"),
                             "itinnndidt"),
                 (QStringList{QStringLiteral("11|Aspirin 300mg Dispersible Tablets  24s|7|0.5|4|12|2026-11-30|9|2026-12-05|BOX"),
                              QStringLiteral("12|Plain|7|-0.25|0|0|-|9|2026-12-01|-")}));
        // The first warehouse's line repriced, its own batch and the
        // other warehouse's line kept; the half pack keeps its cost.
        QCOMPARE(branch.rows(QStringLiteral("SELECT PACKSIZE, WAREHOUSEID, SUPPLIERCOST, COSTPRICE, SELLINGPRICE, BATCHNO, TTIME FROM STOCKMAST "
                                            "ORDER BY PACKSIZE, WAREHOUSEID"),
                             "ninnnth"),
                 (QStringList{QStringLiteral("0.5|1|3|2|0.75|-|-"), QStringLiteral("1|1|12.5|10.25|14.95|LOT|09:05:03"),
                              QStringLiteral("1|3|0|0|0|-|-")}));
    }

    void aProductLineIsApplied_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("row");  // empty: the line fails and nothing changes
        // The reorder figures sent are not taken: a new product starts at 0.
        QTest::newRow("new, every field") << false << QByteArray("6: 20,6002,Cough Mixture,CM,SYR,100ml,N9,7,3,4,5,S2,T1,C1,1,.5,9,99,,30-Nov-2026,05-Dec-2026")
                                          << QStringLiteral("6002|Cough Mixture|CM|SYR|100ml|N9|7|3|4|5|S2|T1|C1|1|0.5|0|0|2026-11-30|9|2026-12-05|-");
        // A cleared discontinued date does not travel: it stays set here.
        QTest::newRow("known, empty fields") << true << QByteArray("6: 20,,New name,,,,,7,,4,5,,,,,,9,99,,,05-Dec-2026")
                                             << QStringLiteral("|New name|||||7|0|4|5||||0|0|4|12|2026-10-01|9|2026-12-05|EA");
        QTest::newRow("discontinued with its time") << true << QByteArray("6: 20,B,N,A,F,S,M,7,3,4,5,D,T,C,1,2,9,99,,29-Nov-2026 14:30:00,05-Dec-2026")
                                                    << QStringLiteral("B|N|A|F|S|M|7|3|4|5|D|T|C|1|2|4|12|2026-11-29|9|2026-12-05|EA");
        QTest::newRow("tax and mark-up by their leading number") << true << QByteArray("6: 20,B,N,A,F,S,M,7,3,4,5,D,T,C,1x,12.5%,9,99,,,05-Dec-2026")
                                                                 << QStringLiteral("B|N|A|F|S|M|7|3|4|5|D|T|C|1|12.5|4|12|2026-10-01|9|2026-12-05|EA");
        QTest::newRow("no supplier") << true << QByteArray("6: 20,B,N,A,F,S,M,,3,4,5,D,T,C,1,2,9,99,,,05-Dec-2026") << QString();
        QTest::newRow("no department") << true << QByteArray("6: 20,B,N,A,F,S,M,7,3,,5,D,T,C,1,2,9,99,,,05-Dec-2026") << QString();
        QTest::newRow("no bin") << false << QByteArray("6: 20,B,N,A,F,S,M,7,3,4,,D,T,C,1,2,9,99,,,05-Dec-2026") << QString();
        QTest::newRow("a manufacturer that is no code") << true << QByteArray("6: 20,B,N,A,F,S,M,7,Acme,4,5,D,T,C,1,2,9,99,,,05-Dec-2026") << QString();
        QTest::newRow("too few fields") << false << QByteArray("6: 20,B,N,A,F,S,M,7,3,4,5,D,T,C,1,2") << QString();
        QTest::newRow("a day that is no date") << true << QByteArray("6: 20,B,N,A,F,S,M,7,3,4,5,D,T,C,1,2,9,99,,,someday") << QString();
        // Codes 10 and below are the money rows': never overwritten.
        QTest::newRow("a system code") << false << QByteArray("6: 10,B,N,A,F,S,M,7,3,4,5,D,T,C,1,2,9,99,,,05-Dec-2026") << QString();
    }
    void aProductLineIsApplied()
    {
        QFETCH(bool, known);
        QFETCH(QByteArray, line);
        QFETCH(QString, row);
        Branch branch(2, 1, {1});
        DbConnection& b = branch.db();
        if (known)
            addProduct(b, 20, {QStringLiteral("OLD"), QStringLiteral("Old name"), QStringLiteral("Old alt"), QStringLiteral("CAP"),
                               QStringLiteral("1mg"), QStringLiteral("NX"), 1, 1, 1, 1, QStringLiteral("S0"), QStringLiteral("TX"),
                               QStringLiteral("CX"), 2, 30, 4, 12, QDate(2026, 10, 1), 3, QDate(2026, 10, 1), QStringLiteral("EA")});
        const QStringList before = branch.rows(kProductRow, kProductKinds) + branch.rows(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS"), "i");
        const ImportedFile done = branch.receive(1, line + "\r\n");
        if (row.isEmpty()) {
            QVERIFY(done.error);
            QCOMPARE(branch.rows(kProductRow, kProductKinds) + branch.rows(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS"), "i"), before);
            QCOMPARE(branch.files().size(), 1);  // kept, to be read again
            return;
        }
        QVERIFY2(!done.error, qPrintable(done.error ? done.error->text() : QString()));
        QCOMPARE(branch.rows(kProductRow, kProductKinds), QStringList{row});
    }

    // A product the branch made itself, under the code its Add gave, and
    // then a file from the central branch bringing another product under
    // that code: the branch's product moves to a code above every code the
    // file brings, and the run names it in a warning; a product received
    // before and changed at the central branch is named by no file, nor the
    // moved one's code when it comes again. The counter moves past every
    // code a file brings and every new code, and never back, so Add proposes
    // none of them.
    void aFileMovesTheBranchsOwnProductsAside()
    {
        Branch branch(2, 1, {1});
        DbConnection& b = branch.db();
        b.execute(QStringLiteral("UPDATE CONTROLS SET NEXTPRODUCTNO = 12"));
        addProduct(b, 11, {QStringLiteral("6001"), QStringLiteral("Aspirin 300mg"), kNull, kNull, kNull, kNull, 7, 3, 4, 5, kNull, kNull,
                           kNull, 1, 25, 4, 12, nullDate(), 3, QDate(2026, 10, 1), kNull});
        catalogue::ProductInput own;
        own.productCode = qint32(*catalogue::Products::takeNumber(b));
        own.productName = QStringLiteral("Seaview Test Soap");
        own.barCode = QStringLiteral("6009990001112");
        own.departmentId = 4;
        own.supplierCode = 7;
        own.taxCode = 1;
        own.cost = Money(2);
        own.priceB4Tax = Money(3);
        own.selling = *Money::parse("3.45");
        QVERIFY(catalogue::Products::write(b, own, 3));
        QCOMPARE(own.productCode, 12);

        const QByteArray file("6: 11,6001,Aspirin 300mg Tablets,,,,,7,3,4,5,,,,1,25,,,,,05-Dec-2026\r\n"
                              "6: 12,6009,Vitamin C 500mg,,,,,7,3,4,5,,,,1,25,,,,,05-Dec-2026\r\n"
                              "6: 40,6040,Zinc 10mg,,,,,7,3,4,5,,,,1,25,,,,,05-Dec-2026\r\n");
        branch.put(1, file);
        const QList<ImportedFile> done = runImport(b, {branch.comms, 2, kOperator, kToday}, {});
        QCOMPARE(done.size(), 1);
        QVERIFY2(!done[0].error, qPrintable(done[0].error ? done[0].error->text() : QString()));
        const QString moved = QStringLiteral("Product 12 \"Seaview Test Soap\", made here, is now product 41: 12 is the central branch's \"Vitamin C 500mg\"");
        QCOMPARE(done[0].moved, QStringList{moved});
        QCOMPARE(branch.env->messages().texts(),
                 QStringList{QStringLiteral("A001002.007 moved records this branch made to new codes: each of these keeps "
                                            "its name, balance, ledger account, stock and history under its new code.\n") + moved});
        QCOMPARE(branch.env->messages().boxes[0].title, QStringLiteral("File Processing"));
        QCOMPARE(branch.env->messages().boxes[0].icon, MsgIcon::Warning);
        QCOMPARE(branch.rows(QStringLiteral("SELECT PRODUCTCODE, PRODUCTNAME, BARCODE, MADEHERE FROM PRODUCTS WHERE PRODUCTCODE > 10 ORDER BY 1"), "itti"),
                 (QStringList{QStringLiteral("11|Aspirin 300mg Tablets|6001|0"), QStringLiteral("12|Vitamin C 500mg|6009|0"),
                              QStringLiteral("40|Zinc 10mg|6040|0"), QStringLiteral("41|Seaview Test Soap|6009990001112|1")}));
        // Its stock line went with it.
        QCOMPARE(branch.rows(QStringLiteral("SELECT PRODUCTCODE, SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE > 10"), "in"),
                 QStringList{QStringLiteral("41|3.45")});
        QCOMPARE(Counters::peek(b, QStringLiteral("NEXTPRODUCTNO")), 42);

        // The same products again, and a file of lower codes alone: nothing
        // named, the counter where it was.
        QVERIFY(branch.receive(1, file).moved.isEmpty());
        QVERIFY(branch.receive(1, file.left(file.indexOf('\n') + 1)).moved.isEmpty());
        QCOMPARE(Counters::peek(b, QStringLiteral("NEXTPRODUCTNO")), 42);
        QCOMPARE(*catalogue::Products::takeNumber(b), 42);
        // A file that fails moves nothing: neither the counter nor a record.
        const ImportedFile failed = branch.receive(1, "6: 41,6090,Iron,,,,,7,3,4,5,,,,1,25,,,,,05-Dec-2026\r\n"
                                                      "6: 90,6090,Iron,,,,,7,3,4,5,,,,1,25,,,,,05-Dec-2026\r\nno colon\r\n");
        QVERIFY(failed.error);
        QVERIFY(failed.moved.isEmpty());
        QCOMPARE(Counters::peek(b, QStringLiteral("NEXTPRODUCTNO")), 43);
        QCOMPARE(b.scalar(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = 41")).toString(), QStringLiteral("Seaview Test Soap"));
    }

    void aStockLineIsApplied_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("rows");  // empty: the file fails and nothing changes
        const QString half = QStringLiteral("0.5|1|3|0|0|0|0|0|-|3|2026-10-01|-");
        const QString first = QStringLiteral("1|1|7|12.5|0|0|0|0|LOT|3|2026-10-01|-");
        const QString second = QStringLiteral("1|2|5|0|0|0|0|0|-|3|2026-10-01|-");
        // Only the first warehouse's line of the product and pack is
        // repriced; its supplier cost stays where it is not 0.
        QTest::newRow("the first warehouse, its cost kept")
            << QByteArray("7: 30,1,11,1.5,9,10,11.4,05-Dec-2026,10:11:12")
            << QStringList{half, QStringLiteral("1|1|7|12.5|1.5|9|10|11.4|LOT|9|2026-12-05|10:11:12"), second};
        QTest::newRow("a half pack, cost 0 takes it")
            << QByteArray("7: 30,.5,11,1.5,9,10,11.4,05-Dec-2026,10:11:12")
            << QStringList{QStringLiteral("0.5|1|3|11|1.5|9|10|11.4|-|9|2026-12-05|10:11:12"), first, second};
        QTest::newRow("a new pack size: 0 units in the main warehouse")
            << QByteArray("7: 30,2,11,0,9,10,11.4,05-Dec-2026,10:11:12")
            << QStringList{half, first, second, QStringLiteral("2|1|0|11|0|9|10|11.4|-|9|2026-12-05|10:11:12")};
        QTest::newRow("an empty cost the line does not take")
            << QByteArray("7: 30,1,,1.5,9,10,11.4,05-Dec-2026,")
            << QStringList{half, QStringLiteral("1|1|7|12.5|1.5|9|10|11.4|LOT|9|2026-12-05|-"), second};
        QTest::newRow("two lines of one product")
            << QByteArray("7: 30,1,11,1.5,9,10,11.4,05-Dec-2026,10:11:12\r\n7: 30,0.5,4,1,2,3,4,06-Dec-2026,08:00:00")
            << QStringList{QStringLiteral("0.5|1|3|4|1|2|3|4|-|9|2026-12-06|08:00:00"),
                           QStringLiteral("1|1|7|12.5|1.5|9|10|11.4|LOT|9|2026-12-05|10:11:12"), second};
        // An empty supplier cost is none (the central branch's Products
        // window leaves a new line's empty): a line of 0 keeps 0, a new
        // line starts at 0; the rest of the line is taken.
        QTest::newRow("an empty cost the line would take")
            << QByteArray("7: 30,0.5,,1,2,3,4,05-Dec-2026,")
            << QStringList{QStringLiteral("0.5|1|3|0|1|2|3|4|-|9|2026-12-05|-"), first, second};
        QTest::newRow("an empty cost of a new line")
            << QByteArray("7: 30,3,,1,2,3,4,05-Dec-2026,")
            << QStringList{half, first, second, QStringLiteral("3|1|0|0|1|2|3|4|-|9|2026-12-05|-")};
        QTest::newRow("a cost that is no number, the line would take") << QByteArray("7: 30,0.5,abc,1,2,3,4,05-Dec-2026,") << QStringList{};
        QTest::newRow("a cost that is no number, of a new line") << QByteArray("7: 30,3,abc,1,2,3,4,05-Dec-2026,") << QStringList{};
        QTest::newRow("an empty cost price") << QByteArray("7: 30,1,11,1,,3,4,05-Dec-2026,") << QStringList{};
        QTest::newRow("a pack that is no number") << QByteArray("7: 30,box,11,1,2,3,4,05-Dec-2026,") << QStringList{};
        QTest::newRow("a time that is no time") << QByteArray("7: 30,1,11,1,2,3,4,05-Dec-2026,noon") << QStringList{};
        // The good line before a failing one is not kept either.
        QTest::newRow("a good line, then a failing one")
            << QByteArray("7: 30,1,11,1.5,9,10,11.4,05-Dec-2026,10:11:12\r\n7: 30,1,11,1,2,3") << QStringList{};
    }
    void aStockLineIsApplied()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, rows);
        Branch branch(2, 1, {1});
        DbConnection& b = branch.db();
        addStockLine(b, 30, QStringLiteral("1"), 1, {7, QStringLiteral("12.5"), 0, 0, 0, 0, QStringLiteral("LOT"), 3, QDate(2026, 10, 1), nullTime()});
        addStockLine(b, 30, QStringLiteral("1"), 2, {5, 0, 0, 0, 0, 0, kNull, 3, QDate(2026, 10, 1), nullTime()});
        addStockLine(b, 30, QStringLiteral("0.5"), 1, {3, 0, 0, 0, 0, 0, kNull, 3, QDate(2026, 10, 1), nullTime()});
        const QStringList before = branch.rows(kStockRows, kStockKinds);
        const ImportedFile done = branch.receive(1, lines + "\r\n");
        if (rows.isEmpty()) {
            QVERIFY(done.error);
            QCOMPARE(branch.rows(kStockRows, kStockKinds), before);
            QCOMPARE(branch.files().size(), 1);
            return;
        }
        QVERIFY2(!done.error, qPrintable(done.error ? done.error->text() : QString()));
        QCOMPARE(branch.rows(kStockRows, kStockKinds), rows);
    }

    // Every branch sends the accounts changed on or after the since-date,
    // the central branch too; a blocked account as 1.
    void debtorLinesAsWritten()
    {
        Branch north(3, 1, {1, 2});
        DbConnection& d = north.db();
        d.execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, INFOPRODUCT = 1"), {QDate(2009, 3, 7)});
        addDebtor(d, 57, {QStringLiteral("A57"), 2, QStringLiteral("ANNA"), QStringLiteral("BELL"), QStringLiteral("AB12"), QStringLiteral("Mrs"),
                          QStringLiteral("4 Hill Road"), QStringLiteral("East Park"), QStringLiteral("Lakeside"), QStringLiteral("555 0101"), 500,
                          QStringLiteral("Lakeside Stores"), QStringLiteral("1 Dock St"), QStringLiteral("555"), QStringLiteral("Ref"),
                          QStringLiteral("556"), 1, nullText(), QStringLiteral("0777"), 12, 1, QDate(2009, 3, 7)});
        addDebtor(d, 58, {QStringLiteral("A58"), 1, QStringLiteral("Jo"), QStringLiteral("Ng"), kNull, kNull, QStringLiteral("Rd"), kNull, kNull,
                          kNull, QStringLiteral("0.5"), kNull, kNull, kNull, kNull, kNull, nullInt(), QStringLiteral("jo@ng.example"), kNull, 0,
                          1, QDate(2009, 3, 8)});
        addDebtor(d, 59, {QStringLiteral("A59"), 1, QStringLiteral("Al"), QStringLiteral("Ox"), kNull, kNull, QStringLiteral("Rd"), kNull, kNull,
                          kNull, 0, kNull, kNull, kNull, kNull, kNull, -1, kNull, kNull, 0, 1, QDate(2009, 3, 6)});
        // A branch that is not central: debtors only (no products), to the
        // central branch, each after its number.
        QCOMPARE(north.exportRun(), QByteArray("13:57,A57\r\n"
                                               "8: 57,2,ANNA,BELL,AB12,Mrs,4 Hill Road,East Park,Lakeside,555 0101,500,Lakeside Stores,1,,07-Mar-2009\r\n"
                                               "13:58,A58\r\n"
                                               "8: 58,1,Jo,Ng,,,Rd,,,,.5,,0,jo@ng.example,08-Mar-2009\r\n"));
        d.execute(QStringLiteral("UPDATE CONTROLS SET INFODEBTORS = 0"));
        QCOMPARE(north.exportRun(), QByteArray());
    }

    void aDebtorLineIsApplied_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("debtor");  // empty: the line fails and nothing changes
        QTest::addColumn<QString>("balance");
        const QString known = QStringLiteral("100|250|0|50|0|0|0|2026-09-30|2026-09-01");
        QTest::newRow("new and blocked") << 60
                                         << QByteArray("8: 60,2,ANNA,BELL,AB12,Mrs,4 Hill Road,East Park,Lakeside,555 0101,500,Lakeside Stores,1,,07-Mar-2009")
                                         << QStringLiteral("A00060|2|ANNA|BELL|AB12|Mrs|4 Hill Road|East Park|Lakeside|555 0101|500|Lakeside Stores||||||||||-1||-|0|9|2009-03-07")
                                         << QStringLiteral("0|0|0|0|0|0|0|2026-11-30|2026-11-01");
        // The employer's address and the reference person emptied; the
        // account number, cellphone and ledger account kept; the balance
        // row never touched.
        QTest::newRow("known and free") << 57 << QByteArray("8: 57,3,Anna,Bell-Smith,AB12,Dr,5 Hill Road,,Lakeside,,750.25,New Stores,0,anna@x.example,09-Mar-2009")
                                        << QStringLiteral("A57|3|Anna|Bell-Smith|AB12|Dr|5 Hill Road||Lakeside||750.25|New Stores||||||||||0|anna@x.example|0777|12|9|2009-03-09")
                                        << known;
        // A deleted account's balance row stays as it is.
        QTest::newRow("new over a balance row") << 70 << QByteArray("8: 70,1,Al,Ox,,,Rd,,,,0,,0,,01-Mar-2009")
                                                << QStringLiteral("A00070|1|Al|Ox|||Rd||||0|||||||||||0||-|0|9|2009-03-01")
                                                << QStringLiteral("0|40|0|0|0|0|0|2026-08-31|2026-08-01");
        QTest::newRow("no class code") << 57 << QByteArray("8: 57,,Anna,Bell,,,Rd,,,,0,,0,,09-Mar-2009") << QString() << known;
        QTest::newRow("no credit limit") << 60 << QByteArray("8: 60,1,Anna,Bell,,,Rd,,,,,,0,,09-Mar-2009") << QString() << QString();
        QTest::newRow("no blocked flag") << 60 << QByteArray("8: 60,1,Anna,Bell,,,Rd,,,,0,,,,09-Mar-2009") << QString() << QString();
        QTest::newRow("a day that is no date") << 57 << QByteArray("8: 57,1,Anna,Bell,,,Rd,,,,0,,0,,March") << QString() << known;
        QTest::newRow("too few fields") << 60 << QByteArray("8: 60,1,Anna,Bell,,,Rd,,,,0") << QString() << QString();
        QTest::newRow("account id 0") << 0 << QByteArray("8: 0,1,Anna,Bell,,,Rd,,,,0,,0,,09-Mar-2009") << QString() << QString();
        QTest::newRow("a negative account id") << -5 << QByteArray("8: -5,1,Anna,Bell,,,Rd,,,,0,,0,,09-Mar-2009") << QString() << QString();
        QTest::newRow("an account id out of range") << 0 << QByteArray("8: 2147483648,1,Anna,Bell,,,Rd,,,,0,,0,,09-Mar-2009") << QString() << QString();
        QTest::newRow("an account id with text") << 60 << QByteArray("8: 60' OR '1'='1,1,Anna,Bell,,,Rd,,,,0,,0,,09-Mar-2009") << QString() << QString();
    }
    void aDebtorLineIsApplied()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, line);
        QFETCH(QString, debtor);
        QFETCH(QString, balance);
        Branch branch(2, 1, {1});
        DbConnection& b = branch.db();
        addDebtor(b, 57, {QStringLiteral("A57"), 2, QStringLiteral("ANNA"), QStringLiteral("BELL"), QStringLiteral("AB12"), QStringLiteral("Mrs"),
                          QStringLiteral("4 Hill Road"), kNull, kNull, kNull, 500, QStringLiteral("Lakeside Stores"), QStringLiteral("1 Dock St"),
                          QStringLiteral("555"), QStringLiteral("Ref"), QStringLiteral("556"), 1, nullText(), QStringLiteral("0777"), 12, 1,
                          QDate(2009, 3, 7)});
        b.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, ARREARS_30DAYS, CUTOFF_DATE, FIRST_DAY) "
                                 "VALUES (57, 100, 250, 50, ?, ?), (70, 0, 40, 0, ?, ?)"),
                  {QDate(2026, 9, 30), QDate(2026, 9, 1), QDate(2026, 8, 31), QDate(2026, 8, 1)});
        const QString everyDebtor = QStringLiteral("SELECT ACCOUNTID, SURNAME, EMP_STREET FROM DEBTORS ORDER BY ACCOUNTID");
        const QStringList before = branch.rows(everyDebtor, "itt") + branch.rows(QStringLiteral("SELECT ACCOUNTID, CURRENT_BALANCE FROM DEBTOR_BALS ORDER BY ACCOUNTID"), "in");
        const ImportedFile done = branch.receive(1, line + "\r\n");
        if (debtor.isEmpty()) {
            QVERIFY(done.error);
            QCOMPARE(branch.rows(everyDebtor, "itt") + branch.rows(QStringLiteral("SELECT ACCOUNTID, CURRENT_BALANCE FROM DEBTOR_BALS ORDER BY ACCOUNTID"), "in"),
                     before);
            QCOMPARE(branch.files().size(), 1);
            return;
        }
        QVERIFY2(!done.error, qPrintable(done.error ? done.error->text() : QString()));
        QCOMPARE(branch.rows(kDebtorRow, kDebtorKinds, {id}), QStringList{debtor});
        QCOMPARE(branch.rows(kBalanceRows, kBalanceKinds, {id}), QStringList{balance});
    }

    // An account new to the branch is added by another workstation while
    // the import waits to add it too: the import overwrites that account
    // and leaves its one balance row as it is.
    void anAccountAddedMeanwhileKeepsItsOneBalanceRow()
    {
        Branch branch(2, 1, {1});
        branch.put(1, "8: 60,2,ANNA,BELL,AB12,Mrs,4 Hill Road,East Park,Lakeside,555 0101,500,Lakeside Stores,1,,07-Mar-2009\r\n");
        const DbSettings settings = branch.env->settings();
        auto holder = branch.env->openSecond();
        Transaction held(*holder);
        holder->execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, EMP_STREET, USERID) VALUES (60, 'W60', 'Window', 'Dock', 4)"));
        holder->execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (60, 0, 75)"));
        std::atomic<int> records{-1};
        QString error;
        std::thread import([&] {
            auto c = DbConnection::open(settings);
            const ImportedFile f = importBranchFile(*c, {branch.comms, 2, kOperator, kToday}, 1, 7);
            if (f.error) error = f.error->text();
            records = f.error ? -2 : f.records;
            c->close();
        });
        const bool waited = test::waitForLockWaiters(branch.db(), 1);
        held.commit();
        import.join();
        QVERIFY(waited);
        QVERIFY2(records.load() == 1, qPrintable(error));
        QCOMPARE(branch.rows(QStringLiteral("SELECT ACCOUNTNO, SURNAME, EMP_NAME, EMP_STREET, ONHOLD, USERID FROM DEBTORS WHERE ACCOUNTID = 60"), "ttttii"),
                 QStringList{QStringLiteral("W60|BELL|Lakeside Stores||-1|9")});
        QCOMPARE(branch.rows(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 60"), "n"), QStringList{QStringLiteral("75")});
        QVERIFY(branch.files().isEmpty());
    }

    // A branch sends each account it opened, until the central branch gives
    // it an id, inside its own records' lines under its key (its number's
    // line first), whatever the upload settings, and never as type 8; an
    // account opened before this version (no key) goes as type 8, as ever,
    // and the classes either names go with them. Once the central branch
    // has given it an id, it goes as type 8 under that id. The central
    // branch sends every account it has as type 8.
    void aBranchsOwnAccountsTravelInsideItsOwnRecords()
    {
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        Clock::setFixed(QDateTime(QDate(2026, 12, 5), QTime(10, 0)));
        DbConnection& b = branch.db();
        b.execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, INFOPRODUCT = 0, INFODEBTORS = 0"), {QDate(2026, 12, 1)});
        b.execute(QStringLiteral("INSERT INTO DEBTOR_CLASSES (CLASSCODE, CLASSNAME, ACCOUNTPERIODDAYS, DISCOUNTPERCENT, INTERESTPERCENT, "
                                 "SEEKAUTHORIZATION) VALUES (1, 'Retail', 30, 0, 0, 0)"));
        addDebtor(b, 57, {QStringLiteral("A57"), 1, QStringLiteral("Anna"), QStringLiteral("Bell"), kNull, kNull, QStringLiteral("Rd"), kNull, kNull,
                          kNull, 0, kNull, kNull, kNull, kNull, kNull, 0, kNull, kNull, 0, 4, QDate(2026, 12, 3)});
        debtors::DebtorRecord r;
        r.accountNo = QStringLiteral("ACC058");
        r.firstName = QStringLiteral("Zola");
        r.surname = QStringLiteral("Khumalo");
        r.street = QStringLiteral("4 Hill Road");
        r.creditLimit = Money(1000);
        QCOMPARE(debtors::saveDebtor(b, debtors::readDebtorLedgerSetup(b), r, 4), 58);
        const QByteArray key = b.scalar(QStringLiteral("SELECT OWNKEY FROM DEBTORS WHERE ACCOUNTID = 58")).toString().toLatin1();
        QVERIFY(key.startsWith("3-"));
        const QByteArray own = "11:13," + key + ",58,ACC058\r\n11:8," + key + ",58,1,Zola,Khumalo,,,4 Hill Road,,,,1000,,0,,05-Dec-2026\r\n";
        const QByteArray classes = "15:1,Retail,30,0,0,0\r\n";
        // Debtors not ticked: the account opened here goes all the same.
        QCOMPARE(linesOf(branch.exportRun(), {"8: ", "11:", "13:", "15:"}), own + classes);
        const auto ticked = [&b] { b.execute(QStringLiteral("UPDATE CONTROLS SET INFODEBTORS = 1, UPLOADDATE = ?"), {QDate(2026, 12, 1)}); };
        ticked();
        QCOMPARE(linesOf(branch.exportRun(), {"8: ", "11:", "13:", "15:"}),
                 "13:57,A57\r\n8: 57,1,Anna,Bell,,,Rd,,,,0,,0,,03-Dec-2026\r\n" + own + classes);

        // The central branch gives it id 60: it goes under that id from then on.
        QVERIFY(!branch.receive(1, "12:8," + key + ",60\r\n13:60,ACC058\r\n8: 60,1,Zola,Khumalo,,,4 Hill Road,,,,1000,,0,,05-Dec-2026\r\n").error);
        ticked();
        QCOMPARE(linesOf(branch.exportRun(), {"8: ", "11:", "13:"}),
                 QByteArray("13:57,A57\r\n8: 57,1,Anna,Bell,,,Rd,,,,0,,0,,03-Dec-2026\r\n"
                            "13:60,ACC058\r\n8: 60,1,Zola,Khumalo,,,4 Hill Road,,,,1000,,0,,05-Dec-2026\r\n"));

        // Every account of the central branch's, its own opened there too.
        central.db().execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, INFOPRODUCT = 0"), {QDate(2026, 12, 1)});
        QCOMPARE(debtors::saveDebtor(central.db(), debtors::readDebtorLedgerSetup(central.db()), r, 4), 2);
        QCOMPARE(linesOf(central.exportRun(), {"8: ", "11:", "13:"}),
                 QByteArray("13:2,ACC058\r\n8: 2,1,Zola,Khumalo,,,4 Hill Road,,,,1000,,0,,05-Dec-2026\r\n"));
    }

    // A branch's accounts reach the central branch and the central
    // branch's the branch, with the operator who imports them; an account
    // taken in keeps the sender's day, so it goes out again from there.
    void debtorsCrossBothWays()
    {
        Branch central(1, 1, {2});
        Branch branch(2, 1, {1});
        addDebtor(branch.db(), 80, {QStringLiteral("B80"), 1, QStringLiteral("Ben"), QStringLiteral("Dube"), kNull, kNull, QStringLiteral("Rd"),
                                    kNull, kNull, kNull, 100, kNull, kNull, kNull, kNull, kNull, 0, kNull, kNull, 0, 4, QDate(2026, 12, 3)});
        addDebtor(central.db(), 81, {QStringLiteral("C81"), 1, QStringLiteral("Cy"), QStringLiteral("Moyo"), kNull, kNull, QStringLiteral("Rd"),
                                     kNull, kNull, kNull, 200, kNull, kNull, kNull, kNull, kNull, -1, kNull, kNull, 0, 4, QDate(2026, 12, 4)});
        const ImportedFile atCentral = central.receive(2, branch.exportRun());
        QVERIFY2(!atCentral.error, qPrintable(atCentral.error ? atCentral.error->text() : QString()));
        const ImportedFile atBranch = branch.receive(1, central.exportRun());
        QVERIFY2(!atBranch.error, qPrintable(atBranch.error ? atBranch.error->text() : QString()));
        const char* kinds = "itinid";
        const QString sql = QStringLiteral("SELECT ACCOUNTID, SURNAME, ONHOLD, CREDITLIMIT, USERID, TIMETRANS FROM DEBTORS WHERE ACCOUNTID > 1 ORDER BY ACCOUNTID");
        QCOMPARE(central.rows(sql, kinds), (QStringList{QStringLiteral("80|Dube|0|100|9|2026-12-03"), QStringLiteral("81|Moyo|-1|200|4|2026-12-04")}));
        QCOMPARE(branch.rows(sql, kinds), (QStringList{QStringLiteral("80|Dube|0|100|9|2026-12-03"), QStringLiteral("81|Moyo|-1|200|9|2026-12-04")}));
    }

    // The accounts a file brings have a number at both ends, and every
    // look-up finds them by it and by name (the till's chooser, Debtor
    // Payments and Journals, Debtor Management, Account Info): the number
    // sent where no account here has it, else a free one, named as a record
    // taken in under another code. A file of an earlier version, without
    // the numbers, still imports; its accounts are numbered and named too.
    void accountsTakenInAreFoundAtBothEnds()
    {
        Branch central(1, 1, {2});
        Branch branch(2, 1, {1});
        const auto debtor = [](Branch& at, int id, const char* number, const char* first, const char* surname) {
            addDebtor(at.db(), id, {QString::fromLatin1(number), 1, QString::fromLatin1(first), QString::fromLatin1(surname), kNull, kNull,
                                    QStringLiteral("Rd"), kNull, kNull, kNull, 500, kNull, kNull, kNull, kNull, kNull, 0, kNull, kNull, 0, 4,
                                    QDate(2026, 12, 3)});
        };
        debtor(central, 57, "ACC001", "Alice", "Moyo");
        debtor(central, 58, "ACC002", "Brian", "Otieno");
        // The branch's own customer, under the number the central branch
        // gave Brian Otieno.
        debtor(branch, 90, "acc002", "Zola", "Khumalo");

        const ImportedFile atBranch = branch.receive(1, central.exportRun());
        QVERIFY2(!atBranch.error, qPrintable(atBranch.error ? atBranch.error->text() : QString()));
        QCOMPARE(atBranch.taken, QStringList{QStringLiteral("Branch 1's account ACC002 \"Brian Otieno\" is account A00058 here: ACC002 is "
                                                            "\"Zola Khumalo\"'s")});
        const ImportedFile atCentral = central.receive(2, branch.exportRun());
        QVERIFY2(!atCentral.error, qPrintable(atCentral.error ? atCentral.error->text() : QString()));
        QCOMPARE(atCentral.taken, QStringList{QStringLiteral("Branch 2's account acc002 \"Zola Khumalo\" is account A00090 here: acc002 is "
                                                             "\"Brian Otieno\"'s")});
        // A file of an earlier version: no numbers.
        const ImportedFile old = branch.receive(1, "8: 59,1,Cy,Dube,,,Rd,,,,0,,0,,04-Dec-2026\r\n");
        QVERIFY(!old.error);
        QCOMPARE(old.taken, QStringList{QStringLiteral("Branch 1's account 59 \"Cy Dube\", sent without its number, is account A00059 here")});

        const QString numbers = QStringLiteral("SELECT ACCOUNTID, ACCOUNTNO FROM DEBTORS WHERE ACCOUNTID > 1 ORDER BY ACCOUNTID");
        QCOMPARE(central.rows(numbers, "it"),
                 (QStringList{QStringLiteral("57|ACC001"), QStringLiteral("58|ACC002"), QStringLiteral("90|A00090")}));
        QCOMPARE(branch.rows(numbers, "it"),
                 (QStringList{QStringLiteral("57|ACC001"), QStringLiteral("58|A00058"), QStringLiteral("59|A00059"), QStringLiteral("90|acc002")}));

        // Each account by the routines the windows call, by its number here
        // and by its surname.
        struct Found {
            Branch* at;
            int id;
            QString number, surname;
        };
        for (const Found& f : {Found{&branch, 57, QStringLiteral("ACC001"), QStringLiteral("Moyo")},
                               Found{&branch, 58, QStringLiteral("A00058"), QStringLiteral("Otieno")},
                               Found{&branch, 59, QStringLiteral("A00059"), QStringLiteral("Dube")},
                               Found{&central, 90, QStringLiteral("A00090"), QStringLiteral("Khumalo")}})
            QVERIFY2(branchfixture::accountNotFound(f.at->db(), f.id, f.number, f.surname).isEmpty(),
                     qPrintable(QStringLiteral("%1 at branch %2").arg(f.number).arg(f.at->number)));
    }

    // The VAT codes the central branch's products name and the debtor
    // classes its accounts name travel with them: a code the branch lacks
    // is added with the central branch's values and named; one it has stays
    // as it is. The branch's own next class number moves past the classes
    // added. A file of an earlier version, without the VAT codes, or with
    // its departments left out by the upload settings, names each product
    // that names a code the branch lacks, with the step to take.
    void theCodesARecordNamesTravelWithIt()
    {
        Branch central(1, 1, {2});
        Branch branch(2, 1, {1});
        DbConnection& c = central.db();
        DbConnection& b = branch.db();
        c.execute(QStringLiteral("UPDATE TAXCODES SET TAXAMOUNT = 15 WHERE TAXCODE = 1"));
        c.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE) VALUES (2, 5, 'VT', 'B')"));
        b.execute(QStringLiteral("UPDATE TAXCODES SET TAXAMOUNT = 16 WHERE TAXCODE = 1"));
        c.execute(QStringLiteral("INSERT INTO DEBTOR_CLASSES (CLASSCODE, CLASSNAME, ACCOUNTPERIODDAYS, DISCOUNTPERCENT, INTERESTPERCENT, "
                                 "SEEKAUTHORIZATION) VALUES (1, 'Retail', 30, 0, 0, 0), (2, 'Corporate', 60, 5, 2.5, 1)"));
        b.execute(QStringLiteral("INSERT INTO DEBTOR_CLASSES (CLASSCODE, CLASSNAME, ACCOUNTPERIODDAYS, DISCOUNTPERCENT, INTERESTPERCENT, "
                                 "SEEKAUTHORIZATION) VALUES (1, 'Staff', 30, 10, 0, 0)"));
        b.execute(QStringLiteral("UPDATE CONTROLS SET NEXTACCCLASSNO = 2"));
        addProduct(c, 60, {QStringLiteral("6060"), QStringLiteral("Vitamin C 30 Tabs"), kNull, kNull, kNull, kNull, 0, 0, 0, 1, kNull, kNull,
                           kNull, 2, 0, 0, 0, nullDate(), 1, QDate(2026, 12, 5), kNull});
        addDebtor(c, 57, {QStringLiteral("ACC001"), 2, QStringLiteral("Alice"), QStringLiteral("Moyo"), kNull, kNull, QStringLiteral("Rd"), kNull,
                          kNull, kNull, 500, kNull, kNull, kNull, kNull, kNull, 0, kNull, kNull, 0, 4, QDate(2026, 12, 3)});
        const QByteArray file = central.exportRun();
        QCOMPARE(linesOf(file, {"14:", "15:"}), QByteArray("15:1,Retail,30,0,0,0\r\n15:2,Corporate,60,5,2.5,1\r\n"
                                                           "14:0,0,EX,C\r\n14:1,15,VT,A\r\n14:2,5,VT,B\r\n"));

        const ImportedFile done = branch.receive(1, file);
        QVERIFY2(!done.error, qPrintable(done.error ? done.error->text() : QString()));
        QCOMPARE(done.taken, (QStringList{QStringLiteral("Branch 1's debtor class 2 \"Corporate\", which this branch did not have, is added here"),
                                          QStringLiteral("Branch 1's VAT code 2 (5.00 %), which this branch did not have, is added here")}));
        QCOMPARE(branch.rows(QStringLiteral("SELECT TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE FROM TAXCODES ORDER BY TAXCODE"), "intt"),
                 (QStringList{QStringLiteral("0|0|EX|C"), QStringLiteral("1|16|VT|A"), QStringLiteral("2|5|VT|B")}));
        QCOMPARE(reference::VatCodes::rateOf(b, QStringLiteral("2")), std::optional<Money>(Money(5)));
        QCOMPARE(branch.rows(QStringLiteral("SELECT CLASSCODE, CLASSNAME, ACCOUNTPERIODDAYS, DISCOUNTPERCENT, INTERESTPERCENT, SEEKAUTHORIZATION, "
                                            "USERID FROM DEBTOR_CLASSES ORDER BY CLASSCODE"),
                             "itinnii"),
                 (QStringList{QStringLiteral("1|Staff|30|10|0|0|-"), QStringLiteral("2|Corporate|60|5|2.5|1|9")}));
        QCOMPARE(b.scalar(QStringLiteral("SELECT NEXTACCCLASSNO FROM CONTROLS")).toInt(), 3);

        // An earlier version's file: no VAT codes; nor departments.
        const ImportedFile old = branch.receive(1, "6: 61,6061,Zinc 15mg,,,,,0,0,9,1,,,,4,0,,,,,05-Dec-2026\r\n"
                                                    "6: 62,6062,Zinc 30mg,,,,,0,0,9,1,,,,2,0,,,,,05-Dec-2026\r\n");
        QVERIFY(!old.error);
        QCOMPARE(old.taken,
                 (QStringList{QStringLiteral("VAT code 4, which this branch does not have, is named by product 61 \"Zinc 15mg\": they sell without VAT "
                                             "until it is added here (Administration, V.A.T Codes)"),
                              QStringLiteral("Department 9, which this branch does not have, is named by 2 products the file brought: 61 \"Zinc "
                                             "15mg\", 62 \"Zinc 30mg\": add it here (Inventory, Departments), or have branch 1 send its departments "
                                             "(there: Upload Data Settings, Departments ticked, and Reset Upload Date to a day before it was made; "
                                             "then Create File)")}));
    }

    // A file read after a later one of its sender (one refused until its
    // account came) writes an account over what the later one brought only
    // when it was changed on a later day; an account new here it adds.
    void aFileOlderThanOneTakenInWritesNoOlderAccount()
    {
        Branch central(1, 1, {2});
        const auto file = [&](int fileNo, const QByteArray& bytes) {
            QFile f(QDir(central.comms).filePath(exchangeFileName(QLatin1Char('A'), 2, 1, fileNo)));
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
            f.close();
            return importBranchFile(central.db(), {central.comms, 1, kOperator, kToday}, 2, fileNo);
        };
        QVERIFY(!file(8, "13:57,B57\r\n8: 57,1,Anna,Bell-Smith,,,Rd,,,,0,,0,,09-Mar-2009\r\n").error);
        QVERIFY(!file(7, "13:57,B57\r\n8: 57,1,Anna,Bell,,,Rd,,,,0,,0,,07-Mar-2009\r\n"
                         "13:58,B58\r\n8: 58,1,Jo,Ng,,,Rd,,,,0,,0,,07-Mar-2009\r\n")
                     .error);
        const QString sql = QStringLiteral("SELECT ACCOUNTID, ACCOUNTNO, SURNAME, TIMETRANS FROM DEBTORS WHERE ACCOUNTID > 1 ORDER BY ACCOUNTID");
        QCOMPARE(central.rows(sql, "ittd"), (QStringList{QStringLiteral("57|B57|Bell-Smith|2009-03-09"), QStringLiteral("58|B58|Ng|2009-03-07")}));
        // Changed at the branch on a later day than the later file says.
        QVERIFY(!file(6, "13:57,B57\r\n8: 57,1,Anna,Bell-Jones,,,Rd,,,,0,,0,,10-Mar-2009\r\n").error);
        QCOMPARE(central.rows(sql, "ittd"), (QStringList{QStringLiteral("57|B57|Bell-Jones|2009-03-10"), QStringLiteral("58|B58|Ng|2009-03-07")}));
        // The next file in order writes as ever.
        QVERIFY(!file(9, "13:57,B57\r\n8: 57,1,Anna,Bell,,,Rd,,,,0,,0,,01-Mar-2009\r\n").error);
        QCOMPARE(central.rows(sql, "ittd"), (QStringList{QStringLiteral("57|B57|Bell|2009-03-01"), QStringLiteral("58|B58|Ng|2009-03-07")}));
    }

    // Another workstation gives the number an account arrives with to an
    // account of its own (Account Info) while the import adds it: the
    // import waits for it, then takes a free number and names it.
    void anAccountNumberTakenMeanwhileGivesAFreeOne()
    {
        Branch branch(2, 1, {1});
        if (branch.db().engine() != Engine::PostgreSQL) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        branch.put(1, "13:60,ACC060\r\n8: 60,2,ANNA,BELL,,Mrs,4 Hill Road,,,,500,,0,,07-Mar-2009\r\n");
        const DbSettings settings = branch.env->settings();
        auto holder = branch.env->openSecond();
        Transaction held(*holder);
        holder->execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, FIRSTNAME, SURNAME, USERID) VALUES (61, 'acc060', 'Window', 'Typed', 4)"));
        ImportedFile read;
        std::thread import([&] {
            auto c = DbConnection::open(settings);
            read = importBranchFile(*c, {branch.comms, 2, kOperator, kToday}, 1, 7);
            c->close();
        });
        const bool waited = test::waitForLockWaiters(branch.db(), 1);
        held.commit();
        import.join();
        QVERIFY(waited);
        QVERIFY2(!read.error, qPrintable(read.error ? read.error->text() : QString()));
        QCOMPARE(read.taken, QStringList{QStringLiteral("Branch 1's account ACC060 \"ANNA BELL\" is account A00060 here: ACC060 is \"Window Typed\"'s")});
        QCOMPARE(branch.rows(QStringLiteral("SELECT ACCOUNTID, ACCOUNTNO FROM DEBTORS WHERE ACCOUNTID > 1 ORDER BY ACCOUNTID"), "it"),
                 (QStringList{QStringLiteral("60|A00060"), QStringLiteral("61|acc060")}));
    }

    // The accounts earlier versions took in without a number get one when
    // this version opens the database: the free one an import would give.
    void accountsTakenInWithoutANumberAreNumberedByTheUpgrade()
    {
        Branch branch(2, 1, {1});
        DbConnection& b = branch.db();
        const auto debtor = [&](int id, const QVariant& number) {
            addDebtor(b, id, {number, 1, QStringLiteral("Al"), QStringLiteral("Ox"), kNull, kNull, QStringLiteral("Rd"), kNull, kNull, kNull, 0,
                              kNull, kNull, kNull, kNull, kNull, 0, kNull, kNull, 0, 4, QDate(2026, 12, 3)});
        };
        debtor(60, nullText());
        debtor(61, QStringLiteral("  "));
        debtor(62, QStringLiteral("A00060"));  // typed at Account Info
        debtor(63, QStringLiteral("ACC063"));
        b.execute(QStringLiteral("UPDATE QM_SCHEMA SET VERSION = 6 WHERE MODULE = 'debtors'"));
        SchemaRegistry again;
        again.add(debtors::schemaModule());
        again.upgrade(b);
        QCOMPARE(branch.rows(QStringLiteral("SELECT ACCOUNTID, ACCOUNTNO FROM DEBTORS ORDER BY ACCOUNTID"), "it"),
                 (QStringList{QStringLiteral("1|SYS00001"), QStringLiteral("60|B00060"), QStringLiteral("61|A00061"), QStringLiteral("62|A00060"),
                              QStringLiteral("63|ACC063")}));
        QVERIFY(debtors::findPostingAccount(b, QStringLiteral("B00060")));
    }
};

}  // namespace tst_exchangerecords

QM_TEST_GUILESS_MAIN(tst_exchangerecords::TstExchangeRecords)
#include "tst_exchangerecords.moc"
