// The debtor and creditor report runner: the completed ranges and start
// date, the walk over the declared parameters, the history limit, the
// period routine nothing calls, and runs against a database with and
// without the ageing refresh, also two workstations at once.
#include "catalogue/catalogueschema.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/messages.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "platform/reporttemplate.h"
#include "reference/referenceschema.h"
#include "reports/deliveredcatalogue.h"
#include "reports/ledgerreports.h"
#include "reports/reportsschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"

#include <QProcess>
#include <QtTest>

namespace tst_ledgerreports {

using namespace qm;
using namespace qm::reports;

// Takes ISO text such as 2013-03-15. Text that does not parse gives an invalid QDate rather than
// an error, so a mistyped date shows up only in a later comparison.
QDate day(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// The base request that the table rows below are worked out from: changing the branch, the names
// or the 15 March end date changes the expected slot strings too. The title stays unset, because
// the functions tested directly do not need one.
LedgerReportRequest debtorRequest()
{
    LedgerReportRequest r;
    r.frame = LedgerFrame::Debtors;
    r.branchNo = "1";
    r.branchName = "Main Street";
    r.accNoFrom = "A";
    r.accNoTo = "B";
    r.endDate = day("2013-03-15");
    return r;
}

// Starts from the debtor request, so account numbers A and B stay set beside the supplier fields.
// A creditor result showing A or B would mean the wrong frame's fields were read.
LedgerReportRequest creditorRequest()
{
    LedgerReportRequest r = debtorRequest();
    r.frame = LedgerFrame::Creditors;
    r.supplierFromName = "Acme";
    r.supplierToName = "Zulu";
    r.supplierFromCode = "2";
    r.supplierToCode = "9";
    return r;
}

QList<SchemaModule> modules()
{
    return {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
            ledger::schemaModule(), catalogue::suppliers::schemaModule(), debtors::schemaModule(), reports::schemaModule()};
}

// One debtor, A002: nothing owed at the ageing day 31/12/2012, 100 charged in
// January and 50 in February; the delivered catalogue in the program folder.
struct Fixture {
    // Declared as a member so that the database and its schema exist before the constructor body
    // runs its first statement.
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    Fixture()
    {
        env.writeFile("QuillomartReports.ini", deliveredCatalogue());
        // The ageing day and the debtor's CUTOFF_DATE below are the same day, so the opening
        // balance of 0 and the later charges meet without a gap or an overlap.
        db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {day("2012-12-31")});
        db().execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, FIRSTNAME, SURNAME) VALUES (2, 'A002', 1, 'Ann', 'Smith')");
        db().execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CUTOFF_DATE, BASECURRENCYRATE) VALUES (2, 0, ?, 1)",
                     {day("2012-12-31")});
        // Both charges fall after the cut-off, one in each month, so the closing balance tells
        // which end date was used: 100.00 up to 31 January, 0 + 100 + 50 = 150.00 up to 28
        // February.
        for (const auto& [d, amount] : {std::pair{day("2013-01-10"), "100"}, std::pair{day("2013-02-10"), "50"}})
            db().execute("INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, "
                         "BASECURRENCYRATE, TRANSNO) VALUES (2, ?, 10, ?, 0, 0, 1, 1)",
                         {d, amount});
    }
    // Reads the stored column, not the preview, so a test can tell whether a run rewrote the
    // balances. Before any refresh it gives 0.00.
    QString closing() { return Money::fromVariant(db().scalar("SELECT REP_CLBAL FROM DEBTOR_BALS WHERE ACCOUNTID = 2")).toString(2); }
};

// Runs the debtor report of the title ending on the date; the previewed HTML.
QString runDebtors(DbConnection& db, const QString& title, const QDate& end)
{
    QString html;
    // The handler writes into the local html by reference, so it must not outlive this call. It is
    // removed before the return, and cleanup() removes it when the run throws.
    ReportTemplate::setPreviewHandler([&](const QString&, const QString& h) { html = h; });
    LedgerReportRequest r = debtorRequest();
    r.title = title;
    // Both numbers are left blank on purpose: completeLedgerRequest turns blanks into 000 to ZZZ,
    // a range that takes in A002.
    r.accNoFrom.clear();
    r.accNoTo.clear();
    r.endDate = end;
    RunLedgerReport(db, r);
    ReportTemplate::setPreviewHandler({});
    return html;
}

// The table-driven tests call the runner's functions directly and need no database. Those from
// ageingRefresh on, apart from worker, each build their own Fixture, so balances changed by one
// test do not reach the next.
class TstLedgerReports : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also after a failure. It
    // covers unknownTitle, where the throw skips the reset in runDebtors, and creditorReport,
    // which sets a handler itself.
    void cleanup() { ReportTemplate::setPreviewHandler({}); }

    // The slots a template's declared parameters get, in order; "@" marks
    // where the ageing refresh ran.
    void parameterWalk_data()
    {
        QTest::addColumn<bool>("debtors");
        QTest::addColumn<QStringList>("declared");
        QTest::addColumn<bool>("rated");
        QTest::addColumn<QString>("expected");
        // A slot reads name;value;true, with the name in capitals however it was declared. Dates
        // carry a leading space. FROM is the start date for 15 March, hence 16 February, and
        // STMTMSG is empty because the request sets no message.
        QTest::newRow("debtor names in declared order, unknown skipped")
            << true << QStringList{"to", "Unknown", "BRANCH", "BranchName", "From", "STMTMSG"} << false
            << "TO; date(2013,03,15);true|BRANCH;1;true|BRANCHNAME;Main Street;true|FROM; date(2013,02,16);true|STMTMSG;;true";
        QTest::newRow("actual values unless rated") << true << QStringList{"SHOWACTUALVALUES"} << false << "SHOWACTUALVALUES;True;true";
        QTest::newRow("rated: no actual values") << true << QStringList{"SHOWACTUALVALUES"} << true << "SHOWACTUALVALUES;False;true";
        QTest::newRow("debtor frame passes ACCFROM over") << true << QStringList{"ACCFROM", "ACCTO"} << false << "";
        // ACCTO comes first here to show that it adds nothing by itself; ACCFROM then adds both
        // slots, so the pair appears once whatever the declared order.
        QTest::newRow("creditor frame: ACCFROM sets both names, ACCTO alone nothing")
            << false << QStringList{"ACCTO", "ACCFROM"} << false << "ACCFROM;Acme;true|ACCTO;Zulu;true";
        QTest::newRow("creditor frame passes SHOWACTUALVALUES over") << false << QStringList{"SHOWACTUALVALUES", "BRANCH"} << false
                                                                     << "BRANCH;1;true";
        // The callback comes when two slots are filled, BRANCH and AGEING, so the mark lands at
        // index 2, ahead of TO.
        QTest::newRow("AGEING refreshes after its own slot, before the later ones")
            << true << QStringList{"BRANCH", "AGEING", "TO"} << false << "BRANCH;1;true|AGEING;AGED;true|@|TO; date(2013,03,15);true";
    }
    void parameterWalk()
    {
        QFETCH(bool, debtors);
        QFETCH(QStringList, declared);
        QFETCH(bool, rated);
        QFETCH(QString, expected);
        LedgerReportRequest r = debtors ? debtorRequest() : creditorRequest();
        r.rated = rated;
        // -1 means the refresh was never asked for; 0 would be a real position, before the first
        // slot.
        int calls = 0, at = -1;
        QStringList got = ledgerParameterSlots(declared, r, [&](int soFar) {
            ++calls;
            at = soFar;
        });
        // Inserted after the walk, so the mark cannot disturb the list while it is being filled.
        // The count passed to the callback is the index where the mark belongs.
        if (at >= 0) got.insert(at, "@");
        QCOMPARE(got.join('|'), expected);
        // The position alone would hide a second refresh, since a later call overwrites it; the
        // count shows there was exactly one.
        QCOMPARE(calls, expected.contains('@') ? 1 : 0);
    }

    void creditorNamesNeedBoth()
    {
        // With only Acme left, both slots fall back to 0, so the report never gets half a range of
        // names.
        LedgerReportRequest r = creditorRequest();
        r.supplierToName.clear();
        QCOMPARE(ledgerParameterSlots({"ACCFROM"}, r).join('|'), "ACCFROM;0;true|ACCTO;0;true");
    }

    void branchMustBeAWholeNumber()
    {
        // The number is converted only when BRANCH is declared: x1 throws there, while BRANCHNAME
        // alone still yields its one slot.
        LedgerReportRequest r = debtorRequest();
        r.branchNo = "x1";
        QVERIFY_THROWS_EXCEPTION(AppError, ledgerParameterSlots({"BRANCH"}, r));
        QCOMPARE(ledgerParameterSlots({"BRANCHNAME"}, r).size(), 1);  // not read when not declared
    }

    void completedRanges_data()
    {
        QTest::addColumn<bool>("debtors");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        // Spaces alone count as blank, but a number with text keeps its leading space, as the next
        // row shows.
        QTest::newRow("debtor blanks") << true << "  " << "" << "000-ZZZ";
        QTest::newRow("debtor range kept as typed") << true << " A1" << "b9" << " A1-b9";
        QTest::newRow("no supplier picked") << false << "0" << "" << "1-9999999";
        // A code that is zero, negative or not a number counts as not picked; the lower end then
        // becomes 1 and the upper end 9999999.
        QTest::newRow("negative and text codes") << false << "-4" << "abc" << "1-9999999";
        QTest::newRow("picked codes kept") << false << "3" << "12" << "3-12";
    }
    void completedRanges()
    {
        QFETCH(bool, debtors);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        // The conditional expressions below are assignable, so each row overwrites just the two
        // fields of its own frame.
        LedgerReportRequest r = debtors ? debtorRequest() : creditorRequest();
        (debtors ? r.accNoFrom : r.supplierFromCode) = from;
        (debtors ? r.accNoTo : r.supplierToCode) = to;
        const LedgerReportRequest c = completeLedgerRequest(r);
        QCOMPARE(debtors ? c.accNoFrom + "-" + c.accNoTo : c.supplierFromCode + "-" + c.supplierToCode, expected);
    }

    void datesAndPeriods_data()
    {
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("ageingStarts");
        // The start is the day after the same day one month earlier, cut to the month's length: 31
        // May goes to 30 April, then 1 May. The other ageing starts step back from there a month
        // at a time.
        QTest::newRow("31 May") << day("2013-05-31") << day("2013-05-01") << "01/05 01/04 01/03 01/02 01/01";
        QTest::newRow("15 March") << day("2013-03-15") << day("2013-02-16") << "16/02 16/01 16/12 16/11 16/10";
    }
    void datesAndPeriods()
    {
        QFETCH(QDate, end);
        QFETCH(QDate, start);
        QFETCH(QString, ageingStarts);
        QCOMPARE(ledgerStartDate(end), start);
        QStringList starts;
        for (const QDate& d : ledgerAgeingStarts(end)) starts << d.toString("dd/MM");
        QCOMPARE(starts.join(' '), ageingStarts);
    }

    void historyLimit_data()
    {
        QTest::addColumn<int>("maxDays");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("expected");
        // 31 March less 30 days is 1 March, so an end date of 1 January is raised to that day. A
        // later date such as 5 March passes unchanged, and a limit of 0 switches the check off.
        QTest::newRow("held back to 30 days") << 30 << day("2013-01-01") << day("2013-03-01");
        QTest::newRow("within the limit") << 30 << day("2013-03-05") << day("2013-03-05");
        QTest::newRow("no limit") << 0 << day("2013-01-01") << day("2013-01-01");
    }
    void historyLimit()
    {
        QFETCH(int, maxDays);
        QFETCH(QDate, end);
        QFETCH(QDate, expected);
        // The day counted back from is passed in, so the result does not depend on the computer's
        // clock.
        QCOMPARE(limitEndDate(end, maxDays, day("2013-03-31")), expected);
    }

    void fillPeriodDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QDate>("after");
        QTest::newRow("month end") << day("2013-01-31")
                                   << "01/01/2013-31/01/2013 01/12/2012-31/12/2012 01/11/2012-30/11/2012 01/10/2012-31/10/2012 "
                                      "01/09/2012-30/09/2012"
                                   << day("2012-08-31");
        // The periods adjoin without gaps though their lengths differ: one ends on 27 February and
        // the next starts on 28 February.
        QTest::newRow("day 30") << day("2013-03-30")
                                << "28/02/2013-30/03/2013 31/01/2013-27/02/2013 31/12/2012-30/01/2013 30/11/2012-30/12/2012 "
                                   "31/10/2012-29/11/2012"
                                << day("2012-10-30");
    }
    void fillPeriodDates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QFETCH(QDate, after);
        QStringList got;
        // The call also moves its argument, leaving date on the day before the earliest period:
        // 31/10/2012 gives 30/10/2012. The check after the loop relies on that.
        for (const auto& [start, end] : FillPeriodDates(date)) got << start + "-" + end;
        QCOMPARE(got.join(' '), expected);
        QCOMPARE(date, after);
    }

    // A template that declares AGEING shows the figures of its own end date;
    // one that does not leaves the balances' columns alone.
    void ageingRefresh()
    {
        Fixture f;
        QString html = runDebtors(f.db(), "Debtors Balances", day("2013-01-31"));
        QCOMPARE(f.closing(), "100.00");
        QVERIFY2(html.contains("A002") && html.contains("100.00") && !html.contains("150.00"), qPrintable(html));
        // The later date runs second so that 150.00 is what stays stored. The Plain run below goes
        // back to 31 January, where a refresh would bring the column down to 100.00.
        html = runDebtors(f.db(), "Debtors Balances", day("2013-02-28"));
        QCOMPARE(f.closing(), "150.00");
        QVERIFY(html.contains("150.00"));

        QDir(f.env.folder()).mkpath("Reports");
        // Declares TO but not AGEING, the one difference that matters here. The folder has to
        // exist before the file is written.
        f.env.writeFile("Reports/Plain.rpt", "#title: Plain\n#param: TO date\n#query:\nSELECT ACCOUNTID FROM DEBTOR_BALS\n#body:\n{{TO|date}}\n");
        f.env.writeFile("QuillomartReports.ini", deliveredCatalogue() + "[GLDEBTORS]\r\nPlain,Plain.rpt\r\n[END]\r\n");
        html = runDebtors(f.db(), "Plain", day("2013-01-31"));
        QCOMPARE(f.closing(), "150.00");  // untouched
        QVERIFY(html.contains("31/01/2013"));
        QVERIFY(f.env.messages().boxes.isEmpty());
    }

    void unknownTitle()
    {
        Fixture f;
        try {
            runDebtors(f.db(), "No Such Report", day("2013-01-31"));
            QFAIL("ran");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), "53");
        }
        // The failure must come before any recalculation, so the stored balance is still the one
        // the fixture started with.
        QCOMPARE(f.closing(), "0.00");
    }

    // The creditor report refreshes the suppliers' columns for the picked
    // codes and shows the picked names.
    void creditorReport()
    {
        Fixture f;
        // Code 4 lies inside the request's 2 to 9, and with no purchases its closing figure is the
        // opening 25. Zulu is in neither insert, so finding it in the preview shows that the
        // picked name was printed.
        f.db().execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (4, 'Acme Foods')");
        f.db().execute("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CUTOFF_DATE) VALUES (4, 25, ?)", {day("2012-12-31")});
        QString html;
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& h) { html = h; });
        LedgerReportRequest r = creditorRequest();
        r.title = "Creditors Balances";
        r.endDate = day("2013-01-31");
        RunLedgerReport(f.db(), r);
        QVERIFY2(html.contains("Acme Foods") && html.contains("25.00") && html.contains("Zulu"), qPrintable(html));
    }

    // Two workstations run the debtor ageing report at different end dates at
    // once on the branch server: the second waits at the ageing lock while
    // the first has recalculated and not yet committed; each preview shows its
    // own date's figures.
    void twoWorkstationsAtOnce()
    {
        if (!test::onPostgres()) QSKIP("Two workstations at once are a branch server's case (PostgreSQL)");
        Fixture f;
        auto first = f.env.openSecond();
        // Opened before the report runs, so the ageing lock taken by the run stays held after
        // runDebtors returns.
        Transaction held(*first);  // the first workstation's report, its transaction still open
        const QString firstHtml = runDebtors(*first, "Debtors Balances", day("2013-01-31"));
        QObject parent;
        QProcess* second = test::startTill(f.env, "worker", {{"QM_LEDGER_WORKER", "2013-02-28"}}, &parent);
        // Watched from the fixture's own connection, since the first one is inside its
        // transaction. Without this wait the commit could come before the second process reached
        // the lock, and the test would prove nothing.
        QVERIFY(test::waitForLockWaiters(f.db(), 1));
        // Must come before the result is read: the worker cannot finish while this transaction
        // holds the lock.
        held.commit();
        QCOMPARE(test::tillResult(*second), "150.00 at 28/02/2013");
        QVERIFY(firstHtml.contains("100.00") && !firstHtml.contains("150.00"));
        QCOMPARE(f.closing(), "150.00");
    }

    void worker()
    {
        // Runs only as a helper process of the test above: one workstation.
        if (qEnvironmentVariable("QM_LEDGER_WORKER").isEmpty()) QSKIP("helper only");
        // Scripted messages take the place of real boxes, and their texts go into the result line
        // when the run goes wrong.
        auto messages = std::make_shared<test::ScriptedMessages>();
        setMessageService(messages);
        auto db = DbConnection::open(DbSettings::load());
        const QDate end = QDate::fromString(qEnvironmentVariable("QM_LEDGER_WORKER"), Qt::ISODate);
        const QString html = runDebtors(*db, "Debtors Balances", end);
        // The parent compares this text exactly. On any other outcome the messages and the preview
        // are squeezed onto one line, so the parent's failure shows what the worker saw.
        printf("RESULT %s\n", html.contains("150.00") && html.contains("28/02/2013") ? "150.00 at 28/02/2013"
                              : qPrintable((messages->texts().join("; ") + html).simplified()));
        // Output to a pipe is buffered, so the result is pushed out before the connection is
        // closed.
        fflush(stdout);
        db->close();
    }
};

}  // namespace tst_ledgerreports

QM_TEST_GUILESS_MAIN(tst_ledgerreports::TstLedgerReports)
#include "tst_ledgerreports.moc"
