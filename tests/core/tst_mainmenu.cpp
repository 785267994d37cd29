// The main window's menus and toolbar built on a plain main window: every
// control with its caption, shortcut and start state; commands run through
// the real actions and buttons; the registry-backed window controls; the
// branch switch window, the about box, help and keystrokes.
#include "core/apperror.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "core/ui/frmabout.h"
#include "core/ui/frmprogress.h"
#include "core/ui/frmuserbranch.h"
#include "core/ui/keys.h"
#include "core/ui/mainmenu.h"
#include "core/ui/registrycontrols.h"
#include "core/ui/windowregistry.h"
#include "menutesting.h"
#include "platform/helpviewer.h"
#include "testsupport.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_mainmenu {

using namespace qm;
using test::Authoriser;

// Kind|control|caption (tooltip for buttons)|submenu or top menu|shortcut|start state
const char* const kDesign =
    "ToolButton|cmdToolSales|P.O.S|||\n"
    "ToolButton|cmdToolReceiveStock|Receive Stock|||\n"
    "ToolButton|cmdToolProducts|Products|||\n"
    "ToolButton|cmdToolClose|Exit|||\n"
    "TopMenu|ctrlFile|&File|||\n"
    "Command|menuPrinterSetup|&Printer Setup|ctrlFile||\n"
    "Command|menuLogOff|&LogOff|ctrlFile|Ctrl+L|\n"
    "Command|menuChangePassword|&Change Password|ctrlFile||\n"
    "Command|mnuUserBranch|&User Inter-Branch Change|ctrlFile||hidden disabled\n"
    "Separator|sepExit|-|ctrlFile||\n"
    "Command|cmdExit|E&xit|ctrlFile|Ctrl+X|\n"
    "TopMenu|ctrlPOS|&P.O.S|||\n"
    "Command|cmdSales|&POS|ctrlPOS||\n"
    "Command|menuOpenDrawer|&Open Cash Drawer|ctrlPOS||\n"
    "Command|menuLockTill|&Lock Till|ctrlPOS||\n"
    "Command|mnuMedicalAPayments|Med Aid Payments Reconciliation|ctrlPOS||\n"
    "Separator|TILLCONTRL|-|ctrlPOS||\n"
    "Submenu|mnuTillSupervisor|&Till Supervisor|ctrlPOS||\n"
    "Command|menuTillFloat|&Till Float|mnuTillSupervisor||\n"
    "Command|menuCashPickUp|&Cash Pick Up|mnuTillSupervisor||\n"
    "Command|mnuTenderDenomination|Tender &Denomination|mnuTillSupervisor||hidden\n"
    "Command|mnuPromoMass|Promo Price Mass|mnuTillSupervisor||\n"
    "Nothing|mnuPromoByCode|Promo Price (By Line Code)|mnuTillSupervisor||\n"
    "Command|mnuLayByActivation|Lay-by Activation|mnuTillSupervisor||hidden\n"
    "Separator|mnuXrdDiv|-|mnuTillSupervisor||\n"
    "Command|mnuStartOfDay|&Start Of Day|mnuTillSupervisor||\n"
    "Command|menuBanking|Till C&ash-Up|mnuTillSupervisor||\n"
    "Command|mnuZread|&Z-Read (End Of Day)|mnuTillSupervisor||\n"
    "Separator|mnuShiftSep|-|mnuTillSupervisor||\n"
    "Command|mnuXread|X-Read|mnuTillSupervisor||hidden\n"
    "Command|mnuPrintZread|&Print Z-read|mnuTillSupervisor||\n"
    "Command|mnuShiftReadings|Shift Readings|mnuTillSupervisor||hidden\n"
    "Command|mnuShiftEnd|Shift End|mnuTillSupervisor||hidden disabled\n"
    "Separator|SepZread|-|mnuTillSupervisor||\n"
    "Command|mnuTenderExchange|Tender Exchange Rates|mnuTillSupervisor||\n"
    "Separator|Dummy|-|ctrlPOS||\n"
    "Command|menuQuation|&Quotation|ctrlPOS||\n"
    "Separator|sepManufc|-|ctrlPOS||\n"
    "Submenu|mnuManufacturing|Manufacturing|ctrlPOS||\n"
    "Command|mnuManuCustomerOrders|Customer Orders|mnuManufacturing||\n"
    "Separator|sepUtils|-|ctrlPOS||\n"
    "Submenu|mnuUtilities|&Utilities|ctrlPOS||\n"
    "Command|mnuBackup|&Backup|mnuUtilities||\n"
    "TopMenu|ctrlInventory|&Inventory|||\n"
    "Submenu|ctrlDepartment|&Departments|ctrlInventory||\n"
    "Command|mnuShopSection|&Shop Sections|ctrlDepartment||\n"
    "Command|cmdDepartment|&Departments|ctrlDepartment||\n"
    "Separator|sepSuppliers|-|ctrlInventory||\n"
    "Command|menuSuppliers|&Suppliers|ctrlInventory||\n"
    "Command|mnuMergeSuppliers|Merge Suppliers|ctrlInventory||\n"
    "Separator|sepProd|-|ctrlInventory||\n"
    "Command|mnuPricingStructure|Pricing S&tructure|ctrlInventory||\n"
    "Command|mnuDeptExhangeRates|Dept Exchange Rate|ctrlInventory||\n"
    "Command|menuProducts|&Products|ctrlInventory||\n"
    "Command|mnuMergeProducts|&Merge Products|ctrlInventory||\n"
    "Separator|toview|-|ctrlInventory||\n"
    "Submenu|Stocks|Stocks|ctrlInventory||\n"
    "Command|cmdReceive|&Receive Stock|Stocks||\n"
    "Command|cmdReturnSkt|Return &Stock|Stocks||\n"
    "Submenu|ctrlIBT|&I.B.T|ctrlInventory||\n"
    "Command|menuIBTReceipt|IBT &Receipt|ctrlIBT||\n"
    "Command|menuIBTReturn|IBT &Despatch|ctrlIBT||\n"
    "Separator|mnuIbtSep|-|ctrlIBT||\n"
    "Command|mnuIBTSetOff|IBT Setoff|ctrlIBT||\n"
    "Command|mnuManufacture|Manufacture|ctrlInventory||\n"
    "Command|menuStockView|&View Stock Items|ctrlInventory||\n"
    "Command|mnuFindRemoteStocks|Find Remote Stocks|ctrlInventory||\n"
    "Separator|toviewend|-|ctrlInventory||\n"
    "Command|menuPrintLabels|Print &Labels|ctrlInventory||\n"
    "Separator|dummy3|-|ctrlInventory||\n"
    "Command|menuBreakages|Breakages|ctrlInventory||\n"
    "Command|mnuExpireProducts|Expire Products|ctrlInventory||\n"
    "Separator|SepConfirm|-|ctrlInventory||\n"
    "Command|mnuStockExitConfirmation|Confirm Stock Exits|ctrlInventory||\n"
    "Separator|dUMMY2|-|ctrlInventory||\n"
    "Submenu|ctrlPricechange|Price &Change|ctrlInventory||\n"
    "Command|menuCostChange|&Price Change (By Line Code)|ctrlPricechange||\n"
    "Separator|sepPChange|-|ctrlPricechange||\n"
    "Command|cmdGlobalPchange|&Mass Selling Price Change|ctrlPricechange||\n"
    "Command|menuMassCostPriceChange|Mass &Cost Price Change|ctrlPricechange||\n"
    "TopMenu|ctrlReports|&Reports|||\n"
    "Command|menuPOSReps|&POS Reports|ctrlReports||\n"
    "Command|mnuShop2Reports|Shop T&wo Reports|ctrlReports||\n"
    "Command|mnuPosOperations|POS Operations Reports|ctrlReports||\n"
    "Separator|sepStkReps|-|ctrlReports||\n"
    "Command|menuDebtorReps|&Debtors Reports|ctrlReports||\n"
    "Command|menuCreditorReps|&Creditors Reports|ctrlReports||\n"
    "Separator|cmdDebtors|-|ctrlReports||\n"
    "Command|mnuProductHistory|Product History|ctrlReports||\n"
    "Command|menuStockingReps|&Stocking Reports|ctrlReports||\n"
    "Command|menuStockTakeReps|Stocktake Reports|ctrlReports||\n"
    "Separator|sepTradCharts|-|ctrlReports||\n"
    "Command|menuTradingCharts|Trading Charts|ctrlReports||\n"
    "Command|mnuSysLogs|System Logs|ctrlReports||\n"
    "TopMenu|ctrlStockTake|&Stocktake|||\n"
    "Command|cmdStkPrepare|&Prepare For Stocktake|ctrlStockTake||\n"
    "Command|cmdStkCapture|&Stocktake Capture|ctrlStockTake||\n"
    "Command|mnuStocktakeClose|&Close Stocktake|ctrlStockTake||\n"
    "Separator|sepCycleCount|-|ctrlStockTake||\n"
    "Command|mnuCycleCount|C&ycle Count|ctrlStockTake||\n"
    "Command|mnuAuthorizeCycleCount|&Authorize Cycle Count|ctrlStockTake||\n"
    "TopMenu|ctrlAdmin|&Administration|||\n"
    "Command|menuVATCodes|&V.A.T Codes|ctrlAdmin||\n"
    "Submenu|ctrlUsers|&Users|ctrlAdmin||\n"
    "Command|cmdUserAccounts|&User Accounts|ctrlUsers||\n"
    "Command|cmdUserGroups|User &Groups|ctrlUsers||\n"
    "Command|cmdPermissions|&Permissions|ctrlUsers||\n"
    "Separator|sepFiscalUser|-|ctrlUsers||\n"
    "Command|mnuFiscalUser|&Fiscal User|ctrlUsers||\n"
    "Command|menuAddEditBranch|&Branches|ctrlAdmin||\n"
    "Command|menuAddTType|&Transaction Types|ctrlAdmin||\n"
    "Submenu|menuDownUp|Up&load / Download|ctrlAdmin||\n"
    "Command|menuImpExpFiles|&Import /Export Files|menuDownUp||\n"
    "Command|menuCreateFile|&Create File|menuDownUp||\n"
    "Command|menuProcessFile|&Process File|menuDownUp||\n"
    "Separator|DummyAdmin|-|menuDownUp||\n"
    "Command|menuUploadDataSettings|Upload Data &Settings|menuDownUp||\n"
    "Command|menuResetUploadDate|&Reset Upload Date|menuDownUp||\n"
    "Separator|Partitioning|-|ctrlAdmin||\n"
    "Command|menuSystemSetup|&System Setup|ctrlAdmin||\n"
    "Command|mnuSystemConsole|System &Console|ctrlAdmin||\n"
    "Command|cmdModules|&Modules|ctrlAdmin||\n"
    "Command|menuSetControlVar|Set Control Variables|ctrlAdmin||\n"
    "Command|menuReindexDB|Reindex DB|ctrlAdmin||\n"
    "Separator|SYSSETT|-|ctrlAdmin||\n"
    "Command|menuCashDrawerLog|Cash &Drawer Log|ctrlAdmin||\n"
    "Command|mnuConvert|Convert To Version 5|ctrlAdmin||\n"
    "TopMenu|ctlLedgers|&Ledgers|||\n"
    "Submenu|mnuAccountsSetup|Accounts &Setup|ctlLedgers||hidden\n"
    "Command|mnuAccTypes|Account &Types|mnuAccountsSetup||\n"
    "Command|mnuAccounts|&Accounts|mnuAccountsSetup||\n"
    "Separator|SepAcc|-|mnuAccountsSetup||\n"
    "Command|mnuAutoJnlSetup|Auto &Journal Setup|mnuAccountsSetup||\n"
    "Command|mnuAutoJournalSetup|Auto Tender Journal Setup|mnuAccountsSetup||\n"
    "Separator|SepGL|-|ctlLedgers||\n"
    "Submenu|mnuGeneralLedger|&General Ledger|ctlLedgers||\n"
    "Command|mnuJournals|&Journals|mnuGeneralLedger||hidden disabled\n"
    "Command|mnuBusinessExpenses|&Business Expenses|mnuGeneralLedger||hidden\n"
    "Command|mnuProfitAndLoss|&Profit Loss|mnuGeneralLedger||\n"
    "Command|mnuGLReports|&Reports|mnuGeneralLedger||hidden\n"
    "Command|mnuAgeing|&Ageing|mnuGeneralLedger||hidden\n"
    "Command|mnuExportData|&Export Data|mnuGeneralLedger||hidden\n"
    "Submenu|mnuCashBook|Cashbook|ctlLedgers||hidden\n"
    "Command|mnuCashTransactions|&Transactions|mnuCashBook||\n"
    "Command|mnuCashBookReports|&Reports|mnuCashBook||\n"
    "Separator|SepDebtors|-|ctlLedgers||\n"
    "Submenu|ctrlDebtors|&Debtors|ctlLedgers||\n"
    "Command|mnuAccountClasses|Account &Classes|ctrlDebtors||\n"
    "Command|menuAccounts|&Account Info|ctrlDebtors||\n"
    "Separator|sepDebtAcc|-|ctrlDebtors||\n"
    "Command|menuDebtorManagement|&Debtor Management|ctrlDebtors||\n"
    "Command|menuDebtorJournal|Debtor &Journals|ctrlDebtors||\n"
    "Command|mnuDebtorPayments|Debtor Payments|ctrlDebtors||\n"
    "Command|mnuInterestCharge|Interest Charge|ctrlDebtors||hidden disabled\n"
    "Command|mnuDebtorDiscounts|Debtor Discounts|ctrlDebtors||hidden disabled\n"
    "Command|cmdExportTranToAcc|&Export Trans To Acc|ctrlDebtors||\n"
    "Separator|menuSeperator5|-|ctrlDebtors||\n"
    "Command|menuOpeningBalances|&Year-End Run|ctrlDebtors||\n"
    "Command|mnuMonthEndPrepare|Prepare Period-End Run|ctrlDebtors||hidden disabled\n"
    "Separator|SepEmail|-|ctrlDebtors||\n"
    "Command|mnuSMSBalance|SMS Acc Balance|ctrlDebtors||\n"
    "Command|menuEmailStatements|E&mail Statements|ctrlDebtors||hidden disabled\n"
    "Separator|ReverseSep|-|ctrlDebtors||hidden\n"
    "Command|mnuReverseBalances|&Reverse Balances|ctrlDebtors||hidden disabled\n"
    "Submenu|ctrlCreditors|&Creditors|ctlLedgers||\n"
    "Command|menuCreditorManagement|Creditor &Management|ctrlCreditors||\n"
    "Command|mnuCreditorJournals|Creditor &Journals|ctrlCreditors||\n"
    "Command|mnuCreditorPayments|Creditor Payments|ctrlCreditors||\n"
    "TopMenu|menuHelp|&Help|||\n"
    "Command|menuQuillomartHelp|&Quillomart Help|menuHelp|F1|\n"
    "Command|menuAboutQuillomart|&About Quillomart |menuHelp||\n"
    ;

// Opens windows through the real registry, but plays the authorisation dialog.
class RegistryWithDialog {
public:
    // The three openers capture this, so the object must stay alive for as long as commands can
    // open windows. Tests keep it as a local declared before the main window and let its
    // destructor undo the set-up.
    explicit RegistryWithDialog(Authoriser who) : authoriser(who)
    {
        // The name is noted before the registry is asked to show the window, so an entry in opened
        // means that a command got as far as opening, whatever the window then does.
        setWindowOpener([this](const QString& name, WindowMode mode) {
            opened << name;
            WindowRegistry::instance().show(name, mode);
        });
        // The authorisation dialog is played; other windows opened for their
        // result are only shown.
        setWindowResultOpener([this](const QString& name, const InputHandOver&, const ResultHandBack& handBack) {
            // An authorisation request is answered on the spot from the authoriser field and is
            // not added to opened. Tests can therefore compare opened with the business windows
            // alone.
            if (name == kAuthoriseWindow.name()) test::playAuthorisation(authoriser, handBack);
            else showWindow(name, WindowMode::Modal);
        });
        // Typed openings go through the registry as the program's do.
        setWindowInputOpener([this](const QString& name, WindowMode mode, const InputHandOver& handOver) {
            // The input is handed over before the window is shown, so a window is already filled
            // when it first appears. An empty handOver is allowed and then the window is simply
            // shown.
            opened << name;
            if (handOver) handOver(WindowRegistry::instance().window(name));
            WindowRegistry::instance().show(name, mode);
        });
        // From here on, code that reads or writes window controls by name reaches the real windows
        // held by the registry instead of a recording.
        installRegistryWindowControls();
    }
    // Leaves nothing open for the next test. The opener and the controls are unhooked first, then
    // every window is unloaded, and last the deferred deletions are carried out at once. Deletions
    // asked for with deleteLater otherwise wait for an event loop, and the windows could outlive
    // the objects they refer to.
    ~RegistryWithDialog()
    {
        setWindowOpener({});
        setWindowControls(nullptr);
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Who answers the authorisation dialog; it is read each time a dialog is asked for.
    Authoriser authoriser;
    // Names of the windows opened through the plain and the typed opener, oldest first, repeats
    // included.
    QStringList opened;
};

// Receives the addresses the program asks the desktop to open. QDesktopServices calls its handler
// by slot name, so this has to be a QObject with the meta-object macro and a real slot called
// open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were asked for.
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

// A stand-in for the main window that records its close.
class FakeMain : public QMainWindow {
public:
    // Counts close events, so a test can tell one close from none or two.
    int closes = 0;

protected:
    // Counts first and then passes the event to QMainWindow, so the window still closes in the
    // usual way.
    void closeEvent(QCloseEvent* e) override
    {
        ++closes;
        QMainWindow::closeEvent(e);
    }
};

// QtTest runs each private slot as one test, in the order declared, and a failed check leaves only
// that slot. The window registry is a single shared object, so a window factory registered in one
// slot is still there in the next unless it is replaced.
class TstMainMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Walks the design table row by row against a freshly built window. Each row checks one
    // control, and on the way the rows are collected by parent so that the display order can be
    // compared once all of them have been seen.
    void everyControlOnceAsDesigned()
    {
        QMainWindow w;
        MainMenu* menu = buildMainMenu(&w);
        // Every descendant of the window, taken once, so that each row can be counted against the
        // same list.
        const QList<QObject*> all = w.findChildren<QObject*>();
        // Top menus have an empty parent field and are gathered under the empty key.
        QHash<QString, QStringList> orderIn;  // parent -> its children in order
        QStringList toolbarOrder;
        int rows = 0;
        // The table ends with a line break, and SkipEmptyParts drops the empty piece after it.
        for (const QString& line : QString::fromLatin1(kDesign).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('|');
            // Here empty parts are kept, so a row has six fields even when the last are blank:
            // "Command|menuLogOff|&LogOff|ctrlFile|Ctrl+L|" has five bars and ends in an empty
            // state. A bar missing from a row stops the test before the fields are read by index.
            QCOMPARE(f.size(), 6);
            const QString kind = f[0], name = f[1], caption = f[2], parent = f[3], shortcut = f[4], state = f[5];
            ++rows;
            int found = 0;
            // The comparison ignores case because control names are looked up without regard to
            // case. Two controls that differ only in capitals would be taken for one another, and
            // they count as two here.
            for (QObject* o : all) found += o->objectName().compare(name, Qt::CaseInsensitive) == 0;
            QVERIFY2(found == 1, qPrintable(QStringLiteral("%1 found %2 times").arg(name).arg(found)));
            // findChild does match case, so the spelling in the table must be the exact object
            // name.
            QObject* control = w.findChild<QObject*>(name);
            QVERIFY2(control, qPrintable(name));
            QCOMPARE(menu->control(name.toUpper()), control);  // names match without regard to case
            if (kind == QLatin1String("ToolButton")) {
                auto* b = qobject_cast<QToolButton*>(control);
                QVERIFY2(b, qPrintable(name));
                QCOMPARE(b->toolTip(), caption);
                // The caption is given only as a tooltip, so a button may carry text only if its
                // style draws the icon alone.
                QVERIFY(b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly);
                QVERIFY(b->isEnabled());
                QCOMPARE(b->parentWidget()->objectName(), QStringLiteral("picTask"));
                toolbarOrder << name;
                // Buttons are widgets and not actions, so the checks below do not fit them and
                // they stay out of the menu order.
                continue;
            }
            auto* a = qobject_cast<QAction*>(control);
            QVERIFY2(a, qPrintable(name));
            // The state is searched for words, so "hidden disabled" answers to both and an empty
            // state to neither.
            QCOMPARE(a->isVisible(), !state.contains("hidden"));
            // A hidden action reads as disabled; its own state shows once it is shown.
            if (!a->isVisible()) {
                QVERIFY(!a->isEnabled());
                // Shown for a moment to read the action's own state. mnuTenderDenomination, marked
                // "hidden", must then be enabled, while mnuShiftEnd, marked "hidden disabled",
                // must stay disabled. It is hidden again so that the check after this block sees
                // the start state.
                a->setVisible(true);
                QCOMPARE(a->isEnabled(), !state.contains("disabled"));
                a->setVisible(false);
            }
            QCOMPARE(a->isEnabled(), !state.contains("disabled") && !state.contains("hidden"));
            // An empty field gives an empty key sequence, so a row without a shortcut also proves
            // that the action has none.
            QCOMPARE(a->shortcut(), QKeySequence(shortcut));
            QCOMPARE(a->isSeparator(), kind == QLatin1String("Separator"));
            if (kind != QLatin1String("Separator")) QCOMPARE(a->text(), caption);
            else QCOMPARE(caption, QStringLiteral("-"));
            // Only the two menu kinds may own a menu. A command that had one would open it instead
            // of running.
            QCOMPARE(a->menu() != nullptr, kind == QLatin1String("TopMenu") || kind == QLatin1String("Submenu"));
            // Separators are included, since their place is part of the order too. The rows must
            // therefore stand in the table in display order.
            orderIn[parent] << name;
        }
        // The loop checks only the rows it is given, so a row dropped from the table would go
        // unnoticed without this count.
        QCOMPARE(rows, 171);
        // Display order: the top menus on the bar, each menu's items in turn.
        auto names = [](const QList<QAction*>& actions) {
            QStringList n;
            for (QAction* a : actions) n << a->objectName();
            return n;
        };
        // A null QString compares equal to an empty one, so this fetches the rows whose parent
        // field is blank, which are the top menus.
        QCOMPARE(names(w.menuBar()->actions()), orderIn.value(QString()));
        for (auto it = orderIn.constBegin(); it != orderIn.constEnd(); ++it) {
            // The menu bar has no action of its own and was compared just above.
            if (it.key().isEmpty()) continue;
            QAction* holder = w.findChild<QAction*>(it.key());
            // Every name used as a parent must be an action that owns a menu; otherwise its rows
            // would have nowhere to be shown.
            QVERIFY2(holder && holder->menu(), qPrintable(it.key()));
            QCOMPARE(names(holder->menu()->actions()), it.value());
        }
        QStringList buttons;
        // A toolbar keeps its widgets behind actions. The order is read from the actions, and each
        // is turned back into its button to get the name.
        for (QAction* a : w.findChild<QToolBar*>("picTask")->actions())
            if (QWidget* b = w.findChild<QToolBar*>("picTask")->widgetForAction(a)) buttons << b->objectName();
        QCOMPARE(buttons, toolbarOrder);
        // The order is also written out here, so a change made to both the toolbar and the table
        // still has to be confirmed.
        QCOMPARE(toolbarOrder, (QStringList{"cmdToolSales", "cmdToolReceiveStock", "cmdToolProducts", "cmdToolClose"}));
    }

    // Within the menu bar and within each menu, an Alt letter opens one
    // thing only (hidden items included: a permission may show them).
    void oneMeaningPerAltLetter()
    {
        // Collects every clash before it fails, so one run names all the captions that need
        // another letter.
        QMainWindow w;
        buildMainMenu(&w);
        // Groups the captions of one menu by the key Qt derives from the ampersand, such as Alt+X
        // for "E&xit", and returns a line for each key that has more than one caption.
        auto duplicates = [](const QList<QAction*>& actions) {
            QHash<QString, QStringList> byKey;
            for (QAction* a : actions) {
                // Separators cannot be chosen with a letter.
                if (a->isSeparator()) continue;
                const QString key = QKeySequence::mnemonic(a->text()).toString();
                // A caption without an ampersand, such as "Stocks", gives an empty key and takes
                // no part. The ampersand is removed from the stored caption only to make the
                // failure message readable.
                if (!key.isEmpty()) byKey[key] << QString(a->text()).remove('&');
            }
            QStringList out;
            for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
                if (it.value().size() > 1) out << it.key() + ": " + it.value().join(", ");
            return out;
        };
        // The bar is checked as a group of its own. A letter may be used again in another menu,
        // because only one menu is open to the keyboard at a time.
        QStringList found = duplicates(w.menuBar()->actions());
        const auto menus = w.findChildren<QMenu*>();
        // With no menus found, the loop below would check nothing and the test would pass.
        QVERIFY(menus.size() > 10);
        for (QMenu* m : menus) found << duplicates(m->actions());
        // Comparing the joined text with an empty one makes a failure print every clash, where a
        // check on the count would print a number.
        QCOMPARE(found.join('\n'), QString());
    }

    // Runs the same command under two authorisers, first one who is turned down and then one who
    // is accepted. After that it tries a command the accepted person still may not authorise, and
    // last one that starts hidden and disabled.
    void gatedCommandThroughItsAction()
    {
        test::TestEnv env;
        // The logged-in operator and both settings are in place before any command runs, since the
        // outcome depends on who is logged in as well as on who authorises.
        test::editSession([&](Session& edited) { edited.user.id = test::kOperatorId; });
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        test::setBranchSetting(&BranchSettings::authoriseElsewhere, true);
        QMainWindow w;
        buildMainMenu(&w);
        QAction* vat = w.findChild<QAction*>("menuVATCodes");
        QVERIFY(vat);
        {
            // Each opener lives in its own block. The first must be destroyed, which unhooks it
            // and unloads its windows, before the second installs itself; the other way round, the
            // first one's destructor would take away the second one's opener.
            RegistryWithDialog opener(Authoriser::SupervisorOther);
            vat->trigger();
            // A refusal has to show in three ways: no opening asked for, no window loaded, and
            // exactly one message.
            QVERIFY(opener.opened.isEmpty());
            QVERIFY(!WindowRegistry::instance().loaded("frmVATCodes"));
            QCOMPARE(env.messages().texts(), QStringList{"User account does not have administrative rights"});
        }
        {
            RegistryWithDialog opener(Authoriser::AdminSelf);
            vat->trigger();
            // An exact list and not a search, so a second window or a double opening would fail as
            // well.
            QCOMPARE(opener.opened, QStringList{"frmVATCodes"});
            QWidget* opened = WindowRegistry::instance().loaded("frmVATCodes");
            QVERIFY(opened);  // a placeholder until the window is built
            QVERIFY(opened->isVisible());
            // The operator rule: the same administrator may not authorise a merge.
            w.findChild<QAction*>("mnuMergeSuppliers")->trigger();
            QVERIFY(!opener.opened.contains("frmSupplierMerge"));
            // A window hidden at design time runs its command once granted.
            // The Z read's window, handed how it opens.
            struct ZRead : QWidget, ui::InputOf<ShiftOpening> {
                // The opening's contents are not looked at. The title is set only here, so finding
                // it later proves that the input was handed over and not just that the window was
                // shown.
                void takeInput(const ShiftOpening&) override { setWindowTitle(QStringLiteral("Shift End")); }
            };
            // Registered under the typed handle, yet found below by the name frmZRead.
            WindowRegistry::instance().registerWindow(kShiftEnd, [] { return new ZRead; });
            QAction* shiftEnd = w.findChild<QAction*>("mnuShiftEnd");
            // The action still has its start state, hidden and disabled, so triggering it must
            // open nothing.
            shiftEnd->trigger();
            QVERIFY(!opener.opened.contains("frmZRead"));
            // Both flags have to change, because the item starts hidden and disabled and showing
            // it does not enable it.
            shiftEnd->setEnabled(true);
            shiftEnd->setVisible(true);
            shiftEnd->trigger();
            QVERIFY(opener.opened.contains("frmZRead"));
            QCOMPARE(WindowRegistry::instance().loaded("frmZRead")->windowTitle(), QStringLiteral("Shift End"));
        }
    }

    // Clicks the real toolbar buttons and triggers the items the main window itself handles, then
    // counts what each reached. The authoriser cancels every dialog, so a command that needs
    // authorisation can be told from one that does not.
    void toolbarAndMainWindowHandlers()
    {
        test::TestEnv env;
        test::RecordingOpener opener(Authoriser::Cancel);
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        QMainWindow w;
        // One counter for each handler, so that a call to the wrong handler shows as well as a
        // missing one.
        int logOffs = 0, exits = 0, printers = 0;
        MainMenuHandlers h;
        h.logOff = [&] { ++logOffs; };
        h.exit = [&] { ++exits; };
        h.printerSetup = [&] { ++printers; };
        // A stocktake is reported as running, which gives a warning every reason to appear.
        // Without this, the check further down that no box was shown would prove nothing.
        h.services.isStocktakeRunning = [] { return true; };
        buildMainMenu(&w, h);
        for (const char* b : {"cmdToolSales", "cmdToolReceiveStock", "cmdToolProducts", "cmdToolClose"})
            QTest::mouseClick(w.findChild<QToolButton*>(b), Qt::LeftButton);
        // Products asks for the authorisation its menu item asks for; cancelled, it opens nothing.
        QCOMPARE(opener.opened, (QStringList{"frmSales", "frmReceive"}));
        // Four buttons were clicked and only Products asked, even though seeking authorisation is
        // switched on for the branch.
        QCOMPARE(opener.dialogs, 1);
        QVERIFY(env.messages().boxes.isEmpty());  // no stocktake warning on the toolbar
        w.findChild<QAction*>("menuLogOff")->trigger();
        w.findChild<QAction*>("cmdExit")->trigger();
        w.findChild<QAction*>("menuPrinterSetup")->trigger();
        w.findChild<QAction*>("mnuPromoByCode")->trigger();  // does nothing
        // The buttons copy their items' state once, when asked.
        w.findChild<QAction*>("cmdReceive")->setEnabled(false);
        // Disabling the menu item alone leaves the button as it was; nothing links the two.
        QVERIFY(w.findChild<QToolButton*>("cmdToolReceiveStock")->isEnabled());
        // The one step that carries the items' states over to the buttons. Whoever changes the
        // items has to call it afterwards.
        w.findChild<MainMenu*>()->copyToolbarStates();
        QVERIFY(!w.findChild<QToolButton*>("cmdToolReceiveStock")->isEnabled());
        QVERIFY(w.findChild<QToolButton*>("cmdToolSales")->isEnabled());
        QVERIFY(w.findChild<QToolButton*>("cmdToolClose")->isEnabled());
        w.findChild<QAction*>("cmdReceive")->setEnabled(true);
        // The same holds the other way: enabling the item again does not bring the button back
        // until the states are copied once more.
        QVERIFY(!w.findChild<QToolButton*>("cmdToolReceiveStock")->isEnabled());
        QCOMPARE(logOffs, 1);
        // Two, because the toolbar's cmdToolClose and the menu's cmdExit lead to the same handler.
        QCOMPARE(exits, 2);
        QCOMPARE(printers, 1);
        // Still the two windows from the toolbar: logging off, leaving, the printer set-up and the
        // promo item opened none.
        QCOMPARE(opener.opened.size(), 2);
        QCOMPARE(opener.dialogs, 1);
    }

    // The shift readings item starts hidden but not disabled, and it is triggered here without
    // being shown first.
    void shiftReadingsFollowTheCashUpItem()
    {
        test::TestEnv env;
        test::ControlsScope scope;
        test::RecordingOpener opener;
        QMainWindow w;
        buildMainMenu(&w);
        // This has to come before the trigger, because the opening is expected to reflect the
        // state of the cash-up item when the command runs.
        w.findChild<QAction*>("menuBanking")->setEnabled(false);  // the group is not granted the cash-up
        w.findChild<QAction*>("mnuShiftReadings")->trigger();
        // The banking window is handed the shift opening with its operator
        // box fixed; nothing is written into its boxes.
        QCOMPARE(opener.opened, QStringList{"frmDayEndBanking"});
        QCOMPARE(opener.inputs.shifts.size(), 1);
        // Exactly one opening was handed over, so first() is the one this command made.
        QVERIFY(opener.inputs.shifts.first().operatorFixed);
        // An empty log shows that the command did not reach into the window's controls by name;
        // all it had to say went in the opening.
        QVERIFY(scope.controls->log.isEmpty());
    }

    // Follows a report command from the list on disk to the boxes of a window, with the real
    // registry in between, and then runs it a second time on the window that is already open.
    void reportCommandFillsARealWindow()
    {
        test::TestEnv env;
        // Each line in a section is a title and a report file parted by a comma, so the STOCK
        // section gives two titles, "On Hand" and "Slow Movers".
        env.writeFile("QuillomartReports.ini", "[STOCK]\r\nOn Hand,OnHand.rpt\r\nSlow Movers,Slow.rpt\r\n[END]\r\n");
        auto& r = WindowRegistry::instance();
        // A launcher that takes its opening as the real one does.
        struct Launcher : QWidget, ui::InputOf<ReportsOpening> {
            // The boxes get the object names by which takeInput and the test look them up. The
            // dates and the branch start disabled, so finding them enabled later can only be the
            // work of the opening.
            Launcher()
            {
                auto* l = new QVBoxLayout(this);
                for (const char* name : {"cboRepName", "cboBranchName"}) {
                    auto* c = new QComboBox(this);
                    c->setObjectName(name);
                    l->addWidget(c);
                }
                for (const char* name : {"dtpSDate", "dtpEDate"}) {
                    auto* d = new QDateEdit(this);
                    d->setObjectName(name);
                    d->setEnabled(false);
                    l->addWidget(d);
                }
                findChild<QComboBox*>("cboBranchName")->setEnabled(false);
            }
            // Called again each time the command is run on the open window, so it has to replace
            // what an earlier opening left behind.
            void takeInput(const ReportsOpening& o) override
            {
                setWindowTitle(o.caption);
                auto* list = findChild<QComboBox*>("cboRepName");
                // Without clearing, the second opening would add its two titles to the first two
                // and the count would be four.
                list->clear();
                list->addItems(o.titles);
                // The two switches are optional. One that is not set leaves its boxes as they are,
                // and it must not be dereferenced.
                if (o.datesEnabled)
                    for (auto* d : findChildren<QDateEdit*>()) d->setEnabled(*o.datesEnabled);
                if (o.branchEnabled) findChild<QComboBox*>("cboBranchName")->setEnabled(*o.branchEnabled);
            }
        };
        r.registerWindow(kReportsAll, [] { return new Launcher; });
        RegistryWithDialog opener(Authoriser::Cancel);
        QMainWindow w;
        buildMainMenu(&w);
        w.findChild<QAction*>("menuStockingReps")->trigger();
        QWidget* reports = r.loaded("frmReportsAll");
        QVERIFY(reports && reports->isVisible());
        QCOMPARE(reports->windowTitle(), QStringLiteral("Stocking Reports"));
        auto* list = reports->findChild<QComboBox*>("cboRepName");
        QCOMPARE(list->count(), 2);
        // A combo box that was empty selects the first item it is given, so the first title of the
        // section is the current one.
        QCOMPARE(list->currentText(), QStringLiteral("On Hand"));
        QVERIFY(reports->findChild<QDateEdit*>("dtpSDate")->isEnabled());
        QVERIFY(reports->findChild<QComboBox*>("cboBranchName")->isEnabled());
        // Again on the open window: one copy of each title.
        w.findChild<QAction*>("menuStockingReps")->trigger();
        QCOMPARE(list->count(), 2);
        // The same window object is used again. That is also why the list pointer taken before the
        // second run is still valid.
        QCOMPARE(r.loaded("frmReportsAll"), reports);
        // The registry outlives this test, so the local launcher is replaced by a plain widget and
        // later tests do not get it.
        r.registerWindow("frmReportsAll", [] { return new QWidget; });
    }

    // Lets the reindexing fail at its first step and checks that it cleans up after itself:
    // progress window hidden, one message shown, normal cursor back.
    void reindexUsesTheProgressWindow()
    {
        test::TestEnv env;  // no indexed tables: the first step fails
        // The real progress window is registered because the test reads its label.
        WindowRegistry::instance().registerWindow("frmProgress", [] { return new frmProgress; });
        RegistryWithDialog opener(Authoriser::AdminOther);
        QMainWindow w;
        buildMainMenu(&w);
        w.findChild<QAction*>("menuReindexDB")->trigger();
        // The registry still holds the window although it is hidden, so the text it last showed
        // can be read after the failure.
        auto* progress = qobject_cast<frmProgress*>(WindowRegistry::instance().loaded("frmProgress"));
        QVERIFY(progress);
        QCOMPARE(progress->lblMSG->text(), QStringLiteral("Re Indexing Database"));
        QVERIFY(!progress->isVisible());  // hidden again after the failure
        QCOMPARE(env.messages().boxes.size(), 1);
        QCOMPARE(env.messages().boxes.first().title, QStringLiteral("Application Error"));
        // overrideCursor is null only when every busy cursor that was set has been taken off
        // again.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Opens the branch window several times over one pair of settings files. Esc, F6 and F7 must
    // leave the server and the main window alone; Enter must write the chosen server and close the
    // main window once.
    void branchSwitchWindow()
    {
        test::TestEnv env;
        // Three lines but two branches: WINDOWSVERSION goes into its own box and does not count as
        // a branch. The names are in small letters here so that the capitals in the grid are seen
        // to come from the window.
        env.writeFile("BranchServerSetup.ini", "WINDOWSVERSION=10\r\nnorth=srv-north\r\nsouth=srv-south\r\n");
        env.writeFile("Database.ini", "DRIVER=QPSQL\r\nDATABASE=shop\r\nSERVER=old\r\n");
        auto& r = WindowRegistry::instance();
        r.registerWindow("frmUserBranch", [] { return new frmUserBranch; });
        // Made before it is registered, and the factory hands out this same object, so the test
        // can read its close count later.
        auto* main = new FakeMain;
        r.registerWindow("frmMenu", [main] { return main; });
        // Loads the main window without showing it, so that the branch window finds one to close.
        r.window("frmMenu");
        RegistryWithDialog opener(Authoriser::Cancel);
        showWindow("frmUserBranch");
        auto* w = qobject_cast<frmUserBranch*>(r.loaded("frmUserBranch"));
        QVERIFY(w);
        auto* grid = w->findChild<QTableWidget*>("dgBranches");
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("NORTH"));
        QVERIFY(grid->isColumnHidden(2));
        QCOMPARE(w->findChild<QLineEdit*>("txtWindowsVersion")->text(), QStringLiteral("10"));
        // Esc closes without a change.
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!r.loaded("frmUserBranch"));
        // The settings are read from disk again, so this tells what was saved and not what a
        // window remembers.
        QCOMPARE(DbSettings::load().server, QStringLiteral("old"));
        // Enter on the second branch writes its server and closes the main window.
        showWindow("frmUserBranch");
        // The first window has been unloaded, so the old pointers to it and to its grid must not
        // be used again.
        w = qobject_cast<frmUserBranch*>(r.loaded("frmUserBranch"));
        grid = w->findChild<QTableWidget*>("dgBranches");
        // Rows count from zero, so row 1 is the second branch, south, whose srv-south is saved as
        // SRV-SOUTH.
        grid->setCurrentCell(1, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(DbSettings::load().server, QStringLiteral("SRV-SOUTH"));
        QVERIFY(!r.loaded("frmUserBranch"));
        QCOMPARE(main->closes, 1);
        QVERIFY(env.messages().boxes.isEmpty());
        // F6 and F7 close it without a change too.
        for (const Qt::Key key : {Qt::Key_F6, Qt::Key_F7}) {
            // Each key needs a new window, as the one before was closed by its key.
            showWindow("frmUserBranch");
            w = qobject_cast<frmUserBranch*>(r.loaded("frmUserBranch"));
            QVERIFY(w);
            QTest::keyClick(w->findChild<QTableWidget*>("dgBranches"), key);
            QVERIFY(!r.loaded("frmUserBranch"));
        }
        // Still the one close caused by Enter; F6 and F7 added none.
        QCOMPARE(main->closes, 1);
        // The factory above holds a pointer that belongs to this test, so it is replaced before
        // later tests can ask for a main window.
        r.registerWindow("frmMenu", [] { return new QMainWindow; });
    }

    // No branch file is written, so the grid stays empty and there is nothing to choose.
    void branchSwitchWithoutBranches()
    {
        test::TestEnv env;
        RegistryWithDialog opener(Authoriser::Cancel);
        WindowRegistry::instance().registerWindow("frmUserBranch", [] { return new frmUserBranch; });
        showWindow("frmUserBranch");
        auto* w = qobject_cast<frmUserBranch*>(WindowRegistry::instance().loaded("frmUserBranch"));
        QVERIFY(w);
        QCOMPARE(w->findChild<QTableWidget*>("dgBranches")->rowCount(), 0);
        // Called directly, so the choice is tried with no current row. It has to end in the
        // message and not in reading a cell that does not exist.
        w->chooseBranch();
        QCOMPARE(env.messages().texts(), QStringList{"Invalid Branch Selected. Try Again"});
        QCOMPARE(env.messages().boxes.first().title, QStringLiteral("Set User Branch Error"));
        // The window stays open for another try, and no settings file is created by the failed
        // one.
        QVERIFY(WindowRegistry::instance().loaded("frmUserBranch"));
        QVERIFY(!QFile::exists(env.file("Database.ini")));
    }

    // Checks the texts first, then the system information button on a workstation without such a
    // program, and last what each key does.
    void aboutBox()
    {
        test::TestEnv env;
        // Set before the box is opened, since the version label is expected to show the
        // application's own version.
        QCoreApplication::setApplicationVersion("2.7.13");
        QCOMPARE(aboutVersionText("2.7.13"), QStringLiteral("Version 2.7.13"));
        // A version with two parts is filled up to three, so 3.1 becomes 3.1.0, while 2.7.13 is
        // left as it is.
        QCOMPARE(aboutVersionText("3.1"), QStringLiteral("Version 3.1.0"));
        auto& r = WindowRegistry::instance();
        r.registerWindow("frmAbout", [] { return new frmAbout; });
        RegistryWithDialog opener(Authoriser::Cancel);
        QMainWindow main;
        buildMainMenu(&main);
        main.findChild<QAction*>("menuAboutQuillomart")->trigger();
        QWidget* about = r.loaded("frmAbout");
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("About Quillomart"));
        QCOMPARE(about->findChild<QLabel*>("lblTitle")->text(), QStringLiteral("Quillomart"));
        QCOMPARE(about->findChild<QLabel*>("lblVersion")->text(), QStringLiteral("Version 2.7.13"));
        // No system information program on this workstation.
        QTemporaryDir emptyPath;
        // The path is pointed at an empty folder for the length of the click only. It is put back
        // before the checks, because a failed check leaves the test at once and the rest of the
        // run would be left without its path.
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", emptyPath.path().toLocal8Bit());
        qunsetenv("QUILLOMART_SYSINFO");
        QTest::mouseClick(about->findChild<QPushButton*>("cmdSysInfo"), Qt::LeftButton);
        qputenv("PATH", oldPath);
        QCOMPARE(env.messages().texts(), QStringList{"System Information Is Unavailable At This Time"});
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::None);
        QCOMPARE(env.messages().boxes.first().title, QStringLiteral("Quillomart"));
        QTest::mouseClick(about->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        QVERIFY(!r.loaded("frmAbout"));

        // Its keys, as a dialog's: F7 does nothing, Enter presses OK (unless
        // another button has the focus), Esc closes; a window of its own even
        // beside a work area.
        QMdiArea mdi;
        // With a work area set, the registry has somewhere to place windows inside the main one;
        // the about box must not end up there.
        r.setMdiArea(&mdi);
        // One row for each key: a name for failure messages, the key press, and whether the window
        // must be gone afterwards.
        const struct {
            const char* name;
            std::function<void(QWidget*)> press;
            bool closes;
        } keys[] = {
            {"F7", [](QWidget* w) { QTest::keyClick(w, Qt::Key_F7); }, false},
            {"Enter", [](QWidget* w) {
                 w->findChild<QPushButton*>("cmdOK")->setFocus();
                 QTest::keyClick(w->findChild<QPushButton*>("cmdOK"), Qt::Key_Return);
             }, true},
            {"Esc", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, true},
        };
        for (const auto& k : keys) {
            main.findChild<QAction*>("menuAboutQuillomart")->trigger();
            about = r.loaded("frmAbout");
            QVERIFY2(about && about->isVisible(), k.name);
            QVERIFY2(mdi.subWindowList().isEmpty(), k.name);
            // Focus and key handling depend on the active window, so the test waits for it before
            // pressing anything.
            QVERIFY2(QTest::qWaitForWindowActive(about), k.name);
            k.press(about);
            // Passes when exactly one side is true. For F7, closes is false and the window must
            // still be loaded; for Esc, closes is true and it must be gone.
            QVERIFY2(bool(r.loaded("frmAbout")) != k.closes, k.name);
            // F7 leaves its window open, so it is unloaded here and the next key starts with a new
            // one.
            r.unload("frmAbout");
        }
        // The message from the earlier click is dropped, so the list compared below holds only
        // what the Enter key caused.
        env.messages().clear();
        main.findChild<QAction*>("menuAboutQuillomart")->trigger();
        auto* sysInfo = r.loaded("frmAbout")->findChild<QPushButton*>("cmdSysInfo");
        QVERIFY(QTest::qWaitForWindowActive(sysInfo->window()));
        sysInfo->setFocus();
        qputenv("PATH", emptyPath.path().toLocal8Bit());
        QTest::keyClick(sysInfo, Qt::Key_Return);  // the focused button, not OK
        qputenv("PATH", oldPath);
        QCOMPARE(env.messages().texts(), QStringList{"System Information Is Unavailable At This Time"});
        // Enter on OK would have closed the window. That it is still loaded shows that the key
        // went to the focused button.
        QVERIFY(r.loaded("frmAbout"));
        r.unload("frmAbout");
        // The work area is a local object, so the registry has to let go of it before it is
        // destroyed at the end of this test.
        r.setMdiArea(nullptr);
    }

    // Goes through the steps of finding a page: no help folder at all, the index from the menu, a
    // window's own page on F1, and an anchor in the index for a keyword without a page.
    void help()
    {
        test::TestEnv env;
        UrlCatcher catcher;
        // Requests for file addresses now go to the catcher, so no browser is started and the
        // exact address can be compared.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QMainWindow main;
        buildMainMenu(&main);
        // No help installed: said in plain words, no viewer started.
        main.findChild<QAction*>("menuQuillomartHelp")->trigger();
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(env.messages().texts(),
                 QStringList{"No help is installed on this workstation.\rThe help pages belong in " + env.folder() + "/QuillomartHelp."});
        env.messages().clear();
        // Only these three pages exist. A keyword without one of them has to fall back to the
        // index.
        QDir(env.folder()).mkdir("QuillomartHelp");
        for (const char* page : {"index.html", "point-of-sale-pos.html", "view-stock-items.html"})
            env.writeFile(QStringLiteral("QuillomartHelp/") + page, "<html></html>");
        main.findChild<QAction*>("menuQuillomartHelp")->trigger();
        // value gives an empty address when nothing was caught, so a missing request fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(catcher.urls.value(0), QUrl::fromLocalFile(env.folder() + "/QuillomartHelp/index.html"));
        // F1 in a window opens its keyword's page.
        QWidget sales;
        // The object name is what ties a window to its help keyword, so it is set before the help
        // key is installed.
        sales.setObjectName("frmSales");
        auto* edit = new QLineEdit(&sales);
        installHelpKey(&sales);
        // The key is sent to the edit box and not to the window, as it would be when someone is
        // typing.
        QTest::keyClick(edit, Qt::Key_F1);
        QCOMPARE(catcher.urls.value(1), QUrl::fromLocalFile(env.folder() + "/QuillomartHelp/point-of-sale-pos.html"));
        // Inside the main window the window's F1 wins over the Help item's.
        auto* inner = new QWidget;
        inner->setObjectName("frmStockView");
        auto* innerEdit = new QLineEdit(inner);
        // The main window takes ownership of inner here, so the test does not delete it.
        main.setCentralWidget(inner);
        installHelpKey(inner);
        main.show();
        innerEdit->setFocus();
        QTest::keyClick(innerEdit, Qt::Key_F1);
        // Three and not four: the F1 shortcut of the Help item in the same main window must not
        // open the index as well.
        QCOMPARE(catcher.urls.size(), 3);
        QCOMPARE(catcher.urls.value(2), QUrl::fromLocalFile(env.folder() + "/QuillomartHelp/view-stock-items.html"));
        // Dropped so that the next address lands at position 2 again.
        catcher.urls.removeLast();
        // With an index but no page of its own, the keyword's anchor in the index.
        ShowHelpTopic("Cash Pick Up");
        // The anchor is the keyword in small letters with hyphens for spaces: "Cash Pick Up"
        // becomes cash-pick-up.
        QCOMPARE(catcher.urls.value(2).fragment(), QStringLiteral("cash-pick-up"));
        // The handler must be removed while the catcher still exists, as it is a local object.
        QDesktopServices::unsetUrlHandler("file");
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(helpKeywordOf("frmIbtSetOff"), QStringLiteral("1"));
        QCOMPARE(helpKeywordOf("frmAccountClasses"), QStringLiteral("Inventory"));
        QCOMPARE(helpKeywordOf("frmAccDebtorCreditorReports"), QStringLiteral("GLDebtorReports"));
    }

    // Checks both ways of sending keys, put off until later and handled at once, and that an
    // unknown key name is refused.
    void sendKeyStrokes()
    {
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        auto* first = new QLineEdit(&w);
        auto* second = new QLineEdit(&w);
        layout->addWidget(first);
        layout->addWidget(second);
        w.show();
        QApplication::setActiveWindow(&w);
        // focusWidget tells nothing useful until the window is active, so the wait comes before
        // the focus is set and checked.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        first->setFocus();
        QCOMPARE(QApplication::focusWidget(), first);
        SendKeyStrokes("{tab}");
        QCOMPARE(QApplication::focusWidget(), first);  // handled after the caller has finished
        // QTRY_COMPARE lets events run until the focus has moved or its time is up; a plain
        // comparison would look too early.
        QTRY_COMPARE(QApplication::focusWidget(), second);
        // With true, the keys are handled before the call returns, so the text can be compared on
        // the next line without waiting.
        SendKeyStrokes("ab", true);
        QCOMPARE(second->text(), QStringLiteral("ab"));
        try {
            SendKeyStrokes("{NOSUCHKEY}");
            // Reached only when the call above did not throw.
            QFAIL("accepted an unknown key");
        } catch (const AppError& e) {
            // The error number is kept as text, so it is compared with a string.
            QCOMPARE(e.number(), QStringLiteral("5"));
        }
    }
};

}  // namespace tst_mainmenu

// The class is named in full because this stands outside its namespace. The moc file included
// after it holds the meta-object code of the two Q_OBJECT classes defined in this source file;
// without it the program would not link.
QM_TEST_MAIN(tst_mainmenu::TstMainMenu)
#include "tst_mainmenu.moc"
