/*
 * Ties the names of menu items and toolbar buttons to the actions they run. The constructor gives
 * absent services a fallback and then registers a function for each control; run() finds it by
 * name and calls it inside trapped(), which turns exceptions into the standard error box. Plain
 * commands go through addOpen or addLauncher, which pass a gate and then show a window, while
 * those that must first look at the stocktake, the settings or the database have methods of their
 * own. The Show methods trap their own errors, so they can also be called without run().
 */
#include "core/menucommands.h"

#include "core/apperror.h"
#include "core/lookups.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/menuwindows.h"
#include "core/messages.h"
#include "core/reindex.h"
#include "core/reportcatalogue.h"
#include "core/settingsrow.h"
#include "core/stocktakeopening.h"
#include "core/valueconv.h"
#include "core/windowcontrols.h"
#include "core/windows.h"

#include <QDebug>
#include <QRect>

namespace qm {

namespace {

const QString kEnabled = QStringLiteral("enabled");
const QString kVisible = QStringLiteral("visible");
const QString kChecked = QStringLiteral("checked");

// The two texts of one stocktake warning: words ends the sentence that stocktakeWarning() begins,
// and title heads the box. Both are read as Latin-1, so they must stay within it.
struct Warning {
    const char* words;
    const char* title;
};

// Keyed by control name, spelt exactly as in the constructor. A command registered with warn set
// but without a row here opens with no warning, so a new one needs both.
const QHash<QString, Warning>& stocktakeWarnings()
{
    static const QHash<QString, Warning> w{
        {QStringLiteral("cmdSales"), {"sales processing", "Sales Warning"}},
        {QStringLiteral("cmdReceive"), {"Stock Receiving", "Purchase Receipt Warning"}},
        {QStringLiteral("cmdReturnSkt"), {"Purchase Returns", "Purchase Returns Warning"}},
        {QStringLiteral("menuIBTReceipt"), {"IBT Receipts", "IBT Receipts Warning"}},
        {QStringLiteral("menuIBTReturn"), {"IBT Dispatch", "IBT Dispatch Warning"}},
        {QStringLiteral("menuBreakages"), {"Breakages Write-Offs", "Breakages Write-Offs Warning"}},
        {QStringLiteral("mnuExpireProducts"), {"Expired Stock Write-offs", "Expired Stock Write-offs"}},
    };
    return w;
}

// For windows that take nothing at opening. Those that need an authorisation or an opening record
// go through showWindow or showWindowHandingOver with a window reference instead.
void open(const QString& window, WindowMode mode = WindowMode::Modeless) { showWindow(window, mode); }

}  // namespace


namespace {
// Kept inside a function so that it is built on first use; a setter called while other statics are
// still being initialised then finds it ready. It is empty until one is set.
std::function<bool()>& unprocessedScriptsCheck()
{
    static std::function<bool()> check;
    return check;
}
}  // namespace

void setUnprocessedScriptsCheck(std::function<bool()> check) { unprocessedScriptsCheck() = std::move(check); }

namespace {
std::function<void()>& consoleRefusalLog()
{
    static std::function<void()> log;
    return log;
}
}  // namespace

// Replaces the hook for every MenuCommands object. The console command looks it up at each
// refusal, so it may be set before or after the menu is built.
void setConsoleRefusalLog(std::function<void()> log) { consoleRefusalLog() = std::move(log); }

// Services come first and commands second. Calling an empty std::function throws, so the fallbacks
// let the commands call these services without testing them. setBusyPointer gets no fallback here,
// which is why each use of it is guarded by a test.
MenuCommands::MenuCommands(MenuServices s) : m_s(std::move(s))
{
    // The hook is looked up when the question is asked, not now, so one installed after this
    // object was built still counts. With none installed the answer is false and the day end goes
    // ahead.
    if (!m_s.hasUnprocessedScripts)
        m_s.hasUnprocessedScripts = [] { return unprocessedScriptsCheck() ? unprocessedScriptsCheck()() : false; };
    if (!m_s.isStocktakeRunning) m_s.isStocktakeRunning = [] { return IsStocktakeRunning(); };
    if (!m_s.openStocktakeId) m_s.openStocktakeId = [] { return int(GetOpenStocktakeId()); };
    // With no service to ask, every item counts as enabled, so shiftReadings() does not limit the
    // user to his own shift.
    if (!m_s.isItemEnabled) m_s.isItemEnabled = [](const QString&) { return true; };
    if (!m_s.showHelpContents) m_s.showHelpContents = [] { qInfo() << "[help] contents"; };
    // The progress window is the main window's (core/ui/mainmenu.cpp);
    // without one the steps are only logged.
    if (!m_s.showProgress) m_s.showProgress = [](const QString& label) { qInfo().noquote() << "[progress]" << label; };
    // An empty function rather than none: reindexDatabase() calls it directly and also passes it
    // on to rebuildIndexes().
    if (!m_s.setProgress) m_s.setProgress = [](int) {};
    if (!m_s.hideProgress) m_s.hideProgress = [] {};

    // File menu (log off, exit and printer setup belong to the main window).
    addOpen(QStringLiteral("menuChangePassword"), Gate::None, QStringLiteral("frmChangePassword"));
    add(QStringLiteral("mnuUserBranch"), [this] { userBranch(); });

    // P.O.S menu.
    addOpen(QStringLiteral("cmdSales"), Gate::None, QStringLiteral("frmSales"), true);
    addOpen(QStringLiteral("menuOpenDrawer"), Gate::None, QStringLiteral("frmOpenDrawerNoSale"));
    // addOpen shows windows modeless, so a command that needs another mode, as this one needs
    // Modal, is written out by hand.
    add(QStringLiteral("menuLockTill"), [] { open(QStringLiteral("frmLock"), WindowMode::Modal); });
    addOpen(QStringLiteral("mnuMedicalAPayments"), Gate::None, QStringLiteral("frmAccPayments"));
    addOpen(QStringLiteral("menuTillFloat"), Gate::Authorisation, QStringLiteral("frmTillFloat"));
    // A window constant in place of a name selects the other addOpen, which hands the
    // authorisation obtained at the gate on to the window.
    addOpen(QStringLiteral("menuCashPickUp"), Gate::Authorisation, kCashPickUp);
    addOpen(QStringLiteral("mnuTenderDenomination"), Gate::None, QStringLiteral("frmTenderDenominations"));
    addOpen(QStringLiteral("mnuPromoMass"), Gate::None, QStringLiteral("frmSalesPromotions"));
    // Even with the Unconditional gate the command goes through authorise(), because this window
    // is opened with an Authorisation.
    addOpen(QStringLiteral("mnuLayByActivation"), Gate::Unconditional, kLaybyActivation);
    addOpen(QStringLiteral("mnuStartOfDay"), Gate::Supervisor, kStartOfDay);
    addOpen(QStringLiteral("menuBanking"), Gate::Supervisor, kDayEndBanking);
    add(QStringLiteral("mnuZread"), [this] { zRead(); });
    addOpen(QStringLiteral("mnuXread"), Gate::PlainAuthorisation, QStringLiteral("frmDayEnd"));
    addOpen(QStringLiteral("mnuPrintZread"), Gate::Unconditional, QStringLiteral("frmZreadReprint"));
    add(QStringLiteral("mnuShiftReadings"), [this] { shiftReadings(); });
    add(QStringLiteral("mnuShiftEnd"), [this] { shiftEnd(); });
    addOpen(QStringLiteral("mnuTenderExchange"), Gate::PlainAuthorisation, kTenderExchange);
    addOpen(QStringLiteral("menuQuation"), Gate::Authorisation, kQuotations);
    addOpen(QStringLiteral("mnuManuCustomerOrders"), Gate::None, QStringLiteral("frmMNUOrderMain"));
    addOpen(QStringLiteral("mnuBackup"), Gate::Administrator, QStringLiteral("frmBackUp"));

    // Inventory menu.
    addOpen(QStringLiteral("mnuShopSection"), Gate::None, QStringLiteral("frmShopSection"));
    addOpen(QStringLiteral("cmdDepartment"), Gate::None, QStringLiteral("frmDepartments"));
    // Written out for the Restored mode. There is no gate, so the busy pointer can go on at once.
    add(QStringLiteral("menuSuppliers"), [this] {
        busy();
        open(QStringLiteral("frmSupplier"), WindowMode::Restored);
    });
    addOpen(QStringLiteral("mnuMergeSuppliers"), Gate::AdministratorOperatorRule, QStringLiteral("frmSupplierMerge"));
    addOpen(QStringLiteral("mnuPricingStructure"), Gate::AdministratorOperatorRule, QStringLiteral("frmPricingStructure"));
    addOpen(QStringLiteral("mnuDeptExhangeRates"), Gate::PlainAuthorisation, QStringLiteral("frmForexEchangeRates"));
    add(QStringLiteral("menuProducts"), [] {
        if (!passGate(Gate::Authorisation)) return;
        open(QStringLiteral("frmProducts"), WindowMode::Restored);
    });
    addOpen(QStringLiteral("mnuMergeProducts"), Gate::Authorisation, QStringLiteral("frmProductMerge"));
    // Both flags set: the stocktake warning comes before the gate, and the busy pointer only after
    // it has been passed.
    addOpen(QStringLiteral("cmdReceive"), Gate::CheckAuthorisationWhenByTwo, kReceive, true, true);
    addOpen(QStringLiteral("cmdReturnSkt"), Gate::CheckAuthorisation, kPurchaseReturn, true, true);
    addOpen(QStringLiteral("menuIBTReceipt"), Gate::CheckAuthorisationWhenByTwo, kIBTReceipt, true, true);
    addOpen(QStringLiteral("menuIBTReturn"), Gate::CheckAuthorisation, kIBTReturn, true, true);
    addOpen(QStringLiteral("mnuIBTSetOff"), Gate::CheckAuthorisation, QStringLiteral("frmIbtSetOff"));
    addOpen(QStringLiteral("mnuManufacture"), Gate::Authorisation, QStringLiteral("frmManufactureMain"));
    // Busy pointer but no warning; the false has to be written to reach the last argument.
    addOpen(QStringLiteral("menuStockView"), Gate::None, QStringLiteral("frmStockView"), false, true);
    addOpen(QStringLiteral("mnuFindRemoteStocks"), Gate::None, QStringLiteral("frmStockEnquiryOtherBranch"));
    addOpen(QStringLiteral("menuPrintLabels"), Gate::None, QStringLiteral("frmLabels"), false, true);
    addOpen(QStringLiteral("menuBreakages"), Gate::Authorisation, QStringLiteral("frmBreakages"), true, true);
    addOpen(QStringLiteral("mnuExpireProducts"), Gate::Authorisation, QStringLiteral("frmExpireProducts"), true, true);
    addOpen(QStringLiteral("mnuStockExitConfirmation"), Gate::Unconditional, QStringLiteral("frmStockMoveConfirmation"));
    addOpen(QStringLiteral("menuCostChange"), Gate::CheckAuthorisation, QStringLiteral("frmCostPriceChange"), false, true);
    addOpen(QStringLiteral("cmdGlobalPchange"), Gate::Authorisation, QStringLiteral("frmMassPriceChange"), false, true);
    addOpen(QStringLiteral("menuMassCostPriceChange"), Gate::Authorisation, QStringLiteral("frmMassCostChange"), false, true);

    // Stocktake menu.
    add(QStringLiteral("cmdStkPrepare"), [this] { prepareStocktake(); });
    add(QStringLiteral("cmdStkCapture"), [this] { captureStocktake(); });
    add(QStringLiteral("mnuStocktakeClose"), [this] { closeStocktake(); });
    add(QStringLiteral("mnuCycleCount"), [this] { cycleCount(); });
    addOpen(QStringLiteral("mnuAuthorizeCycleCount"), Gate::Unconditional, QStringLiteral("frmCycleCountConfirm"));

    // Administration menu.
    addOpen(QStringLiteral("menuVATCodes"), Gate::Administrator, QStringLiteral("frmVATCodes"));
    addOpen(QStringLiteral("cmdUserAccounts"), Gate::Administrator, QStringLiteral("frmUserAccounts"));
    addOpen(QStringLiteral("cmdUserGroups"), Gate::Administrator, QStringLiteral("frmUserGroups"));
    addOpen(QStringLiteral("cmdPermissions"), Gate::Administrator, QStringLiteral("frmUserPermissions"));
    addOpen(QStringLiteral("mnuFiscalUser"), Gate::Administrator, QStringLiteral("frmUserFiscal"));
    addOpen(QStringLiteral("menuAddEditBranch"), Gate::Administrator, QStringLiteral("frmAddBranch"));
    addOpen(QStringLiteral("menuAddTType"), Gate::Administrator, QStringLiteral("frmTranType"));
    addOpen(QStringLiteral("menuImpExpFiles"), Gate::None, QStringLiteral("frmCopyFiles"));
    addOpen(QStringLiteral("menuCreateFile"), Gate::None, QStringLiteral("frmFileCreation"));
    addOpen(QStringLiteral("menuProcessFile"), Gate::None, QStringLiteral("frmFileDownLoad"));
    addOpen(QStringLiteral("menuUploadDataSettings"), Gate::Administrator, QStringLiteral("frmUploadDataSettings"));
    addOpen(QStringLiteral("menuResetUploadDate"), Gate::Administrator, QStringLiteral("frmResetUploadDate"));
    addOpen(QStringLiteral("menuSystemSetup"), Gate::Administrator, QStringLiteral("frmSystemSetup"));
    // The console: an attempt the gate refuses is logged like the ones the
    // console itself refuses.
    m_windows.insert(QStringLiteral("mnuSystemConsole"), kQueryConsole.name());
    add(QStringLiteral("mnuSystemConsole"), [] {
        const std::optional<Authorisation> a = authorise(Gate::Administrator);
        if (!a) {
            // The first pair of brackets fetches the stored function and the second calls it. With
            // no hook set, the refused attempt simply ends here.
            if (consoleRefusalLog()) consoleRefusalLog()();
            return;
        }
        showWindow(kQueryConsole, *a);
    });
    addOpen(QStringLiteral("cmdModules"), Gate::Administrator, QStringLiteral("frmModules"));
    addOpen(QStringLiteral("menuSetControlVar"), Gate::Administrator, QStringLiteral("frmControlVariables"));
    add(QStringLiteral("menuReindexDB"), [this] { reindexDatabase(); });
    // The no-sale drawer openings, read only.
    addOpen(QStringLiteral("menuCashDrawerLog"), Gate::Administrator, QStringLiteral("frmCashDrawerLog"));
    addOpen(QStringLiteral("mnuConvert"), Gate::Administrator, kConvertVersion4);

    // Toolbar: no warnings, but the same gate as the menu item that opens the
    // same window, so a button is no way round an authorisation.
    addOpen(QStringLiteral("cmdToolSales"), Gate::None, QStringLiteral("frmSales"));
    addOpen(QStringLiteral("cmdToolReceiveStock"), Gate::CheckAuthorisationWhenByTwo, kReceive);
    addOpen(QStringLiteral("cmdToolProducts"), Gate::Authorisation, QStringLiteral("frmProducts"));

    // Reports menu: the report launcher, handed its caption, the titles of
    // its catalogue section and the fields each command enables or shows.
    addLauncher(QStringLiteral("menuPOSReps"), QStringLiteral("[POS]"), QStringLiteral("Point Of Sale Reports"), true, true);
    // The product flag is spelt out as false only so that the gate after it can be given.
    addLauncher(QStringLiteral("mnuShop2Reports"), QStringLiteral("[SHOP2]"), QStringLiteral("Management Reports"), true, true, false,
                Gate::Administrator);
    addLauncher(QStringLiteral("mnuPosOperations"), QStringLiteral("[POSOPS]"), QStringLiteral("Point Of Sale Operations Reports"), true, true);
    addLauncher(QStringLiteral("menuStockingReps"), QStringLiteral("[STOCK]"), QStringLiteral("Stocking Reports"), true, true);
    // std::nullopt is neither on nor off and is handed to the launcher as such. Here the dates are
    // left open, while the branch is explicitly disabled.
    addLauncher(QStringLiteral("menuStockTakeReps"), QStringLiteral("[STOCKTAKE]"), QStringLiteral("StockTake Reports"), std::nullopt, false);
    addLauncher(QStringLiteral("mnuProductHistory"), QStringLiteral("[PRODUCTHISTORY]"), QStringLiteral("Product History Reports"),
                std::nullopt, std::nullopt, true);
    addLauncher(QStringLiteral("mnuSysLogs"), QStringLiteral("[SYSTEMLOGS]"), QStringLiteral("System Logs"), true, false);
    addLauncher(QStringLiteral("mnuProfitAndLoss"), QStringLiteral("[GL]"), QStringLiteral("General Ledger Reports"), true, true);
    add(QStringLiteral("menuDebtorReps"), [this] { ledgerReports(true); });
    add(QStringLiteral("menuCreditorReps"), [this] { ledgerReports(false); });
    add(QStringLiteral("mnuCashBookReports"), [this] { cashBookReports(); });
    add(QStringLiteral("menuTradingCharts"), [this] { tradingCharts(); });

    // Ledgers menu.
    addOpen(QStringLiteral("mnuAccTypes"), Gate::None, QStringLiteral("frmAccAccountTypes"));
    addOpen(QStringLiteral("mnuAccounts"), Gate::None, QStringLiteral("frmAccAccountNames"));
    addOpen(QStringLiteral("mnuAutoJnlSetup"), Gate::None, QStringLiteral("frmAccJournalSetup"));
    addOpen(QStringLiteral("mnuAutoJournalSetup"), Gate::None, QStringLiteral("frmAccJournalSetUpTenders"));
    addOpen(QStringLiteral("mnuJournals"), Gate::None, QStringLiteral("frmAccJournals"));
    addOpen(QStringLiteral("mnuBusinessExpenses"), Gate::AdministratorSilent, QStringLiteral("frmExpenses"));
    addOpen(QStringLiteral("mnuGLReports"), Gate::None, QStringLiteral("frmAccGLAccounts"));
    addOpen(QStringLiteral("mnuAgeing"), Gate::None, QStringLiteral("frmAccAgeing"));
    addOpen(QStringLiteral("mnuExportData"), Gate::Authorisation, QStringLiteral("frmExportLinkedAccountTrans"));
    add(QStringLiteral("mnuCashTransactions"), [this] { cashBookTransactions(); });
    addOpen(QStringLiteral("mnuAccountClasses"), Gate::Administrator, QStringLiteral("frmAccountClasses"));
    addOpen(QStringLiteral("menuAccounts"), Gate::None, QStringLiteral("frmDebtorAccount"));
    addOpen(QStringLiteral("menuDebtorManagement"), Gate::None, QStringLiteral("frmDebtorManagement"));
    addOpen(QStringLiteral("menuDebtorJournal"), Gate::None, QStringLiteral("frmDebtorJournals"));
    addOpen(QStringLiteral("mnuDebtorPayments"), Gate::None, QStringLiteral("frmDebtorPayments"));
    // The two debtor runs, through their opening procedures (a supervisor's
    // authorisation when the branch seeks one).
    add(QStringLiteral("mnuInterestCharge"), [this] { ShowInterestRun(); });
    add(QStringLiteral("mnuDebtorDiscounts"), [this] { ShowDebtorDiscountRun(); });
    addOpen(QStringLiteral("cmdExportTranToAcc"), Gate::Authorisation, QStringLiteral("frmExportLinkedAccountTrans"));
    addOpen(QStringLiteral("menuOpeningBalances"), Gate::PlainAuthorisation, QStringLiteral("frmDebtorOpeningBals"));
    addOpen(QStringLiteral("mnuMonthEndPrepare"), Gate::None, QStringLiteral("frmMonthEndPrepare"));
    addOpen(QStringLiteral("mnuSMSBalance"), Gate::PlainAuthorisation, QStringLiteral("frmSMS"));
    addOpen(QStringLiteral("menuEmailStatements"), Gate::None, QStringLiteral("frmEmailing"));
    addOpen(QStringLiteral("mnuReverseBalances"), Gate::None, QStringLiteral("frmDebtorsBalReverse"));
    addOpen(QStringLiteral("menuCreditorManagement"), Gate::None, QStringLiteral("frmCreditorManagement"));
    addOpen(QStringLiteral("mnuCreditorJournals"), Gate::None, QStringLiteral("frmCreditorJournals"));
    addOpen(QStringLiteral("mnuCreditorPayments"), Gate::None, QStringLiteral("frmCreditorPay"));

    // Help menu.
    add(QStringLiteral("menuQuillomartHelp"), [this] { m_s.showHelpContents(); });
    addOpen(QStringLiteral("menuAboutQuillomart"), Gate::None, QStringLiteral("frmAbout"));
}

// Registers a command that opens a window by name. The captured values are copies, since the
// arguments are often temporaries gone by the time the user clicks; this is kept as a bare
// pointer, so the object must outlive its commands.
void MenuCommands::addOpen(const QString& control, Gate gate, const QString& window, bool warn, bool busyPointer)
{
    // The first window recorded for a control stays; a later registration does not replace it.
    if (!m_windows.contains(control)) m_windows.insert(control, window);
    add(control, [this, control, gate, window, warn, busyPointer] {
        // The warning only informs and cannot stop the command, so it is shown even to a user whom
        // the gate then refuses.
        if (warn) stocktakeWarning(control);
        if (!passGate(gate)) return;
        if (busyPointer) busy();
        open(window);
    });
}

// The same for a window that takes an Authorisation. It calls authorise() instead of passGate(),
// because the result is needed after the gate: it is handed to the window as the proof it opens
// on.
void MenuCommands::addOpen(const QString& control, Gate gate, const WindowRef<void, Authorisation>& window, bool warn, bool busyPointer)
{
    if (!m_windows.contains(control)) m_windows.insert(control, window.name());
    add(control, [this, control, gate, window, warn, busyPointer] {
        if (warn) stocktakeWarning(control);
        const std::optional<Authorisation> a = authorise(gate);
        if (!a) return;
        if (busyPointer) busy();
        showWindow(window, *a);
    });
}

// Registers a command that opens the shared report window for one catalogue section. An empty
// optional for dates or branch is passed on unchanged, so the window can tell it from a plain true
// or false.
void MenuCommands::addLauncher(const QString& control, const QString& section, const QString& caption, std::optional<bool> dates,
                               std::optional<bool> branch, bool product, Gate gate)
{
    if (!m_windows.contains(control)) m_windows.insert(control, kReportsAll.name());
    // Captures copies of all the arguments, which no longer exist when the command runs.
    add(control, [=] {
        if (!passGate(gate)) return;
        ReportsOpening opening;
        opening.caption = caption;
        opening.section = section;
        // The titles are fetched at each click, after the gate, so a refused user causes no
        // lookup.
        opening.titles = reportTitles(section, QStringLiteral("Reports Error"));
        opening.datesEnabled = dates;
        opening.branchEnabled = branch;
        opening.showProduct = product;
        // Handed over also when the window is open already: it takes the new
        // caption, list and states.
        showWindowHandingOver(kReportsAll, opening);
    });
}

// Runs the command registered under the control's name. An unknown name is logged and otherwise
// ignored, with no message to the user.
void MenuCommands::run(const QString& control)
{
    auto it = m_commands.constFind(control);
    if (it == m_commands.constEnd()) {
        qWarning().noquote() << "[menu] no command for" << control;
        return;
    }
    trapped(*it);
}

// The one place where a command's exceptions end. In both cases the busy pointer is switched off
// before the box appears, since the command may have thrown after busy(). An exception that is
// neither an AppError nor a std::exception passes through to the caller.
void MenuCommands::trapped(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const AppError& e) {
        if (m_s.setBusyPointer) m_s.setBusyPointer(false);
        showStandardError(e);
    } catch (const std::exception& e) {
        if (m_s.setBusyPointer) m_s.setBusyPointer(false);
        // Exceptions from the standard library carry no number of their own, so they are shown as
        // error 5 with their own text.
        showStandardError(QStringLiteral("5"), QString::fromLocal8Bit(e.what()));
    }
}

// Does nothing when the user interface gave no pointer service, as in a run without windows.
void MenuCommands::busy()
{
    if (m_s.setBusyPointer) m_s.setBusyPointer(true);
}

bool MenuCommands::stocktakeRunning() { return m_s.isStocktakeRunning(); }

void MenuCommands::stocktakeWarning(const QString& control)
{
    auto it = stocktakeWarnings().constFind(control);
    // The table is searched first, so the stocktake is not looked up for a control that has no
    // warning.
    if (it == stocktakeWarnings().constEnd() || !stocktakeRunning()) return;
    msgBox(QStringLiteral("You are currenty running a stocktake. Products in affected bin(s) will not appear for ") +
               QLatin1String(it->words),
           QLatin1String(it->title), MsgIcon::Warning);
}

// Opens the preparation either for a new stocktake or for more bins in the running one. The
// stocktake id is set only in the second case; otherwise the opening keeps its default, and that
// is how the window tells the two apart.
void MenuCommands::prepareStocktake()
{
    PrepareOpening opening;
    if (stocktakeRunning()) {
        // Any answer but Yes ends the command here, before the user is asked for an authorisation.
        if (!askYesNo(QStringLiteral("Stocktake preperation has already been run.\n\nDo you want to add more bins to the current stocktake"),
                      QStringLiteral("Stocktake Preperation Error"), MsgIcon::Question, true))
            return;
        opening.stocktakeId = m_s.openStocktakeId();
    }
    if (!passGate(Gate::Authorisation)) return;
    busy();
    showWindow(kStockTakePrepare, opening);
}

// Capture needs a prepared stocktake. That is tested before the gate, so nobody has to authorise
// something that cannot go ahead.
void MenuCommands::captureStocktake()
{
    if (!stocktakeRunning()) {
        msgBox(QStringLiteral("No Stocktake preperation have been run prior to this Stock Capture"),
               QStringLiteral("Stocktake Preperation Error"), MsgIcon::Stop);
        return;
    }
    if (!passGate(Gate::Authorisation)) return;
    busy();
    open(QStringLiteral("frmStockTakeCapture"));
}

// Takes the same steps as the capture: first the running stocktake, then the gate, then the busy
// pointer and the window.
void MenuCommands::closeStocktake()
{
    if (!stocktakeRunning()) {
        msgBox(QStringLiteral("No Stocktake is currently running"), QStringLiteral("Stocktake Closure Error"), MsgIcon::Stop);
        return;
    }
    if (!passGate(Gate::Authorisation)) return;
    busy();
    open(QStringLiteral("frmStocktakeClose"));
}

void MenuCommands::cycleCount()
{
    // Asked for again while it is open, the capture works on the new
    // authority.
    if (const std::optional<Authorisation> a = authorise(Gate::Authorisation)) showWindowHandingOver(kCycleCountCapture, *a);
}

// Day end: the unprocessed scripts are checked first and the supervisor is asked second, so a
// blocked day end needs no authorisation.
void MenuCommands::zRead()
{
    // The settings switch is tested first, so a branch without it never runs the scripts check.
    if (SettingsRow::setupSwitch(db(), QStringLiteral("SALERXB4DAYEND")) && m_s.hasUnprocessedScripts && m_s.hasUnprocessedScripts()) {
        msgBox(QStringLiteral("There are scrits that are not yet processed.\nProcess them before proceeding"), QStringLiteral("Day End Error"),
               MsgIcon::Warning);
        return;
    }
    const std::optional<Authorisation> a = authorise(Gate::Supervisor);
    if (!a) return;
    // The window is shared with the shift end: handed the authorisation, it
    // opens in the Z mode, whatever a shift end left on it.
    showWindow(kZRead, *a);
}

// One window serves both ledgers. The flag selects the frame, the caption and the catalogue
// section together, so the three must be changed as a set.
void MenuCommands::ledgerReports(bool debtors)
{
    LedgerReportsOpening opening;
    opening.frame = debtors ? LedgerReportFrame::Debtors : LedgerReportFrame::Creditors;
    opening.caption = debtors ? QStringLiteral("Debtors Reports") : QStringLiteral("Creditors Reports");
    opening.titles = reportTitles(debtors ? QStringLiteral("[GLDEBTORS]") : QStringLiteral("[GLCREDITORS]"), QStringLiteral("Reports Error"));
    // Handed over also when the window is open already: it takes the new
    // caption, list and frame.
    showWindowHandingOver(kLedgerReports, opening);
}

// Sets cashBook on the opening, and uses an error title of its own should fetching the report
// titles fail.
void MenuCommands::cashBookReports()
{
    AccountListingOpening opening;
    opening.caption = QStringLiteral("Cashbook Reports");
    opening.titles = reportTitles(QStringLiteral("[CASHBOOK]"), QStringLiteral("General Ledger Reports Error"));
    opening.cashBook = true;
    // Handed over also when the window is open already: its list takes the
    // titles afresh.
    showWindowHandingOver(kCashBookReports, opening);
}

// Passes a default ShiftOpening; shiftReadings() is the one that fills in its value.
void MenuCommands::shiftEnd() { showWindow(kShiftEnd, ShiftOpening{}); }

void MenuCommands::shiftReadings()
{
    // A user not granted the day's banking reads his own shift only.
    showWindow(kShiftReadings, ShiftOpening{!m_s.isItemEnabled(QStringLiteral("menuBanking"))});
}

// Asks for a cash book account in a modal window, then opens the cash book on it with the exchange
// rate of the account's tender type.
void MenuCommands::cashBookTransactions()
{
    // A cancelled choice gives no value and becomes 0, which therefore cannot serve as an account
    // id.
    const int account = openModal(kCashBookAccounts).value_or(0);
    if (account == 0) return;
    const auto row = db().firstRow(QStringLiteral("SELECT T.TENDEREXCHANGE FROM ACC_JOURNALSETUP_TENDERS J INNER JOIN TRANTYPE T ON "
                                                  "J.TENDERTYPE = T.TRANTYPE WHERE J.ACCOUNTID = ?"),
                                   {account});
    // Rate 1 stands when the account is linked to no tender type. With a linked tender whose rate
    // is 15, the cash book opens at 15 instead.
    CashBookOpening opening{account, Rate(1)};
    if (row) {
        // A tender type that exists but has no rate is an error, not a rate of 1: the throw
        // reaches trapped(), which shows it, and the cash book stays closed.
        if (row->value(0).isNull()) throw AppError::invalidUseOfNull();
        opening.tenderExchange = Rate::fromVariant(row->value(0));
    }
    showWindow(kCashBook, opening);
}

void MenuCommands::tradingCharts()
{
    // At the top left of the work area, 11940 by 7770 twips.
    showWindow(kTradingCharts, ChartsOpening{});
}

// Rebuilds the indexes while the progress window shows how far it has come. The progress window
// and the busy pointer have to be put back on both ways out, the normal one and the failure.
void MenuCommands::reindexDatabase()
{
    if (!passGate(Gate::Administrator)) return;
    m_s.showProgress(QStringLiteral("Re Indexing Database"));
    m_s.setProgress(0);
    busy();
    try {
        // The service itself is passed on as the progress callback, so rebuildIndexes() moves the
        // bar directly.
        rebuildIndexes(db(), m_s.setProgress);
    } catch (...) {
        if (m_s.setBusyPointer) m_s.setBusyPointer(false);
        m_s.hideProgress();
        // Only the clean-up is done here. Thrown again, the error reaches trapped(), so its box
        // appears after the progress window has been hidden.
        throw;
    }
    if (m_s.setBusyPointer) m_s.setBusyPointer(false);
    m_s.setProgress(0);
    m_s.hideProgress();
}

void MenuCommands::userBranch()
{
    if (!passGate(Gate::PlainAuthorisation)) return;
    open(QStringLiteral("frmUserBranch"));
}

// Has no gate, like the menu item mnuCreditorPayments, which opens the same window.
void MenuCommands::ShowCreditorPayments()
{
    trapped([] { open(QStringLiteral("frmCreditorPay")); });
}

// Uses the same gate and window as the menu item mnuXread; a change to one has to be made to the
// other.
void MenuCommands::ShowXRead()
{
    trapped([] {
        if (passGate(Gate::PlainAuthorisation)) open(QStringLiteral("frmDayEnd"));
    });
}

// The menu item mnuDebtorDiscounts comes through here as well, so the gate is kept in this one
// place.
void MenuCommands::ShowDebtorDiscountRun()
{
    trapped([] {
        if (passGate(Gate::PlainAuthorisation)) open(QStringLiteral("frmDebtorDiscount"));
    });
}

void MenuCommands::ShowInterestRun()
{
    trapped([] {
        if (passGate(Gate::PlainAuthorisation)) open(QStringLiteral("frmInterest"));
    });
}

void MenuCommands::ShowAccountHistory()
{
    trapped([] { open(QStringLiteral("frmAccHistory")); });
}

// Like cycleCount(), but with its own trap and the busy pointer. An open capture is handed the new
// authorisation here too.
void MenuCommands::ShowCycleCount()
{
    trapped([this] {
        const std::optional<Authorisation> a = authorise(Gate::Authorisation);
        if (!a) return;
        busy();
        showWindowHandingOver(kCycleCountCapture, *a);
    });
}

// Opens without a gate; an error while the window loads is shown by the trap.
void MenuCommands::ShowStockLocations()
{
    trapped([] { open(QStringLiteral("frmLocations")); });
}

}  // namespace qm
