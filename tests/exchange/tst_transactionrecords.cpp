// Document lines a branch sends the central branch (type 9) and price
// changes the central branch sends the others (type 10): each line byte for
// byte as the export writes it, and what the import makes of lines as a
// table of cases. Each branch is its own database and program folder.
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "catalogue/catalogueschema.h"
#include "debtors/debtorsschema.h"
#include "exchange/branchexchange.h"
#include "exchange/exchangeschema.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "transactions/documentrows.h"
#include "transactions/transactionsschema.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QtTest>
#include <memory>

namespace tst_transactionrecords {

using namespace qm;
using namespace qm::exchange;
using pos::Col;
using pos::DocumentRow;

// The day handed to export and import, and the day at which Branch fixes the clock. The document
// lines are dated with it too, which makes the expected bytes the same on whatever day the tests
// run.
const QDate kToday(2026, 12, 14);

// A value as the tests compare it: "-" for Null, dates as yyyy-MM-dd, times
// as HH:mm:ss, numbers in their plain form (6.0000 and 6 alike).
QString cell(const QVariant& v)
{
    // Null becomes "-" while an empty text stays empty, so in a joined row "||" means an empty
    // text and "|-|" means Null.
    if (v.isNull() || !v.isValid()) return QStringLiteral("-");
    // A driver may hand a date or a time over as its own type or as text. Typed values are settled
    // here, texts by the patterns further down, so one expected row serves both.
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return v.toDateTime().date().toString(Qt::ISODate);
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: break;
    }
    const QString s = v.toString();
    static const QRegularExpression isoDay(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d([ T].*)?$"));
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d"));
    // Cuts "2026-12-14T00:00:00" to its day, as the QDateTime case above does with a typed value.
    if (isoDay.match(s).hasMatch()) return s.left(10);
    if (time.match(s).hasMatch()) return s.left(8);
    // Just texts that read as numbers are rewritten, so "M-9" passes through as it is. The plain
    // form drops the zero before the point: a pack of 0.5 appears as ".5" in the expected rows.
    if (FieldReader::parseNumber(s)) return plainNumber(v);
    return s;
}

// A branch with its own database, a Comms folder inside its program folder and a fixed clock.
// exportTo() and importFrom() carry bytes out of and into that folder, so a test can play sender
// and receiver with nothing but the file between them.
struct Branch {
    std::unique_ptr<test::TestEnv> env;
    int number = 0;
    QString comms;
    Branch(int no, int central) : number(no)
    {
        // (The debtors' tables hold the accounting periods, which the import
        // shares with the year-end.)
        env = std::make_unique<test::TestEnv>(QList<SchemaModule>{reference::schemaModule(), catalogue::schemaModule(), stock::schemaModule(),
                                                                  debtors::schemaModule(), pos::transactionsSchemaModule(),
                                                                  exchange::schemaModule()});
        // The time of day matters as well: a received price change stamps its stock line with
        // 15:45:30.
        Clock::setFixed(QDateTime(kToday, QTime(15, 45, 30)));
        DbConnection& d = db();
        d.execute(QStringLiteral("DELETE FROM BRANCHES"));
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, BRCODE, LOCAL) VALUES (?, ?, 'B', 1)"),
                  {no, QStringLiteral("Branch %1").arg(no)});
        // The second row is the partner of the exchange. For Branch(3, 1) it is branch 1, the
        // central one; for Branch(1, 1), which is central itself, it is branch 3.
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, BRCODE, LOCAL) VALUES (?, 'The other', 'O', 0)"),
                  {no == central ? 3 : central});
        // Whether a branch acts as the central one follows from this number alone compared with
        // its own; a test can change the role later by updating it.
        d.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = ?"), {central});
        // The lines' days lie in the open period, whatever day the database
        // was made on.
        d.execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 17, LASTTRANSNOSENT = 1200, NEXTTRANSACTIONNO = 1300, INFODEBTORS = 0, "
                                 "LASTAGEINGDAY = ?"),
                  {QDate(2026, 12, 7), QDate(2026, 11, 30)});
        // The types are replaced so that the cases are known. Type 13 has a row with a Null
        // category, while type 99, used in writeDocuments, gets no row at all. These are two
        // different cases, and lines of both stay home.
        d.execute(QStringLiteral("DELETE FROM TRANTYPE"));
        // Categories: sale, cash pick-up, supplier payment, below 1, 12, none.
        for (const auto& [type, category] : QList<std::pair<int, QVariant>>{
                 {1, 1}, {5, 5}, {7, 7}, {20, 0}, {12, 12}, {13, QVariant(QMetaType(QMetaType::Int))}})
            d.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, CATEGORYID) VALUES (?, ?, ?)"),
                      {type, QStringLiteral("Type %1").arg(type), category});
        comms = QDir(env->folder()).filePath(QStringLiteral("Comms"));
        QDir().mkpath(comms);
    }
    // The fixed time is shared by the program and not part of one branch. Destroying a branch
    // releases it, so a second branch should be made after the first has gone.
    ~Branch() { Clock::setFixed({}); }
    DbConnection& db() const { return env->db(); }
    // To be called before exportTo(), which loads the switches from the database at each call.
    void flags(bool product, bool sales) const
    {
        db().execute(QStringLiteral("UPDATE CONTROLS SET INFOPRODUCT = ?, INFOSALES = ?"), {product ? 1 : 0, sales ? 1 : 0});
    }
    // The export's one file to `destination`, its bytes.
    QByteArray exportTo(int destination) const
    {
        // The export picks the file number itself. The returned number is needed to build the name
        // of the file to read.
        const ExportResult r = createExportFile(db(), {comms, number, loadExportFlags(db()), kToday});
        QFile f(QDir(comms).filePath(exchangeFileName(QLatin1Char('R'), number, destination, r.fileNo)));
        // "no file" differs from an empty result, so a comparison with QByteArray() also proves
        // that a file was written and could be opened.
        if (!f.open(QIODevice::ReadOnly)) return "no file";
        return f.readAll();
    }
    ImportedFile importFrom(int source, const QByteArray& bytes, int fileNo = 1) const
    {
        // A received file has the letter A where a sent one has R, and this branch is now the
        // destination.
        QFile f(QDir(comms).filePath(exchangeFileName(QLatin1Char('A'), source, number, fileNo)));
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(bytes);
        // Closing writes out what is still buffered; without it the import could read a shorter
        // file.
        f.close();
        // The 9 is the importing operator. It turns up as USERID in the rows the import writes, in
        // place of the user the sending branch recorded.
        return importBranchFile(db(), {comms, number, 9, kToday}, source, fileNo);
    }
    QStringList rows(const QString& sql, const QVariantList& binds = {}) const
    {
        // Cells are joined in the order of the SELECT, so the query's column order and the
        // expected strings must be changed together.
        QStringList out;
        QSqlQuery q = db().exec(sql, binds);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c) cells << cell(q.value(c));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // The number of the last document sent. It starts at 1200, and the export moves it on when
    // document lines go out.
    QString lastSent() const { return db().scalar(QStringLiteral("SELECT LASTTRANSNOSENT FROM CONTROLS")).toString(); }
};

DocumentRow line(const char* branch, qint64 transNo, int lineNo, int product, const char* pack, int type)
{
    // A plain sale of one piece, which the callers alter. Members not set here are left unset,
    // which is not the same as Null: an unset transfer branch goes out as 0, while one set to Null
    // goes out as an empty field.
    DocumentRow r;
    r.branchNo = QString::fromLatin1(branch);
    r.transNo = transNo;
    r.transLineNo = lineNo;
    r.productCode = product;
    r.packSize = *Quantity::parse(QString::fromLatin1(pack));
    r.tranType = type;
    r.tenderType = type;
    r.docNo = qint64(88);
    r.taxCode = 1;
    r.accountId = 0;
    // A sale takes stock away, so the quantity is negative while the line total stays positive.
    r.quantity = Quantity(-1);
    r.costPrice = Money(6);
    r.priceB4Tax = *Money::parse(QStringLiteral("8.7"));
    r.sellingPrice = Money(10);
    r.lineTotal = Money(10);
    r.forexExchangeRate = Rate(1);
    r.supplierCode = 4;
    r.costInForex = *Money::parse(QStringLiteral("3.5"));
    r.tillNo = 2;
    r.userId = 2;
    r.timeTrans = kToday;
    r.tTime = QTime(10, 30, 5);
    return r;
}

// The branch's documents: numbered 1200 (sent before) to 1207, of every kind.
void writeDocuments(const Branch& b)
{
    QList<DocumentRow> rows;
    // The bound is exclusive: the last number sent is 1200, so this document is not sent a second
    // time.
    rows << line("3", 1200, 1, 101, "1", 1);
    // This row fills in the optional values with distinct contents, so that a field put in the
    // wrong place shows up in the compared bytes.
    DocumentRow full = line("3", 1201, 1, 101, "1", 1);
    full.invoiceNo = QStringLiteral("4711");
    full.invoiceDate = QDate(2026, 12, 10);
    full.grNo = 5;
    full.ibtBranch = 2;
    full.batchNo = QStringLiteral("B1");
    full.batchExpiry = QDate(2027, 1, 31);
    full.accountId = 5;
    full.corporateMember = QStringLiteral("M-9");
    full.chequeHolderId = 0;
    full.chequeNumber = QString();
    // The stock before and after, 50 - 2 = 48, is recorded here but does not travel; the receiving
    // side stores 0 for both.
    full.originalQty = Quantity(50);
    full.quantity = Quantity(-2);
    full.qtyLeft = Quantity(48);
    full.lineTotal = Money(20);
    full.discountAmount = *Money::parse(QStringLiteral("1.25"));
    full.accPayment = Money(0);
    full.scriptNo = 0;
    full.confirmedBy = 0;
    full.disconfirmedBy = 0;
    // The period stays home too: the received row has Null there.
    full.periodId = 4;
    rows << full;
    // The same product and pack again on the document's second line.
    rows << line("3", 1201, 2, 101, "1", 1);
    // Half packs, with the dates, batch, till and transfer branch empty.
    DocumentRow bare = line("3", 1201, 3, 102, "0.5", 1);
    // Null is written out here on purpose. The empty till goes out as 1, whereas the transfer
    // branch, the supplier and the foreign cost go out as empty fields.
    bare.tillNo = Col<int>::null();
    bare.ibtBranch = Col<int>::null();
    bare.invoiceDate = Col<QDate>::null();
    bare.batchNo = Col<QString>::null();
    bare.batchExpiry = Col<QDate>::null();
    bare.supplierCode = Col<int>::null();
    bare.costInForex = Col<Money>::null();
    rows << bare;
    rows << line("3", 1202, 1, 101, "1", 12);  // category 12 stays home
    // The row lies in this branch's own table, but its branch number is 7, and the export sends
    // rows of its own number, 3.
    rows << line("7", 1203, 1, 101, "1", 1);   // another branch's row
    rows << line("3", 1204, 1, 3, "1", 5);     // cash pick-up travels
    rows << line("3", 1205, 1, 101, "1", 13);  // a type without category stays
    rows << line("3", 1206, 1, 101, "1", 99);  // a type that is not there stays
    DocumentRow payment = line("3", 1207, 1, 4, "1", 7);  // supplier payment travels
    payment.invoiceNo = QStringLiteral("INV-7");           // with its invoice number as it is
    rows << payment;
    rows << line("3", 1208, 1, 5, "1", 20);    // category below 1 travels
    // Six of these rows are due to travel: three of document 1201 and one each of 1204, 1207 and
    // 1208.
    pos::writeDocumentRows(b.db(), rows);
}

// A document line has 36 fields after "9: ", and the tests below name fields by their position in
// it, counted from 1: 2 is the document number, 9 the transfer branch, 22 the line number, 23 the
// quantity. Days are written as dd-MMM-yyyy, packs without a leading zero, and lines end in CR LF.
// The prefix "9: " has a blank after the colon, "14:" has none.
const QByteArray kSentLines =
    "9: 3,1201,101,1,4711,10-Dec-2026,88,5,2,B1,31-Jan-2027,1,1,1,5,M-9,0,,,,4,1,-2,0,3.5,6,8.7,10,20,1.25,0,1,2,0,14-Dec-2026,10:30:05\r\n"
    "9: 3,1201,101,1,,,88,,0,,,1,1,1,0,,0,,,,4,2,-1,0,3.5,6,8.7,10,10,0,0,1,2,0,14-Dec-2026,10:30:05\r\n"
    "9: 3,1201,102,.5,,,88,,,,,1,1,1,0,,0,,,,,3,-1,0,,6,8.7,10,10,0,0,1,1,0,14-Dec-2026,10:30:05\r\n"
    "9: 3,1204,3,1,,,88,,0,,,1,5,5,0,,0,,,,4,1,-1,0,3.5,6,8.7,10,10,0,0,1,2,0,14-Dec-2026,10:30:05\r\n"
    "9: 3,1207,4,1,INV-7,,88,,0,,,1,7,7,0,,0,,,,4,1,-1,0,3.5,6,8.7,10,10,0,0,1,2,0,14-Dec-2026,10:30:05\r\n"
    "9: 3,1208,5,1,,,88,,0,,,1,20,20,0,,0,,,,4,1,-1,0,3.5,6,8.7,10,10,0,0,1,2,0,14-Dec-2026,10:30:05\r\n"
    // The VAT codes the lines name, after them.
    "14:0,0,EX,C\r\n"
    "14:1,15,VT,A\r\n";

// The order of these columns is the order of the cells in the expected rows. Sorting by document
// and line makes the comparison independent of the order in which rows were stored.
const QString kReceivedColumns = QStringLiteral(
    "SELECT BRANCHNO, TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, INVOICENO, INVOICEDATE, DOCNO, GRNO, IBT_BRANCH, BATCHNO, "
    "BATCHEXPIRY, TAXCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, CORPORATEMEMBER, CHEQUEHOLDERID, SUPPLIERCODE, ORIGINALQTY, QUANTITY, "
    "QTYLEFT, COSTINFOREX, COSTPRICE, LINETOTAL, DISCOUNTAMOUNT, ACC_PAYMENT, TILLNO, SCRIPTNO, USERID, TIMETRANS, TTIME, "
    "CONFIRMEDBY, DISCONFIRMEDBY, PERIODID FROM TRANSACTIONS ORDER BY TRANSNO, TRANSLINENO");

class TstTransactionRecords : public QObject {
    Q_OBJECT
private slots:
    void documentLinesTravelToTheCentralBranch()
    {
        // Just the bytes outlive the inner block. The sending branch and its database are gone
        // before the central branch is made, so what arrives can come from the file alone, and the
        // sender's destructor cannot release the fixed clock while the receiver needs it.
        QByteArray bytes;
        {
            Branch north(3, 1);
            north.flags(true, true);
            writeDocuments(north);
            bytes = north.exportTo(1);
            QCOMPARE(bytes, kSentLines);
            // The mark is a document number, not a count. The lines kept home, such as 1202 and
            // 1205, now lie below it and are not looked at again in the next run.
            QCOMPARE(north.lastSent(), QStringLiteral("1208"));
            // The next run sends nothing again.
            QCOMPARE(north.exportTo(1), QByteArray());
            // An export without lines leaves the mark where it was.
            QCOMPARE(north.lastSent(), QStringLiteral("1208"));
        }
        Branch central(1, 1);
        // The supplier the payment is on and the account the goods went
        // on, on file here too.
        central.db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (4, 'Harbour Wholesale')"));
        central.db().execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME) VALUES (5, 'ACC005', 'Harbour')"));
        // File 1 from branch 3. The bytes are the ones just exported, so the writing and the
        // reading side are checked against each other.
        const ImportedFile done = central.importFrom(3, bytes);
        QVERIFY2(!done.error, qPrintable(done.error ? done.error->text() : QString()));
        QCOMPARE(done.records, 8);  // six lines and two VAT codes
        // Stock before and after 0, the importing operator, no marks of a
        // decision or a period; an empty batch expiry the zero date, an empty
        // transfer branch 0, an empty till 1.
        const QStringList expected{
            "3|1201|1|101|1|4711|2026-12-10|88|5|2|B1|2027-01-31|1|1|1|5|M-9|0|4|0|-2|0|3.5|6|20|1.25|0|2|0|9|2026-12-14|10:30:05|-|-|-",
            "3|1201|2|101|1||-|88|-|0||1899-12-30|1|1|1|0||0|4|0|-1|0|3.5|6|10|0|0|2|0|9|2026-12-14|10:30:05|-|-|-",
            "3|1201|3|102|.5||-|88|-|0||1899-12-30|1|1|1|0||0|-|0|-1|0|-|6|10|0|0|1|0|9|2026-12-14|10:30:05|-|-|-",
            "3|1204|1|3|1||-|88|-|0||1899-12-30|1|5|5|0||0|4|0|-1|0|3.5|6|10|0|0|2|0|9|2026-12-14|10:30:05|-|-|-",
            "3|1207|1|4|1|INV-7|-|88|-|0||1899-12-30|1|7|7|0||0|4|0|-1|0|3.5|6|10|0|0|2|0|9|2026-12-14|10:30:05|-|-|-",
            "3|1208|1|5|1||-|88|-|0||1899-12-30|1|20|20|0||0|4|0|-1|0|3.5|6|10|0|0|2|0|9|2026-12-14|10:30:05|-|-|-",
        };
        // The first row shows the changes on the way: stock before and after 50 and 48 arrive as 0
        // and 0, user 2 becomes operator 9, and period 4 becomes Null. Its quantity, -2, and its
        // discount, 1.25, arrive as sent.
        QCOMPARE(central.rows(kReceivedColumns), expected);

        // The same file again overwrites its rows and adds none; a changed
        // value takes the place of the old one.
        QByteArray again = bytes;
        // The commas on both sides keep the replacement to that one field, the invoice number of
        // the first line. The other lines stay byte for byte the same.
        again.replace(",4711,", ",4712,");
        QVERIFY(!central.importFrom(3, again, 2).error);
        // Still the six lines of the first import, not twelve.
        QCOMPARE(central.rows(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), QStringList{QStringLiteral("6")});
        QCOMPARE(central.rows(QStringLiteral("SELECT INVOICENO FROM TRANSACTIONS WHERE TRANSNO = 1201 AND TRANSLINENO = 1")),
                 QStringList{QStringLiteral("4712")});
    }

    void theCentralBranchAndTheSalesSwitchKeepLinesHome_data()
    {
        QTest::addColumn<int>("branch");
        QTest::addColumn<bool>("sales");
        QTest::newRow("central branch, sales on") << 1 << true;
        QTest::newRow("branch, sales off") << 3 << false;
    }
    void theCentralBranchAndTheSalesSwitchKeepLinesHome()
    {
        QFETCH(int, branch);
        QFETCH(bool, sales);
        Branch b(branch, 1);
        // The sales switch alone is varied; the product switch stays off, so price changes play no
        // part.
        b.flags(false, sales);
        writeDocuments(b);
        // The destination must be the other branch on file: branch 3 when this is the central one,
        // otherwise branch 1.
        QVERIFY(!b.exportTo(branch == 1 ? 3 : 1).contains("9: "));
        // The mark must not move when nothing was sent. The documents after 1200 would otherwise
        // be passed over once the switch is turned on.
        QCOMPARE(b.lastSent(), QStringLiteral("1200"));
    }

    // Lines numbered at or above the number counter belong to documents
    // that cannot have ended yet: they wait for the next run.
    void theNumberCounterBoundsTheLinesSent_data()
    {
        QTest::addColumn<QVariant>("counter");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("lastSent");
        // Documents 1201, 1204, 1207 and 1208 are below 1300, with 3 + 1 + 1 + 1 = 6 lines.
        QTest::newRow("counter past every document") << QVariant(1300) << 6 << QStringLiteral("1208");
        // The bound is exclusive: the three lines of 1201 and the one of 1204 go, which makes 4.
        // The mark stops at 1204, so 1207 and 1208 are still ahead of it for a later run.
        QTest::newRow("counter at document 1205") << QVariant(1205) << 4 << QStringLiteral("1204");
        // A Null counter sets no upper bound; it does not hold everything back as a counter of 0
        // would.
        QTest::newRow("counter holding nothing") << QVariant(QMetaType(QMetaType::Int)) << 6 << QStringLiteral("1208");
    }
    void theNumberCounterBoundsTheLinesSent()
    {
        QFETCH(QVariant, counter);
        QFETCH(int, lines);
        QFETCH(QString, lastSent);
        Branch north(3, 1);
        north.flags(false, true);
        writeDocuments(north);
        north.db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = ?"), {counter});
        // The pair of colon and blank occurs just in the line's prefix, not in times such as
        // 10:30:05, so counting "9: " counts lines.
        QCOMPARE(int(north.exportTo(1).count("9: ")), lines);
        QCOMPARE(north.lastSent(), lastSent);
    }

    // Lines the central branch reads: the earlier form without line
    // numbers, and lines that fail (nothing of their file is applied).
    void receivedLineRules_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("rows");
        // head ends after field 21, the supplier, and tail begins with the comma before field 24.
        // A case puts fields 22 and 23 between them: "1,-1" is line number 1 with quantity -1.
        const QByteArray head = "9: 3,1201,101,1,,,88,,,,,1,1,1,0,,,,,,4,";
        const QByteArray tail = ",0,3.5,6,8.7,10,10,,,1,2,,14-Dec-2026,10:30:05\r\n";
        // Both lines have the number 0 and the same product, so the second overwrites the first:
        // one row remains, with -3 and not the sum of -4.
        QTest::newRow("earlier form: two lines of one product meet")
            << head + "0,-1" + tail + head + "0,-3" + tail << QString()
            << QStringList{QStringLiteral("1201|0|101|-3")};
        QTest::newRow("line numbers keep them apart")
            << head + "1,-1" + tail + head + "2,-3" + tail << QString()
            << QStringList{QStringLiteral("1201|1|101|-1"), QStringLiteral("1201|2|101|-3")};
        // An empty quantity is stored as Null and not as 0, which the "-" in the expected row
        // shows.
        QTest::newRow("empty amounts stay empty")
            << QByteArray("9: 3,1201,101,1,,,,,,,,,,,,,,,,,,1,,0,,,,,,,,,1,,14-Dec-2026,\r\n") << QString()
            << QStringList{QStringLiteral("1201|1|101|-")};
        QTest::newRow("quantity not a number") << head + "1,abc" + tail << QStringLiteral("field 23") << QStringList{};
        QTest::newRow("document number empty")
            << QByteArray("9: 3,,101,1,,,88,,,,,1,1,1,0,,,,,,4,1,-1,0,3.5,6,8.7,10,10,,,1,2,,14-Dec-2026,10:30:05\r\n")
            << QStringLiteral("field 2") << QStringList{};
        // The replaced stretch is fields 12 to 15, so 70000 lands in field 13, the transaction
        // type.
        QTest::newRow("transaction type out of range") << QByteArray(head).replace(",1,1,1,0,", ",1,70000,1,0,") + "1,-1" + tail
                                                       << QStringLiteral("field 13") << QStringList{};
        // The line stops after field 33, the till, so the last three of the 36 fields are absent.
        QTest::newRow("too few fields") << QByteArray("9: 3,1201,101,1,,,88,,,,,1,1,1,0,,,,,,4,1,-1,0,3.5,6,8.7,10,10,,,1,2\r\n")
                                        << QStringLiteral("missing") << QStringList{};
        // The first line alone would be accepted. No row may be left, because a file is applied as
        // a whole or not at all.
        QTest::newRow("a good line before a bad one") << head + "1,-1" + tail + head + "2,x" + tail << QStringLiteral("field 23")
                                                      << QStringList{};
        // Hostile values: each refused naming its field, none wrapped round
        // or cut short. A good line with one field (counted from 1) replaced:
        const auto with = [](int field, const QByteArray& value) {
            // The line is split at its commas and the field put in at index field - 1, so the
            // numbers in the table match those in the error messages.
            QList<QByteArray> f = QByteArray("3,1201,101,1,,,88,,,,,1,1,1,0,,,,,,4,1,-1,0,3.5,6,8.7,10,10,,,1,2,,14-Dec-2026,10:30:05").split(',');
            f[field - 1] = value;
            return "9: " + f.join(',') + "\r\n";
        };
        // The values fail in different ways. 1e300 is a valid double but far too large for an
        // amount, NaN and inf are words that number parsers may accept, 3000000000 exceeds the
        // 32-bit limit of 2147483647, and 40000 the 16-bit limit of 32767. The batch number is
        // given with its length of 6, since a plain C string would end at the NUL. The cheque
        // number is written as two literals, because in one the digit 1 would be read as part of
        // the hex escape.
        const QList<std::tuple<const char*, int, QByteArray>> hostile{
            {"cost 1e300", 25, "1e300"},
            {"line total -1e300", 29, "-1e300"},
            {"cost price not a number", 26, "NaN"},
            {"selling price infinite", 28, "inf"},
            {"price past the range", 27, "99999999999999999999"},
            {"quantity 1e300", 23, "1e300"},
            {"exchange rate past its range", 32, "1e12"},
            {"NUL in the batch number", 10, QByteArray("BA\0TCH", 6)},
            {"escape in the bank name", 19, "Bank\x1b"},
            {"tab in the member reference", 16, "M\t7"},
            {"DEL in the cheque number", 18, "CH\x7f" "1"},
            {"negative document number", 2, "-5"},
            {"document number 0", 2, "0"},
            {"document number past 32 bits", 2, "3000000000"},
            {"till number past 16 bits", 33, "40000"},
        };
        // The comma after the number is part of the expected text: "field 2," cannot be mistaken
        // for a message about field 23.
        for (const auto& [name, field, value] : hostile)
            QTest::newRow(name) << with(field, value) << QStringLiteral("field %1,").arg(field) << QStringList{};
        // The notation is not what gets refused, the size is: 1e5 is 100000 and fits a selling
        // price.
        QTest::newRow("an exponent within the range is read") << with(28, "1e5") << QString() << QStringList{QStringLiteral("1201|1|101|-1")};
    }
    void receivedLineRules()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, error);
        QFETCH(QStringList, rows);
        Branch central(1, 1);
        const ImportedFile done = central.importFrom(3, lines);
        if (error.isEmpty()) {
            QVERIFY2(!done.error, qPrintable(done.error ? done.error->text() : QString()));
        } else {
            QVERIFY(done.error);
            QVERIFY2(done.error->text().contains(error), qPrintable(done.error->text()));
            QVERIFY(QFile::exists(done.file));  // kept, to be read again, and named
            QVERIFY2(done.error->text().contains(QFileInfo(done.file).fileName()), qPrintable(done.error->text()));
        }
        // Compared after a refusal too, where the expected list is empty and so proves that no
        // line of the file was stored.
        QCOMPARE(central.rows(QStringLiteral("SELECT TRANSNO, TRANSLINENO, PRODUCTCODE, QUANTITY FROM TRANSACTIONS ORDER BY TRANSNO, TRANSLINENO")),
                 rows);
    }

    // The other branch of a transfer (field 9) and the line number (field
    // 22) of the second of two lines: a number the column cannot hold is
    // refused, naming its field and line, and nothing of the file is
    // applied; field 9 that is not a number stores 0, and an empty field 22
    // is a line of the earlier form (0).
    void transferBranchAndLineNumberFields_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QStringList>("rows");  // line number|product|transfer branch; none: refused
        const QStringList none;
        // Five values for each of the two fields. 1e15 is a whole number a double holds exactly,
        // 9223372036854775807 is the largest signed 64-bit number, and 1e400 overflows even a
        // double. Field 9 must refuse them although it accepts a text that is no number at all.
        for (const int field : {9, 22})
            for (const char* value : {"1e15", "1e300", "9223372036854775807", "1e400", "-1e400"})
                QTest::addRow("field %d, %s", field, value) << field << QByteArray(value) << none;
        // The sign is no reason to refuse field 9: -1 fits the column and is stored as it is. The
        // first line has an empty field 9 and shows 0 in all accepted cases.
        QTest::newRow("field 9, -1") << 9 << QByteArray("-1") << QStringList{QStringLiteral("1|101|0"), QStringLiteral("2|102|-1")};
        QTest::newRow("field 9, empty") << 9 << QByteArray() << QStringList{QStringLiteral("1|101|0"), QStringLiteral("2|102|0")};
        QTest::newRow("field 9, not a number") << 9 << QByteArray("x") << QStringList{QStringLiteral("1|101|0"), QStringLiteral("2|102|0")};
        // Smaller than any double but 0: no overflow, the branch 0.
        QTest::newRow("field 9, 1e-400") << 9 << QByteArray("1e-400") << QStringList{QStringLiteral("1|101|0"), QStringLiteral("2|102|0")};
        // The same value is refused as a line number, where nothing below 0 is taken.
        QTest::newRow("field 22, -1") << 22 << QByteArray("-1") << none;
        // The second line is stored with number 0 and therefore sorts before the first, hence the
        // turned order of the expected rows.
        QTest::newRow("field 22, empty") << 22 << QByteArray() << QStringList{QStringLiteral("0|102|0"), QStringLiteral("1|101|0")};
        QTest::newRow("field 22, not a number") << 22 << QByteArray("x") << none;
        QTest::newRow("field 22, not whole") << 22 << QByteArray("2.5") << none;
    }
    void transferBranchAndLineNumberFields()
    {
        QFETCH(int, field);
        QFETCH(QByteArray, value);
        QFETCH(QStringList, rows);
        const QByteArray good = "3,1201,101,1,,,88,,,,,1,1,1,0,,,,,,4,1,-1,0,3.5,6,8.7,10,10,,,1,2,,14-Dec-2026,10:30:05";
        QList<QByteArray> second = QByteArray(good).replace(",101,", ",102,").split(',');
        // Index 21 is field 22. The number is set before the tested value goes in, because the
        // tested field may be this very one and must win.
        second[21] = "2";
        second[field - 1] = value;
        Branch central(1, 1);
        const ImportedFile done = central.importFrom(3, "9: " + good + "\r\n9: " + second.join(',') + "\r\n");
        if (rows.isEmpty()) {
            QVERIFY(done.error);
            const QString text = done.error->text();
            QVERIFY2(text.contains(QStringLiteral("line 2: ")) && text.contains(QStringLiteral("field %1, \"%2\"").arg(field).arg(QString::fromLatin1(value))),
                     qPrintable(text));
            QVERIFY(QFile::exists(done.file));
        } else {
            QVERIFY2(!done.error, qPrintable(done.error ? done.error->text() : QString()));
        }
        // In the refused cases this shows that the first line, correct in itself, was not stored
        // either.
        QCOMPARE(central.rows(QStringLiteral("SELECT TRANSLINENO, PRODUCTCODE, IBT_BRANCH FROM TRANSACTIONS ORDER BY TRANSLINENO")), rows);
    }

    // ---- Price changes ----

    void priceChangesGoOutWithTheirStockLinesPrices()
    {
        Branch central(1, 1);
        central.flags(true, true);
        DbConnection& d = central.db();
        // The selling price is passed as a QVariant so that a case can store Null; the other
        // prices are the same for all stock lines.
        const auto stockLine = [&](int code, const char* pack, int warehouse, const QVariant& sell) {
            d.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTINFOREX, COSTPRICE, PRICEB4TAX, "
                                     "SELLINGPRICE) VALUES (?, ?, ?, 5, '12.2', '30.5', '40', ?)"),
                      {code, QString::fromLatin1(pack), warehouse, sell});
        };
        stockLine(1234, "12", 1, QStringLiteral("46"));
        stockLine(1234, "6", 1, QStringLiteral("24"));
        stockLine(10, "1", 1, QStringLiteral("1"));
        stockLine(11, "0.5", 1, QStringLiteral("3.25"));
        stockLine(55, "1", 1, QVariant(QMetaType(QMetaType::QString)));
        // The history records 1 and 2 as new prices, unlike the stock lines' 12.2, 30.5 and 40.
        // The expected lines carry the stock lines' values, so the history decides which products
        // go and on what day, and the stock line what they cost.
        const auto change = [&](int code, const char* pack, const QDate& day) {
            d.execute(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, NEWCOST, NEWSELLING, TIMETRANS) VALUES (?, ?, 1, 2, ?)"),
                      {code, QString::fromLatin1(pack), QDateTime(day, QTime(9, 15))});
        };
        change(1234, "12", QDate(2026, 12, 7));   // on the since-date: goes
        change(1234, "12", QDate(2026, 12, 6));   // the day before: stays
        change(1234, "6", QDate(2026, 12, 8));    // its own pack's prices
        change(10, "1", QDate(2026, 12, 9));      // a system code: stays
        change(11, "0.5", QDate(2026, 12, 9));
        change(55, "1", QDate(2026, 12, 10));     // an empty price: an empty field
        change(77, "1", QDate(2026, 12, 10));     // no stock line: nothing to send
        const QByteArray bytes = central.exportTo(3);
        // Splitting at the line feed leaves the carriage return on each line, which is why the
        // expected texts end in \r.
        const QList<QByteArray> lines = bytes.split('\n');
        QByteArrayList changes;
        for (const QByteArray& l : lines)
            if (l.startsWith("10:")) changes << l;
        // Four of the seven changes go out, in the order of their days and not of the product
        // codes. The field left empty for product 55 comes from its Null selling price.
        QCOMPARE(changes, (QByteArrayList{"10:1234,12,12.2,30.5,40,46,07-Dec-2026\r", "10:1234,6,12.2,30.5,40,24,08-Dec-2026\r",
                                          "10:11,.5,12.2,30.5,40,3.25,09-Dec-2026\r", "10:55,1,12.2,30.5,40,,10-Dec-2026\r"}));

        // A branch writes none, whatever its switch says.
        d.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = 2"));
        // Both switches are still on, so the changed role alone holds the price changes back. The
        // test stores no document lines, whose times of day could contain the same three
        // characters.
        QVERIFY(!central.exportTo(2).contains("10:"));
    }

    void priceChangeLineRules_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("stock");
        // The stock lines as the test stores them: prices 1 to 4, user 7, 1 January and no time.
        // The order is that of the query below, with product and pack descending, so index 0 is
        // pack 12 in warehouse 1 and index 3 the half pack of product 11.
        const QStringList untouched{QStringLiteral("1234|12|1|1|2|3|4|7|2026-01-01|-"), QStringLiteral("1234|12|2|1|2|3|4|7|2026-01-01|-"),
                                    QStringLiteral("1234|6|1|1|2|3|4|7|2026-01-01|-"), QStringLiteral("11|.5|1|1|2|3|4|7|2026-01-01|-")};
        QStringList first = untouched;
        // The day comes from the received line, the time from the fixed clock and the 9 is the
        // importing operator. Warehouse 2 holds the same product and pack and keeps its prices.
        first[0] = QStringLiteral("1234|12|1|12.2|30.5|40|46|9|2026-12-07|15:45:30");
        QTest::newRow("first stock line of the product and pack only") << QByteArray("10:1234,12,12.2,30.5,40,46,07-Dec-2026") << QString()
                                                                         << first;
        QStringList half = untouched;
        half[3] = QStringLiteral("11|.5|1|1.5|2.5|3.5|4.5|9|2026-12-09|15:45:30");
        QTest::newRow("half packs") << QByteArray("10:11,.5,1.5,2.5,3.5,4.5,09-Dec-2026") << QString() << half;
        QTest::newRow("not stocked here: passed over") << QByteArray("10:999,1,1,2,3,4,07-Dec-2026") << QString() << untouched;
        QTest::newRow("pack not stocked here: passed over") << QByteArray("10:1234,24,1,2,3,4,07-Dec-2026") << QString() << untouched;
        // The selling price is demanded just where there is a stock line to change. The next case
        // sends the same empty field for product 999, which is not stocked, and it passes without
        // an error.
        QTest::newRow("an empty price where the line is stocked") << QByteArray("10:1234,12,12.2,30.5,40,,07-Dec-2026")
                                                                  << QStringLiteral("field 6") << untouched;
        QTest::newRow("an empty price where it is not: passed over") << QByteArray("10:999,12,12.2,30.5,40,,07-Dec-2026") << QString()
                                                                      << untouched;
        QTest::newRow("product not a number") << QByteArray("10:x,12,1,2,3,4,07-Dec-2026") << QStringLiteral("field 1") << untouched;
        QTest::newRow("not a date") << QByteArray("10:1234,12,1,2,3,4,someday") << QStringLiteral("field 7") << untouched;
        // Fields are counted after "10:": product, pack, foreign cost, cost, price before tax,
        // selling price, day. The fourth is the cost.
        QTest::newRow("a price of 1e300") << QByteArray("10:1234,12,1,1e300,3,4,07-Dec-2026") << QStringLiteral("field 4") << untouched;
        QTest::newRow("a pack size of -1e300") << QByteArray("10:1234,-1e300,1,2,3,4,07-Dec-2026") << QStringLiteral("field 2") << untouched;
    }
    void priceChangeLineRules()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, error);
        QFETCH(QStringList, stock);
        Branch north(3, 1);
        DbConnection& d = north.db();
        for (const auto& [code, pack, warehouse] : QList<std::tuple<int, const char*, int>>{{1234, "12", 1}, {1234, "12", 2}, {1234, "6", 1}, {11, "0.5", 1}})
            d.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTINFOREX, COSTPRICE, PRICEB4TAX, "
                                     "SELLINGPRICE, USERID, TIMETRANS) VALUES (?, ?, ?, 5, 1, 2, 3, 4, 7, ?)"),
                      {code, QString::fromLatin1(pack), warehouse, QDate(2026, 1, 1)});
        const ImportedFile done = north.importFrom(1, line + "\r\n");
        if (error.isEmpty()) {
            QVERIFY2(!done.error, qPrintable(done.error ? done.error->text() : QString()));
            // A line that is passed over still counts as a record read, so this holds for products
            // that are not stocked here as well.
            QCOMPARE(done.records, 1);
        } else {
            QVERIFY(done.error);
            QVERIFY2(done.error->text().contains(error), qPrintable(done.error->text()));
        }
        QCOMPARE(north.rows(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, COSTINFOREX, COSTPRICE, PRICEB4TAX, SELLINGPRICE, USERID, "
                                           "TIMETRANS, TTIME FROM STOCKMAST ORDER BY PRODUCTCODE DESC, PACKSIZE DESC, WAREHOUSEID")),
                 stock);
        // No price history is written here, and no quantity moves.
        QCOMPARE(north.rows(QStringLiteral("SELECT COUNT(*) FROM PRICEHISTORY")), QStringList{QStringLiteral("0")});
        // DISTINCT folds the four stock lines into one value, so a single 5 shows that none of
        // their quantities changed.
        QCOMPARE(north.rows(QStringLiteral("SELECT DISTINCT QUANTITY FROM STOCKMAST")), QStringList{QStringLiteral("5")});
    }
};

}  // namespace tst_transactionrecords

QM_TEST_GUILESS_MAIN(tst_transactionrecords::TstTransactionRecords)
#include "tst_transactionrecords.moc"
