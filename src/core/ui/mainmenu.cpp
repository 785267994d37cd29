/*
 * Builds a main window's menu bar and toolbar from one table of entries and sends each chosen
 * command to the code that carries it out. The constructor fills in the handlers and services the
 * caller left empty, makes MenuCommands from the services, then builds the widgets and last gives
 * windows their captions. From then on menu items and tool buttons both end in trigger(), which
 * goes through the gate to a handler or to MenuCommands. The entry's name is the key throughout:
 * it finds the action, the button and the command.
 */
#include "core/ui/mainmenu.h"

#include "core/ui/formwindow.h"
#include "core/ui/frmprogress.h"
#include "core/ui/registrycontrols.h"
#include "core/ui/windowregistry.h"
#include "core/windowcontrols.h"
#include "platform/helpviewer.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace qm {

// Each row gives a name, a caption, the name of the menu it sits in, its kind and a shortcut; rows
// that stop there take MainMenuEntry's defaults for the rest. build() reads the rows from top to
// bottom, so their order is the order on screen, and a menu must stand above the rows that name it
// as parent. Names have to differ in more than case, since control() ignores case. An & in a menu
// caption marks the key that picks the item.
const QList<MainMenuEntry>& mainMenuDesign()
{
    using E = MainMenuEntry;
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and all callers share one list.
    static const QList<MainMenuEntry> design{
        {QStringLiteral("cmdToolSales"), QStringLiteral("P.O.S"), QString(), E::ToolButton, QString()},
        {QStringLiteral("cmdToolReceiveStock"), QStringLiteral("Receive Stock"), QString(), E::ToolButton, QString()},
        {QStringLiteral("cmdToolProducts"), QStringLiteral("Products"), QString(), E::ToolButton, QString()},
        {QStringLiteral("cmdToolClose"), QStringLiteral("Exit"), QString(), E::ToolButton, QString()},
        {QStringLiteral("ctrlFile"), QStringLiteral("&File"), QString(), E::TopMenu, QString()},
        {QStringLiteral("menuPrinterSetup"), QStringLiteral("&Printer Setup"), QStringLiteral("ctrlFile"), E::Command, QString()},
        {QStringLiteral("menuLogOff"), QStringLiteral("&LogOff"), QStringLiteral("ctrlFile"), E::Command, QStringLiteral("Ctrl+L")},
        {QStringLiteral("menuChangePassword"), QStringLiteral("&Change Password"), QStringLiteral("ctrlFile"), E::Command, QString()},
        {QStringLiteral("mnuUserBranch"), QStringLiteral("&User Inter-Branch Change"), QStringLiteral("ctrlFile"), E::Command, QString(), false, false},
        {QStringLiteral("sepExit"), QStringLiteral("-"), QStringLiteral("ctrlFile"), E::Separator, QString()},
        {QStringLiteral("cmdExit"), QStringLiteral("E&xit"), QStringLiteral("ctrlFile"), E::Command, QStringLiteral("Ctrl+X")},
        {QStringLiteral("ctrlPOS"), QStringLiteral("&P.O.S"), QString(), E::TopMenu, QString()},
        {QStringLiteral("cmdSales"), QStringLiteral("&POS"), QStringLiteral("ctrlPOS"), E::Command, QString()},
        {QStringLiteral("menuOpenDrawer"), QStringLiteral("&Open Cash Drawer"), QStringLiteral("ctrlPOS"), E::Command, QString()},
        {QStringLiteral("menuLockTill"), QStringLiteral("&Lock Till"), QStringLiteral("ctrlPOS"), E::Command, QString()},
        {QStringLiteral("mnuMedicalAPayments"), QStringLiteral("Med Aid Payments Reconciliation"), QStringLiteral("ctrlPOS"), E::Command, QString()},
        {QStringLiteral("TILLCONTRL"), QStringLiteral("-"), QStringLiteral("ctrlPOS"), E::Separator, QString()},
        {QStringLiteral("mnuTillSupervisor"), QStringLiteral("&Till Supervisor"), QStringLiteral("ctrlPOS"), E::Submenu, QString()},
        {QStringLiteral("menuTillFloat"), QStringLiteral("&Till Float"), QStringLiteral("mnuTillSupervisor"), E::Command, QString()},
        {QStringLiteral("menuCashPickUp"), QStringLiteral("&Cash Pick Up"), QStringLiteral("mnuTillSupervisor"), E::Command, QString()},
        {QStringLiteral("mnuTenderDenomination"), QStringLiteral("Tender &Denomination"), QStringLiteral("mnuTillSupervisor"), E::Command, QString(), false, true},
        {QStringLiteral("mnuPromoMass"), QStringLiteral("Promo Price Mass"), QStringLiteral("mnuTillSupervisor"), E::Command, QString()},
        {QStringLiteral("mnuPromoByCode"), QStringLiteral("Promo Price (By Line Code)"), QStringLiteral("mnuTillSupervisor"), E::Nothing, QString()},
        {QStringLiteral("mnuLayByActivation"), QStringLiteral("Lay-by Activation"), QStringLiteral("mnuTillSupervisor"), E::Command, QString(), false, true},
        {QStringLiteral("mnuXrdDiv"), QStringLiteral("-"), QStringLiteral("mnuTillSupervisor"), E::Separator, QString()},
        {QStringLiteral("mnuStartOfDay"), QStringLiteral("&Start Of Day"), QStringLiteral("mnuTillSupervisor"), E::Command, QString()},
        {QStringLiteral("menuBanking"), QStringLiteral("Till C&ash-Up"), QStringLiteral("mnuTillSupervisor"), E::Command, QString()},
        {QStringLiteral("mnuZread"), QStringLiteral("&Z-Read (End Of Day)"), QStringLiteral("mnuTillSupervisor"), E::Command, QString()},
        {QStringLiteral("mnuShiftSep"), QStringLiteral("-"), QStringLiteral("mnuTillSupervisor"), E::Separator, QString()},
        {QStringLiteral("mnuXread"), QStringLiteral("X-Read"), QStringLiteral("mnuTillSupervisor"), E::Command, QString(), false, true},
        {QStringLiteral("mnuPrintZread"), QStringLiteral("&Print Z-read"), QStringLiteral("mnuTillSupervisor"), E::Command, QString()},
        {QStringLiteral("mnuShiftReadings"), QStringLiteral("Shift Readings"), QStringLiteral("mnuTillSupervisor"), E::Command, QString(), false, true},
        {QStringLiteral("mnuShiftEnd"), QStringLiteral("Shift End"), QStringLiteral("mnuTillSupervisor"), E::Command, QString(), false, false},
        {QStringLiteral("SepZread"), QStringLiteral("-"), QStringLiteral("mnuTillSupervisor"), E::Separator, QString()},
        {QStringLiteral("mnuTenderExchange"), QStringLiteral("Tender Exchange Rates"), QStringLiteral("mnuTillSupervisor"), E::Command, QString()},
        {QStringLiteral("Dummy"), QStringLiteral("-"), QStringLiteral("ctrlPOS"), E::Separator, QString()},
        {QStringLiteral("menuQuation"), QStringLiteral("&Quotation"), QStringLiteral("ctrlPOS"), E::Command, QString()},
        {QStringLiteral("sepManufc"), QStringLiteral("-"), QStringLiteral("ctrlPOS"), E::Separator, QString()},
        {QStringLiteral("mnuManufacturing"), QStringLiteral("Manufacturing"), QStringLiteral("ctrlPOS"), E::Submenu, QString()},
        {QStringLiteral("mnuManuCustomerOrders"), QStringLiteral("Customer Orders"), QStringLiteral("mnuManufacturing"), E::Command, QString()},
        {QStringLiteral("sepUtils"), QStringLiteral("-"), QStringLiteral("ctrlPOS"), E::Separator, QString()},
        {QStringLiteral("mnuUtilities"), QStringLiteral("&Utilities"), QStringLiteral("ctrlPOS"), E::Submenu, QString()},
        {QStringLiteral("mnuBackup"), QStringLiteral("&Backup"), QStringLiteral("mnuUtilities"), E::Command, QString()},
        {QStringLiteral("ctrlInventory"), QStringLiteral("&Inventory"), QString(), E::TopMenu, QString()},
        {QStringLiteral("ctrlDepartment"), QStringLiteral("&Departments"), QStringLiteral("ctrlInventory"), E::Submenu, QString()},
        {QStringLiteral("mnuShopSection"), QStringLiteral("&Shop Sections"), QStringLiteral("ctrlDepartment"), E::Command, QString()},
        {QStringLiteral("cmdDepartment"), QStringLiteral("&Departments"), QStringLiteral("ctrlDepartment"), E::Command, QString()},
        {QStringLiteral("sepSuppliers"), QStringLiteral("-"), QStringLiteral("ctrlInventory"), E::Separator, QString()},
        {QStringLiteral("menuSuppliers"), QStringLiteral("&Suppliers"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("mnuMergeSuppliers"), QStringLiteral("Merge Suppliers"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("sepProd"), QStringLiteral("-"), QStringLiteral("ctrlInventory"), E::Separator, QString()},
        {QStringLiteral("mnuPricingStructure"), QStringLiteral("Pricing S&tructure"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("mnuDeptExhangeRates"), QStringLiteral("Dept Exchange Rate"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("menuProducts"), QStringLiteral("&Products"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("mnuMergeProducts"), QStringLiteral("&Merge Products"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("toview"), QStringLiteral("-"), QStringLiteral("ctrlInventory"), E::Separator, QString()},
        {QStringLiteral("Stocks"), QStringLiteral("Stocks"), QStringLiteral("ctrlInventory"), E::Submenu, QString()},
        {QStringLiteral("cmdReceive"), QStringLiteral("&Receive Stock"), QStringLiteral("Stocks"), E::Command, QString()},
        {QStringLiteral("cmdReturnSkt"), QStringLiteral("Return &Stock"), QStringLiteral("Stocks"), E::Command, QString()},
        {QStringLiteral("ctrlIBT"), QStringLiteral("&I.B.T"), QStringLiteral("ctrlInventory"), E::Submenu, QString()},
        {QStringLiteral("menuIBTReceipt"), QStringLiteral("IBT &Receipt"), QStringLiteral("ctrlIBT"), E::Command, QString()},
        {QStringLiteral("menuIBTReturn"), QStringLiteral("IBT &Despatch"), QStringLiteral("ctrlIBT"), E::Command, QString()},
        {QStringLiteral("mnuIbtSep"), QStringLiteral("-"), QStringLiteral("ctrlIBT"), E::Separator, QString()},
        {QStringLiteral("mnuIBTSetOff"), QStringLiteral("IBT Setoff"), QStringLiteral("ctrlIBT"), E::Command, QString()},
        {QStringLiteral("mnuManufacture"), QStringLiteral("Manufacture"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("menuStockView"), QStringLiteral("&View Stock Items"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("mnuFindRemoteStocks"), QStringLiteral("Find Remote Stocks"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("toviewend"), QStringLiteral("-"), QStringLiteral("ctrlInventory"), E::Separator, QString()},
        {QStringLiteral("menuPrintLabels"), QStringLiteral("Print &Labels"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("dummy3"), QStringLiteral("-"), QStringLiteral("ctrlInventory"), E::Separator, QString()},
        {QStringLiteral("menuBreakages"), QStringLiteral("Breakages"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("mnuExpireProducts"), QStringLiteral("Expire Products"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("SepConfirm"), QStringLiteral("-"), QStringLiteral("ctrlInventory"), E::Separator, QString()},
        {QStringLiteral("mnuStockExitConfirmation"), QStringLiteral("Confirm Stock Exits"), QStringLiteral("ctrlInventory"), E::Command, QString()},
        {QStringLiteral("dUMMY2"), QStringLiteral("-"), QStringLiteral("ctrlInventory"), E::Separator, QString()},
        {QStringLiteral("ctrlPricechange"), QStringLiteral("Price &Change"), QStringLiteral("ctrlInventory"), E::Submenu, QString()},
        {QStringLiteral("menuCostChange"), QStringLiteral("&Price Change (By Line Code)"), QStringLiteral("ctrlPricechange"), E::Command, QString()},
        {QStringLiteral("sepPChange"), QStringLiteral("-"), QStringLiteral("ctrlPricechange"), E::Separator, QString()},
        {QStringLiteral("cmdGlobalPchange"), QStringLiteral("&Mass Selling Price Change"), QStringLiteral("ctrlPricechange"), E::Command, QString()},
        {QStringLiteral("menuMassCostPriceChange"), QStringLiteral("Mass &Cost Price Change"), QStringLiteral("ctrlPricechange"), E::Command, QString()},
        {QStringLiteral("ctrlReports"), QStringLiteral("&Reports"), QString(), E::TopMenu, QString()},
        {QStringLiteral("menuPOSReps"), QStringLiteral("&POS Reports"), QStringLiteral("ctrlReports"), E::Command, QString()},
        {QStringLiteral("mnuShop2Reports"), QStringLiteral("Shop T&wo Reports"), QStringLiteral("ctrlReports"), E::Command, QString()},
        {QStringLiteral("mnuPosOperations"), QStringLiteral("POS Operations Reports"), QStringLiteral("ctrlReports"), E::Command, QString()},
        {QStringLiteral("sepStkReps"), QStringLiteral("-"), QStringLiteral("ctrlReports"), E::Separator, QString()},
        {QStringLiteral("menuDebtorReps"), QStringLiteral("&Debtors Reports"), QStringLiteral("ctrlReports"), E::Command, QString()},
        {QStringLiteral("menuCreditorReps"), QStringLiteral("&Creditors Reports"), QStringLiteral("ctrlReports"), E::Command, QString()},
        {QStringLiteral("cmdDebtors"), QStringLiteral("-"), QStringLiteral("ctrlReports"), E::Separator, QString()},
        {QStringLiteral("mnuProductHistory"), QStringLiteral("Product History"), QStringLiteral("ctrlReports"), E::Command, QString()},
        {QStringLiteral("menuStockingReps"), QStringLiteral("&Stocking Reports"), QStringLiteral("ctrlReports"), E::Command, QString()},
        {QStringLiteral("menuStockTakeReps"), QStringLiteral("Stocktake Reports"), QStringLiteral("ctrlReports"), E::Command, QString()},
        {QStringLiteral("sepTradCharts"), QStringLiteral("-"), QStringLiteral("ctrlReports"), E::Separator, QString()},
        {QStringLiteral("menuTradingCharts"), QStringLiteral("Trading Charts"), QStringLiteral("ctrlReports"), E::Command, QString()},
        {QStringLiteral("mnuSysLogs"), QStringLiteral("System Logs"), QStringLiteral("ctrlReports"), E::Command, QString()},
        {QStringLiteral("ctrlStockTake"), QStringLiteral("&Stocktake"), QString(), E::TopMenu, QString()},
        {QStringLiteral("cmdStkPrepare"), QStringLiteral("&Prepare For Stocktake"), QStringLiteral("ctrlStockTake"), E::Command, QString()},
        {QStringLiteral("cmdStkCapture"), QStringLiteral("&Stocktake Capture"), QStringLiteral("ctrlStockTake"), E::Command, QString()},
        {QStringLiteral("mnuStocktakeClose"), QStringLiteral("&Close Stocktake"), QStringLiteral("ctrlStockTake"), E::Command, QString()},
        {QStringLiteral("sepCycleCount"), QStringLiteral("-"), QStringLiteral("ctrlStockTake"), E::Separator, QString()},
        {QStringLiteral("mnuCycleCount"), QStringLiteral("C&ycle Count"), QStringLiteral("ctrlStockTake"), E::Command, QString()},
        {QStringLiteral("mnuAuthorizeCycleCount"), QStringLiteral("&Authorize Cycle Count"), QStringLiteral("ctrlStockTake"), E::Command, QString()},
        {QStringLiteral("ctrlAdmin"), QStringLiteral("&Administration"), QString(), E::TopMenu, QString()},
        {QStringLiteral("menuVATCodes"), QStringLiteral("&V.A.T Codes"), QStringLiteral("ctrlAdmin"), E::Command, QString()},
        {QStringLiteral("ctrlUsers"), QStringLiteral("&Users"), QStringLiteral("ctrlAdmin"), E::Submenu, QString()},
        {QStringLiteral("cmdUserAccounts"), QStringLiteral("&User Accounts"), QStringLiteral("ctrlUsers"), E::Command, QString()},
        {QStringLiteral("cmdUserGroups"), QStringLiteral("User &Groups"), QStringLiteral("ctrlUsers"), E::Command, QString()},
        {QStringLiteral("cmdPermissions"), QStringLiteral("&Permissions"), QStringLiteral("ctrlUsers"), E::Command, QString()},
        {QStringLiteral("sepFiscalUser"), QStringLiteral("-"), QStringLiteral("ctrlUsers"), E::Separator, QString()},
        {QStringLiteral("mnuFiscalUser"), QStringLiteral("&Fiscal User"), QStringLiteral("ctrlUsers"), E::Command, QString()},
        {QStringLiteral("menuAddEditBranch"), QStringLiteral("&Branches"), QStringLiteral("ctrlAdmin"), E::Command, QString()},
        {QStringLiteral("menuAddTType"), QStringLiteral("&Transaction Types"), QStringLiteral("ctrlAdmin"), E::Command, QString()},
        {QStringLiteral("menuDownUp"), QStringLiteral("Up&load / Download"), QStringLiteral("ctrlAdmin"), E::Submenu, QString()},
        {QStringLiteral("menuImpExpFiles"), QStringLiteral("&Import /Export Files"), QStringLiteral("menuDownUp"), E::Command, QString()},
        {QStringLiteral("menuCreateFile"), QStringLiteral("&Create File"), QStringLiteral("menuDownUp"), E::Command, QString()},
        {QStringLiteral("menuProcessFile"), QStringLiteral("&Process File"), QStringLiteral("menuDownUp"), E::Command, QString()},
        {QStringLiteral("DummyAdmin"), QStringLiteral("-"), QStringLiteral("menuDownUp"), E::Separator, QString()},
        {QStringLiteral("menuUploadDataSettings"), QStringLiteral("Upload Data &Settings"), QStringLiteral("menuDownUp"), E::Command, QString()},
        {QStringLiteral("menuResetUploadDate"), QStringLiteral("&Reset Upload Date"), QStringLiteral("menuDownUp"), E::Command, QString()},
        {QStringLiteral("Partitioning"), QStringLiteral("-"), QStringLiteral("ctrlAdmin"), E::Separator, QString()},
        {QStringLiteral("menuSystemSetup"), QStringLiteral("&System Setup"), QStringLiteral("ctrlAdmin"), E::Command, QString()},
        {QStringLiteral("mnuSystemConsole"), QStringLiteral("System &Console"), QStringLiteral("ctrlAdmin"), E::Command, QString()},
        {QStringLiteral("cmdModules"), QStringLiteral("&Modules"), QStringLiteral("ctrlAdmin"), E::Command, QString()},
        {QStringLiteral("menuSetControlVar"), QStringLiteral("Set Control Variables"), QStringLiteral("ctrlAdmin"), E::Command, QString()},
        {QStringLiteral("menuReindexDB"), QStringLiteral("Reindex DB"), QStringLiteral("ctrlAdmin"), E::Command, QString()},
        {QStringLiteral("SYSSETT"), QStringLiteral("-"), QStringLiteral("ctrlAdmin"), E::Separator, QString()},
        {QStringLiteral("menuCashDrawerLog"), QStringLiteral("Cash &Drawer Log"), QStringLiteral("ctrlAdmin"), E::Command, QString()},
        {QStringLiteral("mnuConvert"), QStringLiteral("Convert To Version 5"), QStringLiteral("ctrlAdmin"), E::Command, QString()},
        {QStringLiteral("ctlLedgers"), QStringLiteral("&Ledgers"), QString(), E::TopMenu, QString()},
        {QStringLiteral("mnuAccountsSetup"), QStringLiteral("Accounts &Setup"), QStringLiteral("ctlLedgers"), E::Submenu, QString(), false, true},
        {QStringLiteral("mnuAccTypes"), QStringLiteral("Account &Types"), QStringLiteral("mnuAccountsSetup"), E::Command, QString()},
        {QStringLiteral("mnuAccounts"), QStringLiteral("&Accounts"), QStringLiteral("mnuAccountsSetup"), E::Command, QString()},
        {QStringLiteral("SepAcc"), QStringLiteral("-"), QStringLiteral("mnuAccountsSetup"), E::Separator, QString()},
        {QStringLiteral("mnuAutoJnlSetup"), QStringLiteral("Auto &Journal Setup"), QStringLiteral("mnuAccountsSetup"), E::Command, QString()},
        {QStringLiteral("mnuAutoJournalSetup"), QStringLiteral("Auto Tender Journal Setup"), QStringLiteral("mnuAccountsSetup"), E::Command, QString()},
        {QStringLiteral("SepGL"), QStringLiteral("-"), QStringLiteral("ctlLedgers"), E::Separator, QString()},
        {QStringLiteral("mnuGeneralLedger"), QStringLiteral("&General Ledger"), QStringLiteral("ctlLedgers"), E::Submenu, QString()},
        {QStringLiteral("mnuJournals"), QStringLiteral("&Journals"), QStringLiteral("mnuGeneralLedger"), E::Command, QString(), false, false},
        {QStringLiteral("mnuBusinessExpenses"), QStringLiteral("&Business Expenses"), QStringLiteral("mnuGeneralLedger"), E::Command, QString(), false, true},
        {QStringLiteral("mnuProfitAndLoss"), QStringLiteral("&Profit Loss"), QStringLiteral("mnuGeneralLedger"), E::Command, QString()},
        {QStringLiteral("mnuGLReports"), QStringLiteral("&Reports"), QStringLiteral("mnuGeneralLedger"), E::Command, QString(), false, true},
        {QStringLiteral("mnuAgeing"), QStringLiteral("&Ageing"), QStringLiteral("mnuGeneralLedger"), E::Command, QString(), false, true},
        {QStringLiteral("mnuExportData"), QStringLiteral("&Export Data"), QStringLiteral("mnuGeneralLedger"), E::Command, QString(), false, true},
        {QStringLiteral("mnuCashBook"), QStringLiteral("Cashbook"), QStringLiteral("ctlLedgers"), E::Submenu, QString(), false, true},
        {QStringLiteral("mnuCashTransactions"), QStringLiteral("&Transactions"), QStringLiteral("mnuCashBook"), E::Command, QString()},
        {QStringLiteral("mnuCashBookReports"), QStringLiteral("&Reports"), QStringLiteral("mnuCashBook"), E::Command, QString()},
        {QStringLiteral("SepDebtors"), QStringLiteral("-"), QStringLiteral("ctlLedgers"), E::Separator, QString()},
        {QStringLiteral("ctrlDebtors"), QStringLiteral("&Debtors"), QStringLiteral("ctlLedgers"), E::Submenu, QString()},
        {QStringLiteral("mnuAccountClasses"), QStringLiteral("Account &Classes"), QStringLiteral("ctrlDebtors"), E::Command, QString()},
        {QStringLiteral("menuAccounts"), QStringLiteral("&Account Info"), QStringLiteral("ctrlDebtors"), E::Command, QString()},
        {QStringLiteral("sepDebtAcc"), QStringLiteral("-"), QStringLiteral("ctrlDebtors"), E::Separator, QString()},
        {QStringLiteral("menuDebtorManagement"), QStringLiteral("&Debtor Management"), QStringLiteral("ctrlDebtors"), E::Command, QString()},
        {QStringLiteral("menuDebtorJournal"), QStringLiteral("Debtor &Journals"), QStringLiteral("ctrlDebtors"), E::Command, QString()},
        {QStringLiteral("mnuDebtorPayments"), QStringLiteral("Debtor Payments"), QStringLiteral("ctrlDebtors"), E::Command, QString()},
        {QStringLiteral("mnuInterestCharge"), QStringLiteral("Interest Charge"), QStringLiteral("ctrlDebtors"), E::Command, QString(), false, false},
        {QStringLiteral("mnuDebtorDiscounts"), QStringLiteral("Debtor Discounts"), QStringLiteral("ctrlDebtors"), E::Command, QString(), false, false},
        {QStringLiteral("cmdExportTranToAcc"), QStringLiteral("&Export Trans To Acc"), QStringLiteral("ctrlDebtors"), E::Command, QString()},
        {QStringLiteral("menuSeperator5"), QStringLiteral("-"), QStringLiteral("ctrlDebtors"), E::Separator, QString()},
        {QStringLiteral("menuOpeningBalances"), QStringLiteral("&Year-End Run"), QStringLiteral("ctrlDebtors"), E::Command, QString()},
        {QStringLiteral("mnuMonthEndPrepare"), QStringLiteral("Prepare Period-End Run"), QStringLiteral("ctrlDebtors"), E::Command, QString(), false, false},
        {QStringLiteral("SepEmail"), QStringLiteral("-"), QStringLiteral("ctrlDebtors"), E::Separator, QString()},
        {QStringLiteral("mnuSMSBalance"), QStringLiteral("SMS Acc Balance"), QStringLiteral("ctrlDebtors"), E::Command, QString()},
        {QStringLiteral("menuEmailStatements"), QStringLiteral("E&mail Statements"), QStringLiteral("ctrlDebtors"), E::Command, QString(), false, false},
        {QStringLiteral("ReverseSep"), QStringLiteral("-"), QStringLiteral("ctrlDebtors"), E::Separator, QString(), false, true},
        {QStringLiteral("mnuReverseBalances"), QStringLiteral("&Reverse Balances"), QStringLiteral("ctrlDebtors"), E::Command, QString(), false, false},
        {QStringLiteral("ctrlCreditors"), QStringLiteral("&Creditors"), QStringLiteral("ctlLedgers"), E::Submenu, QString()},
        {QStringLiteral("menuCreditorManagement"), QStringLiteral("Creditor &Management"), QStringLiteral("ctrlCreditors"), E::Command, QString()},
        {QStringLiteral("mnuCreditorJournals"), QStringLiteral("Creditor &Journals"), QStringLiteral("ctrlCreditors"), E::Command, QString()},
        {QStringLiteral("mnuCreditorPayments"), QStringLiteral("Creditor Payments"), QStringLiteral("ctrlCreditors"), E::Command, QString()},
        {QStringLiteral("menuHelp"), QStringLiteral("&Help"), QString(), E::TopMenu, QString()},
        {QStringLiteral("menuQuillomartHelp"), QStringLiteral("&Quillomart Help"), QStringLiteral("menuHelp"), E::Command, QStringLiteral("F1")},
        {QStringLiteral("menuAboutQuillomart"), QStringLiteral("&About Quillomart "), QStringLiteral("menuHelp"), E::Command, QString()},
    };
    return design;
}

namespace {

// True while this code has its one wait cursor on Qt's stack of override cursors. Like that stack,
// it belongs to the whole program and not to one MainMenu.
bool g_busy = false;

// The hourglass while a command opens a window; the normal pointer comes back
// once the window has loaded and the program waits for input again.
void setBusyPointer(bool busy)
{
    // Qt stacks override cursors, and each one set needs its own restore. The flag lets only the
    // first of several calls push a cursor: true, true, false gives one push and one restore, and
    // the timer's later false finds the flag down and does nothing.
    if (busy && !g_busy) {
        g_busy = true;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // A delay of 0 runs the call once control is back in an event loop, not at once, so a
        // command need not reset the pointer itself, even if it returns early. The loop of a
        // dialog the command opens counts too. With qApp as context, the call is dropped if the
        // application object is gone.
        QTimer::singleShot(0, qApp, [] { setBusyPointer(false); });
    } else if (!busy && g_busy) {
        g_busy = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

// The icons come from the style of w, so another style gives other pictures. Names are matched
// exactly, and a name without a test of its own gets the close symbol: in the present table that
// is cmdToolClose, but a new tool button would get it too until a test is added here.
QIcon toolIcon(QWidget* w, const QString& name)
{
    QStyle* s = w->style();
    if (name == QLatin1String("cmdToolSales")) return s->standardIcon(QStyle::SP_DesktopIcon);
    if (name == QLatin1String("cmdToolReceiveStock")) return s->standardIcon(QStyle::SP_DriveHDIcon);
    if (name == QLatin1String("cmdToolProducts")) return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    return s->standardIcon(QStyle::SP_DialogCloseButton);
}

}  // namespace

// The window becomes the QObject parent, so it must not be null, and it deletes this object along
// with itself. The order of the steps matters: the defaults have to be in the services before
// MenuCommands is made from them, and nameUnbuiltWindows() asks m_commands for window names. Only
// empty functions get a default, so whatever the caller passed in stays as it is.
MainMenu::MainMenu(QMainWindow* window, MainMenuHandlers handlers) : QObject(window), m_window(window), m_handlers(std::move(handlers))
{
    if (!windowControls()) installRegistryWindowControls();
    // Holding the bare pointer is enough, because this object is a child of the window. close()
    // sends a close event first, so a window that ignores the event stays open.
    if (!m_handlers.exit) m_handlers.exit = [window] { window->close(); };
    if (!m_handlers.printerSetup)
        m_handlers.printerSetup = [window] {
            QPrinter printer;
            QPrintDialog dialog(&printer, window);
            dialog.exec();
        };
    MenuServices& s = m_handlers.services;
    if (!s.setBusyPointer) s.setBusyPointer = &setBusyPointer;
    // The state is read from the action at the time of the question, so the answer follows later
    // changes. A name for which action() finds nothing counts as enabled.
    if (!s.isItemEnabled)
        s.isItemEnabled = [this](const QString& name) {
            if (QAction* a = action(name)) return a->isEnabled();
            return true;
        };
    if (!s.showHelpContents) s.showHelpContents = [] { showHelpContents(); };
    // The shared progress window: the label stays when it hides.
    if (!s.showProgress) s.showProgress = [](const QString& label) { ui::showProgress(0, label); };
    if (!s.setProgress) s.setProgress = [](int percent) { ui::showProgress(percent, QString()); };
    // The window is hidden and not closed. If no progress window is loaded there is nothing to
    // hide, and the call does nothing.
    if (!s.hideProgress)
        s.hideProgress = [] {
            if (QWidget* w = WindowRegistry::instance().loaded(QStringLiteral("frmProgress"))) w->hide();
        };
    m_commands = std::make_unique<MenuCommands>(s);
    build();
    nameUnbuiltWindows();
}

// Gives the registry a caption for each window, taken from the entry that opens it. It reads the
// table and m_commands but none of the widgets, so it depends on m_commands being made first and
// not on build().
void MainMenu::nameUnbuiltWindows()
{
    // Menu items first: their captions name a window better than a tooltip.
    auto& registry = WindowRegistry::instance();
    for (const bool buttons : {false, true})
        for (const MainMenuEntry& e : mainMenuDesign()) {
            // In the first pass buttons is false: tool buttons fail the left test, and every other
            // kind but Command fails the right one. In the second pass it is true, and only tool
            // buttons get past the left test. Menus, separators and Nothing rows are left out of
            // both.
            if ((e.kind == MainMenuEntry::ToolButton) != buttons || (!buttons && e.kind != MainMenuEntry::Command)) continue;
            const QString window = m_commands->windowOf(e.name);
            if (window.isEmpty()) continue;
            // remove() changes the string it is called on and the entries are const, so it works
            // on a copy. "&About Quillomart " would become "About Quillomart": the & goes first,
            // then the space at the end.
            QString caption = e.caption;
            registry.setPlaceholderCaption(window, caption.remove(QLatin1Char('&')).trimmed());
        }
}

// Turns the rows into widgets in one pass. Tool buttons leave the switch with continue and are
// kept in m_buttons; each other kind sets a, and the lines after the switch give it a name,
// shortcut and state and keep it in m_actions. It is meant to run once for each object, since a
// second run would add another toolbar and double every menu.
void MainMenu::build()
{
    // menuBar() makes an empty bar if the window has none; menus already on an existing bar would
    // stay, with these added after them.
    QMenuBar* bar = m_window->menuBar();
    auto* toolbar = new QToolBar(m_window);
    toolbar->setObjectName(QStringLiteral("picTask"));
    // Together with the next line this fixes the toolbar at the top: the user can neither drag it
    // to another edge nor pull it off as a window of its own.
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(40, 40));
    m_window->addToolBar(Qt::TopToolBarArea, toolbar);

    QHash<QString, QMenu*> menus;
    for (const MainMenuEntry& e : mainMenuDesign()) {
        QAction* a = nullptr;
        switch (e.kind) {
        case MainMenuEntry::ToolButton: {
            auto* b = new QToolButton(toolbar);
            b->setObjectName(e.name);
            // The button shows its icon only, so the tooltip is where the user can read the
            // caption.
            b->setToolTip(e.caption);
            b->setIcon(toolIcon(m_window, e.name));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // Whole-number division: 855 / 15 is 57 and 774 / 15 is 51, the rest being dropped.
            // The button is 57 by 51 pixels, which leaves room around the 40 by 40 icon.
            b->setFixedSize(855 / 15, 774 / 15);
            toolbar->addWidget(b);
            m_buttons.insert(e.name, b);
            const QString name = e.name;
            // trigger() gives it through the gate.
            ui::onCommand(b, [this, name] { trigger(name); }, ui::Gate::Own);
            // A tool button has no action, so a is still null here and the lines after the switch
            // must not be reached. For the same reason the shortcut and the state in a ToolButton
            // row have no effect.
            continue;
        }
        case MainMenuEntry::TopMenu: {
            // The bar makes and owns the menu. A menu's title is itself an action, and hiding or
            // disabling that action hides or disables the menu in its bar, so the action is what
            // gets stored.
            QMenu* m = bar->addMenu(e.caption);
            menus.insert(e.name, m);
            a = m->menuAction();
            break;
        }
        case MainMenuEntry::Submenu: {
            // The hash holds only menus from rows already read, and value() gives null for any
            // other name, which the lines below could not use. So ctrlPOS is entered first,
            // mnuTillSupervisor then finds it, and menuTillFloat in turn finds mnuTillSupervisor.
            QMenu* parent = menus.value(e.parent);
            auto* m = new QMenu(e.caption, parent);
            parent->addMenu(m);
            menus.insert(e.name, m);
            a = m->menuAction();
            break;
        }
        case MainMenuEntry::Separator: {
            QMenu* parent = menus.value(e.parent);
            // A separator gets a name and a place in m_actions like the other rows, so control()
            // can find it and it can be hidden along with the items around it. The "-" in its
            // caption is not read here.
            a = new QAction(parent);
            a->setSeparator(true);
            parent->addAction(a);
            break;
        }
        case MainMenuEntry::Command:
        case MainMenuEntry::Nothing: {
            QMenu* parent = menus.value(e.parent);
            a = new QAction(e.caption, parent);
            parent->addAction(a);
            // Both kinds look the same on the menu. A Nothing row, such as mnuPromoByCode, is left
            // unconnected, so choosing it closes the menu and no more, but it can still be found,
            // hidden or disabled by its name.
            if (e.kind == MainMenuEntry::Command) {
                const QString name = e.name;
                // With this as the receiver, the connection ends when the MainMenu goes. The
                // lambda outlives the loop, so it holds its own copy of the name. A disabled
                // action sends no signal for a click or its shortcut, so trigger() is not reached
                // that way.
                connect(a, &QAction::triggered, this, [this, name] { trigger(name); });
            }
            break;
        }
        }
        a->setObjectName(e.name);
        // The shortcut fires the same action as a click, so Ctrl+L reaches trigger() as menuLogOff
        // just as the menu item does.
        if (!e.shortcut.isEmpty()) a->setShortcut(QKeySequence(e.shortcut));
        // For a menu row this acts on the menu's title, so its items cannot be reached through it
        // while it is hidden or disabled.
        a->setVisible(e.visible);
        a->setEnabled(e.enabled);
        // insert() replaces an earlier value under the same key: a name used twice would leave the
        // first action on screen but out of reach of control() and copyToolbarStates().
        m_actions.insert(e.name, a);
    }
}

// Finds a control by name whatever its case, so "CMDEXIT" gives cmdExit. A look-up by key would
// match exactly, hence the walk through the keys. Actions are searched before buttons, and null
// means that neither has the name. The result is a QObject because it can be a QAction or a
// QToolButton; for a menu it is the menu's action, not the QMenu.
QObject* MainMenu::control(const QString& name) const
{
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
    return nullptr;
}

// A menu item, its shortcut and a tool button all end here with the name of their row. The method
// works out which widget the command leaves, and how, and hands both to the gate together with the
// command itself. Names are compared exactly, unlike in control(), so they must be spelt as in the
// table.
void MainMenu::trigger(const QString& name)
{
    // Calling an empty std::function throws. The constructor fills in exit and printerSetup but
    // not logOff, so without a handler from the caller Log off does nothing.
    auto call = [](const std::function<void()>& fn) {
        if (fn) fn();
    };
    // A command of the main menu or its toolbar is given through the gate
    // from the box with the keys in the work area's window (the menu bar
    // holds them while a command is chosen by keys): the box is left once
    // first, its checks and look-ups done (a code left in the sale screen's
    // box opens its item once), and a refusal stops the command; then the
    // command, whose own windows take the keys without that box being left
    // again. Log off and Exit leave nothing.
    const bool abandons = name == QLatin1String("menuLogOff") || name == QLatin1String("cmdExit") || name == QLatin1String("cmdToolClose");
    QWidget* from = ui::keysHolder(QApplication::focusWidget());
    // If no widget has the keys, or the one that has them is in another window, there is no box of
    // this window to leave. The main window then stands in, so the gate gets a widget in either
    // case.
    if (!from || from->window() != m_window) from = m_window;
    // The lambda refers to name and call in this function, so it must run before trigger() returns
    // and not be kept for later. Since a refusal at the gate means that it does not run at all,
    // nothing placed after this call may count on the command having been done.
    ui::giveCommand(from, [&] {
        // The names with a handler come first, so MenuCommands is not asked about them.
        // cmdToolClose shares the exit handler with cmdExit. Any other name goes to MenuCommands,
        // the remaining tool buttons under their own names such as cmdToolSales, and a name it
        // does not have is passed over without a message.
        if (name == QLatin1String("menuLogOff")) call(m_handlers.logOff);
        else if (name == QLatin1String("cmdExit") || name == QLatin1String("cmdToolClose")) call(m_handlers.exit);
        else if (name == QLatin1String("menuPrinterSetup")) call(m_handlers.printerSetup);
        else if (m_commands->has(name)) m_commands->run(name);
    }, abandons ? ui::Gate::Abandons : ui::Gate::Leaves, name);
}

// Gives three tool buttons the enabled state of the menu items paired with them: if menuProducts
// is disabled, cmdToolProducts becomes disabled too. It is a copy and not a link, so a later
// change to a menu item reaches its button only with the next call. cmdToolClose is in no pair and
// keeps its state.
void MainMenu::copyToolbarStates()
{
    const QList<QPair<QString, QString>> pairs{{QStringLiteral("cmdToolSales"), QStringLiteral("cmdSales")},
                                               {QStringLiteral("cmdToolReceiveStock"), QStringLiteral("cmdReceive")},
                                               {QStringLiteral("cmdToolProducts"), QStringLiteral("menuProducts")}};
    // value() gives null for a name that is not there, so a pair with either half missing is
    // skipped and the others are still copied.
    for (const auto& [button, item] : pairs)
        if (QToolButton* b = m_buttons.value(button))
            if (QAction* a = m_actions.value(item)) b->setEnabled(a->isEnabled());
}

// The window owns the new object as its QObject parent, so the caller does not delete it and must
// not use the pointer after the window is gone.
MainMenu* buildMainMenu(QMainWindow* window, MainMenuHandlers handlers) { return new MainMenu(window, std::move(handlers)); }

}  // namespace qm
