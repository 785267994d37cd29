// The ageing window and the debtor and creditor reports window driven
// through their controls: the opening values, the runs and their previews,
// the date checks, the supplier pick list's typed hand-back and the refusals.
#include "answering.h"
#include "catalogue/catalogueschema.h"
#include "catalogue/chosensupplier.h"
#include "core/dbconnection.h"
#include "core/session.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "platform/reporttemplate.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "tillcash/tillcashschema.h"
#include "reports/deliveredcatalogue.h"
#include "reports/reportsschema.h"
#include "reports/ui/frmaccageing.h"
#include "reports/ui/frmaccdebtorcreditorreports.h"
#include "reports/ui/module.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"
#include "windowtest.h"

#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_ledgerreportwindows {

using namespace qm;
using namespace qm::reports;

// The clock is fixed on this day at 10:00, so dates the windows work out for themselves, such as a
// start date of 01/03/2013, come out the same whenever the tests run.
const QDate kToday(2013, 3, 31);

// The list goes to env's initialiser, which runs ahead of the Fixture constructor's body, so the
// tables are there by the time the body inserts into them. A table that a window or a report run
// needs has to come from one of these modules.
QList<SchemaModule> modules()
{
    return {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
            ledger::schemaModule(), catalogue::suppliers::schemaModule(), debtors::schemaModule(), reports::schemaModule(),
            security::schemaModule(), tillcash::tradingPeriodsSchemaModule()};
}

// Debtor A002 owing 100 from January at the ageing day 31/12/2012; supplier
// 4 "Acme Foods" owed 25; the local branch 1 "Main Street"; till 6.
struct Fixture {
    // Declared first, so it is built first and destroyed last: the destructor's body still has a
    // database when it unloads the windows.
    test::TestEnv env{modules()};
    QStringList previews;  // each preview's HTML
    DbConnection& db() { return env.db(); }
    Fixture()
    {
        // The clock is set before the session starts and before a window opens, so that whatever
        // reads the time later gets kToday.
        Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
        Session s;
        s.user.id = 1;
        s.tillNo = 6;
        s.branch.branchNo = "1";
        s.branch.name = "Main Street";
        beginSession(s);
        // Later openings by name go through the registry. The pick list test puts an answering
        // opener in its place and brings this one back at its end.
        WindowRegistry::instance().installAsOpener();
        env.writeFile("QuillomartReports.ini", deliveredCatalogue());
        // Clears the table so that branches 1 and 2 cannot collide with rows already in it, and so
        // that the branch names are exactly these two.
        db().execute("DELETE FROM BRANCHES");
        // The second branch gives the branch list a row to leave out: the creditors frame is
        // expected to list one branch although two exist.
        db().execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME) VALUES (1, 'Main Street'), (2, 'Hill Road')");
        // The ageing window's opening date follows from this day: the last ageing on 31/12/2012
        // leads to 31/01/2013.
        db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2012, 12, 31)});
        db().execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, FIRSTNAME, SURNAME) VALUES (2, 'A002', 1, 'Ann', 'Smith')");
        // The opening balance is nil at the cut-off, so the 100 the debtor owes comes entirely
        // from the transaction below, dated after that cut-off.
        db().execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CUTOFF_DATE, BASECURRENCYRATE) VALUES (2, 0, ?, 1)",
                     {QDate(2012, 12, 31)});
        db().execute("INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, BASECURRENCYRATE, "
                     "TRANSNO) VALUES (2, ?, 10, 100, 0, 0, 1, 1)",
                     {QDate(2013, 1, 10)});
        db().execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (4, 'Acme Foods')");
        // The supplier is the other way round: the 25 is an opening balance and no supplier
        // transaction is added, so 25.00 in a preview is this figure carried forward.
        db().execute("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CUTOFF_DATE) VALUES (4, 25, ?)", {QDate(2012, 12, 31)});
        // Previews are collected in the order of the runs instead of being shown. The handler
        // holds a pointer to this fixture, so it must not outlive it.
        ReportTemplate::setPreviewHandler([this](const QString&, const QString& html) { previews << html; });
    }
    // Takes back the process-wide settings the constructor made. The handler goes first because it
    // points into this object; the windows are unloaded while the session, the fixed clock and the
    // database are still in place, and env itself goes after the body has finished.
    ~Fixture()
    {
        ReportTemplate::setPreviewHandler({});
        WindowRegistry::instance().unloadAll();
        endSession();
        Clock::setFixed({});
    }
    // Fetches the window by name, shows it and lets pending events run, so that a test reads the
    // controls after the opening work is done. The destructor's unloadAll takes the window down,
    // so a test does not delete it.
    frmAccAgeing* ageing()
    {
        auto* w = WindowRegistry::instance().window<frmAccAgeing>("frmAccAgeing");
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    // Opens the reports window on one frame the way a menu would, by handing over the frame, the
    // caption and a list of one title. It can be called again while the window is open. Tests that
    // need an empty title list call showHandingOver themselves, since this helper always hands
    // over a title and selects it.
    frmAccDebtorCreditorReports* reports(LedgerFrame frame)
    {
        const bool d = frame == LedgerFrame::Debtors;
        WindowRegistry::instance().showHandingOver(
            kLedgerReports, LedgerReportsOpening{frame, d ? "Debtors Reports" : "Creditors Reports",
                                                 d ? QStringList{"Debtors Balances"} : QStringList{"Creditors Balances"}});
        QCoreApplication::processEvents();
        auto* w = WindowRegistry::instance().window<frmAccDebtorCreditorReports>("frmAccDebtorCreditorReports");
        // The list shows no title until the user picks one.
        auto* list = test::control<ui::PopupComboBox>(*w, d ? "cboDebtorRepName" : "cboCreditorRepName");
        // An index of -1 means nothing is selected. A selection that is already there is left
        // alone, and an empty list is skipped because it has no row 0 to select.
        if (list->currentIndex() < 0 && list->count() > 0) list->setCurrentIndex(0);
        return w;
    }
};

QPushButton* button(QWidget& w, const char* name) { return test::control<QPushButton>(w, name); }

// Each test function builds its own Fixture, so rows, session, clock, message boxes and previews
// start afresh and the order of the tests does not matter. The data function and initTestCase do
// without one.
class TstLedgerReportWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once ahead of the tests. The result is dropped: the call is made for its effect, before
    // the registry is first asked for the report windows by name.
    void initTestCase() { module().windows(); }

    void ageingOpensOn31January2013()
    {
        Fixture f;
        auto* w = f.ageing();
        // One month on from LASTAGEINGDAY, not the fixed today of 31/03/2013.
        QCOMPARE(w->reportingDate()->date(), QDate(2013, 1, 31));
        QCOMPARE(w->windowTitle(), QString());
        QCOMPARE(button(*w, "cmdLoad")->text(), "&Refresh (F8)");
        QCOMPARE(button(*w, "cmdCreditors")->text(), "Creditors");
        QTest::keyClick(w, Qt::Key_F8);  // F8 starts nothing
        QVERIFY(f.previews.isEmpty());
    }

    // Creditors, then Refresh: the same report twice, first over the
    // supplier rows, then over the debtor rows.
    void ageingRunsPreviewTheirRows()
    {
        Fixture f;
        auto* w = f.ageing();
        QTest::mouseClick(button(*w, "cmdCreditors"), Qt::LeftButton);
        QTest::mouseClick(button(*w, "cmdLoad"), Qt::LeftButton);
        QCOMPARE(f.previews.size(), 2);
        // Each preview is checked for the other side's row as well, so a run that kept the rows of
        // the run before it would fail here.
        QVERIFY(f.previews[0].contains("Acme Foods") && !f.previews[0].contains("A002"));
        QVERIFY(f.previews[1].contains("A002") && !f.previews[1].contains("Acme Foods"));
        QVERIFY(f.previews[1].contains("31/01/2013") && f.previews[1].contains("Main Street"));
        // The first ageing period begins on the first day of the reporting month: reporting on
        // 31/01/2013 gives 01/01/2013.
        QCOMPARE(w->periods()[0].first, QDate(2013, 1, 1));
        QVERIFY(f.env.messages().boxes.isEmpty());
        QVERIFY(w->isVisible());  // stays open for further runs
    }

    // A failed run shows the standard error box and previews nothing.
    void failedAgeingPrintsNothing()
    {
        Fixture f;
        // The null sits in A002's own balance row, which the Refresh run over the debtors has to
        // read. It is written before the window opens.
        f.db().execute("UPDATE DEBTOR_BALS SET OPENING_BALANCE = NULL WHERE ACCOUNTID = 2");
        auto* w = f.ageing();
        QTest::mouseClick(button(*w, "cmdLoad"), Qt::LeftButton);
        QVERIFY(f.previews.isEmpty());
        QCOMPARE(f.env.messages().texts(), QStringList{"94 Invalid use of Null"});
        QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
    }

    void reportsOpenOnTheHandedFrame()
    {
        Fixture f;
        auto* w = f.reports(LedgerFrame::Creditors);
        QCOMPARE(w->windowTitle(), "Creditors Reports");
        QVERIFY(w->creditorFrame()->isVisible());
        QVERIFY(!w->debtorFrame()->isVisible());
        // The list holds what was handed over, one title, and not whatever else the catalogue
        // might offer.
        QCOMPARE(test::control<ui::PopupComboBox>(*w, "cboCreditorRepName")->count(), 1);
        QCOMPARE(test::control<ui::PopupComboBox>(*w, "cboCreditorRepName")->itemText(0), "Creditors Balances");
        QCOMPARE(test::control<ui::PopupComboBox>(*w, "cboCrBranchName")->count(), 1);  // the local branch only
        QCOMPARE(test::control<ui::PopupComboBox>(*w, "cboCrBranchName")->currentText(), "Main Street");
        QCOMPARE(test::control<QDateEdit>(*w, "dtpCreditorEDate")->date(), kToday);
        // The start date opens on the first of the current month, so with today at 31/03/2013 the
        // opening range is 01/03/2013 to 31/03/2013.
        QCOMPARE(test::control<QDateEdit>(*w, "dtpCreditorSDate")->date(), QDate(2013, 3, 1));
        // The rate choice is off in this setup: hidden, reports in actual values.
        QVERIFY(!test::control<QLabel>(*w, "lblRate")->isVisibleTo(w->debtorFrame()));

        // Asked for again while open: the other frame, its caption and list.
        f.reports(LedgerFrame::Debtors);
        // The pointer still comes from the first opening, so these checks also hold the registry
        // to reusing one window for both frames.
        QCOMPARE(w->windowTitle(), "Debtors Reports");
        QVERIFY(w->debtorFrame()->isVisible());
        QVERIFY(!w->creditorFrame()->isVisible());
        QCOMPARE(test::control<ui::PopupComboBox>(*w, "cboDebtorRepName")->itemText(0), "Debtors Balances");
    }

    void startMustBeBeforeEnd_data()
    {
        QTest::addColumn<bool>("debtors");
        QTest::addColumn<QString>("title");
        // The two titles are not built alike, "Debtor" against "Creditors", so each row spells out
        // its own in full.
        QTest::newRow("debtors") << true << "Debtor Reporting Error";
        QTest::newRow("creditors") << false << "Creditors Reporting Error";
    }
    void startMustBeBeforeEnd()
    {
        QFETCH(bool, debtors);
        QFETCH(QString, title);
        Fixture f;
        auto* w = f.reports(debtors ? LedgerFrame::Debtors : LedgerFrame::Creditors);
        // The start is put on kToday, the day the end date opens on, which makes the two equal.
        // Equal dates are the edge of the rule: the start must be strictly earlier, so a range of
        // a single day is refused too.
        test::control<QDateEdit>(*w, debtors ? "dtpDebtorSDate" : "dtpCreditorSDate")->setDate(kToday);
        QTest::mouseClick(button(*w, debtors ? "cmdPreviewDebtors" : "cmdPreviewCreditors"), Qt::LeftButton);
        // Joining the texts checks their number as well: a second box would add a bar and its text
        // to the string.
        QCOMPARE(f.env.messages().texts().join('|'), "Starting date must be earlier than end date");
        QCOMPARE(f.env.messages().titles(), QStringList{title});
        QCOMPARE(f.env.messages().boxes.first().icon, MsgIcon::Warning);
        QVERIFY(f.previews.isEmpty());
    }

    // Blank account boxes become "000" and "ZZZ", the start date moves to the
    // period's start, and the preview shows the refreshed figures.
    void debtorPreviewCompletesTheRange()
    {
        Fixture f;
        auto* w = f.reports(LedgerFrame::Debtors);
        test::control<QDateEdit>(*w, "dtpEDate")->setDate(QDate(2013, 3, 15));
        // This start is there to be replaced. The period that ends on 15/03/2013 begins the day
        // after 15/02/2013, so 02/01/2013 becomes 16/02/2013.
        test::control<QDateEdit>(*w, "dtpDebtorSDate")->setDate(QDate(2013, 1, 2));
        // F9 is sent to an account box and not to the window or the button, so this also shows
        // that the preview key works while the user is typing in a field.
        QTest::keyClick(test::control<QLineEdit>(*w, "txtAccNoTo"), Qt::Key_F9);
        QCOMPARE(test::control<QLineEdit>(*w, "txtAccNoFrom")->text(), "000");
        QCOMPARE(test::control<QLineEdit>(*w, "txtAccNoTo")->text(), "ZZZ");
        QCOMPARE(test::control<QDateEdit>(*w, "dtpDebtorSDate")->date(), QDate(2013, 2, 16));
        QCOMPARE(test::control<QLineEdit>(*w, "txtBranchNo")->text(), "1");
        QCOMPARE(f.previews.size(), 1);
        // The transaction of 100 is dated 10/01/2013, before the completed period begins, so
        // 100.00 shows that earlier dealings are carried into the balance. A002 sorts between
        // "000" and "ZZZ" and so lies inside the completed range.
        QVERIFY2(f.previews[0].contains("A002") && f.previews[0].contains("100.00") && f.previews[0].contains("16/02/2013"),
                 qPrintable(f.previews[0]));
        QVERIFY(f.env.messages().boxes.isEmpty());
    }

    // The history limit holds the end date back at Preview, except for a
    // user of group class 1 (not set up here: the limit applies).
    void historyLimitAtPreview()
    {
        Fixture f;
        // Written before the window is opened, so that the settings checked below carry the 30
        // days.
        f.db().execute("UPDATE SETUP SET MAXHISTORYDAYS = 30");
        auto* w = f.reports(LedgerFrame::Debtors);
        QCOMPARE(w->settings().maxHistoryDays, 30);
        // Both dates lie before the limit, and the start is still earlier than the end, so the
        // date order check has no reason to stop the run.
        test::control<QDateEdit>(*w, "dtpEDate")->setDate(QDate(2013, 1, 1));
        test::control<QDateEdit>(*w, "dtpDebtorSDate")->setDate(QDate(2012, 12, 1));
        QTest::mouseClick(button(*w, "cmdPreviewDebtors"), Qt::LeftButton);
        // Today less 30 days is 31/03/2013 - 30 = 01/03/2013. The end date of 01/01/2013 is
        // earlier than that, so it is moved up to the limit and the preview still runs.
        QCOMPARE(test::control<QDateEdit>(*w, "dtpEDate")->date(), QDate(2013, 3, 1));
        QCOMPARE(f.previews.size(), 1);
    }

    // The supplier boxes take the pick list's supplier: its name shown, its
    // code kept hidden for the refresh; the report shows the names.
    void supplierRangeThroughThePickList()
    {
        Fixture f;
        QStringList asked;
        // Stands in for the registry as opener and answers the pick list at once with supplier 4.
        // The reports window itself still opens, because the helper calls the registry directly.
        test::setAnsweringOpener([&](const QString& name, WindowMode) {
            asked << name;
            if (name == catalogue::kSupplierNames.name()) test::handBack(catalogue::ChosenSupplier{4, "Acme Foods"});
        });
        auto* w = f.reports(LedgerFrame::Creditors);
        auto* from = test::control<QLineEdit>(*w, "txtCreditorFrom");
        auto* to = test::control<QLineEdit>(*w, "txtCreditorTo");
        test::typeInto(from, "Ac");
        // Leaving the first box is what makes it look its text up. The events are then run so that
        // the answer has arrived before typing starts in the second box.
        to->setFocus();
        QCoreApplication::processEvents();
        test::typeInto(to, "A");
        // Moving on to the date field does the same for the second box.
        test::control<QDateEdit>(*w, "dtpCreditorSDate")->setFocus();
        QCoreApplication::processEvents();
        // One request for each box: filling in the returned name must not count as typing and open
        // the list again.
        QCOMPARE(asked, (QStringList{"frmSupplierNames", "frmSupplierNames"}));
        QCOMPARE(from->text(), "Acme Foods");
        QCOMPARE(to->text(), "Acme Foods");
        QCOMPARE(test::control<QLineEdit>(*w, "txtCrFrom")->text(), "4");
        QCOMPARE(test::control<QLineEdit>(*w, "txtCrTo")->text(), "4");
        test::control<QDateEdit>(*w, "dtpCreditorEDate")->setDate(QDate(2013, 1, 31));
        // With the end on 31/01/2013 the period's start is 01/01/2013 already, so completing the
        // range leaves this date as it is.
        test::control<QDateEdit>(*w, "dtpCreditorSDate")->setDate(QDate(2013, 1, 1));
        QTest::mouseClick(button(*w, "cmdPreviewCreditors"), Qt::LeftButton);
        QCOMPARE(f.previews.size(), 1);
        QVERIFY2(f.previews[0].contains("Acme Foods to Acme Foods") && f.previews[0].contains("25.00"), qPrintable(f.previews[0]));
        // The answering opener refers to variables of this test, so the registry takes over again
        // before they go out of scope.
        WindowRegistry::instance().installAsOpener();
    }

    // A report the catalogue does not hold stops the run with the box of two
    // blanks; the completed range stays in the window and nothing is refreshed.
    void previewWithoutATitle()
    {
        Fixture f;
        WindowRegistry::instance().showHandingOver(kLedgerReports, LedgerReportsOpening{LedgerFrame::Debtors, "Debtors Reports", {}});
        auto* w = WindowRegistry::instance().window<frmAccDebtorCreditorReports>("frmAccDebtorCreditorReports");
        test::control<QDateEdit>(*w, "dtpDebtorSDate")->setDate(QDate(2013, 1, 1));
        QTest::mouseClick(button(*w, "cmdPreviewDebtors"), Qt::LeftButton);
        QCOMPARE(f.env.messages().texts(), QStringList{"53  File not found"});
        QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
        // The blank account box was completed before the title was looked up, so the refused run
        // leaves "000" behind.
        QCOMPARE(test::control<QLineEdit>(*w, "txtAccNoFrom")->text(), "000");
        QVERIFY(f.previews.isEmpty());
        // toInt gives 0 for a null as well as for a stored zero, so this passes for an untouched
        // column and fails if the refresh has written the 100.
        QCOMPARE(f.db().scalar("SELECT REP_CLBAL FROM DEBTOR_BALS WHERE ACCOUNTID = 2").toInt(), 0);
    }

    // Cancel with an empty report list stops at the list with the standard
    // box; the end date stays.
    void cancelWithAnEmptyList()
    {
        Fixture f;
        WindowRegistry::instance().showHandingOver(kLedgerReports, LedgerReportsOpening{LedgerFrame::Debtors, "Debtors Reports", {}});
        auto* w = WindowRegistry::instance().window<frmAccDebtorCreditorReports>("frmAccDebtorCreditorReports");
        // Something to clear: an empty box could not show how far Cancel got.
        test::control<QLineEdit>(*w, "txtAccNoFrom")->setText("A");
        test::control<QDateEdit>(*w, "dtpEDate")->setDate(QDate(2013, 2, 1));
        // F6 is the key for Cancel, sent here from the other account box.
        QTest::keyClick(test::control<QLineEdit>(*w, "txtAccNoTo"), Qt::Key_F6);
        QCOMPARE(f.env.messages().texts(), QStringList{"380 Invalid property value"});
        // The order of Cancel's steps shows here: the account box is cleared before the list is
        // reset, and the end date would come after it, so the failure at the list leaves
        // 01/02/2013 standing.
        QCOMPARE(test::control<QLineEdit>(*w, "txtAccNoFrom")->text(), QString());
        QCOMPARE(test::control<QDateEdit>(*w, "dtpEDate")->date(), QDate(2013, 2, 1));
    }
};

}  // namespace tst_ledgerreportwindows

// Stands outside the namespace, hence the qualified name. The moc include after it is needed
// because the class with Q_OBJECT is defined in this source file and not in a header.
QM_TEST_MAIN(tst_ledgerreportwindows::TstLedgerReportWindows)
#include "tst_ledgerreportwindows.moc"
