// The debtor transaction export: the 18-field lines compared byte for byte,
// which documents are marked and which written, the file's name and its
// suffix for a name already taken, and a failure that leaves no file and no
// mark.
#include "catalogue/catalogueschema.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "pharmacy/pharmacyschema.h"
#include "reference/referenceschema.h"
#include "reports/accountexport.h"
#include "testmain.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"

#include <QDir>
#include <QProcess>
#include <cstdio>
#include <QtTest>

namespace tst_accountexport {

using namespace qm;
using namespace qm::reports;

// The table definitions the test database is built from. A test that touches a table of some other
// module needs that module added here.
QList<SchemaModule> modules()
{
    return {reference::schemaModule(), catalogue::schemaModule(), pos::transactionsSchemaModule(), documents::schemaModule(),
            debtors::schemaModule(),   pharmacy::schemaModule()};
}

const QDate kDay(2026, 1, 10);

// One test's surroundings: a database with known tax rates, an empty export folder and a stopped
// clock. Tests put in debtors, products, tender rows and transaction lines through the helpers,
// call run(), then look at the folder and the POSTED marks. The clock is global to the process, so
// the destructor gives it back; without that a later test would inherit the fixed time.
struct Fixture {
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    QString folder;

    Fixture()
    {
        folder = env.folder() + "/exports";
        QDir().mkpath(folder);
        // Codes 1 and 2 become the only tax codes, at 15 and 0 per cent. All tax amounts expected
        // below rest on these two rates.
        db().execute("DELETE FROM TAXCODES");
        db().execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (1, 15)");
        db().execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (2, 0)");
        // The export's file name takes its time, day and month from this clock but its year from
        // the first row exported. With rows of January 2026 that gives 090807-05012026, although
        // the clock stands in 2027.
        Clock::setFixed(QDateTime(QDate(2027, 1, 5), QTime(9, 8, 7)));
    }
    ~Fixture() { Clock::setFixed({}); }

    // The link is a QVariant so that a test can store a real SQL null as well as a blank text.
    void debtor(int id, const QVariant& link)
    {
        db().execute("INSERT INTO DEBTORS (ACCOUNTID, LINKACCOUNTNO) VALUES (?, ?)", {id, link});
    }
    void product(int code, const QString& name)
    {
        db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (?, ?)", {code, name});
    }
    // The tender row carries the export mark: POSTED 0 means still to be exported, 1 means done.
    // Lines without such a row have nothing to be marked on.
    void document(qint64 transNo, int posted = 0)
    {
        db().execute("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, POSTED) VALUES (?, 1, ?)", {transNo, posted});
    }
    // Amounts are passed as text, so no binary fraction comes between the test's figure and the
    // database. By default a line is a sale at 15 per cent, at ten o'clock on kDay, without a
    // script, payment or discount.
    void line(qint64 transNo, int account, int code, const QString& lineTotal, const QString& payment = "0", int tax = 1,
              const QDateTime& at = QDateTime(kDay, QTime(10, 0)), const QVariant& scriptNo = 0, const QString& discount = "0")
    {
        db().execute("INSERT INTO TRANSACTIONS (TRANSNO, ACCOUNTID, PRODUCTCODE, LINETOTAL, DISCOUNTAMOUNT, ACC_PAYMENT, TAXCODE, "
                     "TIMETRANS, SCRIPTNO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {transNo, account, code, lineTotal, discount, payment, tax, at, scriptNo});
    }
    // Reads a single value, so it suits documents with one tender row. Where a document has two,
    // count the rows by POSTED instead, as the batch test does.
    int posted(qint64 transNo)
    {
        return db().scalar("SELECT POSTED FROM TRANSACTIONTOTALS WHERE TRANSNO = ?", {transNo}).toInt();
    }
    // The range includes both its days. The 8400 is the contra account and comes back as the
    // twelfth field of each line.
    DebtorExportResult run(const QDate& from = kDay, const QDate& to = kDay)
    {
        return ExportLinkedAccountTrans(db(), {from, to, "8400", folder});
    }
    // Hidden files are listed too, so a half-written file left under a hidden name would also be
    // noticed.
    QStringList files() { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
    // A path that cannot be opened gives an empty array, not an error.
    QByteArray read(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// Qt Test runs each private slot as a test of its own, except those ending in _data, which supply
// rows to the slot of the same name. Tests that need a database build their own Fixture, so none
// relies on what another left behind.
class TstAccountExport : public QObject {
    Q_OBJECT

private slots:
    void linesByteForByte()
    {
        Fixture f;
        f.debtor(5, " ACC5 ");
        // The expected text is trimmed, loses its comma and is cut short after "box", which covers
        // all three treatments of a product name at once.
        f.product(100, "  Paracetamol 500mg tablets, box of 24 ");
        f.product(101, "Water");
        // A script for a dependant with a surname of its own, one for a
        // dependant without, a comma in the member's name.
        f.db().execute("INSERT INTO PATIENTS (MEMBERCODE, SURNAME) VALUES (1, 'Van, Wyk')");
        f.db().execute("INSERT INTO PATIENTDEPENDENTS (MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME) "
                       "VALUES (1, 0, '', ' Anna, ')");
        f.db().execute("INSERT INTO PATIENTDEPENDENTS (MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME) "
                       "VALUES (1, 1, 'Smit', 'Ben')");
        f.db().execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, MEMBERCODE, DEPENDENTID) VALUES (70, 1, 1, 0)");
        f.db().execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, MEMBERCODE, DEPENDENTID) VALUES (71, 1, 1, 1)");
        // Only script 70 gets a header, so its line ends in the trimmed number and the suffix,
        // MA123-00. Script 71 has none and must show UNKNOWN in that place.
        f.db().execute("INSERT INTO SCRIPTHEADERS (SCRIPTNO, MEDICALAIDNO, DEPENDENTSUFFIX) VALUES (70, ' MA123 ', '00')");

        // The first row falls in December of the year before: its year names the file.
        f.document(1);
        f.line(1, 5, 100, "100", "0", 1, QDateTime(QDate(2025, 12, 31), QTime(23, 59)));
        // The two rows add up to 100 + 15 = 115, of which 115 x 15 / 115 = 15.00 is tax. This is
        // why seven rows give six lines.
        f.line(1, 5, 100, "15", "0", 1, QDateTime(QDate(2025, 12, 31), QTime(23, 59)));  // grouped with the line above
        f.document(2);
        f.line(2, 5, 101, "50.5", "0", 2);
        f.document(3);
        // With no line total the amount is the payment with a minus sign, -150. The tax is worked
        // out on the line total and so is 0.00. Product 0 has no row, hence UNKNOWN.
        f.line(3, 5, 0, "0", "150");  // payment
        f.document(4);
        // Tax held in 20 at 15 per cent: 20 x 15 / 115 = 2.608, rounded to 2.61. The next row has
        // the same document and product but another script and tax code, so the two are not
        // grouped.
        f.line(4, 5, 100, "20", "0", 1, QDateTime(kDay, QTime(10, 0)), 70);
        f.line(4, 5, 100, "12.25", "0", 2, QDateTime(kDay, QTime(10, 0)), 71);
        f.document(5);
        // The discount comes off first: 10 - 2.5 = 7.5. The tax is then taken from what is left,
        // 7.5 x 15 / 115 = 0.978, written as 0.98.
        f.line(5, 5, 999, "10", "0", 1, QDateTime(kDay, QTime(10, 0)), 0, "2.5");  // no such product, a discount

        const auto r = f.run(QDate(2025, 12, 31), kDay);
        QVERIFY(r.found);
        QCOMPARE(QFileInfo(r.file).fileName(), QString("AccExp090807-05012025.csv"));
        QCOMPARE(r.lines, 6);
        QCOMPARE(r.documents, 5);
        const QByteArray expected =
            "12,31/12/2025,D,ACC5,0,Paracetamol 500mg tablets box,115,1,15.00,,,8400,1,1,0,0,0,115\r\n"
            "1,10/01/2026,D,ACC5,0,Water,50.5,2,0,,,8400,1,1,0,0,0,50.5\r\n"
            "1,10/01/2026,D,ACC5,0,UNKNOWN,-150,1,0.00,,,8400,1,1,0,0,0,-150\r\n"
            "1,10/01/2026,D,ACC5,70,Van Wyk Anna - MA123-00,20,1,2.61,,,8400,1,1,0,0,0,20\r\n"
            "1,10/01/2026,D,ACC5,71,Smit Ben - UNKNOWN,12.25,2,0,,,8400,1,1,0,0,0,12.25\r\n"
            "1,10/01/2026,D,ACC5,0,UNKNOWN,7.5,1,0.98,,,8400,1,1,0,0,0,7.5\r\n";
        const QByteArray got = f.read(r.file);
        // The lines of one document come in no set order among themselves.
        auto sorted = [](const QByteArray& b) {
            // Both texts end in a line break, so each split yields one empty last piece; the two
            // pieces match and do no harm to the comparison.
            auto l = b.split('\n');
            std::sort(l.begin(), l.end());
            return l;
        };
        QCOMPARE(sorted(got), sorted(expected));
        // Sorting hides the order between documents, so the earliest one is checked to come first
        // on the unsorted bytes.
        QVERIFY(got.startsWith("12,31/12/2025"));
        // The export must leave its finished file and nothing else, no working copy either.
        QCOMPARE(f.files(), QStringList{QFileInfo(r.file).fileName()});
    }

    // At the central branch (1 here), branch 3's account sale 2 of 80.00
    // on ACC6 (its file brought it under its own number: both ends number
    // from 1; its tender records never travel) stands beside the central's
    // account sale 2 of 50.50 on ACC5, not yet exported. Both exports take
    // the central's document alone; the branch's is no document of the
    // central's tender record that says whether it was exported.
    void aBranchsDocumentOfTheSameNumberIsNotExported()
    {
        Fixture f;
        // The session's branch number tells the export which transactions are its own, so it has
        // to be set before the run.
        test::editSession([](Session& s) { s.branch.branchNo = QStringLiteral("1"); });
        f.debtor(5, "ACC5");
        f.debtor(6, "ACC6");
        f.product(101, "Water");
        f.document(2);
        f.line(2, 5, 101, "50.5", "0", 2);
        // The fixture's line() does not set BRANCHNO. The one row present is stamped as branch 1
        // here; the row added next is picked out by its account and stamped 3.
        f.db().execute("UPDATE TRANSACTIONS SET BRANCHNO = '1'");
        f.line(2, 6, 101, "80", "0", 2);
        f.db().execute("UPDATE TRANSACTIONS SET BRANCHNO = '3' WHERE ACCOUNTID = 6");
        const auto r = f.run();
        QVERIFY(r.found);
        QCOMPARE(r.lines, 1);
        QCOMPARE(f.read(r.file), QByteArray("1,10/01/2026,D,ACC5,0,Water,50.5,2,0,,,8400,1,1,0,0,0,50.5\r\n"));
        // Both sales share the number 2 but there is one tender row, the central's. It is marked
        // for the central's sale alone.
        QCOMPARE(f.posted(2), 1);
    }

    // One row per form a line can take. A line total above zero is written as the amount;
    // otherwise a minus sign is put before the payment's text, so 0 gives -0 and -150 gives --150.
    // The tax follows the line total in either case: -115 gives -15.00. A rate of zero gives a
    // bare 0, not 0.00.
    void fieldForms_data()
    {
        QTest::addColumn<QString>("lineTotal");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("tax");
        QTest::newRow("sale at 15 %") << "115" << "0" << "15" << "115" << "15.00";
        QTest::newRow("sale at 0 %") << "115" << "0" << "0" << "115" << "0";
        QTest::newRow("payment") << "0" << "150" << "15" << "-150" << "0.00";
        QTest::newRow("nothing paid, kept as written") << "0" << "0" << "15" << "-0" << "0.00";
        QTest::newRow("negative payment, kept as written") << "0" << "-150" << "15" << "--150" << "0.00";
        QTest::newRow("return") << "-115" << "0" << "15" << "-0" << "-15.00";
        QTest::newRow("small amount, to cents") << "0.23" << "0" << "15" << "0.23" << "0.03";
    }
    // Works on a row built by hand and needs no database. The names and types fetched must agree
    // with the columns declared in the data slot.
    void fieldForms()
    {
        QFETCH(QString, lineTotal);
        QFETCH(QString, payment);
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        QFETCH(QString, tax);
        DebtorExportRow row;
        // The parsed value is used without a check, so the texts in the data rows must be valid
        // amounts.
        row.lineTotal = *Money::parse(lineTotal);
        row.accPayment = *Money::parse(payment);
        row.taxRate = *Money::parse(rate);
        row.timeTrans = QDateTime(QDate(2026, 3, 4), QTime(1, 2));
        row.scriptNo = std::nullopt;
        // The link and the name are given commas on purpose: one left in would shift the fields
        // and make more than 18. The last field equals the bare amount, so the returned line
        // carries no line ending; that is found only in the file.
        const QStringList fields = debtorExportLine(row, "L,1", "a,b", "C").split(',');
        QCOMPARE(fields.size(), 18);
        // The first field follows the month of the transaction's date: 4 March gives 3, as
        // December gave 12 above.
        QCOMPARE(fields.at(0), QString("3"));
        QCOMPARE(fields.at(3), QString("L1"));
        // A missing script number leaves the field empty, whereas a stored 0 is written as 0.
        QCOMPARE(fields.at(4), QString());  // no script number
        QCOMPARE(fields.at(5), QString("ab"));
        QCOMPARE(fields.at(6), amount);
        QCOMPARE(fields.at(17), amount);
        QCOMPARE(fields.at(8), tax);
    }

    // Which documents are marked and which write lines.
    void marking_data()
    {
        QTest::addColumn<int>("account");
        QTest::addColumn<QVariant>("link");
        QTest::addColumn<int>("posted");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("postedAfter");
        QTest::newRow("linked debtor") << 5 << QVariant("A5") << 0 << 1 << 1;
        QTest::newRow("cash sale: neither written nor marked") << 0 << QVariant() << 0 << 0 << 0;
        QTest::newRow("debtor without link: marked, no line") << 5 << QVariant("  ") << 0 << 0 << 1;
        // A null that still has the type of a text, so that it is bound as a null and not as an
        // empty string.
        QTest::newRow("null link: marked, no line") << 5 << QVariant(QMetaType(QMetaType::QString)) << 0 << 0 << 1;
        // The fixture creates debtor 5 only, so account 6 has no row to take a link from.
        QTest::newRow("no debtor row: marked, no line") << 6 << QVariant("A5") << 0 << 0 << 1;
        QTest::newRow("already exported") << 5 << QVariant("A5") << 1 << 0 << 1;
    }
    void marking()
    {
        QFETCH(int, account);
        QFETCH(QVariant, link);
        QFETCH(int, posted);
        QFETCH(int, lines);
        QFETCH(int, postedAfter);
        Fixture f;
        f.debtor(5, link);
        f.product(100, "Soap");
        f.document(1, posted);
        f.line(1, account, 100, "10");
        f.document(2);
        // Midnight is the first moment past the range. Its document must stay unmarked in every
        // case, whatever happens to document 1.
        f.line(2, 5, 100, "1", "0", 1, QDateTime(kDay.addDays(1), QTime(0, 0)));  // the day after: outside
        const auto r = f.run();
        QCOMPARE(r.lines, lines);
        QCOMPARE(f.posted(1), postedAfter);
        QCOMPARE(f.posted(2), 0);
        // A case without lines may end either way: found, with no line to read, or not found, with
        // the folder empty.
        if (r.found) QCOMPARE(f.read(r.file).count('\n'), lines);
        else QVERIFY(f.files().isEmpty());
        // A second run offers nothing that was marked.
        QCOMPARE(f.run().lines, 0);
    }

    // Documents are marked many at a time: a run over more documents than
    // one batch writes each once, in document order, a document of two tender
    // rows included, and marks every row.
    void manyDocumentsMarkedInBatches()
    {
        Fixture f;
        f.debtor(5, "A5");
        f.product(100, "Soap");
        {
            // One commit for all the inserts. The block ends before the export runs, so the test's
            // own transaction is closed by then.
            Transaction tx(f.db());
            for (int n = 1; n <= 600; ++n) {
                f.document(n);
                f.line(n, 5, 100, QString::number(n));
            }
            // A second tender row for document 300. Joining to the tender rows must not write its
            // line twice, so 600 lines are still expected, and both rows must be marked.
            f.db().execute("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, POSTED) VALUES (300, 3, 0)");
            tx.commit();
        }
        const auto r = f.run();
        QCOMPARE(r.documents, 600);
        QCOMPARE(r.lines, 600);
        const QList<QByteArray> lines = f.read(r.file).split('\n');
        QCOMPARE(lines.size(), 601);
        // Each amount equals its document's number, so the position proves the order: document 300
        // must stand at index 299 with amount 300.
        for (int n = 1; n <= 600; ++n) QCOMPARE(lines.at(n - 1).split(',').at(6), QByteArray::number(n));
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TRANSACTIONTOTALS WHERE POSTED = 0").toInt(), 0);
        QCOMPARE(f.run().found, false);
    }

    void endDayIncludedWhole()
    {
        Fixture f;
        f.debtor(5, "A5");
        f.document(1);
        // The last second of the end day. A range that stopped at the end date's midnight would
        // lose this document.
        f.line(1, 5, 100, "10", "0", 1, QDateTime(kDay, QTime(23, 59, 59)));
        QCOMPARE(f.run(kDay.addDays(-3), kDay).lines, 1);
    }

    // The tills store a document's day without a time of day: one dated on
    // the range's first or last day is read by both exports, one of the day
    // before or after is not.
    void documentsDatedByDayAlone()
    {
        Fixture f;
        f.debtor(5, "A5");
        f.db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (100, 'Soap')");
        qint64 transNo = 0;
        // Documents 1 to 4 fall on 9, 10, 11 and 12 January. The range is 10 to 11 January, so 2
        // and 3 are the ones to be marked.
        for (const QDate& day : {kDay.addDays(-1), kDay, kDay.addDays(1), kDay.addDays(2)}) {
            f.document(++transNo);
            f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANTYPE, ACCOUNTID, PRODUCTCODE, QUANTITY, PACKSIZE, LINETOTAL, "
                           "DISCOUNTAMOUNT, ACC_PAYMENT, SELLINGPRICE, TAXCODE, TIMETRANS) VALUES (?, 10, 5, 100, 1, 1, 10, 0, 0, 10, 1, ?)",
                           {transNo, day});
        }
        const auto lines = f.run(kDay, kDay.addDays(1));
        QCOMPARE(lines.documents, 2);
        QCOMPARE(QList<int>({f.posted(1), f.posted(2), f.posted(3), f.posted(4)}), QList<int>({0, 1, 1, 0}));
        // Both exports use the same mark. Unless it is cleared here, the second one would find
        // nothing left to read.
        f.db().execute("UPDATE TRANSACTIONTOTALS SET POSTED = 0");
        const auto documents = ExportLinkedDocuments(f.db(), {kDay, kDay.addDays(1), f.folder});
        QCOMPARE(documents.documents, 2);
        QCOMPARE(QList<int>({f.posted(1), f.posted(2), f.posted(3), f.posted(4)}), QList<int>({0, 1, 1, 0}));
    }

    void nothingFoundWritesNoFile()
    {
        Fixture f;
        f.debtor(5, "A5");
        f.document(1);
        f.line(1, 5, 100, "10");
        // A range turned round is an empty one, not an error.
        QVERIFY(!f.run(kDay.addDays(1), kDay).found);  // start after the end
        QVERIFY(f.files().isEmpty());
        QCOMPARE(f.posted(1), 0);
    }

    void takenNameGetsSuffix()
    {
        Fixture f;
        f.debtor(5, "A5");
        f.document(1);
        f.line(1, 5, 100, "10");
        // The name the export will choose first: the fixed clock's time, day and month with the
        // row's year, 2026.
        QFile taken(f.folder + "/AccExp090807-05012026.csv");
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("theirs");
        taken.close();
        const auto r = f.run();
        QCOMPARE(QFileInfo(r.file).fileName(), QString("AccExp090807-05012026-2.csv"));
        QCOMPARE(f.read(f.folder + "/AccExp090807-05012026.csv"), QByteArray("theirs"));
        f.document(2);
        f.line(2, 5, 100, "10");
        // The clock has not moved, so the plain name and the -2 of the first run are both taken
        // and the count goes on to 3.
        QCOMPARE(QFileInfo(f.run().file).fileName(), QString("AccExp090807-05012026-3.csv"));
    }

    // A look-up that fails mid-file: no file, no mark, the error passed on.
    void failureLeavesNoFileAndNoMark()
    {
        Fixture f;
        f.debtor(5, "A5");
        f.document(1);
        f.line(1, 5, 100, "10");
        f.document(2);
        // Document 1 has no script; document 2 does, and needs the patient's name. With PATIENTS
        // gone the failure comes at the second document, and the first must not stay written or
        // marked.
        f.line(2, 5, 100, "10", "0", 1, QDateTime(kDay, QTime(10, 0)), 70);
        f.db().ddl("DROP TABLE PATIENTS");
        QVERIFY_THROWS_EXCEPTION(AppError, f.run());
        QVERIFY(f.files().isEmpty());
        QCOMPARE(f.posted(1), 0);
        QCOMPARE(f.posted(2), 0);
    }

    void missingFolderIsAnError()
    {
        Fixture f;
        f.debtor(5, "A5");
        f.document(1);
        f.line(1, 5, 100, "10");
        // Takes away the folder the fixture made. The export must report the missing folder and
        // not create it, which the check after the catch confirms.
        QDir(f.folder).removeRecursively();
        try {
            f.run();
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), QString("76"));
        }
        QVERIFY(!QDir(f.folder).exists());
        QCOMPARE(f.posted(1), 0);
    }

    // Two workstations export the same range while a third holds the first
    // document's row: both read every document, yet each document ends up
    // in exactly one file, and both files keep their own names.
    void twoRunsOneRange()
    {
        Fixture f;
        f.debtor(5, "A5");
        for (int doc = 1; doc <= 4; ++doc) {
            f.document(doc);
            f.line(doc, 5, 100, QString::number(doc * 10));
        }
        test::LockHolder holder(f.env);
        // Setting the mark to its own value changes nothing but locks the row on the holder's
        // connection until release(), so both exports get stuck at document 1.
        holder.db->execute("UPDATE TRANSACTIONTOTALS SET POSTED = POSTED WHERE TRANSNO = 1");
        QObject parent;
        QList<QProcess*> tills;
        for (int i = 0; i < 2; ++i)
            tills << test::startTill(f.env, "exportWorker", {{"QM_ACCEXPORT_WORKER", f.folder}}, &parent);
        // The answer is kept and checked further down. A failed check returns from the test at
        // once, which here would be before the lock is released and the helpers' results are read.
        const bool waited = test::waitForLockWaiters(f.db(), 2);
        holder.release();
        QStringList results;
        for (QProcess* p : tills) results << test::tillResult(*p);
        QVERIFY2(waited, qPrintable("the two exports were not both held back: " + results.join(" | ")));
        QByteArray all;
        for (const QString& file : QDir(f.folder).entryList(QDir::Files | QDir::Hidden)) all += f.read(f.folder + "/" + file);
        for (int doc = 1; doc <= 4; ++doc) {
            // The amounts 10 to 40 are matched with their commas, so no other figure can match by
            // chance. A count of 0 means a document was lost, 2 that both workstations wrote it.
            const QByteArray amount = ",D,A5,0,UNKNOWN," + QByteArray::number(doc * 10) + ",";
            QVERIFY2(all.count(amount) == 1, qPrintable(results.join(" | ") + "\n" + QString::fromLatin1(all)));
            QCOMPARE(f.posted(doc), 1);
        }
        // One workstation may well report that it found none, if the other took every document. An
        // error from either is not allowed.
        QVERIFY2(!all.isEmpty() && !results.join(" ").contains("error"), qPrintable(results.join(" | ")));
    }

    // Being a private slot, this also comes up in an ordinary run; without the environment
    // variable it is skipped.
    void exportWorker()
    {
        // Runs only as a helper process of the test above: one workstation.
        const QString folder = qEnvironmentVariable("QM_ACCEXPORT_WORKER");
        if (folder.isEmpty()) QSKIP("helper only");
        // The parent's fixed clock does not reach this process. Setting the same time makes both
        // workstations want the same file name, which is the clash the test is after.
        Clock::setFixed(QDateTime(QDate(2027, 1, 5), QTime(9, 8, 7)));
        auto db = DbConnection::open(DbSettings::load());
        QString result;
        try {
            const auto r = ExportLinkedAccountTrans(*db, {kDay, kDay, "8400", folder});
            result = r.found ? QString("%1 documents").arg(r.documents) : QString("none found");
        } catch (const AppError& e) {
            // The error travels back as text, and the parent looks for the word "error" in it.
            result = "error " + e.text();
        }
        printf("RESULT %s\n", qPrintable(result));
        // Output to a pipe is buffered, so the line is pushed out at once for the parent to read.
        fflush(stdout);
    }

    // The header and detail export: a sale of two lines, a return, a debtor
    // payment, a cash sale whose type has a link account, a payment without a
    // debtor and a goods receipt (marked, no line), byte for byte.
    void documentsByteForByte()
    {
        Fixture f;
        f.debtor(5, "A,5");
        f.db().execute("UPDATE PRODUCTS SET ITEMLINKCODE = NULL");
        f.db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, ITEMLINKCODE) VALUES (100, ' Soap, white ', 'IT,1')");
        f.db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, ITEMLINKCODE) VALUES (101, 'Payment', 'PAY')");
        // A sale without a debtor takes its account from its transaction type: document 4, of type
        // 8, is written under CASH01.
        f.db().execute("UPDATE TRANTYPE SET LINKACOUNT = 'CASH01' WHERE TRANTYPE = 8");
        // Sets the type, quantity, pack size and selling price, which the fixture's line() leaves
        // out. The quantity written is quantity over pack size: 1 / 2 = 0.5 in document 1. The
        // price without tax is 23 / 1.15 = 20.
        auto docLine = [&](qint64 transNo, int type, int account, int code, const QString& qty, const QString& pack,
                           const QString& selling, int tax, const QString& payment = "0", int docNo = 0) {
            f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANTYPE, ACCOUNTID, PRODUCTCODE, QUANTITY, PACKSIZE, COSTPRICE, "
                           "SELLINGPRICE, ACC_PAYMENT, TAXCODE, TIMETRANS, DOCNO, SCRIPTNO) VALUES (?, ?, ?, ?, ?, ?, 10, ?, ?, ?, ?, ?, 0)",
                           {transNo, type, account, code, qty, pack, selling, payment, tax, QDateTime(kDay, QTime(10, 0)), docNo});
        };
        f.document(1);
        docLine(1, 8, 5, 100, "1", "2", "23", 1);
        docLine(1, 8, 5, 101, "3", "1", "7.5", 2);
        f.document(2);
        // A return has a shorter header with the original document number 77 and an N, and its
        // quantity shows four decimals: -1 / 2 gives -0.5000.
        docLine(2, 14, 5, 100, "-1", "2", "23", 1, "0", 77);
        f.document(3);
        // The selling price is 0, so a payment line shows the amount paid, 150, in both price
        // fields.
        docLine(3, 11, 5, 101, "1", "1", "0", 2, "150");
        f.document(4);
        docLine(4, 8, 0, 100, "1", "1", "23", 1);
        f.document(5);
        // A payment without a debtor and the receipt after it write nothing, yet count among the
        // six documents and are marked.
        docLine(5, 11, 0, 101, "1", "1", "0", 2, "40");
        f.document(6);
        docLine(6, 9, 0, 100, "4", "1", "23", 1);

        const auto r = ExportLinkedDocuments(f.db(), {kDay, kDay, f.folder});
        QVERIFY(r.found);
        QCOMPARE(r.documents, 6);
        QCOMPARE(QFileInfo(r.file).fileName(), QString("AccExp090807-05012026.csv"));
        QCOMPARE(f.read(r.file),
                 QByteArray("Header,1,,,A5,1,10/01/2026,,Y,0,,,,,,,,,,0,10/01/2026,,,,,\r\n"
                            "Detail,10,0.5,20,23,,1,3,0,IT1,Soap white,4,,1\r\n"
                            "Detail,10,3,7.5,7.5,,2,3,0,PAY,Payment,4,,1\r\n"
                            "Header,2,,,A5,1,10/01/2026,77,N,0\r\n"
                            "Detail,10,-0.5000,20,23,,1,0,3,0,IT1,Soap white,4,0,1\r\n"
                            "Header,3,,,A5,1,10/01/2026,,Y,0,,,,,,,,,,0,10/01/2026,,,,,\r\n"
                            "Detail,10,1,150,150,,2,3,0,PAY,Payment,4,,1\r\n"
                            "Header,4,,,CASH01,1,10/01/2026,,Y,0,,,,,,,,,,0,10/01/2026,,,,,\r\n"
                            "Detail,10,1,20,23,,1,3,0,IT1,Soap white,4,,1\r\n"));
        for (int doc = 1; doc <= 6; ++doc) QCOMPARE(f.posted(doc), 1);
        QVERIFY(!ExportLinkedDocuments(f.db(), {kDay, kDay, f.folder}).found);
    }

    // Only creditor documents: marked, no file; a look-up error: nothing marked.
    void documentsMarking()
    {
        Fixture f;
        f.db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (100, 'Soap')");
        f.document(1);
        f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANTYPE, SUPPLIERCODE, PRODUCTCODE, QUANTITY, PACKSIZE, TAXCODE, TIMETRANS) "
                       "VALUES (1, 9, 3, 100, 1, 1, 1, ?)", {QDateTime(kDay, QTime(9, 0))});
        const auto r = ExportLinkedDocuments(f.db(), {kDay, kDay, f.folder});
        QVERIFY(r.found);
        // Found with an empty file name means that documents were marked but none gave a line. A
        // caller must check the name before it uses the file.
        QVERIFY(r.file.isEmpty());
        QVERIFY(f.files().isEmpty());
        QCOMPARE(f.posted(1), 1);

        f.document(2);
        // Document 2 has account 0, so it depends on the link account of type 8. With that set to
        // null the export has to fail and leave the document unmarked.
        f.db().execute("UPDATE TRANTYPE SET LINKACOUNT = NULL WHERE TRANTYPE = 8");
        f.db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANTYPE, ACCOUNTID, PRODUCTCODE, QUANTITY, PACKSIZE, TAXCODE, TIMETRANS) "
                       "VALUES (2, 8, 0, 100, 1, 1, 1, ?)", {QDateTime(kDay, QTime(9, 0))});
        QVERIFY_THROWS_EXCEPTION(AppError, ExportLinkedDocuments(f.db(), {kDay, kDay, f.folder}));
        QVERIFY(f.files().isEmpty());
        QCOMPARE(f.posted(2), 0);

        f.db().execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, LINKACCOUNTNO) VALUES (3, ' S3 ')");
        // The stored link comes back trimmed; a supplier without a row gives an empty text, while
        // an unknown transaction type gives the fixed 0000/000.
        QCOMPARE(GetSupplierLinkAccount(f.db(), 3), QString("S3"));
        QCOMPARE(GetSupplierLinkAccount(f.db(), 4), QString());
        QCOMPARE(GetTranTypeLinkAccount(f.db(), 9999), QString("0000/000"));
        QCOMPARE(PriceExcludingTax(*Money::parse("23"), *Money::parse("15")), *Money::parse("20"));
        // A rate other than zero, even a negative one, gives type 1; a rate of zero gives type 2.
        QCOMPARE(TaxTypeCode(*Money::parse("-1")), 1);
        QCOMPARE(TaxTypeCode(Money()), 2);
    }

    void lookUps()
    {
        Fixture f;
        QCOMPARE(RemoveCommas(",a,,b,"), QString("ab"));
        QCOMPARE(GetScriptPatientName(f.db(), 9), QString("UNKNOWN"));
        QCOMPARE(GetScriptMedicalAidNo(f.db(), 9), QString("UNKNOWN"));
        // The delivered settings row (a new branch) has no contra account: it
        // reads empty, not as an error.
        QCOMPARE(debtorContraAccount(f.db()), QString());
        f.db().execute("UPDATE SETUP SET DEBTORCONTRAACCOUNTNO = '8400'");
        QCOMPARE(debtorContraAccount(f.db()), QString("8400"));
        // No settings row at all is a different case from a row with an empty account: it gives
        // 000000, where the empty one gave an empty text.
        f.db().execute("DELETE FROM SETUP");
        QCOMPARE(debtorContraAccount(f.db()), QString("000000"));
    }
};

}  // namespace tst_accountexport

// Supplies main() for a test without a user interface. The moc include has to follow because the
// Q_OBJECT class is declared in a source file, not in a header.
QM_TEST_GUILESS_MAIN(tst_accountexport::TstAccountExport)
#include "tst_accountexport.moc"
