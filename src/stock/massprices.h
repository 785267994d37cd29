#pragma once
// The mass selling price change and the mass cost price change: the selling
// prices (or the costs and selling prices) of all departments outside the
// dispensary, of one department, of one supplier's products or of one
// supplier's within one department move by one percentage, each new selling
// price rounded up to the branch's price step, with one price history row per
// stock line and, for costs, the revaluation of each line's stock on hand.
//
// A run is one transaction: the chosen stock lines are read once, locked in
// key order (as every document locks stock lines, so a till's sale of one of
// them waits for the run or the run for the sale, never both for each
// other), and every line is then changed from the prices it holds under that
// lock. Only price columns are written: the units a till sells meanwhile are
// never overwritten. Before the first write the cost run checks that every
// stocked line whose cost changes has its price-change transaction type and
// a pack size above 0; a refusal or any failure on the way changes nothing.
//
// The choice windows of the sales promotions share the department and
// supplier look-ups here.

#include "catalogue/stockledger.h"
#include "core/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
class Dialect;
}

namespace qm::stock {

// What the pricing windows read when they open: the price rounding switch
// (SETUP.ROUNDOFFPRICE) and its step (CONTROLS.ROUNDOFFACTOR, 1 without a
// row; 1 when rounding is off), the dispensary section, and the department
// list: "All", then the names of the departments outside the dispensary, in
// name order.
struct PricingWindowSetup {
    bool roundOffPrice = false;
    Money roundOffFactor = Money(1);
    int dispensarySection = 0;
    QStringList departments;
};
PricingWindowSetup loadPricingWindow(DbConnection& db);

// The department whose name matches the text (LIKE, letter case ignored, its
// "%" and "_" wildcards): the first one's DEPTID; nothing when none matches.
std::optional<int> departmentIdByName(DbConnection& db, const QString& name);
// The supplier whose code, written as text, matches the code typed (LIKE, its
// wildcards kept): the first one's SUPPLIERNAME; nothing when none matches.
std::optional<QString> supplierNameByCode(DbConnection& db, const QString& code);
// Whether any supplier's name begins with the text: the pick list opens only
// when it has a supplier to offer.
bool anySupplierNamed(DbConnection& db, const QString& prefix);
// "ALL" in any case: every supplier.
bool isAllSuppliers(const QString& supplierCode);

// The lines a run takes: every active stock line (product code `minimumCode`
// up, not discontinued) of the supplier code (a LIKE pattern against the
// code as text; "ALL" for every supplier) and the department (0: every
// department outside the dispensary section; a department chosen by name is
// taken whatever its section).
struct StockChoice {
    QString supplierCode = QStringLiteral("ALL");
    int departmentId = 0;
    int dispensarySection = 0;
    int minimumCode = 10;
};
// The condition on STOCKMAST S, PRODUCTS P and DEPARTMENTS D that picks the
// chosen lines, its values added to `binds`.
QString choiceCondition(const Dialect& d, const StockChoice& choice, QVariantList& binds);

// The new selling price of a line moved by the percentage: exact, to four
// decimals, then rounded up to the step when one is given.
Money movedSellingPrice(Money selling, Money percent, std::optional<Money> step);
// The new cost: moved by the percentage, to four decimals (halves away from
// zero).
Money movedCost(Money cost, Money percent);
// The price before VAT of a selling price at the VAT percent, to four decimals.
Money priceBeforeVat(Money selling, Money vatPercent);

enum class MassKind { SellingPrices, CostPrices };

struct MassRun {
    MassKind kind = MassKind::SellingPrices;
    StockChoice choice;
    Money percent;                  // above -100
    std::optional<Money> priceStep; // the rounding step, when rounding is on
    int userId = 0;
    QDateTime when;
    // Called after each line with the lines done and the lines chosen; a
    // throw stops the run, which then changes nothing.
    std::function<void(int done, int total)> progress;
};

struct MassRunOutcome {
    enum Kind { Done, NothingSelected, MissingTranType, ZeroPackSize };
    Kind kind = Done;
    int lines = 0;             // lines changed
    int revalued = 0;          // lines whose stock was revalued (cost run)
    qint64 transNo = 0;        // the revaluations' shared number; 0 when none was posted
    catalogue::StockLineKey refusedLine;  // ZeroPackSize: the line
};

// Runs the change as one transaction (run again from the start when the
// server gives it up). Throws AppError, with nothing written, on a failure.
MassRunOutcome runMassChange(DbConnection& db, const MassRun& run);

// The window's Process, as the window's boxes hold the choice.
struct MassPriceForm {
    MassKind kind = MassKind::SellingPrices;
    QString supplierCode;  // txtSuppCode
    int departmentId = 0;  // txtDeptId
    QString percent;       // txtMarkUp as typed
    QString departmentName;  // as the department box shows it
    QString supplierName;    // txtSupplier
};
struct MassRunContext {
    int userId = 0;
    QDateTime when;
    PricingWindowSetup setup;
    std::function<void(int percent)> progress;  // the progress window's bar
    std::function<void(const QString&)> showScope;  // the window's scope line
};
enum class MassProcessResult { Refused, NotConfirmed, NothingSelected, Failed, Done };

// The caption of a run's percentage box: "Mark Up (%)" for costs,
// "MarkUp (%)" for selling prices.
QString massPercentCaption(MassKind kind);
// The percentage the box holds, or the warning that refuses it (title as
// given): beyond a mark-up's limit ("Mark Up (%) must not be above
// 999.99"), not a number ("   Markup % must be numeric"), or -100 or less
// ("Percentage must be greater than -100", "Mass Price Change Error").
std::optional<Money> checkPercent(const QString& text, const QString& title, MassKind kind);

// How many stock lines the choice takes now.
int countChosenLines(DbConnection& db, const StockChoice& choice);
// What a run over a choice takes, as its question and the window's scope
// line name it: the department (or "All departments"), the supplier, the
// percentage and the number of stock lines, e.g. "All departments, all
// suppliers, 5%: 12 stock lines".
QString choiceScope(int departmentId, const QString& departmentName, const QString& supplierCode, const QString& supplierName,
                    Money percent, int lines);
QString massRunScope(const MassPriceForm& form, Money percent, int lines);

// ProcessMassPriceChange / ProcessMassCostChange: the checks, the question,
// the run and its closing message, in the order the window runs them. The
// question names the scope and the percentage and has No as its default, so
// that an Enter typed on (a scanner's) changes nothing. The window empties
// its choice on Done.
MassProcessResult processMassChange(DbConnection& db, const MassPriceForm& form, const MassRunContext& context);

}  // namespace qm::stock
