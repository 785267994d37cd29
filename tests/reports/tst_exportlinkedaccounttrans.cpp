// "Export To Acc" driven through its controls: the contra account and today's
// dates on opening (also on a new database, with no contra account set), a run writing the file into the workstation's export
// folder with the progress bar full, the warning when nothing is found, and
// the error box for a missing folder.
#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "pharmacy/pharmacyschema.h"
#include "reference/referenceschema.h"
#include "reports/ui/frmexportlinkedaccounttrans.h"
#include "reports/ui/module.h"
#include "testmain.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"
#include "windowtest.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace tst_exportlinkedaccounttrans {

using namespace qm;
using namespace qm::reports;

// Runs the export window from its opening to the written file, with the clock fixed so that
// "today" is the same day in every run. Fixture stores one unposted sale for a linked debtor and
// names an export folder in the workstation's settings file, but does not create that folder. A
// test that expects a file must create it first, and the missing folder test relies on its
// absence. The tests then click the window's buttons and compare the message boxes, the bytes of
// the file and the POSTED flag.
const QDate kToday(2026, 1, 12);

struct Fixture {
    // Declared first and so destroyed last: the database is still there while the destructor
    // closes the window.
    test::TestEnv env{{reference::schemaModule(), catalogue::schemaModule(), pos::transactionsSchemaModule(),
                       documents::schemaModule(), debtors::schemaModule(), pharmacy::schemaModule()}};
    DbConnection& db() { return env.db(); }
    QString folder;
    // `contra`: the branch's debtor contra account; none leaves the settings
    // row as a new database has it.
    explicit Fixture(const QVariant& contra = QStringLiteral("8400"))
    {
        // Comes before any window is opened, because the date boxes take today from this clock.
        Clock::setFixed(QDateTime(kToday, QTime(14, 0)));
        folder = env.folder() + "/out";
        env.writeFile("Tillno.ini", ("EXPORTFOLDER=" + folder + "\r\n").toLatin1());
        // A QVariant holding a null QString is still valid, so the "emptied" case does run this
        // update, while a plain QVariant() skips it.
        if (contra.isValid()) db().execute("UPDATE SETUP SET DEBTORCONTRAACCOUNTNO = ?", {contra});
        // Leaves code 1 at 15 as the only tax code, so the tax in the expected file is known: 115
        // with tax included holds 15.00.
        db().execute("DELETE FROM TAXCODES");
        db().execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (1, 15)");
        db().execute("INSERT INTO DEBTORS (ACCOUNTID, LINKACCOUNTNO) VALUES (5, 'A5')");
        db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (100, 'Soap')");
        // POSTED 0 marks the sale as not yet exported. TRANSNO 1 ties this total to the line
        // inserted below.
        db().execute("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, POSTED) VALUES (1, 1, 0)");
        db().execute("INSERT INTO TRANSACTIONS (TRANSNO, ACCOUNTID, PRODUCTCODE, LINETOTAL, DISCOUNTAMOUNT, ACC_PAYMENT, TAXCODE, "
                     "TIMETRANS, SCRIPTNO) VALUES (1, 5, 100, 115, 0, 0, 1, ?, 0)",
                     {QDateTime(kToday, QTime(9, 0))});
    }
    ~Fixture()
    {
        // Runs also when a failed check leaves a test early, so neither an open window nor the
        // fixed clock reaches the next test.
        if (auto* w = WindowRegistry::instance().loaded("frmExportLinkedAccountTrans")) w->close();
        Clock::setFixed({});
    }
    frmExportLinkedAccountTrans* open()
    {
        auto* w = WindowRegistry::instance().window<frmExportLinkedAccountTrans>("frmExportLinkedAccountTrans");
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
};

class TstExportLinkedAccountTrans : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { module().windows(); }

    void opensWithContraAndToday()
    {
        Fixture f;
        auto* w = f.open();
        QCOMPARE(w->windowTitle(), QString("Export To Acc"));
        QCOMPARE(w->contraAccount()->text(), QString("8400"));
        // The account is held in a control the user never sees, so only its text can show that the
        // setting was read.
        QVERIFY(!w->contraAccount()->isVisible());
        QCOMPARE(w->fromDate()->date(), kToday);
        QCOMPARE(w->toDate()->date(), kToday);
    }

    // A new branch has no contra account set: the window opens with no box,
    // the dates at today and the setting empty, and a run writes it empty.
    void opensCleanOnANewDatabase_data()
    {
        QTest::addColumn<QVariant>("contra");
        // The two cases differ in the settings row: the first leaves it untouched, the second
        // overwrites the contra account with an empty value.
        QTest::newRow("as delivered") << QVariant();
        QTest::newRow("emptied") << QVariant(QString());
    }
    void opensCleanOnANewDatabase()
    {
        QFETCH(QVariant, contra);
        Fixture f(contra);
        QVERIFY(f.db().scalar("SELECT COUNT(*) FROM SETUP").toInt() == 1);
        QDir().mkpath(f.folder);
        auto* w = f.open();
        // Checked before the export is clicked, so a box raised on opening cannot be mistaken for
        // one from the run.
        QCOMPARE(f.env.messages().texts(), QStringList{});
        QCOMPARE(w->contraAccount()->text(), QString());
        QCOMPARE(w->fromDate()->date(), kToday);
        QCOMPARE(w->toDate()->date(), kToday);
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdExport"), Qt::LeftButton);
        QCOMPARE(f.env.messages().texts(), QStringList{"Export File Created successfully"});
        QFile file(w->lastFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The same line as with an account set, except that the field after 15.00 and two empty
        // fields is empty instead of 8400. The separators stay, so later fields keep their places.
        QCOMPARE(file.readAll(), QByteArray("1,12/01/2026,D,A5,0,Soap,115,1,15.00,,,,1,1,0,0,0,115\r\n"));
    }

    void exportWritesTheFile()
    {
        Fixture f;
        QDir().mkpath(f.folder);
        auto* w = f.open();
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdExport"), Qt::LeftButton);
        QCOMPARE(f.env.messages().texts(), QStringList{"Export File Created successfully"});
        QCOMPARE(f.env.messages().titles(), QStringList{"Debtors Exports"});
        QCOMPARE(w->progress()->value(), 100);
        QFile file(w->lastFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte, so the field order, the day-first date and the closing CR LF are
        // all fixed by this line.
        QCOMPARE(file.readAll(), QByteArray("1,12/01/2026,D,A5,0,Soap,115,1,15.00,,,8400,1,1,0,0,0,115\r\n"));
        // A second run finds nothing left; the window stays open.
        f.env.messages().clear();
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdExport"), Qt::LeftButton);
        QCOMPARE(f.env.messages().texts(), QStringList{"No transactions were found for the export"});
        QCOMPARE(f.env.messages().titles(), QStringList{"Debtor Export Error"});
        QVERIFY(w->isVisible());
    }

    void missingFolderShowsTheError()
    {
        Fixture f;
        auto* w = f.open();
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdExport"), Qt::LeftButton);
        // The box shows the error number directly followed by its text, with no space between
        // them.
        QCOMPARE(f.env.messages().texts(), QStringList{"76Path not found"});
        QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
        // The failed run must leave the sale unposted, or a later export would no longer find it.
        QCOMPARE(f.db().scalar("SELECT POSTED FROM TRANSACTIONTOTALS WHERE TRANSNO = 1").toInt(), 0);
        // The export reports a missing folder and does not create it.
        QVERIFY(!QDir(f.folder).exists());
    }

    void closeUnloads()
    {
        Fixture f;
        auto* w = f.open();
        QTest::mouseClick(test::control<QPushButton>(*w, "CmdClose"), Qt::LeftButton);
        // Lets any unloading queued by the close take place before the registry is asked.
        QCoreApplication::processEvents();
        QVERIFY(!WindowRegistry::instance().loaded("frmExportLinkedAccountTrans"));
    }
};

}  // namespace tst_exportlinkedaccounttrans

QM_TEST_MAIN(tst_exportlinkedaccounttrans::TstExportLinkedAccountTrans)
#include "tst_exportlinkedaccounttrans.moc"
