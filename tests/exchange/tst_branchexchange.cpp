// The export and import runs between two branches, each its own database and
// program folder: the central branch writes one file per other branch, the
// file is carried to a branch's Comms as A..., and the branch imports it.
// The file number and its wrap, the upload date, a failure half-way through
// an export or an import (nothing moved, no file written, the file kept),
// an import killed at each of its steps (a helper process), and the checks
// on who may send what.
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "exchange/branchexchange.h"
#include "exchange/queryconsole.h"
#include "exchange/uploadsettings.h"
#include "catalogue/catalogueschema.h"
#include "exchange/exchangeschema.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "transactions/transactionsschema.h"
#include "suppliers/suppliersschema.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace tst_branchexchange {

using namespace qm;
using namespace qm::exchange;

const QDate kToday(2026, 12, 14);

// The sessions on the test's database other than its own (PostgreSQL; 0 on SQLite).
int otherSessions(DbConnection& db)
{
    if (db.engine() != Engine::PostgreSQL) return 0;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()"))
        .toInt();
}

struct Branch {
    std::unique_ptr<test::TestEnv> env;
    int number = 0;
    QString comms;
    Branch(int no, int central) : number(no)
    {
        env = std::make_unique<test::TestEnv>(QList<SchemaModule>{reference::schemaModule(), catalogue::schemaModule(),
                                                                  catalogue::suppliers::schemaModule(), stock::schemaModule(),
                                                                  pos::transactionsSchemaModule(), exchange::schemaModule()});
        DbConnection& d = db();
        d.execute(QStringLiteral("DELETE FROM BRANCHES"));
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, BRCODE, STREET, AREA, CITY, PHONENO, LOCAL, PHARMREGNO) "
                                 "VALUES (?, ?, ?, '1 Main Rd', NULL, 'Harare', '024 555', 1, 'REG-1')"),
                  {no, QStringLiteral("Branch %1").arg(no), QStringLiteral("B%1").arg(no)});
        d.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = ?"), {central});
        // These branches keep no debtor accounts: none are sent.
        d.execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 17, LASTTRANSNOSENT = 0, INFODEBTORS = 0"), {QDate(2026, 12, 1)});
        comms = QDir(env->folder()).filePath(QStringLiteral("Comms"));
        QDir().mkpath(comms);
    }
    DbConnection& db() const { return env->db(); }
    void other(int no, const char* name, const QVariant& code = QStringLiteral("X"))
    {
        db().execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, BRCODE, STREET, AREA, CITY, PHONENO, LOCAL) "
                                    "VALUES (?, ?, ?, 'Street', 'Area', 'City', '011', 0)"),
                     {no, QString::fromLatin1(name), code});
    }
    ExportResult exportRun() const
    {
        return createExportFile(db(), {comms, number, loadExportFlags(db()), kToday});
    }
    ImportInput importInput() const { return {comms, number, 9, kToday}; }
    QStringList files() const { return QDir(comms).entryList(QDir::Files | QDir::Hidden); }
    QStringList rows(const QString& sql) const
    {
        QStringList out;
        QSqlQuery q = db().exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c) cells << (q.value(c).isNull() ? QStringLiteral("-") : q.value(c).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList branches() const
    {
        return rows(QStringLiteral("SELECT BRANCHNO, BRANCHNAME, BRCODE, STREET, AREA, CITY, PHONENO, LOCAL, PHARMREGNO FROM BRANCHES "
                                   "ORDER BY BRANCHNO"));
    }
    QString controls() const
    {
        const auto r = db().firstRow(QStringLiteral("SELECT FILENO, UPLOADDATE, LASTTRANSNOSENT FROM CONTROLS"));
        return QStringLiteral("%1|%2|%3").arg(r->value(0).toString(), r->value(1).toDate().toString(Qt::ISODate), r->value(2).toString());
    }
    // A received file, as the carrying step names it.
    void receive(int source, int fileNo, const QByteArray& bytes) const
    {
        QFile f(QDir(comms).filePath(exchangeFileName(QLatin1Char('A'), source, number, fileNo)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// File 3 from the central branch: a new supplier 40 and supplier 39 renamed.
const QByteArray kTwoSuppliers("1: 40,New Supplier,a,b,c,d,01-Dec-2026\r\n1: 39,Renamed,a,b,c,d,01-Dec-2026\r\n");

// Branch 5 knowing the central branch and supplier 39, the file received.
void receiveTwoSuppliers(Branch& east)
{
    east.other(1, "Head Office");
    east.db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (39, 'Before')"));
    east.receive(1, 3, kTwoSuppliers);
}

class TstBranchExchange : public QObject {
    Q_OBJECT
private slots:
    void centralSendsItsBranchesToEachBranch()
    {
        Branch central(1, 1);
        central.other(3, "North");
        central.other(5, "East", QVariant());
        const ExportResult r = central.exportRun();
        QVERIFY(r.controlsRow);
        QCOMPARE(r.fileNo, 17);
        QCOMPARE(central.files(), (QStringList{QStringLiteral("R001003.017"), QStringLiteral("R001005.017")}));
        // Every branch but the one addressed; a Null column an empty field.
        QFile f(QDir(central.comms).filePath(QStringLiteral("R001005.017")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("0: 1,Branch 1,B1,1 Main Rd,,Harare,024 555\r\n"
                                         "0: 3,North,X,Street,Area,City,011\r\n"));
        // The next number, and the run's own day as the next since-date.
        QCOMPARE(central.controls(), QStringLiteral("18|2026-12-14|0"));

        // Carried to branch 5 and imported there.
        Branch east(5, 1);
        east.other(3, "Old North name");
        east.db().execute(QStringLiteral("UPDATE BRANCHES SET LOCAL = 1 WHERE BRANCHNO = 3"));  // wrongly marked
        f.seek(0);
        east.receive(1, 17, f.readAll());
        const QList<ImportedFile> done = findImportFiles(east.db(), east.importInput());
        QCOMPARE(done.size(), 1);
        QVERIFY(!done.first().error);
        QCOMPARE(done.first().records, 2);
        QCOMPARE(east.branches(), (QStringList{QStringLiteral("1|Branch 1|B1|1 Main Rd||Harare|024 555|0|-"),
                                               QStringLiteral("3|North|X|Street|Area|City|011|0|-"),
                                               QStringLiteral("5|Branch 5|B5|1 Main Rd|-|Harare|024 555|1|REG-1")}));
        QVERIFY(east.files().isEmpty());  // read to its end: deleted

        // The same file again changes nothing further.
        east.receive(1, 17, QByteArray("0: 1,Branch 1,B1,1 Main Rd,,Harare,024 555\r\n"));
        findImportFiles(east.db(), east.importInput());
        QCOMPARE(east.rows(QStringLiteral("SELECT COUNT(*) FROM BRANCHES")), QStringList{QStringLiteral("3")});
    }

    void aBranchWritesOneFileToTheCentralBranch()
    {
        Branch north(3, 1);
        north.other(1, "Head Office");
        north.other(5, "East");
        const ExportResult r = north.exportRun();
        QCOMPARE(north.files(), QStringList{QStringLiteral("R003001.017")});
        QCOMPARE(r.lines, 0);  // no branch lines from a branch that is not central
    }

    // A new database names no central branch: a new branch would address
    // its file to branch 000 and read none of the central branch's. The IT
    // person's guide sets it with one statement in the SQL console, at every
    // branch; then the new branch reads the central branch's file, learns
    // the branches from it, and writes its own file to the central branch.
    void aNewBranchJoinsTheExchangeByTheGuidesStatement()
    {
        const QString statement = QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = 1");  // as the guide has it
        // The central branch knows the new branch and writes its file.
        QByteArray sent;
        {
            Branch central(1, 1);
            central.other(2, "Riverside");
            const ExportResult r = central.exportRun();
            QCOMPARE(central.files(), QStringList{QStringLiteral("R001002.017")});
            QFile f(r.files.first());
            QVERIFY(f.open(QIODevice::ReadOnly));
            sent = f.readAll();
        }
        // The new branch, without the central branch's number, does not read it.
        Branch riverside(2, 1);
        DbConnection& r = riverside.db();
        r.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = NULL"));  // as a new database delivers it
        riverside.receive(1, 17, sent);
        QVERIFY(findImportFiles(r, riverside.importInput()).isEmpty());
        QCOMPARE(riverside.files(), QStringList{QStringLiteral("A001002.017")});

        test::ScriptedMessages& boxes = riverside.env->messages();
        const ConsoleOutcome set = runConsoleStatement(r, statement, {1, 1});
        QCOMPARE(set.rowsAffected, std::optional<QString>(QStringLiteral("1 Row(s) updated")));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Query executed")});
        QCOMPARE(riverside.rows(QStringLiteral("SELECT CENTRALBRANCHNO FROM SETUP")), QStringList{QStringLiteral("1")});

        // Now read: the branches learned from it, the file gone.
        const QList<ImportedFile> done = findImportFiles(r, riverside.importInput());
        QCOMPARE(done.size(), 1);
        QVERIFY2(!done.first().error, qPrintable(done.first().error ? done.first().error->text() : QString()));
        QVERIFY(riverside.files().isEmpty());
        QCOMPARE(riverside.rows(QStringLiteral("SELECT BRANCHNO, LOCAL FROM BRANCHES ORDER BY BRANCHNO")),
                 (QStringList{QStringLiteral("1|0"), QStringLiteral("2|1")}));
        // Its own file goes to the central branch.
        const ExportResult back = riverside.exportRun();
        QCOMPARE(back.files, QStringList{QDir(riverside.comms).filePath(QStringLiteral("R002001.017"))});
    }

    void withoutOtherBranchesNothingIsWrittenButTheCountersMove()
    {
        Branch lone(1, 1);
        const ExportResult r = lone.exportRun();
        QVERIFY(r.files.isEmpty());
        QVERIFY(lone.files().isEmpty());
        QCOMPARE(lone.controls(), QStringLiteral("18|2026-12-14|0"));
    }

    void fileNumbersWrapAfter999_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("fileNo");
        QTest::addColumn<int>("next");
        QTest::newRow("998") << 998 << 998 << 999;
        QTest::newRow("999") << 999 << 999 << 1000;
        QTest::newRow("1000 stands for 0") << 1000 << 0 << 1;
        QTest::newRow("1") << 1 << 1 << 2;
    }
    void fileNumbersWrapAfter999()
    {
        QFETCH(int, stored);
        QFETCH(int, fileNo);
        QFETCH(int, next);
        Branch central(1, 1);
        central.other(2, "West");
        Counters::set(central.db(), QStringLiteral("FILENO"), stored);
        QCOMPARE(central.exportRun().fileNo, fileNo);
        QCOMPARE(Counters::peek(central.db(), QStringLiteral("FILENO")), qint64(next));
        QCOMPARE(central.files(), QStringList{exchangeFileName(QLatin1Char('R'), 1, 2, fileNo)});
    }

    void aFailedExportMovesNothingAndLeavesNoFile()
    {
        Branch central(1, 1);
        central.other(2, "West");
        central.other(3, "North");
        // The second file's name is taken by a folder: its rename fails after
        // the first file was renamed.
        QDir(central.comms).mkdir(QStringLiteral("R001003.017"));
        QDir(central.comms).mkdir(QStringLiteral("R001003.017/keep"));
        const QString before = central.controls();
        QVERIFY_THROWS_EXCEPTION(AppError, central.exportRun());
        QCOMPARE(central.controls(), before);
        QCOMPARE(central.files(), QStringList());  // neither R001002.017 nor a temporary file
        QCOMPARE(central.db().transactionDepth(), 0);

        // Without the Comms folder the run stops before anything moves.
        QDir(central.comms).removeRecursively();
        QVERIFY_THROWS_EXCEPTION(AppError, central.exportRun());
        QCOMPARE(central.controls(), before);
    }

    void aFailingLineKeepsTheFileAndAppliesNothing()
    {
        Branch east(5, 1);
        east.other(1, "Head Office");
        const QStringList before = east.branches();
        east.receive(1, 4, QByteArray("0: 7,Seventh,S7,a,b,c,d\r\n0: x,Bad,B,a,b,c,d\r\n"));
        const QList<ImportedFile> done = findImportFiles(east.db(), east.importInput());
        QCOMPARE(done.size(), 1);
        QVERIFY(done.first().error);
        QCOMPARE(done.first().error->number(), QStringLiteral("13"));
        QCOMPARE(east.branches(), before);  // the good first line rolled back too
        QCOMPARE(east.files(), QStringList{QStringLiteral("A001005.004")});  // kept, under its name
    }

    void filesAreReadInNumberOrderFromTheRightSources()
    {
        Branch east(5, 1);
        east.other(1, "Head Office");
        east.receive(1, 999, QByteArray("0: 8,Late,L,a,b,c,d\r\n"));
        east.receive(1, 0, QByteArray("0: 8,Early,E,a,b,c,d\r\n"));
        east.receive(1, 1, QByteArray());  // empty: deleted, nothing counted
        // From a branch that is not central, and to another branch: never read.
        QFile::copy(QDir(east.comms).filePath(QStringLiteral("A001005.000")), QDir(east.comms).filePath(QStringLiteral("A003005.002")));
        QFile::copy(QDir(east.comms).filePath(QStringLiteral("A001005.000")), QDir(east.comms).filePath(QStringLiteral("A001006.002")));
        const QList<ImportedFile> done = findImportFiles(east.db(), east.importInput());
        QCOMPARE(done.size(), 3);
        QCOMPARE(done.at(1).records, 0);
        QCOMPARE(east.rows(QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE BRANCHNO = 8")), QStringList{QStringLiteral("Late")});
        QCOMPARE(east.files(), (QStringList{QStringLiteral("A001006.002"), QStringLiteral("A003005.002")}));
    }

    void referenceListsCrossToTheBranch_data()
    {
        QTest::addColumn<bool>("suppliers");
        QTest::addColumn<bool>("departments");
        QTest::newRow("both") << true << true;
        QTest::newRow("suppliers only") << true << false;
        QTest::newRow("departments only") << false << true;
    }
    void referenceListsCrossToTheBranch()
    {
        QFETCH(bool, suppliers);
        QFETCH(bool, departments);
        Branch central(1, 1);
        central.other(5, "East");
        DbConnection& c = central.db();
        c.execute(QStringLiteral("UPDATE CONTROLS SET INFOSUPPLIER = ?, INFODEPT = ?"), {suppliers ? 1 : 0, departments ? 1 : 0});
        // Changed on or after the since-date (1 December) or before it.
        c.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, TELEPHONE, "
                                 "GLACCOUNTID, USERID, TIMETRANS) VALUES (40, 'Acme, Ltd', NULL, 'Area', 'Town', '0123', 77, 1, ?), "
                                 "(41, 'Old Supplies', 'S', 'A', 'T', '1', 78, 1, ?)"),
                  {QDate(2026, 12, 3), QDate(2026, 11, 30)});
        c.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, MARKUPPERCENT, USERID, TIMETRANS) "
                                 "VALUES (7, 'Cosmetics', 1, 30, 1, ?), (8, 'Old Dept', 1, 30, 1, ?)"),
                  {QDate(2026, 12, 1), QDate(2026, 11, 1)});
        c.execute(QStringLiteral("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME, USERID, TIMETRANS) VALUES (3, 'Shelf A', 1, ?)"),
                  {QDate(2026, 12, 2)});
        c.execute(QStringLiteral("INSERT INTO MANUFACTURERS (MANUCODE, MANUNAME) VALUES (9, 'Pharma, Inc'), (2, 'Generic Labs')"));
        central.exportRun();
        QFile f(QDir(central.comms).filePath(QStringLiteral("R001005.017")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QByteArray expected("0: 1,Branch 1,B1,1 Main Rd,,Harare,024 555\r\n");
        if (suppliers) expected += "1: 40,Acme  Ltd,,Area,Town,0123,03-Dec-2026\r\n";
        if (departments)
            expected += "2: 7,Cosmetics,01-Dec-2026\r\n"
                        "3: 3,Shelf A,02-Dec-2026\r\n"
                        "4: 2,Generic Labs\r\n"
                        "4: 9,Pharma, Inc\r\n";
        QCOMPARE(bytes, expected);

        Branch east(5, 1);
        east.other(1, "Head Office");
        DbConnection& e = east.db();
        // What the branch has already: a supplier with its balance, a
        // department with a section and mark-up of its own.
        e.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID, TIMETRANS) VALUES (41, 'Old', 5, ?)"),
                  {QDate(2026, 1, 1)});
        e.execute(QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (41, 10, 20)"));
        e.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, MARKUPPERCENT, TIMETRANS) VALUES (7, 'Cosm', 4, 45, ?)"),
                  {QDate(2026, 1, 1)});
        for (int round = 0; round < 2; ++round) {  // the same file twice: the same rows
            east.receive(1, 17 + round, bytes);
            const auto done = findImportFiles(e, east.importInput());
            QCOMPARE(done.size(), 1);
            QVERIFY2(!done.first().error, done.first().error ? qPrintable(done.first().error->text()) : "");
        }
        if (suppliers) {
            QCOMPARE(east.rows(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, TELEPHONE, "
                                              "GLACCOUNTID, USERID FROM SUPPLIERS ORDER BY SUPPLIERCODE")),
                     (QStringList{QStringLiteral("40|Acme  Ltd||Area|Town|0123|0|9"), QStringLiteral("41|Old|-|-|-|-|5|-")}));
            QCOMPARE(east.db().scalar(QStringLiteral("SELECT TIMETRANS FROM SUPPLIERS WHERE SUPPLIERCODE = 40")).toDate(), QDate(2026, 12, 3));
            const auto bal = e.firstRow(QStringLiteral("SELECT COUNT(*), MAX(OPENING_BALANCE), MAX(CURRENT_BALANCE), MAX(CUTOFF_DATE), "
                                                       "MAX(FIRST_DAY) FROM CREDITOR_BALS WHERE SUPPLIERCODE = 40"));
            QCOMPARE(bal->value(0).toInt(), 1);
            QCOMPARE(bal->value(1).toDouble(), 0.0);
            QCOMPARE(bal->value(3).toDate(), kToday);
            QCOMPARE(bal->value(4).toDate(), kToday);
            QCOMPARE(e.scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 41")).toDouble(), 20.0);
        } else {
            QCOMPARE(e.scalar(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")).toInt(), 1);
        }
        if (departments) {
            QCOMPARE(east.rows(QStringLiteral("SELECT DEPTID, DEPTNAME, SECTIONID, USERID FROM DEPARTMENTS ORDER BY DEPTID")),
                     QStringList{QStringLiteral("7|Cosmetics|4|9")});
            QCOMPARE(e.scalar(QStringLiteral("SELECT MARKUPPERCENT FROM DEPARTMENTS WHERE DEPTID = 7")).toDouble(), 45.0);
            QCOMPARE(east.rows(QStringLiteral("SELECT LOCATIONID, LOCATIONNAME, USERID FROM STOCKLOCATIONS WHERE LOCATIONID = 3")),
                     QStringList{QStringLiteral("3|Shelf A|9")});
            QCOMPARE(east.rows(QStringLiteral("SELECT MANUCODE, MANUNAME FROM MANUFACTURERS ORDER BY MANUCODE")),
                     (QStringList{QStringLiteral("2|Generic Labs"), QStringLiteral("9|Pharma, Inc")}));
        }
    }

    void aManufacturerWithoutANameStopsTheExport()
    {
        Branch central(1, 1);
        central.other(5, "East");
        central.db().execute(QStringLiteral("UPDATE CONTROLS SET INFODEPT = 1"));
        central.db().execute(QStringLiteral("INSERT INTO MANUFACTURERS (MANUCODE, MANUNAME) VALUES (9, NULL)"));
        const QString before = central.controls();
        QVERIFY_THROWS_EXCEPTION(AppError, central.exportRun());
        QCOMPARE(central.controls(), before);
        QVERIFY(central.files().isEmpty());
    }

    // ---- Dosage forms ----

    // Without the departments' flag no form goes. With it, the forms changed
    // on or after the since-date go, in code order: a
    // missing usage as an empty field, a code with a single quote as it is.
    // The branch stores them with an empty usage, its own operator and the
    // line's day; a form it has under the code in other letter case is
    // overwritten and keeps its code; the same file twice leaves the same rows.
    void dosageFormsCrossToTheBranch()
    {
        Branch central(1, 1);
        central.other(5, "East");
        DbConnection& c = central.db();
        c.execute(QStringLiteral("INSERT INTO FORM (FORMCODE, FORMNAME, MEASURESINGULAR, MEASUREPLURAL, USAGE, TIMEMARK, USERID) VALUES "
                                 "('TAB', ' Tablet ', 'tablet', 'tablets', NULL, ?, 1), "
                                 "('O''S', 'Ointment, soft', 'tube', 'tubes', 'Skin', ?, 1), "
                                 "('CAP', 'Capsule', 'capsule', 'capsules', 'Oral', ?, 1), "
                                 "('OLD', NULL, NULL, NULL, NULL, ?, 1), "
                                 "('NEW', 'Never dated', 'x', 'xs', 'x', NULL, 1)"),
                  {QDate(2026, 12, 1), QDate(2026, 12, 5), QDate(2026, 11, 30), QDate(2025, 1, 1)});
        // Not sent without the departments' flag.
        c.execute(QStringLiteral("UPDATE CONTROLS SET INFODEPT = 0"));
        central.exportRun();
        c.execute(QStringLiteral("UPDATE CONTROLS SET INFODEPT = 1, UPLOADDATE = ?"), {QDate(2026, 12, 1)});
        {
            QFile none(QDir(central.comms).filePath(QStringLiteral("R001005.017")));
            QVERIFY(none.open(QIODevice::ReadOnly));
            QCOMPARE(none.readAll(), QByteArray("0: 1,Branch 1,B1,1 Main Rd,,Harare,024 555\r\n"));
        }
        central.exportRun();
        QFile f(QDir(central.comms).filePath(QStringLiteral("R001005.018")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes, QByteArray("0: 1,Branch 1,B1,1 Main Rd,,Harare,024 555\r\n"
                                   "5: O'S,Ointment  soft,tube,tubes,Skin,05-Dec-2026\r\n"
                                   "5: TAB,Tablet,tablet,tablets,,01-Dec-2026\r\n"));

        Branch east(5, 1);
        east.other(1, "Head Office");
        DbConnection& e = east.db();
        e.execute(QStringLiteral("INSERT INTO FORM (FORMCODE, FORMNAME, MEASURESINGULAR, MEASUREPLURAL, USAGE, TIMEMARK, USERID) VALUES "
                                 "('tab', 'Old tablet', 'tab', 'tabs', 'Mouth', ?, 3), ('CAP', 'Caps', 'cap', 'caps', 'Oral', ?, 3)"),
                  {QDate(2026, 1, 1), QDate(2026, 1, 1)});
        for (int round = 0; round < 2; ++round) {
            east.receive(1, 17 + round, bytes);
            const auto done = findImportFiles(e, east.importInput());
            QCOMPARE(done.size(), 1);
            QVERIFY2(!done.first().error, done.first().error ? qPrintable(done.first().error->text()) : "");
            QCOMPARE(east.rows(QStringLiteral("SELECT FORMCODE, FORMNAME, MEASURESINGULAR, MEASUREPLURAL, USAGE, USERID FROM FORM "
                                              "ORDER BY FORMCODE")),
                     (QStringList{QStringLiteral("CAP|Caps|cap|caps|Oral|3"), QStringLiteral("O'S|Ointment  soft|tube|tubes|Skin|9"),
                                  QStringLiteral("tab|Tablet|tablet|tablets||9")}));
            QCOMPARE(e.scalar(QStringLiteral("SELECT TIMEMARK FROM FORM WHERE FORMCODE = 'O''S'")).toDate(), QDate(2026, 12, 5));
            QCOMPARE(e.scalar(QStringLiteral("SELECT TIMEMARK FROM FORM WHERE FORMCODE = 'tab'")).toDate(), QDate(2026, 12, 1));
            QCOMPARE(e.scalar(QStringLiteral("SELECT TIMEMARK FROM FORM WHERE FORMCODE = 'CAP'")).toDate(), QDate(2026, 1, 1));
        }
    }

    // A selected form without its name or a measure word stops the export:
    // nothing written, no counter moved.
    void aDosageFormWithoutANameOrMeasureStopsTheExport_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("name") << QStringLiteral("FORMNAME");
        QTest::newRow("singular") << QStringLiteral("MEASURESINGULAR");
        QTest::newRow("plural") << QStringLiteral("MEASUREPLURAL");
    }
    void aDosageFormWithoutANameOrMeasureStopsTheExport()
    {
        QFETCH(QString, column);
        Branch central(1, 1);
        central.other(5, "East");
        DbConnection& c = central.db();
        c.execute(QStringLiteral("UPDATE CONTROLS SET INFODEPT = 1"));
        c.execute(QStringLiteral("INSERT INTO FORM (FORMCODE, FORMNAME, MEASURESINGULAR, MEASUREPLURAL, TIMEMARK) "
                                 "VALUES ('TAB', 'Tablet', 'tablet', 'tablets', ?)"),
                  {QDate(2026, 12, 2)});
        c.execute(QStringLiteral("UPDATE FORM SET %1 = NULL").arg(column));
        const QString before = central.controls();
        try {
            central.exportRun();
            QFAIL("the export went through");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), AppError::invalidUseOfNull().number());
        }
        QCOMPARE(central.controls(), before);
        QVERIFY(central.files().isEmpty());
    }

    // A form line that does not read ends the file: the good line before it
    // is not kept either, and the file stays.
    void aFaultyDosageFormLineAppliesNothing_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("no date") << QByteArray("5: TAB,Tablet,tablet,tablets,Oral");
        QTest::newRow("not a date") << QByteArray("5: TAB,Tablet,tablet,tablets,Oral,someday");
        QTest::newRow("a comma in the usage") << QByteArray("5: TAB,Tablet,tablet,tablets,Oral, rectal,01-Dec-2026");
    }
    void aFaultyDosageFormLineAppliesNothing()
    {
        QFETCH(QByteArray, line);
        Branch east(5, 1);
        east.other(1, "Head Office");
        east.receive(1, 4, QByteArray("5: CAP,Capsule,capsule,capsules,Oral,01-Dec-2026\r\n") + line + "\r\n");
        const QList<ImportedFile> done = findImportFiles(east.db(), east.importInput());
        QCOMPARE(done.size(), 1);
        QVERIFY(done.first().error);
        QCOMPARE(east.db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM")).toInt(), 0);
        QCOMPARE(east.files(), QStringList{QStringLiteral("A001005.004")});
    }

    // The exchange lays out the dosage forms: a database that has the table
    // already (from the catalogue, before the exchange took it over) keeps it
    // with its rows; one without it gets it made, with the folded code index.
    // The catalogue alone no longer makes it.
    void dosageFormTableAdoptedOrMade_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("table there with its rows") << true;
        QTest::newRow("table missing") << false;
    }
    void dosageFormTableAdoptedOrMade()
    {
        QFETCH(bool, keep);
        {
            test::TestEnv catalogueOnly({reference::schemaModule(), catalogue::schemaModule()});
            QVERIFY(!catalogueOnly.db().tableExists(QStringLiteral("FORM")));
        }
        Branch b(1, 1);
        DbConnection& d = b.db();
        if (keep)
            d.execute(QStringLiteral("INSERT INTO FORM (FORMCODE, FORMNAME, MEASURESINGULAR, MEASUREPLURAL, USAGE, TIMEMARK, USERID) "
                                     "VALUES ('TAB', 'Tablet', 'tablet', 'tablets', 'Oral', ?, 4)"),
                      {QDate(2026, 3, 1)});
        else
            d.ddl(QStringLiteral("DROP TABLE FORM"));
        // (the later step's index too, as a database of that time had none)
        if (keep) d.ddl(QStringLiteral("DROP INDEX IX_FORM_TIMEMARK"));
        d.execute(QStringLiteral("UPDATE QM_SCHEMA SET VERSION = 2 WHERE MODULE = 'exchange'"));
        SchemaRegistry again;
        again.add(exchange::schemaModule());
        again.upgrade(d);
        QCOMPARE(SchemaRegistry::installedVersion(d, QStringLiteral("exchange")), exchange::schemaModule().steps.last().version);
        if (keep) {
            QCOMPARE(b.rows(QStringLiteral("SELECT FORMCODE, FORMNAME, MEASURESINGULAR, MEASUREPLURAL, USAGE, USERID FROM FORM")),
                     QStringList{QStringLiteral("TAB|Tablet|tablet|tablets|Oral|4")});
            QCOMPARE(d.scalar(QStringLiteral("SELECT TIMEMARK FROM FORM")).toDate(), QDate(2026, 3, 1));
        } else {
            QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM FORM")).toInt(), 0);
        }
        const bool pg = d.dialect().engine() == Engine::PostgreSQL;
        QCOMPARE(d.scalar(pg ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'ix_form_code_f'")
                             : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'IX_FORM_CODE_F'"))
                     .toInt(),
                 1);
        // The table takes the rows the exchange writes, and the code is the key.
        {
            Transaction tx(d);
            saveDrugForm(d, {QStringLiteral("CRM"), QStringLiteral("Cream"), QStringLiteral("tube"), QStringLiteral("tubes"), QString(),
                             QDate(2026, 12, 1)},
                         7);
            tx.commit();
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, d.execute(QStringLiteral("INSERT INTO FORM (FORMCODE, FORMNAME) VALUES ('CRM', 'Again')")));
        QCOMPARE(b.rows(QStringLiteral("SELECT FORMNAME, MEASURESINGULAR, MEASUREPLURAL, USAGE, USERID FROM FORM WHERE FORMCODE = 'CRM'")),
                 QStringList{QStringLiteral("Cream|tube|tubes||7")});
    }

    // Two workstations of the central branch export at once; the first is
    // held back by a lock on the controls row (another workstation taking
    // its file number): each run gets its own number, no file is replaced.
    void twoExportsAtOnceTakeTwoNumbers()
    {
        Branch central(1, 1);
        central.other(2, "West");
        const DbSettings settings = central.env->settings();
        auto holder = central.env->openSecond();
        Transaction held(*holder);
        QCOMPARE(Counters::take(*holder, QStringLiteral("FILENO")), qint64(17));
        std::atomic<int> fileNo{-1};
        std::thread first([&] {
            auto c = DbConnection::open(settings);
            try {
                fileNo = createExportFile(*c, {central.comms, 1, ExportFlags{}, kToday}).fileNo;
            } catch (const AppError&) {
                fileNo = -2;
            }
            c->close();
        });
        const bool waited = test::waitForLockWaiters(central.db(), 1);
        held.commit();
        first.join();
        QVERIFY(waited);
        QCOMPARE(fileNo.load(), 18);
        QCOMPARE(central.exportRun().fileNo, 19);
        QCOMPARE(central.files(), (QStringList{QStringLiteral("R001002.018"), QStringLiteral("R001002.019")}));
        QFile a(QDir(central.comms).filePath(QStringLiteral("R001002.018")));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QVERIFY(a.readAll().startsWith("0: 1,Branch 1,"));
        QCOMPARE(Counters::peek(central.db(), QStringLiteral("FILENO")), qint64(20));
    }

    // One file read by two workstations at once: the first claims it and is
    // held back by a lock on the supplier's row; the second passes it over
    // (PostgreSQL) or waits its turn and finds it read (SQLite, whose writers
    // take turns). The file is applied once and the supplier has one balance
    // row.
    void oneFileReadTwiceAtOnceIsAppliedOnce()
    {
        Branch east(5, 1);
        receiveTwoSuppliers(east);
        const DbSettings settings = east.env->settings();
        auto holder = east.env->openSecond();
        auto held = std::make_unique<Transaction>(*holder);
        holder->execute(QStringLiteral("UPDATE SUPPLIERS SET SUPPLIERNAME = SUPPLIERNAME WHERE SUPPLIERCODE = 39"));
        std::atomic<int> records[2] = {-1, -1};
        ImportedFile read[2];
        const auto reader = [&](int i) {
            auto c = DbConnection::open(settings);
            read[i] = importBranchFile(*c, east.importInput(), 1, 3);
            records[i] = read[i].error ? -2 : read[i].records;
            c->close();
        };
        std::thread first(reader, 0);
        const bool waited = test::waitForLockWaiters(east.db(), 1);
        std::thread second(reader, 1);
        if (east.db().engine() == Engine::PostgreSQL) {
            // Passed over at once, the claim being held.
            second.join();
            QCOMPARE(records[1].load(), 0);
            // Listed as a file another workstation reads, not as one read here.
            QVERIFY(read[1].readByAnother);
            QCOMPARE(notImported({read[1]}), QStringList{QStringLiteral("A001005.003: another workstation is reading it")});
        } else {
            QThread::msleep(300);
        }
        held->commit();
        first.join();
        if (second.joinable()) second.join();
        QVERIFY(waited);
        // (on SQLite either may have had its turn first)
        QCOMPARE(std::max(records[0].load(), records[1].load()), 2);
        QCOMPARE(std::min(records[0].load(), records[1].load()), 0);
        QVERIFY(!read[0].readByAnother);
        QCOMPARE(east.rows(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME FROM SUPPLIERS ORDER BY SUPPLIERCODE")),
                 (QStringList{QStringLiteral("39|Renamed"), QStringLiteral("40|New Supplier")}));
        QCOMPARE(east.rows(QStringLiteral("SELECT COUNT(*) FROM CREDITOR_BALS WHERE SUPPLIERCODE = 40")), QStringList{QStringLiteral("1")});
        QVERIFY(east.files().isEmpty());
    }

    // A workstation killed while it imports a file, at each step: the file
    // stays under its own name, the next run imports it, and its rows are in
    // once. Killed after the commit, before the deletion: the next run
    // recognises the file as applied and deletes it without applying it
    // again (the rows keep the first operator and the branch's later change).
    void aKilledImportLeavesTheFileToTheNextRun_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("records");  // the next run's count
        QTest::addColumn<QStringList>("suppliers");
        const QStringList byNext{QStringLiteral("39|Renamed|11"), QStringLiteral("40|New Supplier|11")};
        QTest::newRow("claimed") << QStringLiteral("claimed") << 2 << byNext;
        QTest::newRow("applied, not committed") << QStringLiteral("applied") << 2 << byNext;
        QTest::newRow("committed, not deleted") << QStringLiteral("committed") << 0
                                                << QStringList{QStringLiteral("39|Renamed|9"), QStringLiteral("40|Changed here|9")};
    }
    void aKilledImportLeavesTheFileToTheNextRun()
    {
        QFETCH(QString, step);
        QFETCH(int, records);
        QFETCH(QStringList, suppliers);
        Branch east(5, 1);
        receiveTwoSuppliers(east);
        const int sessions = otherSessions(east.db());
        std::unique_ptr<QProcess> importer(test::startTill(*east.env, "importUntilKilled", {{"QM_IMPORT_KILL_AT", step}}, nullptr));
        QVERIFY(importer->waitForFinished(60000));
        QCOMPARE(importer->exitStatus(), QProcess::CrashExit);
        // The server has let the killed session's transaction go.
        for (int i = 0; i < 200 && otherSessions(east.db()) > sessions; ++i) QThread::msleep(50);
        QCOMPARE(east.files(), QStringList{QStringLiteral("A001005.003")});
        // A change made here meanwhile, which only a second application would undo.
        east.db().execute(QStringLiteral("UPDATE SUPPLIERS SET SUPPLIERNAME = 'Changed here' WHERE SUPPLIERCODE = 40"));

        ImportInput next = east.importInput();
        next.userId = 11;
        const QList<ImportedFile> done = findImportFiles(east.db(), next);
        QCOMPARE(done.size(), 1);
        QVERIFY2(!done.first().error, qPrintable(done.first().error ? done.first().error->text() : QString()));
        QCOMPARE(done.first().records, records);
        QVERIFY(east.files().isEmpty());
        QCOMPARE(east.rows(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME, USERID FROM SUPPLIERS ORDER BY SUPPLIERCODE")), suppliers);
        QCOMPARE(east.rows(QStringLiteral("SELECT COUNT(*) FROM CREDITOR_BALS WHERE SUPPLIERCODE = 40")), QStringList{QStringLiteral("1")});

        // The same file received again (the medium keeps it) is deleted and
        // named, not applied again: a change made here since stays.
        east.db().execute(QStringLiteral("UPDATE SUPPLIERS SET SUPPLIERNAME = 'Changed since' WHERE SUPPLIERCODE = 40"));
        east.receive(1, 3, kTwoSuppliers);
        const QList<ImportedFile> again = findImportFiles(east.db(), east.importInput());
        QCOMPARE(again.size(), 1);
        QVERIFY(again.first().appliedBefore);
        QCOMPARE(again.first().records, 0);
        QVERIFY(east.files().isEmpty());
        QCOMPARE(notImported(again), QStringList{QStringLiteral("A001005.003: imported before; not applied again")});
        QCOMPARE(east.rows(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = 40")), QStringList{QStringLiteral("Changed since")});

        // A new file under the same name a thousand runs on is read.
        east.receive(1, 3, kTwoSuppliers + QByteArray("1: 41,Third Supplier,a,b,c,d,01-Dec-2026\r\n"));
        const QList<ImportedFile> later = findImportFiles(east.db(), east.importInput());
        QCOMPARE(later.size(), 1);
        QVERIFY(!later.first().appliedBefore);
        QCOMPARE(later.first().records, 3);
        QCOMPARE(east.rows(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = 40")), QStringList{QStringLiteral("New Supplier")});
    }

    // A file an earlier version hid under its claim name and never gave back
    // after a crash is listed with its name, left where it is; another
    // branch's is not.
    void aFileHiddenByAnEarlierVersionIsListed()
    {
        Branch east(5, 1);
        east.other(1, "Head Office");
        east.receive(1, 8, kTwoSuppliers);
        QVERIFY(QFile::rename(QDir(east.comms).filePath(QStringLiteral("A001005.008")),
                              QDir(east.comms).filePath(QStringLiteral(".A001005.008.4242-0badf00d.part"))));
        QFile other(QDir(east.comms).filePath(QStringLiteral(".A001006.008.4242-0badf00d.part")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        const QList<ImportedFile> done = findImportFiles(east.db(), east.importInput());
        QCOMPARE(done.size(), 1);
        QVERIFY(done.first().error);
        QVERIFY2(done.first().error->description().startsWith(QStringLiteral("A001005.008: ")), qPrintable(done.first().error->text()));
        QVERIFY(done.first().error->description().contains(QStringLiteral(".A001005.008.4242-0badf00d.part")));
        QCOMPARE(east.files().size(), 2);
    }

    void importUntilKilled()
    {
        // Runs only as a helper process of the test above: imports branch
        // 5's file 3 from branch 1 as operator 9 and kills itself at the step named.
        const QString step = qEnvironmentVariable("QM_IMPORT_KILL_AT");
        if (step.isEmpty()) QSKIP("helper only");
        Workstation::setProgramFolder(qEnvironmentVariable("QUILLOMART_HOME"));
        auto db = DbConnection::open(DbSettings::load());
        const QMap<QString, ImportStep> steps{
            {QStringLiteral("claimed"), ImportStep::Claimed}, {QStringLiteral("applied"), ImportStep::Applied}, {QStringLiteral("committed"), ImportStep::Committed}};
        const ImportStep at = steps.value(step);
        const ImportInput in{QDir(Workstation::programFolder()).filePath(QStringLiteral("Comms")), 5, 9, kToday};
        importBranchFile(*db, in, 1, 3, {}, [at](ImportStep s) {
            if (s == at) ::kill(::getpid(), SIGKILL);
        });
    }

    void whoMaySendWhat_data()
    {
        QTest::addColumn<int>("local");
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("refusal");  // what the refusal says; empty: taken
        QTest::newRow("branch line from the central branch") << 5 << 1 << QByteArray("0: 8,Eight,E,a,b,c,d") << QString();
        QTest::newRow("branch line naming this branch") << 5 << 1 << QByteArray("0: 5,Me,M,a,b,c,d") << QStringLiteral("from branch 1 names this branch");
        QTest::newRow("branch line from another branch") << 1 << 3 << QByteArray("0: 8,Eight,E,a,b,c,d") << QStringLiteral("from branch 3,");
        QTest::newRow("supplier line from another branch") << 1 << 3 << QByteArray("1: 4,Supplier,a,b,c,d,01-Dec-2026")
                                                           << QStringLiteral("from branch 3,");
        QTest::newRow("dosage form line from another branch") << 1 << 3 << QByteArray("5: TAB,Tablet,t,ts,,01-Dec-2026")
                                                              << QStringLiteral("from branch 3,");
        QTest::newRow("document line to a branch") << 5 << 1 << QByteArray("9: 1,1,1") << QStringLiteral("only the central branch takes them");
        QTest::newRow("document line naming another sender") << 1 << 3 << QByteArray("9: 4,1,1") << QStringLiteral("from branch 3 names branch 4");
        QTest::newRow("unknown type passed over") << 1 << 3 << QByteArray("17: anything") << QString();
        QTest::newRow("a branch's own record to a branch") << 5 << 1 << QByteArray("11:1,1-k,4,Supplier,a,b,c,d,01-Dec-2026")
                                                          << QStringLiteral("only the central branch takes them");
        QTest::newRow("a code given by another branch") << 1 << 3 << QByteArray("12:1,1-k,4") << QStringLiteral("from branch 3,");
        QTest::newRow("negative type passed over") << 5 << 1 << QByteArray("-1: anything") << QString();
        // A branch's number names its files in three digits.
        QTest::newRow("branch line with a number past 999") << 5 << 1 << QByteArray("0: 1000,Big,B,a,b,c,d") << QStringLiteral("field 1,");
        QTest::newRow("branch line with a negative number") << 5 << 1 << QByteArray("0: -8,Minus,M,a,b,c,d") << QStringLiteral("field 1,");
        QTest::newRow("branch line with a NUL in its last field") << 5 << 1 << QByteArray("0: 8,Eight,E,a,b,c,024\0 555", 27)
                                                                  << QStringLiteral("field 7,");
    }
    void whoMaySendWhat()
    {
        QFETCH(int, local);
        QFETCH(int, source);
        QFETCH(QByteArray, line);
        QFETCH(QString, refusal);
        Branch here(local, 1);
        here.other(local == 1 ? 3 : 1, "Other");
        const QStringList before = here.branches();
        here.receive(source, 2, line + "\r\n");
        const ImportedFile done = importBranchFile(here.db(), here.importInput(), source, 2);
        QCOMPARE(bool(done.error), !refusal.isEmpty());
        if (!refusal.isEmpty()) {
            QVERIFY2(done.error->description().contains(refusal), qPrintable(done.error->text()));
            QCOMPARE(here.files().size(), 1);
            QCOMPARE(here.branches(), before);
        } else {
            QCOMPARE(done.records, 1);
            QVERIFY(here.files().isEmpty());
        }
    }
};

}  // namespace tst_branchexchange

QM_TEST_GUILESS_MAIN(tst_branchexchange::TstBranchExchange)
#include "tst_branchexchange.moc"
