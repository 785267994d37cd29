// The main-menu commands that do more than pass a gate and open a window:
// stocktake warnings and checks, the Z-read's scripts check, values set on
// windows, the report commands, the cash book and the index rebuild.
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/menucommands.h"
#include "core/stocktakeopening.h"
#include "core/reindex.h"
#include "menutesting.h"
#include "reference/referenceschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QRect>
#include <QtTest>

namespace tst_menucommands {

using namespace qm;
using test::Authoriser;

// Puts the session on the plain operator and switches off the three authorisation settings, so a
// gate that goes by them opens its window without a dialog. A test calls this before it runs a
// command, and may call it again halfway to compare the same command with and without the dialog.
void noAuthorisationNeeded()
{
    test::editSession([&](Session& edited) { edited.user.id = test::kOperatorId; });
    test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
    test::setBranchSetting(&BranchSettings::authoriseElsewhere, false);
    test::setBranchSetting(&BranchSettings::authorisedByTwo, false);
}

// Starts from noAuthorisationNeeded() so that the other two switches are known to be off and just
// the plain request is on. A test that wants authorisedByTwo must set it after this call, because
// this call turns it off again.
void askAuthorisation()
{
    noAuthorisationNeeded();
    test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
}

// Builds services that answer just the two stocktake questions. The arguments are captured by
// value, so the callbacks stay valid after this function returns. The struct comes back by value,
// and a test adds the further callbacks it needs to its own copy before it makes the MenuCommands.
MenuServices stocktake(bool running, int openId = 0)
{
    MenuServices s;
    s.isStocktakeRunning = [running] { return running; };
    s.openStocktakeId = [openId] { return openId; };
    return s;
}

// A report catalogue in the form the commands read: a section name in brackets, then one
// "title,file" line per report, then an end mark. The sample varies on purpose: one line has
// blanks after the file name and one end mark is in small letters, and the tests still expect
// clean titles such as "Till Summary" and "Aged Debtors". Sections such as [STOCK] or [GL] are
// left out, so their menus must come back with no titles.
const QByteArray kCatalogue =
    "[POS]\r\nDaily Sales,DailySales.rpt\r\nTill Summary,TillSummary.rpt  \r\n[END]\r\n"
    "[GLDEBTORS]\r\nAged Debtors,AgedDebtors.rpt\r\n[end]\r\n"
    "[CASHBOOK]\r\nCash Book,CashBook.rpt\r\n[END]\r\n"
    "[PRODUCTHISTORY]\r\nMovements,Movements.rpt\r\n[END]\r\n";

// Gives the rebuild something to work on: for each step it makes sure of the table and the column,
// then creates the index. Call it once per database, since CREATE INDEX has no guard and fails
// when the index is already there.
void createIndexedTables(DbConnection& db)
{
    // Taking the names from rebuildIndexSteps() keeps the tables here in line with what the
    // command rebuilds, so a step added there is covered without a change here.
    for (const IndexStep& s : rebuildIndexSteps()) {
        // Three cases: no table, so a small one is made with the column; a table without the
        // column, so the column is added; both present, so nothing is done. The second case also
        // serves two steps on different columns of one table, where the first step made the table.
        if (!db.tableExists(s.table)) db.ddl(QStringLiteral("CREATE TABLE %1 (%2 INTEGER, OTHERCOL INTEGER)").arg(s.table, s.column));
        else if (!db.columnExists(s.table, s.column)) db.ddl(QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER").arg(s.table, s.column));
        db.ddl(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(s.index, s.table, s.column));
    }
}

// Looks the index up in the engine's own catalogue, which differs between PostgreSQL and SQLite.
bool indexExists(DbConnection& db, const QString& name)
{
    // PostgreSQL folds unquoted names to lower case when the index is created, so INDX_DOCNO is
    // stored as indx_docno and the name must be lowered to be found. SQLite keeps the name as it
    // was written, so there it is compared unchanged.
    if (db.engine() == Engine::PostgreSQL)
        return db.exists(QStringLiteral("SELECT 1 FROM pg_indexes WHERE indexname = ?"), {name.toLower()});
    return db.exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"), {name});
}

// Qt Test runs each private slot as a test and pairs a slot with the slot of the same name plus
// _data, running it once per row. The tests share one pattern: make an environment, put recorders
// in place of the windows, dialogs and controls, run a command by its menu name, then check what
// was recorded. A failed QCOMPARE or QVERIFY returns from the function at once, so lines such as
// boxes.first() may rely on the check before them having found a box.
class TstMenuCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row per command that warns during a stocktake. The words end the shared warning
    // sentence, while the title belongs to the command and can't be derived from the words: "Stock
    // Receiving" goes with "Purchase Receipt Warning".
    void stocktakeWarnings_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("window");
        QTest::newRow("sales") << "cmdSales" << "sales processing" << "Sales Warning" << "frmSales";
        QTest::newRow("receive") << "cmdReceive" << "Stock Receiving" << "Purchase Receipt Warning" << "frmReceive";
        QTest::newRow("return") << "cmdReturnSkt" << "Purchase Returns" << "Purchase Returns Warning" << "frmPurchaseReturn";
        QTest::newRow("ibt receipt") << "menuIBTReceipt" << "IBT Receipts" << "IBT Receipts Warning" << "frmIBTReceipt";
        QTest::newRow("ibt despatch") << "menuIBTReturn" << "IBT Dispatch" << "IBT Dispatch Warning" << "frmIBTReturn";
        QTest::newRow("breakages") << "menuBreakages" << "Breakages Write-Offs" << "Breakages Write-Offs Warning" << "frmBreakages";
        QTest::newRow("expired") << "mnuExpireProducts" << "Expired Stock Write-offs" << "Expired Stock Write-offs" << "frmExpireProducts";
    }
    // Runs the same command twice, with a stocktake running and without. The first run must give
    // the warning and still open the window, the second must open it with no box at all.
    void stocktakeWarnings()
    {
        QFETCH(QString, control);
        QFETCH(QString, words);
        QFETCH(QString, title);
        QFETCH(QString, window);
        test::TestEnv env;
        test::RecordingOpener opener;
        // With no authorisation asked for, the stocktake warning is the only box that can be
        // expected.
        noAuthorisationNeeded();
        MenuCommands running(stocktake(true));
        running.run(control);
        QCOMPARE(env.messages().texts(),
                 QStringList{"You are currenty running a stocktake. Products in affected bin(s) will not appear for " + words});
        QCOMPARE(env.messages().boxes.first().title, title);
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Warning);
        QCOMPARE(opener.opened, QStringList{window});  // the warning never stops the command
        // Both records grow from run to run. Without clearing them the second half would still see
        // the first warning and a second entry for the window.
        env.messages().clear();
        opener.opened.clear();
        MenuCommands idle(stocktake(false));
        idle.run(control);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(opener.opened, QStringList{window});
    }

    // Covers the toolbar buttons with a stocktake running. The sales button opens its window
    // without a dialog, while the other two go through their gates, first cancelled and then
    // passed.
    void toolbarSkipsWarningsButNotTheGates()
    {
        test::TestEnv env;
        test::RecordingOpener opener(Authoriser::Cancel);
        askAuthorisation();
        // Set after askAuthorisation(), which would switch it off again.
        test::setBranchSetting(&BranchSettings::authorisedByTwo, true);
        // The stocktake is reported as running so that a warning, if one were wired to these
        // buttons, would show up in the check for no boxes.
        MenuCommands commands(stocktake(true));
        // No stocktake warnings; receiving and products ask for the same
        // authorisation as their menu items, and a cancelled one opens nothing.
        for (const char* c : {"cmdToolSales", "cmdToolReceiveStock", "cmdToolProducts"}) commands.run(c);
        QCOMPARE(opener.opened, QStringList{"frmSales"});
        // One dialog each for receiving and products and none for sales. With two authorisers
        // wanted, a cancel at the first dialog ends the command, so the count is 2 and not 4.
        QCOMPARE(opener.dialogs, 2);
        QVERIFY(env.messages().boxes.isEmpty());
        // The opener is still in use, so changing its authoriser alters how the following dialogs
        // are answered. The same two commands now pass.
        opener.authoriser = Authoriser::AdminOther;
        for (const char* c : {"cmdToolReceiveStock", "cmdToolProducts"}) commands.run(c);
        // The list was not cleared, so frmSales from the first round still stands at its head.
        QCOMPARE(opener.opened, (QStringList{"frmSales", "frmReceive", "frmProducts"}));
    }

    // The id column is a list so that "not handed anything" (empty) differs from "handed 0". In
    // the first row no question is asked, so the answer given there has no effect.
    void prepareStocktake_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("answer");  // MsgAnswer to the add-bins question
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QList<int>>("stocktakeId");  // what the window is handed
        QTest::newRow("none running") << false << int(MsgAnswer::Yes) << true << QList<int>{0};
        QTest::newRow("running, add bins") << true << int(MsgAnswer::Yes) << true << QList<int>{9};
        QTest::newRow("running, no") << true << int(MsgAnswer::No) << false << QList<int>{};
    }
    // Follows preparation through its question, its authorisation and the hand-over to the window.
    // The open stocktake is 9 in every row, yet with none running the window must get 0: the id
    // may be passed on only after the command has found a stocktake running.
    void prepareStocktake()
    {
        QFETCH(bool, running);
        QFETCH(int, answer);
        QFETCH(bool, opens);
        QFETCH(QList<int>, stocktakeId);
        test::TestEnv env;
        test::ControlsScope scope;
        test::RecordingOpener opener(Authoriser::AdminOther);
        // The window is handed the stocktake typed; nothing is written into
        // its controls.
        struct Prepare : QObject, ui::InputOf<PrepareOpening> {
            // Collects the ids instead of keeping the last one, so a second hand-over would also
            // fail the comparison.
            void takeInput(const PrepareOpening& o) override { handed << o.stocktakeId; }
            QList<int> handed;
        } prepare;
        setWindowInputOpener([&](const QString& name, WindowMode, const InputHandOver& handOver) {
            opener.opened << name;
            handOver(&prepare);
        });
        askAuthorisation();
        // The answer is queued before the command runs, because the question is asked and answered
        // within run(). The data column holds it as an int, hence the conversion back.
        env.messages().answer(MsgAnswer(answer));
        MenuCommands(stocktake(running, 9)).run("cmdStkPrepare");
        // Removed straight after the run and before the first check. A failing check returns from
        // the function, and the opener would then be left holding references to locals that are
        // gone.
        setWindowInputOpener({});
        QCOMPARE(opener.opened.contains("frmStockTakePrepare"), opens);
        // With the answer No there is no dialog, so the question has to come before the
        // authorisation: nobody is asked to authorise a command that is then dropped.
        QCOMPARE(opener.dialogs, opens ? 1 : 0);
        QCOMPARE(prepare.handed, stocktakeId);
        QVERIFY(scope.controls->log.isEmpty());
        if (running) {
            QCOMPARE(env.messages().boxes.size(), 1);
            const Message& m = env.messages().boxes.first();
            QCOMPARE(m.text, QStringLiteral("Stocktake preperation has already been run.\n\nDo you want to add more bins to the current stocktake"));
            QCOMPARE(m.title, QStringLiteral("Stocktake Preperation Error"));
            QCOMPARE(m.icon, MsgIcon::Question);
            QCOMPARE(m.buttons, MsgButtons::YesNo);
            QCOMPARE(m.defaultButton, 1);  // No
        } else {
            QVERIFY(env.messages().boxes.isEmpty());
        }
    }

    // Both commands are refused when no stocktake is running, each with its own text and title.
    void captureAndCloseNeedARunningStocktake_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("window");
        QTest::newRow("capture") << "cmdStkCapture" << "No Stocktake preperation have been run prior to this Stock Capture"
                                 << "Stocktake Preperation Error" << "frmStockTakeCapture";
        QTest::newRow("close") << "mnuStocktakeClose" << "No Stocktake is currently running" << "Stocktake Closure Error"
                               << "frmStocktakeClose";
    }
    // First run without a stocktake: a stop box and nothing opened. Second run with one: no box,
    // and the window opens after the authorisation.
    void captureAndCloseNeedARunningStocktake()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, window);
        test::TestEnv env;
        test::RecordingOpener opener(Authoriser::AdminOther);
        askAuthorisation();
        MenuCommands(stocktake(false)).run(control);
        QCOMPARE(env.messages().texts(), QStringList{text});
        QCOMPARE(env.messages().boxes.first().title, title);
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Stop);
        QVERIFY(opener.opened.isEmpty());
        // Authorisation is switched on, so a count of 0 shows that the stocktake check comes first
        // and ends the command before the dialog.
        QCOMPARE(opener.dialogs, 0);
        env.messages().clear();
        MenuCommands(stocktake(true)).run(control);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(opener.opened, QStringList{window});
    }

    void cycleCountHandsOverTheAuthoriser()
    {
        test::TestEnv env;
        test::ControlsScope scope;
        test::RecordingOpener opener(Authoriser::AdminOther);
        // The window is handed the authorisation typed; nothing is written
        // into its boxes.
        struct Capture : QObject, ui::InputOf<Authorisation> {
            void takeInput(const Authorisation& a) override { handed << a.by; }
            QList<int> handed;
        } capture;
        setWindowInputOpener([&](const QString& name, WindowMode, const InputHandOver& handOver) {
            opener.opened << name;
            handOver(&capture);
        });
        askAuthorisation();
        MenuCommands commands(stocktake(false));
        commands.run("mnuCycleCount");
        // 7 is the id under which the test's other administrator authorises.
        QCOMPARE(capture.handed, QList<int>{7});
        // Without a dialog the id of the last authorisation goes.
        noAuthorisationNeeded();
        // Names user 3 as the last authoriser. The run that follows shows no dialog, so 3 is what
        // the window must be handed, and the list grows from 7 to 7, 3.
        nameAuthoriser(3, 0);
        commands.run("mnuCycleCount");
        QCOMPARE(capture.handed, (QList<int>{7, 3}));
        QVERIFY(scope.controls->log.isEmpty());
        QCOMPARE(opener.opened, (QStringList{"frmCycleCountCapture", "frmCycleCountCapture"}));
        setWindowInputOpener({});
    }

    // The switch decides whether the scripts are looked at. With it at 1 they are asked for, and
    // waiting ones stop the Z read. With it at 0, or with no SETUP row at all, they are not asked
    // for and the window opens although scripts are waiting.
    void zReadChecksScripts_data()
    {
        QTest::addColumn<QString>("setupValue");  // "" = no SETUP row
        QTest::addColumn<bool>("unprocessed");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opens");
        QTest::newRow("switch on, scripts waiting") << "1" << true << true << false;
        QTest::newRow("switch on, none waiting") << "1" << false << true << true;
        QTest::newRow("switch off") << "0" << true << false << true;
        QTest::newRow("no settings row") << "" << true << false << true;
    }
    // Runs a shift end and then the Z read with the same services, since both use frmZRead. Then
    // it checks whether the scripts were asked about, and whether the window was opened with the
    // authorisation or refused with a box.
    void zReadChecksScripts()
    {
        QFETCH(QString, setupValue);
        QFETCH(bool, unprocessed);
        QFETCH(bool, asked);
        QFETCH(bool, opens);
        test::TestEnv env({reference::schemaModule()});
        test::ControlsScope scope;
        test::RecordingOpener opener(Authoriser::SupervisorOther);
        askAuthorisation();
        // An empty value removes the row altogether, which is a different case from a row that
        // holds 0: the command has to cope with reading nothing.
        if (setupValue.isEmpty()) env.db().execute("DELETE FROM SETUP");
        else env.db().execute("UPDATE SETUP SET SALERXB4DAYEND = ?", {setupValue.toInt()});
        // Tells "not asked" apart from "asked, and none waiting". Both open the window, so the
        // result alone would not show the difference.
        bool called = false;
        MenuServices s = stocktake(false);
        s.hasUnprocessedScripts = [&] {
            called = true;
            return unprocessed;
        };
        // A shift end first: the window they share is handed the Z read's
        // opening all the same (its mode goes with the input).
        MenuCommands(s).run("mnuShiftEnd");
        QCOMPARE(opener.inputs.shifts.size(), 1);
        // The shift end opened frmZRead as well. Left in the list, it would make the contains()
        // check below true even for a refused Z read.
        opener.opened.clear();
        MenuCommands(s).run("mnuZread");
        QCOMPARE(called, asked);
        QCOMPARE(opener.opened.contains("frmZRead"), opens);
        QVERIFY(scope.controls->log.isEmpty());
        if (opens) {
            // The count covers both runs, so the single dialog belongs to the Z read and the shift
            // end showed none.
            QCOMPARE(opener.dialogs, 1);  // a supervisor passes
            QCOMPARE(opener.inputs.authorisations.size(), 1);
            // 8 is the id under which the test's other supervisor authorises.
            QCOMPARE(opener.inputs.authorisations.first().by, 8);
            QVERIFY(env.messages().boxes.isEmpty());
        } else {
            // Waiting scripts end the command before the dialog, although authorisation is
            // switched on.
            QCOMPARE(opener.dialogs, 0);
            QVERIFY(opener.inputs.authorisations.isEmpty());
            QCOMPARE(env.messages().texts(), QStringList{"There are scrits that are not yet processed.\nProcess them before proceeding"});
            QCOMPARE(env.messages().boxes.first().title, QStringLiteral("Day End Error"));
        }
    }

    // Shift end and shift readings open different windows but hand over the same kind of opening.
    // For the readings, the right to the cash-up decides whether the operator box is fixed.
    void shiftEndAndShiftReadings()
    {
        test::TestEnv env;
        test::ControlsScope scope;
        test::RecordingOpener opener;
        bool cashUpGranted = false;
        MenuServices s = stocktake(false);
        // Only the answer for menuBanking varies; other items count as granted. The flag is
        // captured by reference, so changing it later affects the commands object already made,
        // which works only because the right is asked for again on each run.
        s.isItemEnabled = [&](const QString& c) { return c == "menuBanking" ? cashUpGranted : true; };
        MenuCommands commands(s);
        commands.run("mnuShiftEnd");
        commands.run("mnuShiftReadings");
        // Both are handed the shift opening; a user not granted the cash-up
        // reads his own shift (the operator box fixed).
        QCOMPARE(opener.opened, (QStringList{"frmZRead", "frmDayEndBanking"}));
        QCOMPARE(opener.inputs.shifts.size(), 2);
        // Index 1 is the readings' opening, as index 0 came from the shift end.
        QVERIFY(opener.inputs.shifts.at(1).operatorFixed);
        QVERIFY(opener.inputs.authorisations.isEmpty());
        QCOMPARE(opener.dialogs, 0);
        // A user granted the cash-up keeps the operator box.
        cashUpGranted = true;
        commands.run("mnuShiftReadings");
        QCOMPARE(opener.inputs.shifts.size(), 3);
        QVERIFY(!opener.inputs.shifts.at(2).operatorFixed);
        QVERIFY(scope.controls->log.isEmpty());
    }

    // This command asks for an authorisation whatever the branch settings say. It is run once
    // granted and once cancelled.
    void layByActivationHandsOverTheAuthorisation()
    {
        test::TestEnv env;
        test::ControlsScope scope;
        test::RecordingOpener opener(Authoriser::AdminOther);
        noAuthorisationNeeded();  // the dialog is shown all the same
        MenuCommands commands(stocktake(false));
        commands.run("mnuLayByActivation");
        QCOMPARE(opener.dialogs, 1);
        QCOMPARE(opener.opened, QStringList{"frmLayByAccount"});
        // Opened for activation: handed the authorisation, nothing written
        // into its boxes.
        QCOMPARE(opener.inputs.authorisations.size(), 1);
        QCOMPARE(opener.inputs.authorisations.first().by, 7);
        QVERIFY(scope.controls->log.isEmpty());
        // Refused, it does not open.
        opener.authoriser = Authoriser::Cancel;
        commands.run("mnuLayByActivation");
        // Nothing was cleared in between, so the lists must be just as they were after the first
        // run: one window and one authorisation.
        QCOMPARE(opener.opened, QStringList{"frmLayByAccount"});
        QCOMPARE(opener.inputs.authorisations.size(), 1);
    }

    // The report menus hand the launcher its caption, section titles and
    // the fields they enable or show; nothing is written into its boxes.
    void reportMenusHandOverTheirOpening_data()
    {
        // The two switch columns have three states: 1 for enabled, 0 for disabled and -1 for not
        // set in the opening. An int column carries them in place of an optional.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("dates");   // -1: left as it is
        QTest::addColumn<int>("branch");  // -1: left as it is
        QTest::addColumn<bool>("product");
        QTest::newRow("POS") << "menuPOSReps" << "Point Of Sale Reports" << "[POS]" << QStringList{"Daily Sales", "Till Summary"} << 1 << 1
                             << false;
        // The sample catalogue has no [POSOPS] section. That gives an empty title list and is not
        // an error, as for the other rows with no titles.
        QTest::newRow("POS operations") << "mnuPosOperations" << "Point Of Sale Operations Reports" << "[POSOPS]" << QStringList{} << 1
                                        << 1 << false;
        QTest::newRow("stocking") << "menuStockingReps" << "Stocking Reports" << "[STOCK]" << QStringList{} << 1 << 1 << false;
        QTest::newRow("stocktake: empty section, branch off") << "menuStockTakeReps" << "StockTake Reports" << "[STOCKTAKE]" << QStringList{}
                                                              << -1 << 0 << false;
        // The one row that shows the product field. Both switches stay unset here, which is not
        // the same as disabled.
        QTest::newRow("product history") << "mnuProductHistory" << "Product History Reports" << "[PRODUCTHISTORY]"
                                         << QStringList{"Movements"} << -1 << -1 << true;
        QTest::newRow("system logs") << "mnuSysLogs" << "System Logs" << "[SYSTEMLOGS]" << QStringList{} << 1 << 0 << false;
        QTest::newRow("profit and loss") << "mnuProfitAndLoss" << "General Ledger Reports" << "[GL]" << QStringList{} << 1 << 1 << false;
    }
    // Runs each report menu against the same catalogue and compares the whole opening handed to
    // frmReportsAll, so a wrong section or a switch set by mistake shows up in its own column.
    void reportMenusHandOverTheirOpening()
    {
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(QString, section);
        QFETCH(QStringList, titles);
        QFETCH(int, dates);
        QFETCH(int, branch);
        QFETCH(bool, product);
        test::TestEnv env;
        test::ControlsScope scope;
        test::RecordingOpener opener;
        env.writeFile("QuillomartReports.ini", kCatalogue);
        MenuCommands(stocktake(false)).run(control);
        QCOMPARE(opener.opened, QStringList{"frmReportsAll"});
        QCOMPARE(opener.inputs.reportsAll.size(), 1);
        const ReportsOpening o = opener.inputs.reportsAll.first();
        QCOMPARE(o.caption, caption);
        QCOMPARE(o.section, section);
        QCOMPARE(o.titles, titles);
        // Turns the optional into the column's int: unset gives -1, false gives 0 and true gives
        // 1. So "left as it is" and "switched off" can't pass for each other.
        const auto state = [](const std::optional<bool>& b) { return b ? int(*b) : -1; };
        QCOMPARE(state(o.datesEnabled), dates);
        QCOMPARE(state(o.branchEnabled), branch);
        QCOMPARE(o.showProduct, product);
        QVERIFY(scope.controls->log.isEmpty());
        // A section that is absent from a catalogue that could be read brings no warning. The
        // warning is for a catalogue that can't be loaded, as in missingCatalogue().
        QVERIFY(env.messages().boxes.isEmpty());
    }

    // Runs three account report menus in turn with one commands object. The records are not
    // cleared, so the later checks look at the last entry or at the total.
    void reportCommandsFillTheirWindows()
    {
        test::TestEnv env;
        test::ControlsScope scope;
        test::RecordingOpener opener;
        env.writeFile("QuillomartReports.ini", kCatalogue);
        MenuCommands commands(stocktake(false));
        auto& c = *scope.controls;

        // The debtor and creditor reports are handed their caption, frame
        // and titles, nothing written into their boxes.
        commands.run("menuDebtorReps");
        commands.run("menuCreditorReps");
        QVERIFY(c.log.isEmpty());
        QCOMPARE(opener.opened, (QStringList{"frmAccDebtorCreditorReports", "frmAccDebtorCreditorReports"}));
        QCOMPARE(opener.inputs.ledgerReports.size(), 2);
        // The openings are kept in the order of the runs: debtors first, then creditors. Both use
        // the same window, so the caption, the frame and the titles are what tells them apart.
        const LedgerReportsOpening debtors = opener.inputs.ledgerReports[0], creditors = opener.inputs.ledgerReports[1];
        QCOMPARE(debtors.caption, "Debtors Reports");
        QVERIFY(debtors.frame == LedgerReportFrame::Debtors);
        QCOMPARE(debtors.titles, QStringList{"Aged Debtors"});
        QCOMPARE(creditors.caption, "Creditors Reports");
        QVERIFY(creditors.frame == LedgerReportFrame::Creditors);
        QCOMPARE(creditors.titles, QStringList());  // no such section

        // The cash-book reports likewise: caption, titles and the switch.
        commands.run("mnuCashBookReports");
        QVERIFY(c.log.isEmpty());
        QCOMPARE(opener.opened.last(), "frmAccReports");
        QCOMPARE(opener.inputs.accountListings.size(), 1);
        const AccountListingOpening cash = opener.inputs.accountListings[0];
        QCOMPARE(cash.caption, "Cashbook Reports");
        QCOMPARE(cash.titles, QStringList{"Cash Book"});
        // The window is shared by name with other listings, so this switch goes along to say that
        // the cash book is meant.
        QVERIFY(cash.cashBook);
        QVERIFY(env.messages().boxes.isEmpty());
    }

    void missingCatalogue_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("title");
        QTest::newRow("POS") << "menuPOSReps" << "frmReportsAll" << "cboRepName" << "Reports Error";
    }
    // No catalogue is written into the environment, so loading the names fails. That must cost the
    // user a warning and the titles, but not the window.
    void missingCatalogue()
    {
        QFETCH(QString, control);
        QFETCH(QString, window);
        QFETCH(QString, list);
        QFETCH(QString, title);
        test::TestEnv env;
        test::ControlsScope scope;
        test::RecordingOpener opener;
        MenuCommands(stocktake(false)).run(control);
        QCOMPARE(env.messages().texts(), QStringList{"Failed to load Report Names"});
        QCOMPARE(env.messages().boxes.first().title, title);
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Warning);
        if (window == "frmReportsAll") {
            QCOMPARE(opener.inputs.reportsAll.size(), 1);
            QVERIFY(opener.inputs.reportsAll.first().titles.isEmpty());
        } else {
            QCOMPARE(scope.controls->value(window, list, "items"), QVariant(QStringList()));
        }
        QCOMPARE(opener.opened, QStringList{window});  // the window still opens
    }

    // Without a catalogue the cash-book reports still open, with the warning
    // (its own title) and no titles.
    void cashBookReportsWithoutCatalogue()
    {
        test::TestEnv env;
        test::RecordingOpener opener;
        MenuCommands(stocktake(false)).run("mnuCashBookReports");
        QCOMPARE(env.messages().texts(), QStringList{"Failed to load Report Names"});
        // The text is the same as for the other report menus; just the title is this command's
        // own.
        QCOMPARE(env.messages().boxes.first().title, "General Ledger Reports Error");
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Warning);
        QCOMPARE(opener.opened, QStringList{"frmAccReports"});
        QCOMPARE(opener.inputs.accountListings.size(), 1);
        QCOMPARE(opener.inputs.accountListings[0].titles, QStringList());
    }

    // Without a catalogue the debtor and creditor reports still open, with
    // the warning and no titles.
    void ledgerReportsWithoutCatalogue()
    {
        // The environment and the recorders are made inside the loop, so the second command starts
        // with empty records and the counts of 1 hold for both.
        for (const char* control : {"menuDebtorReps", "menuCreditorReps"}) {
            test::TestEnv env;
            test::ControlsScope scope;
            test::RecordingOpener opener;
            MenuCommands(stocktake(false)).run(control);
            QCOMPARE(env.messages().texts(), QStringList{"Failed to load Report Names"});
            QCOMPARE(env.messages().boxes.first().title, "Reports Error");
            QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Warning);
            QCOMPARE(opener.opened, QStringList{"frmAccDebtorCreditorReports"});
            QCOMPARE(opener.inputs.ledgerReports.size(), 1);
            QVERIFY(opener.inputs.ledgerReports[0].titles.isEmpty());
            QVERIFY(scope.controls->log.isEmpty());
        }
    }

    // Here a supervisor is not enough, unlike at the Z read. The first run is answered by one and
    // must open nothing, the second by an administrator and must open the launcher.
    void shopTwoReportsNeedAnAdministrator()
    {
        test::TestEnv env;
        test::ControlsScope scope;
        test::RecordingOpener opener(Authoriser::SupervisorOther);
        // The test writes its own small catalogue, because the shared one has no [SHOP2] section.
        env.writeFile("QuillomartReports.ini", "[SHOP2]\r\nMargins,Margins.rpt\r\n[END]\r\n");
        MenuCommands commands(stocktake(false));
        commands.run("mnuShop2Reports");
        QVERIFY(opener.opened.isEmpty());
        QVERIFY(opener.inputs.reportsAll.isEmpty());
        opener.authoriser = Authoriser::AdminOther;
        commands.run("mnuShop2Reports");
        QCOMPARE(opener.opened, QStringList{"frmReportsAll"});
        QCOMPARE(opener.inputs.reportsAll.size(), 1);
        QCOMPARE(opener.inputs.reportsAll.first().caption, "Management Reports");
        QCOMPARE(opener.inputs.reportsAll.first().titles, QStringList{"Margins"});
        // Compared with an optional that holds true, so an unset switch fails here just as a false
        // one would.
        QCOMPARE(opener.inputs.reportsAll.first().datesEnabled, std::optional<bool>(true));
        QCOMPARE(opener.inputs.reportsAll.first().branchEnabled, std::optional<bool>(true));
        QVERIFY(scope.controls->log.isEmpty());
    }

    void tradingChartsMovedAfterOpening()
    {
        test::TestEnv env;
        test::ControlsScope scope;
        test::RecordingOpener opener;
        MenuCommands(stocktake(false)).run("menuTradingCharts");
        QCOMPARE(opener.opened, QStringList{"frmCharts"});
        QCOMPARE(opener.inputs.charts.size(), 1);
        const ChartsOpening o = opener.inputs.charts.first();
        // Packing the four numbers into a QRect on both sides lets one comparison cover the
        // position and the size.
        QCOMPARE(QRect(o.left, o.top, o.width, o.height), QRect(0, 0, 11940, 7770));
        QVERIFY(scope.controls->log.isEmpty());
    }

    // 12 is the account tied to the tender with rate 1.25, so that rate must reach the cash book.
    // 13 is tied to no tender and falls back to 1. 0 stands for a chooser closed without a choice.
    void cashBookTransactions_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("rate");  // empty: the cash book window does not open
        QTest::newRow("nothing chosen") << 0 << QString();
        QTest::newRow("tender's cash book") << 12 << "1.25";
        QTest::newRow("account of no tender") << 13 << "1";
    }
    // Follows the account from the chooser to the cash book window: the chooser opens modally and
    // hands back an id, the command finds the rate for it, and the window is handed both. Without
    // an id the command ends after the chooser.
    void cashBookTransactions()
    {
        QFETCH(int, chosen);
        QFETCH(QString, rate);
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        db.ddl("CREATE TABLE ACC_JOURNALSETUP_TENDERS (TENDERTYPE INTEGER, ACCOUNTID INTEGER)");
        // The rate goes in through Rate's own conversion, so that it is stored in the form the
        // class reads back and compares equal to 1.25 later.
        db.execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, TENDEREXCHANGE) VALUES (931, 'US Dollar', ?)", {Rate::parse("1.25")->toVariant()});
        // Ties tender 931 to account 12 and to no other, which is what makes 13 the account
        // without a tender.
        db.execute("INSERT INTO ACC_JOURNALSETUP_TENDERS VALUES (931, 12)");
        test::ControlsScope scope;
        test::RecordingOpener opener;
        // The chooser hands the account back typed (none: closed without one).
        struct Chooser : QObject, ui::ResultOf<int> {
            explicit Chooser(int id)
            {
                // With 0 no result is set at all, so the command sees "none" and not an account
                // numbered 0.
                if (id != 0) setResult(id);
            }
        };
        // Plays the part of the user in the chooser. A failing QCOMPARE in here returns from this
        // lambda alone, and the test itself goes on.
        opener.answer = [&](const QString& name, const ResultHandBack& handBack) {
            QCOMPARE(name, QStringLiteral("frmAccCashBookListings"));
            // The chooser lives only as long as this call, so the result has to be taken from it
            // within handBack().
            Chooser c(chosen);
            handBack(&c);
        };
        MenuCommands(stocktake(false)).run("mnuCashTransactions");
        QCOMPARE(opener.modes.first(), WindowMode::Modal);
        QVERIFY(scope.controls->log.isEmpty());
        if (rate.isEmpty()) {
            QCOMPARE(opener.opened, QStringList{"frmAccCashBookListings"});
            QVERIFY(opener.inputs.cashBooks.isEmpty());
        } else {
            QCOMPARE(opener.opened, (QStringList{"frmAccCashBookListings", "frmAccCashBook"}));
            QCOMPARE(opener.inputs.cashBooks.size(), 1);
            QCOMPARE(opener.inputs.cashBooks.first().accountId, chosen);
            // Compares Rate values and not texts, so the way a rate is written does not matter.
            // The pointer-like access to the parsed rate is fine because this branch is reached
            // only with a rate from the data rows.
            QCOMPARE(opener.inputs.cashBooks.first().tenderExchange, *Rate::parse(rate));
        }
        QVERIFY(env.messages().boxes.isEmpty());
    }

    // These procedures are called directly and not through run() with a control name. The first
    // four are tried with the authorisation cancelled and again with none needed; the last three
    // are called in the second round only.
    void unboundProcedures()
    {
        test::TestEnv env;
        test::RecordingOpener opener(Authoriser::Cancel);
        askAuthorisation();
        MenuCommands commands(stocktake(false));
        commands.ShowDebtorDiscountRun();
        commands.ShowInterestRun();
        commands.ShowXRead();
        commands.ShowCycleCount();
        QVERIFY(opener.opened.isEmpty());
        // One dialog for each of the four calls, so each has a gate of its own and a cancel at one
        // does not carry over to the next.
        QCOMPARE(opener.dialogs, 4);
        noAuthorisationNeeded();
        commands.ShowDebtorDiscountRun();
        commands.ShowInterestRun();
        commands.ShowXRead();
        commands.ShowCycleCount();
        commands.ShowCreditorPayments();
        commands.ShowAccountHistory();
        commands.ShowStockLocations();
        QCOMPARE(opener.opened, (QStringList{"frmDebtorDiscount", "frmInterest", "frmDayEnd", "frmCycleCountCapture", "frmCreditorPay",
                                             "frmAccHistory", "frmLocations"}));
    }

    // A failure inside a command must not leave run() as an exception: it ends in one stop box,
    // opens no window and leaves the busy pointer off.
    void errorsEndWithTheStandardBox()
    {
        test::TestEnv env;  // no SETUP table: the Z-read's settings read fails
        test::RecordingOpener opener;
        bool busy = false;
        MenuServices s = stocktake(false);
        // Keeps the latest state only. If the pointer were switched on and the error path forgot
        // to switch it off, the flag would still be true at the end.
        s.setBusyPointer = [&](bool b) { busy = b; };
        MenuCommands(s).run("mnuZread");
        QCOMPARE(env.messages().boxes.size(), 1);
        QCOMPARE(env.messages().boxes.first().title, QStringLiteral("Application Error"));
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Stop);
        QVERIFY(opener.opened.isEmpty());
        QVERIFY(!busy);
    }

    // Runs the full rebuild twice, and checks the progress shown, the indexes afterwards and that
    // no box appears.
    void reindexRebuildsInPlace()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        // Has to come before the command, because the rebuild stops with an error at an index that
        // does not exist, as the next test shows.
        createIndexedTables(db);
        test::RecordingOpener opener(Authoriser::AdminOther);
        QList<int> progress;
        QStringList shown;
        bool hidden = false;
        MenuServices s = stocktake(false);
        s.showProgress = [&](const QString& label) { shown << label; };
        s.setProgress = [&](int p) { progress << p; };
        s.hideProgress = [&] { hidden = true; };
        MenuCommands commands(s);
        commands.run("menuReindexDB");
        QCOMPARE(shown, QStringList{"Re Indexing Database"});
        // The bar starts at 0, climbs to 100 and is set back to 0 at the end, nine values in all.
        // The steps are uneven, so the exact list is compared.
        QCOMPARE(progress, (QList<int>{0, 20, 40, 50, 60, 70, 80, 100, 0}));
        QVERIFY(hidden);
        QVERIFY(env.messages().boxes.isEmpty());
        // The message carries the index name, so a failure says which one is missing.
        for (const IndexStep& step : rebuildIndexSteps()) QVERIFY2(indexExists(db, step.index), qPrintable(step.index));
        if (db.engine() == Engine::PostgreSQL)  // the time-out is back after the rebuild
            QCOMPARE(db.scalar("SHOW statement_timeout").toString(), QStringLiteral("30s"));
        // Twice in a row gives the same indexes.
        progress.clear();
        commands.run("menuReindexDB");
        // The list was cleared before the second run, so nine values mean that it too went through
        // to the closing 0.
        QCOMPARE(progress.size(), 9);
        for (const IndexStep& step : rebuildIndexSteps()) QVERIFY(indexExists(db, step.index));
    }

    // An index that is missing beforehand ends the rebuild with an error box. The test checks how
    // far the work went, that the display is tidied up and that the other indexes are still there.
    void reindexStopsAtAMissingIndex()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        createIndexedTables(db);
        // Dropped after the setup made it, so its table and column are present and the index alone
        // is missing.
        db.ddl("DROP INDEX INDX_SCRIPTNO");
        test::RecordingOpener opener(Authoriser::AdminOther);
        QList<int> progress;
        bool hidden = false;
        bool busy = false;
        MenuServices s = stocktake(false);
        s.showProgress = [](const QString&) {};
        s.setProgress = [&](int p) { progress << p; };
        s.hideProgress = [&] { hidden = true; };
        s.setBusyPointer = [&](bool b) { busy = b; };
        MenuCommands(s).run("menuReindexDB");
        // The list breaks off at 40: neither the later values nor the closing 0 arrive, yet the
        // progress display must be hidden and the pointer switched off all the same.
        QCOMPARE(progress, (QList<int>{0, 20, 40}));
        QVERIFY(hidden);
        QVERIFY(!busy);
        QCOMPARE(env.messages().boxes.size(), 1);
        QCOMPARE(env.messages().boxes.first().title, QStringLiteral("Application Error"));
        // No table lost an index; the missing one is not made up.
        QVERIFY(!indexExists(db, "INDX_SCRIPTNO"));
        // The six other indexes, whether their turn came before the stop or would have come after
        // it, must exist when the command has ended.
        for (const char* name : {"INDX_MEMMEMCODE", "INDX_DEPMEMCODE", "INDX_TRANSNO", "INDX_DOCNO", "INDX_PRODCODE", "INDX_PRODSTKCODE"})
            QVERIFY2(indexExists(db, name), name);
    }

    // A supervisor's authorisation is not enough for the rebuild. The refusal has to come before
    // the progress display starts, so no indexed tables are set up here.
    void reindexNeedsAnAdministrator()
    {
        test::TestEnv env({reference::schemaModule()});
        test::RecordingOpener opener(Authoriser::SupervisorOther);
        bool shown = false;
        MenuServices s = stocktake(false);
        s.showProgress = [&](const QString&) { shown = true; };
        MenuCommands(s).run("menuReindexDB");
        QVERIFY(!shown);
        QCOMPARE(env.messages().texts(), QStringList{"User account does not have administrative rights"});
    }
};

}  // namespace tst_menucommands

// The test class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be
// included here, after the class. Without that include the program would not link.
QM_TEST_GUILESS_MAIN(tst_menucommands::TstMenuCommands)
#include "tst_menucommands.moc"
