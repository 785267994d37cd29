// The authorisation gates: each gate under each combination of settings and
// authoriser, and every guarded main-menu command behind the right gate.
#include "core/gates.h"
#include "core/globals.h"
#include "core/menucommands.h"
#include "core/workstation.h"
#include "menutesting.h"
#include "reference/referenceschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QtTest>

// Tests the gates at two levels: called directly, and through the main-menu commands that sit
// behind them. In the table-driven slots a _data slot fills rows, and its partner fetches one row
// at a time, installs an opener that answers as the chosen authoriser, puts session and branch
// settings in place with setUp, then asks the gate and compares verdict, dialog count and message
// texts. The menu test takes its expectations from the gate itself, so a command is measured
// against the gate's own behaviour. The last slots cover the result of authorise and the two
// replaceable hooks, which are process-wide and so must be emptied again. The metatype
// declarations let Gate and Authoriser travel through the data columns.
Q_DECLARE_METATYPE(qm::Gate)
Q_DECLARE_METATYPE(qm::test::Authoriser)

namespace tst_gates {

using namespace qm;
using test::Authoriser;

// The three texts are compared whole, so they must match the gates' wording to the letter. They
// also act as keys in matrix(), where the expected icon and title are picked by which of them a
// row names.
const QString kNoAdmin = QStringLiteral("User account does not have administrative rights");
const QString kOperator = QStringLiteral("Authorization cannot be done by the logged in operator");
const QString kNoAccess = QStringLiteral("No Access right");

// An aggregate filled by position, so the order of the three flags matters: {true, false, false}
// means seek only. Reordering the fields would silently change the meaning of the brace lists
// below.
struct Settings {
    // Off, the Authorisation, PlainAuthorisation, Supervisor and CheckAuthorisation gates open no
    // dialog; the administrator gates and Unconditional ask regardless.
    bool seek;
    // Brings in the rule against operators authorising themselves. With seek on, the operator as
    // administrator passes the Authorisation gate while this is off and is refused while it is on.
    bool elsewhere;
    // Varied only in the rows for CheckAuthorisationWhenByTwo: off, that gate passes unasked even
    // with seek on; on, it opens the dialog.
    bool byTwo;
};

// Puts the session and the branch switches into a known state before a gate is asked. An
// authoriser of 0 stands for nobody yet, and the group matters only to the test that reads the
// supervisor flag. Nothing is restored here, so callers run it again before each further gate call
// whose outcome they compare.
void setUp(Settings s, int previousAuthoriser, int previousGroup = 0)
{
    // Fixes the logged-in operator, so that a row can make the last authoriser the same person by
    // passing kOperatorId, or a different one by passing another number.
    test::editSession([&](Session& edited) { edited.user.id = test::kOperatorId; });
    test::setBranchSetting(&BranchSettings::seekAuthorisation, s.seek);
    test::setBranchSetting(&BranchSettings::authoriseElsewhere, s.elsewhere);
    test::setBranchSetting(&BranchSettings::authorisedByTwo, s.byTwo);
    // The authoriser an earlier request named in this session.
    nameAuthoriser(previousAuthoriser, previousGroup);
}

class TstGates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the inputs (gate, three switches, previous authoriser, who answers the
    // dialog) and then the expected outcome. Where no dialog is expected, the who column is set to
    // Cancel, so a dialog opened by mistake could not turn into a pass.
    void matrix_data()
    {
        QTest::addColumn<Gate>("gate");
        QTest::addColumn<bool>("seek");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<bool>("byTwo");
        QTest::addColumn<int>("previous");  // AuthoriserId left by the last request
        QTest::addColumn<Authoriser>("who");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("message");  // empty: refused or passed silently

        // Keeps the rows short by defaulting the last two arguments. Since byTwo comes after
        // message, a row that needs byTwo must pass the message too, as {} when none is expected.
        // The streaming order has to follow the addColumn order above, which differs from the
        // argument order: byTwo is streamed fourth.
        auto row = [](const char* name, Gate gate, bool seek, bool elsewhere, int previous, Authoriser who, bool passes, bool dialog,
                      const QString& message = {}, bool byTwo = false) {
            QTest::newRow(name) << gate << seek << elsewhere << byTwo << previous << who << passes << dialog << message;
        };
        using A = Authoriser;
        using G = Gate;
        // Administrator gate: always the dialog; only an administrator passes.
        row("admin: administrator, no seek", G::Administrator, false, false, 0, A::AdminOther, true, true);
        row("admin: administrator himself", G::Administrator, true, true, 0, A::AdminSelf, true, true);
        // Cancelling here brings the warning, whereas the silent variant and the authorisation
        // gates refuse a cancelled dialog without a word.
        row("admin: cancel", G::Administrator, false, false, 0, A::Cancel, false, true, kNoAdmin);
        row("admin: close box, stale rights", G::Administrator, true, false, 0, A::CloseBox, false, true, kNoAdmin);
        row("admin: supervisor", G::Administrator, true, false, 0, A::SupervisorOther, false, true, kNoAdmin);
        row("admin silent: cancel", G::AdministratorSilent, true, false, 0, A::Cancel, false, true);
        row("admin silent: administrator", G::AdministratorSilent, true, false, 0, A::AdminOther, true, true);
        // Authorisation gate.
        row("auth: no seek, no elsewhere", G::Authorisation, false, false, test::kOperatorId, A::Cancel, true, false);
        // The only refusal in the table without a dialog. Seek is off, so nobody is asked, but
        // elsewhere is on and the previous authoriser equals the operator. Change any one of these
        // and the gate passes: the row before turns elsewhere off, the next two use authoriser 7
        // and authoriser 0.
        row("auth: no seek, last authoriser was operator", G::Authorisation, false, true, test::kOperatorId, A::Cancel, false, false, kOperator);
        row("auth: no seek, last authoriser someone else", G::Authorisation, false, true, 7, A::Cancel, true, false);
        row("auth: no seek, nobody yet", G::Authorisation, false, true, 0, A::Cancel, true, false);
        // The same person answers in this row and the next; only elsewhere differs. The dialog is
        // shown in both cases, so the operator rule is applied to the answer and does not prevent
        // the question.
        row("auth: administrator himself", G::Authorisation, true, true, 0, A::AdminSelf, false, true, kOperator);
        row("auth: administrator himself, not elsewhere", G::Authorisation, true, false, 0, A::AdminSelf, true, true);
        row("auth: other administrator", G::Authorisation, true, true, 0, A::AdminOther, true, true);
        row("auth: cancel", G::Authorisation, true, true, 0, A::Cancel, false, true);
        row("auth: supervisor", G::Authorisation, true, true, 0, A::SupervisorOther, false, true, kNoAccess);
        row("auth: no rights", G::Authorisation, true, false, 0, A::NoRights, false, true, kNoAccess);
        // Plain authorisation gate: no operator rule.
        row("plain: no seek, last authoriser operator", G::PlainAuthorisation, false, true, test::kOperatorId, A::Cancel, true, false);
        row("plain: administrator himself", G::PlainAuthorisation, true, true, 0, A::AdminSelf, true, true);
        row("plain: supervisor", G::PlainAuthorisation, true, true, 0, A::SupervisorOther, false, true, kNoAccess);
        row("plain: cancel", G::PlainAuthorisation, true, false, 0, A::Cancel, false, true);
        // Supervisor gate: the only one a supervisor passes.
        row("supervisor: no seek", G::Supervisor, false, true, test::kOperatorId, A::Cancel, true, false);
        row("supervisor: supervisor", G::Supervisor, true, true, 0, A::SupervisorOther, true, true);
        row("supervisor: administrator himself", G::Supervisor, true, true, 0, A::AdminSelf, true, true);
        row("supervisor: cancel", G::Supervisor, true, true, 0, A::Cancel, false, true);
        row("supervisor: close box, stale rights", G::Supervisor, true, false, 0, A::CloseBox, false, true);
        row("supervisor: no rights", G::Supervisor, true, false, 0, A::NoRights, false, true, kNoAccess);
        // Unconditional authorisation gate.
        row("unconditional: no seek, administrator", G::Unconditional, false, false, 0, A::AdminOther, true, true);
        // With seek off the ordinary authorisation gate would pass unasked; this one still opens
        // the dialog, and a cancel refuses without a message.
        row("unconditional: no seek, cancel", G::Unconditional, false, false, 0, A::Cancel, false, true);
        row("unconditional: administrator himself", G::Unconditional, true, true, 0, A::AdminSelf, true, true);
        row("unconditional: supervisor", G::Unconditional, true, false, 0, A::SupervisorOther, false, true, kNoAccess);
        // Administrator gate with the operator rule.
        row("admin rule: other administrator", G::AdministratorOperatorRule, true, true, 0, A::AdminOther, true, true);
        // The operator rule refuses with the administrator text here, not with the operator text
        // that the Authorisation gate uses for the same situation. The supervisor row below
        // likewise gets the no-access text where the plain Administrator gate gives the
        // administrator one.
        row("admin rule: administrator himself", G::AdministratorOperatorRule, true, true, 0, A::AdminSelf, false, true, kNoAdmin);
        row("admin rule: cancel", G::AdministratorOperatorRule, true, true, 0, A::Cancel, false, true);
        row("admin rule: close box, stale rights", G::AdministratorOperatorRule, true, true, 0, A::CloseBox, false, true);
        row("admin rule: supervisor", G::AdministratorOperatorRule, true, true, 0, A::SupervisorOther, false, true, kNoAccess);
        row("admin rule: himself, not elsewhere", G::AdministratorOperatorRule, false, false, 0, A::AdminSelf, true, true);
        row("admin rule: cancel, not elsewhere", G::AdministratorOperatorRule, false, false, 0, A::Cancel, false, true);
        // The shared check.
        row("check: no seek, no elsewhere", G::CheckAuthorisation, false, false, 0, A::Cancel, true, false);
        // Unlike the Authorisation gate, the shared check ignores the last authoriser when nobody
        // is asked. Its operator rule shows only when the operator answers the dialog, as in the
        // next row.
        row("check: no seek, last authoriser operator", G::CheckAuthorisation, false, true, test::kOperatorId, A::Cancel, true, false);
        row("check: administrator himself", G::CheckAuthorisation, true, true, 0, A::AdminSelf, false, true, kOperator);
        row("check: other administrator", G::CheckAuthorisation, true, true, 0, A::AdminOther, true, true);
        row("check: supervisor, not elsewhere", G::CheckAuthorisation, true, false, 0, A::SupervisorOther, false, true, kNoAccess);
        row("check: cancel, elsewhere", G::CheckAuthorisation, true, true, 0, A::Cancel, false, true);
        // Seek and elsewhere are both on and the authoriser would cancel, yet the gate passes
        // unasked because byTwo is off. The next row differs in byTwo alone and is refused after a
        // dialog.
        row("check by two: not by two", G::CheckAuthorisationWhenByTwo, true, true, 0, A::Cancel, true, false);
        row("check by two: by two, cancel", G::CheckAuthorisationWhenByTwo, true, true, 0, A::Cancel, false, true, {}, true);
        row("check by two: by two, administrator", G::CheckAuthorisationWhenByTwo, true, true, 0, A::AdminOther, true, true, {}, true);
    }
    // Runs once per row. The gate is asked a single time, and everything after that line inspects
    // what the call left in the opener and in the message recorder.
    void matrix()
    {
        QFETCH(Gate, gate);
        QFETCH(bool, seek);
        QFETCH(bool, elsewhere);
        QFETCH(bool, byTwo);
        QFETCH(int, previous);
        QFETCH(Authoriser, who);
        QFETCH(bool, passes);
        QFETCH(bool, dialog);
        QFETCH(QString, message);
        // The gates only read (the branch's switches): the rows share one database.
        test::TestEnv env({reference::schemaModule()}, test::DbUse::SharedReadOnly);
        test::RecordingOpener opener(who);
        // Has to come before the gate call: the previous authoriser and the switches are inputs to
        // the verdict.
        setUp({seek, elsewhere, byTwo}, previous);
        QCOMPARE(passGate(gate), passes);
        // Compares a count, not a yes or no, so a gate that asked twice would fail as well.
        QCOMPARE(opener.dialogs, dialog ? 1 : 0);
        // An empty message column demands that no box appeared at all, whether the gate passed or
        // refused. On failure the texts that did appear are printed, joined by a bar.
        if (message.isEmpty()) {
            QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join('|')));
        } else {
            // Comparing the whole list requires exactly one message. A mismatch leaves the
            // function here, so first() below is never called on an empty list.
            QCOMPARE(env.messages().texts(), QStringList{message});
            const Message& m = env.messages().boxes.first();
            // A user whose ranking authorises nothing is told so, not warned.
            QCOMPARE(m.icon, message == kNoAccess ? MsgIcon::Information : MsgIcon::Warning);
            // The operator text has no branch of its own and falls through to the last title. A
            // fourth message constant would land there too unless it is given its own case.
            QCOMPARE(m.title, message == kNoAdmin    ? QStringLiteral("Authorisation")
                              : message == kNoAccess ? QStringLiteral("Quillomart Authorisation")
                                                     : QStringLiteral("Authorization Error"));
        }
    }

    // Each guarded command behind its gate: four situations tell the gates
    // apart, and the command must behave as its gate does in each of them.
    void commandsBehindTheirGates_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<Gate>("gate");
        QTest::addColumn<QString>("window");
        // Each entry holds the control name, its gate and the window it opens. The gate belongs to
        // the control, not to the window: frmReportsAll is behind Administrator from
        // mnuShop2Reports but ungated from menuPOSReps, and frmDayEndBanking is behind Supervisor
        // from menuBanking but ungated from mnuShiftReadings.
        const QList<std::tuple<const char*, Gate, const char*>> rows{
            {"menuChangePassword", Gate::None, "frmChangePassword"},
            {"mnuUserBranch", Gate::PlainAuthorisation, "frmUserBranch"},
            {"menuOpenDrawer", Gate::None, "frmOpenDrawerNoSale"},
            {"mnuMedicalAPayments", Gate::None, "frmAccPayments"},
            {"menuTillFloat", Gate::Authorisation, "frmTillFloat"},
            {"menuCashPickUp", Gate::Authorisation, "frmCashOut"},
            {"mnuTenderDenomination", Gate::None, "frmTenderDenominations"},
            {"mnuPromoMass", Gate::None, "frmSalesPromotions"},
            {"mnuLayByActivation", Gate::Unconditional, "frmLayByAccount"},
            {"mnuStartOfDay", Gate::Supervisor, "frmStartOfDay"},
            {"menuBanking", Gate::Supervisor, "frmDayEndBanking"},
            {"mnuZread", Gate::Supervisor, "frmZRead"},
            {"mnuXread", Gate::PlainAuthorisation, "frmDayEnd"},
            {"mnuPrintZread", Gate::Unconditional, "frmZreadReprint"},
            {"mnuShiftReadings", Gate::None, "frmDayEndBanking"},
            {"mnuShiftEnd", Gate::None, "frmZRead"},
            {"mnuTenderExchange", Gate::PlainAuthorisation, "frmTenderExchange"},
            {"menuQuation", Gate::Authorisation, "frmQuotationMain"},
            {"mnuManuCustomerOrders", Gate::None, "frmMNUOrderMain"},
            {"mnuBackup", Gate::Administrator, "frmBackUp"},
            {"mnuShopSection", Gate::None, "frmShopSection"},
            {"cmdDepartment", Gate::None, "frmDepartments"},
            {"menuSuppliers", Gate::None, "frmSupplier"},
            {"mnuMergeSuppliers", Gate::AdministratorOperatorRule, "frmSupplierMerge"},
            {"mnuPricingStructure", Gate::AdministratorOperatorRule, "frmPricingStructure"},
            {"mnuDeptExhangeRates", Gate::PlainAuthorisation, "frmForexEchangeRates"},
            {"menuProducts", Gate::Authorisation, "frmProducts"},
            {"mnuMergeProducts", Gate::Authorisation, "frmProductMerge"},
            {"cmdReturnSkt", Gate::CheckAuthorisation, "frmPurchaseReturn"},
            {"menuIBTReturn", Gate::CheckAuthorisation, "frmIBTReturn"},
            {"mnuIBTSetOff", Gate::CheckAuthorisation, "frmIbtSetOff"},
            {"mnuManufacture", Gate::Authorisation, "frmManufactureMain"},
            {"menuStockView", Gate::None, "frmStockView"},
            {"mnuFindRemoteStocks", Gate::None, "frmStockEnquiryOtherBranch"},
            {"menuPrintLabels", Gate::None, "frmLabels"},
            {"menuBreakages", Gate::Authorisation, "frmBreakages"},
            {"mnuExpireProducts", Gate::Authorisation, "frmExpireProducts"},
            {"mnuStockExitConfirmation", Gate::Unconditional, "frmStockMoveConfirmation"},
            {"menuCostChange", Gate::CheckAuthorisation, "frmCostPriceChange"},
            {"cmdGlobalPchange", Gate::Authorisation, "frmMassPriceChange"},
            {"menuMassCostPriceChange", Gate::Authorisation, "frmMassCostChange"},
            {"mnuCycleCount", Gate::Authorisation, "frmCycleCountCapture"},
            {"mnuAuthorizeCycleCount", Gate::Unconditional, "frmCycleCountConfirm"},
            {"menuVATCodes", Gate::Administrator, "frmVATCodes"},
            {"cmdUserAccounts", Gate::Administrator, "frmUserAccounts"},
            {"cmdUserGroups", Gate::Administrator, "frmUserGroups"},
            {"cmdPermissions", Gate::Administrator, "frmUserPermissions"},
            {"mnuFiscalUser", Gate::Administrator, "frmUserFiscal"},
            {"menuAddEditBranch", Gate::Administrator, "frmAddBranch"},
            {"menuAddTType", Gate::Administrator, "frmTranType"},
            {"menuImpExpFiles", Gate::None, "frmCopyFiles"},
            {"menuCreateFile", Gate::None, "frmFileCreation"},
            {"menuProcessFile", Gate::None, "frmFileDownLoad"},
            {"menuUploadDataSettings", Gate::Administrator, "frmUploadDataSettings"},
            {"menuResetUploadDate", Gate::Administrator, "frmResetUploadDate"},
            {"menuSystemSetup", Gate::Administrator, "frmSystemSetup"},
            {"mnuSystemConsole", Gate::Administrator, "frmQueryConsole"},
            {"cmdModules", Gate::Administrator, "frmModules"},
            {"menuSetControlVar", Gate::Administrator, "frmControlVariables"},
            {"menuCashDrawerLog", Gate::Administrator, "frmCashDrawerLog"},
            {"mnuConvert", Gate::Administrator, "frmConvertVersion4"},
            {"cmdToolSales", Gate::None, "frmSales"},
            {"cmdToolReceiveStock", Gate::CheckAuthorisationWhenByTwo, "frmReceive"},
            {"cmdToolProducts", Gate::Authorisation, "frmProducts"},
            {"mnuShop2Reports", Gate::Administrator, "frmReportsAll"},
            {"menuPOSReps", Gate::None, "frmReportsAll"},
            {"menuTradingCharts", Gate::None, "frmCharts"},
            {"mnuAccTypes", Gate::None, "frmAccAccountTypes"},
            {"mnuAccounts", Gate::None, "frmAccAccountNames"},
            {"mnuAutoJnlSetup", Gate::None, "frmAccJournalSetup"},
            {"mnuAutoJournalSetup", Gate::None, "frmAccJournalSetUpTenders"},
            {"mnuJournals", Gate::None, "frmAccJournals"},
            {"mnuBusinessExpenses", Gate::AdministratorSilent, "frmExpenses"},
            {"mnuGLReports", Gate::None, "frmAccGLAccounts"},
            {"mnuAgeing", Gate::None, "frmAccAgeing"},
            {"mnuExportData", Gate::Authorisation, "frmExportLinkedAccountTrans"},
            {"mnuAccountClasses", Gate::Administrator, "frmAccountClasses"},
            {"menuAccounts", Gate::None, "frmDebtorAccount"},
            {"menuDebtorManagement", Gate::None, "frmDebtorManagement"},
            {"menuDebtorJournal", Gate::None, "frmDebtorJournals"},
            {"mnuDebtorPayments", Gate::None, "frmDebtorPayments"},
            {"mnuInterestCharge", Gate::PlainAuthorisation, "frmInterest"},
            {"mnuDebtorDiscounts", Gate::PlainAuthorisation, "frmDebtorDiscount"},
            {"cmdExportTranToAcc", Gate::Authorisation, "frmExportLinkedAccountTrans"},
            {"menuOpeningBalances", Gate::PlainAuthorisation, "frmDebtorOpeningBals"},
            {"mnuMonthEndPrepare", Gate::None, "frmMonthEndPrepare"},
            {"mnuSMSBalance", Gate::PlainAuthorisation, "frmSMS"},
            {"menuEmailStatements", Gate::None, "frmEmailing"},
            {"mnuReverseBalances", Gate::None, "frmDebtorsBalReverse"},
            {"menuCreditorManagement", Gate::None, "frmCreditorManagement"},
            {"mnuCreditorJournals", Gate::None, "frmCreditorJournals"},
            {"mnuCreditorPayments", Gate::None, "frmCreditorPay"},
            {"menuAboutQuillomart", Gate::None, "frmAbout"},
        };
        // The control name doubles as the row tag, so a failing command is named in the output and
        // can be run alone.
        for (const auto& [c, gate, w] : rows) QTest::newRow(c) << QString::fromLatin1(c) << gate << QString::fromLatin1(w);
    }
    // For each situation the gate is first asked directly and its verdict, dialog count and
    // messages are kept; the command is then run from the same starting state and must produce the
    // same three. No outcome is written down here, so a changed gate rule is caught by matrix(),
    // while a command wired to a gate that behaves differently is caught here.
    void commandsBehindTheirGates()
    {
        QFETCH(QString, control);
        QFETCH(Gate, gate);
        QFETCH(QString, window);
        struct Situation {
            Settings settings;
            int previous;
            Authoriser who;
        };
        // Taking matrix() as a guide: the first situation parts gates that always ask from those
        // that follow seek. The second brings out the operator rule: PlainAuthorisation passes,
        // Authorisation does not. The third is passed by Supervisor but refused by the
        // authorisation gates. The fourth refuses Authorisation without a dialog while
        // CheckAuthorisation passes.
        const QList<Situation> situations{
            {{false, false, false}, 0, Authoriser::Cancel},
            {{true, true, false}, 0, Authoriser::AdminSelf},
            {{true, false, false}, 0, Authoriser::SupervisorOther},
            {{false, true, false}, test::kOperatorId, Authoriser::Cancel},
        };
        // One environment serves all four situations, so recorded messages pile up unless cleared,
        // which is why the loop empties them after the direct gate call and again at its end.
        test::TestEnv env({reference::schemaModule()}, test::DbUse::SharedReadOnly);
        test::ControlsScope controls;
        for (int i = 0; i < situations.size(); ++i) {
            const Situation& s = situations.at(i);
            // What the gate itself does in this situation.
            bool expectOpen;
            int expectDialogs;
            QStringList expectTexts;
            {
                // Lives only in this inner block, so it is gone before the command's own opener is
                // created and the two dialog counts stay separate.
                test::RecordingOpener opener(s.who);
                setUp(s.settings, s.previous);
                expectOpen = passGate(gate);
                expectDialogs = opener.dialogs;
                expectTexts = env.messages().texts();
                env.messages().clear();
            }
            test::RecordingOpener opener(s.who);
            // Repeated because the direct gate call may have left another authoriser named in the
            // session. In the fourth situation the previous authoriser alone decides whether
            // Authorisation passes.
            setUp(s.settings, s.previous);
            MenuServices services;
            // Answers no, so that a stocktake cannot be the reason a command keeps its window
            // shut.
            services.isStocktakeRunning = [] { return false; };
            MenuCommands commands(services);
            // Checked before the run, because in a situation where the gate refuses, a mistyped
            // control name would look just like a refusal: no window opened.
            QVERIFY(commands.has(control));
            commands.run(control);
            const QString where = QStringLiteral("%1, situation %2").arg(control).arg(i + 1);
            // Looks for the expected window among those opened instead of comparing the whole
            // list, so further windows do not fail the row. Equality with expectOpen works both
            // ways: the window must also stay shut when the gate refuses.
            QVERIFY2(opener.opened.contains(window) == expectOpen, qPrintable(where + ": " + opener.opened.join(',')));
            QVERIFY2(opener.dialogs == expectDialogs, qPrintable(where));
            // Report commands may add a missing-catalogue warning after the gate.
            QStringList texts = env.messages().texts();
            // Taken out of the command's texts only; the gate's own list stays as recorded, so the
            // comparison below still covers every other message and its order.
            texts.removeAll(QStringLiteral("Failed to load Report Names"));
            QVERIFY2(texts == expectTexts, qPrintable(where + ": " + texts.join('|')));
            env.messages().clear();
        }
    }

    // Shows that an installed function decides the CheckAuthorisation gate by itself: its verdict
    // is passed on in both directions and no dialog is opened.
    void securityCheckCanBeReplaced()
    {
        test::TestEnv env;
        test::RecordingOpener opener(Authoriser::Cancel);
        int calls = 0;
        // Returns true on the first call and false from the second on, so the two checks below
        // would also notice a gate that remembered the earlier verdict.
        setCheckAuthorisation([&] { return ++calls == 1; });
        QVERIFY(passGate(Gate::CheckAuthorisation));
        QVERIFY(!passGate(Gate::CheckAuthorisation));
        // The installed function holds a reference to the local calls, so it must be removed
        // before this slot returns.
        setCheckAuthorisation({});
        QCOMPARE(calls, 2);
        QCOMPARE(opener.dialogs, 0);
    }

    // A gate that lets a command go ahead hands back who authorised it: the
    // one who answered the dialog for it, nothing of an earlier answer; where
    // the branch does not seek authorisation nobody is asked and the last
    // authoriser of the session stands.
    void authorisationNamesWhoGaveIt_data()
    {
        QTest::addColumn<Gate>("gate");
        QTest::addColumn<bool>("seek");
        QTest::addColumn<Authoriser>("who");
        QTest::addColumn<int>("by");  // -1: refused
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("supervisor");
        // Must equal the authoriser handed to setUp in the test body. It differs from 7 and 8, the
        // ids expected when someone else answers, so a result taken from the earlier answer shows
        // up at once.
        const int last = 11;  // the authoriser an earlier dialog named
        QTest::newRow("authorisation: other administrator") << Gate::Authorisation << true << Authoriser::AdminOther << 7 << true << false;
        QTest::newRow("authorisation: not sought") << Gate::Authorisation << false << Authoriser::Cancel << last << false << false;
        QTest::newRow("plain: administrator himself") << Gate::PlainAuthorisation << true << Authoriser::AdminSelf << test::kOperatorId << true << false;
        QTest::newRow("supervisor: supervisor") << Gate::Supervisor << true << Authoriser::SupervisorOther << 8 << true << true;
        // Nobody is asked, so authoriser 11 stands and the supervisor flag is expected to be set.
        // The Authorisation row that is not sought starts from the same authoriser and group but
        // expects the flag clear, so the flag depends on the gate as well.
        QTest::newRow("supervisor: not sought") << Gate::Supervisor << false << Authoriser::Cancel << last << false << true;
        // Authoriser 11 is still named in the session, but a cancelled dialog must not fall back
        // on that name. In refused rows the asked and supervisor columns are placeholders, since
        // the test returns before reading them.
        QTest::newRow("supervisor: cancel after an earlier authoriser") << Gate::Supervisor << true << Authoriser::Cancel << -1 << true << false;
        QTest::newRow("administrator: other administrator") << Gate::Administrator << true << Authoriser::AdminOther << 7 << true << false;
        QTest::newRow("administrator: close box, stale rights") << Gate::Administrator << true << Authoriser::CloseBox << -1 << true << false;
        QTest::newRow("check: other administrator") << Gate::CheckAuthorisation << true << Authoriser::AdminOther << 7 << true << false;
        QTest::newRow("check: not sought") << Gate::CheckAuthorisation << false << Authoriser::Cancel << last << false << false;
    }
    void authorisationNamesWhoGaveIt()
    {
        QFETCH(Gate, gate);
        QFETCH(bool, seek);
        QFETCH(Authoriser, who);
        QFETCH(int, by);
        QFETCH(bool, asked);
        QFETCH(bool, supervisor);
        test::TestEnv env({}, test::DbUse::SharedReadOnly);
        test::RecordingOpener opener(who);
        // Elsewhere stays off, so the operator rule is out of play and the operator may authorise
        // himself, as the plain row expects.
        setUp({seek, false, false}, 11, 1);
        const QDateTime given(QDate(2026, 3, 2), QTime(10, 15));
        Clock::setFixed(given);
        // Releases the clock on every way out, including the early return for refused rows and a
        // failed check. A clock left fixed would reach the tests that run afterwards.
        const auto back = qScopeGuard([] { Clock::setFixed({}); });
        const std::optional<Authorisation> a = authorise(gate);
        // A refusal is an empty optional, so these rows end here and the fields below are read
        // only when there is a value.
        if (by < 0) {
            QVERIFY(!a);
            return;
        }
        QVERIFY(a);
        QCOMPARE(a->by, by);
        QCOMPARE(a->asked, asked);
        QCOMPARE(a->supervisor, supervisor);
        // Exact equality is possible only because the clock was fixed before authorise was called.
        QCOMPARE(a->at, given);
    }

    // Later subsystems ask the operator's class through the seam: the lowest
    // class until security installs its reader.
    void operatorClassThroughTheSeam()
    {
        QCOMPARE(operatorClass(), 3);
        setOperatorClass([] { return 1; });
        QCOMPARE(operatorClass(), 1);
        setOperatorClass({});
        QCOMPARE(operatorClass(), 3);
    }
};

}  // namespace tst_gates

// The class is qualified because it lives in its own namespace. As it uses Q_OBJECT inside a
// source file, the generated tst_gates.moc has to be included below, after the full class
// definition.
QM_TEST_GUILESS_MAIN(tst_gates::TstGates)
#include "tst_gates.moc"
