#pragma once
// The report launcher (frmReportsAll): the stock, stocktake, till,
// management, product-history, ledger and system-log reports of the report
// catalogue. The window gathers a branch, two dates and, for product
// history, a product; the runner here gives every parameter the chosen
// template declares its value, in the template's order, rebuilds this
// workstation's stock movements where a template asks for OLDSTOCKVALUE or
// TRADING, and fetches the gross-profit figures for TRADING.

#include "core/money.h"
#include "platform/reportcontrol.h"
#include "reports/accountrange.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::reports {

// The window's values, read as it loads.
struct LauncherSettings {
    bool isWarehouse = false;        // SETUP.ISWAREHOUSE
    qint64 dispensarySectionId = 0;  // SETUP.DISPENSARYSECTIONID
    bool costWithoutVat = true;      // SETUP.COSTWITHOUTVAT
    QString reportingTill = QStringLiteral("0");  // SETUP.REPORTINGTILL, as a number's text
    QString shop2Name;               // SETUP.SHOP2NAME
    int maxHistoryDays = 0;          // SETUP.MAXHISTORYDAYS; 0 for a user of group class 1 (no limit)
    bool useForexFactor = false;     // SETUP.USEFOREXFACTOR: the " Forex Figures" box starts ticked
    bool searchByBarcode = false;    // SETUP.SEARCHBYBARCODE: products are entered by barcode only
    bool reportCashPickups = true;   // SETUP.REPORTCASHPICKUPS
    Rate exchangeRate = 1;           // CONTROLS.EXCHANGERATE
};
// An empty DISPENSARYSECTIONID, REPORTINGTILL, SHOP2NAME or MAXHISTORYDAYS
// stops the load ("Invalid use of Null").
LauncherSettings loadLauncherSettings(DbConnection& db, int userGroupClass);

// The branch list: the local branch's name, "ALL", then the other branches
// by name.
QStringList launcherBranchNames(DbConnection& db, const QString& localBranchNo, const QString& localBranchName);

// The reports run for a branch: on a database whose own branch is not on
// file yet (a new shop before its first steps, the local branch number
// empty) the warning says what to set up first. Whether there is one.
bool reportBranchIsSetUp(const QString& localBranchNo);

// A date held back to the trading date less the history limit (none at 0 or
// less).
QDate limitToHistory(const QDate& date, int maxHistoryDays, const QDate& tradingDate);

// Enter in the product box: the text to search for, or the warning that the
// text is no barcode (when products are entered by barcode only).
struct ProductRefusal {
    QString text;
    QString title;
};
std::variant<QString, ProductRefusal> productSearchText(const QString& typed, bool searchByBarcode);

// The name of a product by its code; none for a system code (below 10) or an
// unknown one.
std::optional<QString> launcherProductName(DbConnection& db, qint64 productCode);

// What Preview runs: the title chosen, the branch, the dates (already held to
// the history limit), the product looked up and the forex box.
struct LauncherRequest {
    QString title;
    QString branchNo;       // txtBranchNo
    QString branchName;     // the branch list's text
    QDate from, to;
    QString productId;      // txtProductID: empty until a product is looked up
    QString packSize;       // txtPackSize
    bool costInForex = false;
    int tillNo = 0;         // this workstation: its rows of the stock movements
    QString localBranchNo;  // stamped on the stock movements' rows
};

// The gross-profit figures of a period, summed exactly.
struct GrossProfit {
    Money sales;         // till sales less customer returns, net of discount
    Money openingStock;  // this workstation's stock movements at the start, at cost
    Money closingStock;  // the same at the end
    Money purchases;     // goods received less returned to suppliers, at cost
    Money expenses;      // business expenses by the day they take effect
};
// One statement: the period's documents for sales and purchases, this
// workstation's stock movement rows for the stock values, the expenses whose
// effective day lies in the period.
GrossProfit grossProfit(DbConnection& db, const QDate& from, const QDate& to, int tillNo);

// What the walk calls where a template asks for it.
struct LauncherSteps {
    std::function<void()> buildStockMovements;  // OLDSTOCKVALUE, TRADING
    std::function<GrossProfit()> grossProfit;   // TRADING
};

// The parameter slots for the declared parameters, in declared order: a known
// name (any letter case) fills the next slot, an unknown one none. TRADING
// takes five more slots (SALES, OPENINGSTOCK, PURCHASES, CLOSINGSTOCK,
// EXPENSES). PRODUCTID or PACKSIZE before a product has been looked up is a
// type mismatch (AppError 13). TILLNO gives the workstation whose work-table
// rows the template reads.
QStringList launcherParameterSlots(const QStringList& declared, const LauncherRequest& request, const LauncherSettings& settings,
                                   const AccountRange& range, const LauncherSteps& steps);

// A report prepared at Preview and run when the window's timer ticks.
struct PreparedReport {
    QString path;
    QStringList fields;  // the parameter slots, in order
};
// Finds the title's template (the catalogue's file, else `fileName` as the
// previous run left it; updated in place), lists its parameters and fills
// the slots, rebuilding the stock movements and reading the gross profit
// where asked. Throws AppError (a template that cannot be opened: 53).
PreparedReport prepareLauncherReport(DbConnection& db, const LauncherRequest& request, const LauncherSettings& settings,
                                     QString& fileName);
// Previews a prepared report, maximised.
void runLauncherReport(DbConnection& db, const PreparedReport& report);

// The report control set up for the fixed goods received batch list
// (KvorReps/GRNBatchList.rpt) as the report windows set it up, with no run
// started. Nothing in the program calls it.
ReportControl PrintGRNBatchList(DbConnection& db);

}  // namespace qm::reports
