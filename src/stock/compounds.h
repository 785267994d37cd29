#pragma once
// Compound recipes (COMPOUNDS): a compound is a product the shop makes from
// other products, its ingredients. Its recipe is one row per line, all under
// one COMPOUNDID; line 1 carries the compound's own product and pack size.
// The recipe editor holds the lines typed (RecipeLine), the compound list
// reads the active compounds, and a save rewrites the compound's rows (and
// makes its product on the first save) as one transaction.

#include "core/money.h"
#include "core/windowref.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// The unrounded cost of a recipe line: pack cost x quantity / pack size.
using LineCost = Decimal<10>;

// One line of a recipe, as the editor's ingredient grid shows it (its six
// columns: name, code, pack size, quantity, cost per pack, line cost).
struct RecipeLine {
    QString ingredient;
    int productCode = 0;
    Quantity packSize;
    Quantity quantity;  // units of the ingredient in one unit of the compound
    Money cost;         // per pack of the ingredient's stock line
    LineCost lineCost;
    // The ingredient's product as the line was picked or opened
    // (core/pickedrecord.h); none when the code was typed.
    std::optional<QString> picked{};
    bool operator==(const RecipeLine&) const = default;
};

// The line entry fields as typed.
struct LineEntry {
    QString ingredient;
    QString code;
    QString packSize;
    QString cost;
    QString quantity;
};
enum class LineRefusal {
    QuantityNotNumber,    // "Invalid Quantity Entered. Quantity Is A Numeric Field"
    NoProduct,            // "Select Product"
    QuantityBeyondLimit,  // "Quantity must not be above 9,999,999" (core/figures.h)
    CostBeyondLimit,      // "Line Cost must not be above 999,999,999.99": the line's cost beyond what a cost holds
};
// The refusal's message.
QString lineRefusalText(LineRefusal r);
// Reads the entry fields as one recipe line, checked in the editor's order;
// a quantity beyond its limit is refused before any other check, and the
// line's cost is worked out (and refused in words) before the line is
// taken. A cost or pack size that is no number throws the type mismatch, a
// pack size of 0 the division by zero (AppError).
std::variant<RecipeLine, LineRefusal> parseRecipeLine(const LineEntry& e);
// The line's cost: cost x (quantity / pack size), unrounded.
LineCost lineCostOf(Money cost, const Quantity& quantity, const Quantity& packSize);
// As the grid shows a line cost: the full number, trailing zeros dropped.
QString lineCostText(const LineCost& c);

// The compound's cost: the sum of the lines' costs (what the recipe uses),
// rounded to two decimals.
Money CompoundCostTotal(const QList<RecipeLine>& lines);
// A new compound's selling price when none is given: the cost with a fixed
// markup of 50 percent, rounded to two decimals.
Money compoundSellingPrice(Money cost);

// A recipe as the editor holds it when it saves.
struct Recipe {
    int compoundId = 0;  // 0: a new compound
    QString name;
    int productCode = 0;  // 0: the compound has no product yet
    Quantity packSize = Quantity(1);
    std::optional<Money> cost;     // the compound's stock line, as loaded or picked
    std::optional<Money> selling;
    QList<RecipeLine> lines;
    std::optional<QString> picked;  // the compound's product as it was picked or opened
};

// The words refusing a recipe's save or run when Process File has given the
// code of the compound's product (`productCode`, 0 for none yet) or of an
// ingredient to another product since it was picked or opened; none when
// each still names its own. Read inside the document's transaction.
std::optional<QString> movedRecipeProduct(DbConnection& db, int productCode, const std::optional<QString>& picked,
                                          const QList<RecipeLine>& lines);

struct RecipeSaved {
    int compoundId = 0;  // 0: an empty recipe of a new compound gets no number
    int productCode = 0;
    Quantity packSize = Quantity(1);
    bool productCreated = false;
    Money productCost;     // of a product the save created
    Money productSelling;
    bool refused = false;  // a line beyond a figure's limit, named: nothing written
};
// The save, as one transaction: the compound's rows deleted and written again
// in line order; a compound without a product gets one first (see
// CreateCompoundProduct), a new compound the highest number + 1 (taken again
// when another workstation stored that number first). An empty recipe only
// deletes. A line whose quantity or cost is beyond its limit (core/figures.h),
// and inside the transaction a product Process File has moved
// (movedRecipeProduct), is refused, named ("Manufacturing Error"), with
// nothing written. Throws
// AppError with nothing written on any other failure.
RecipeSaved saveRecipe(DbConnection& db, const Recipe& r, int userId, const QDate& today);

// The compound's own product and its stock line (pack size 1, warehouse 1,
// no stock), numbered from the product counter, inside the caller's
// transaction; a number already held by a product is passed over for the
// next. Throws AppError without a CONTROLS row. Returns the product code.
int CreateCompoundProduct(DbConnection& db, const QString& name, const QString& formCode, const QString& strength, Money cost,
                          Money selling, int userId);

// What the recipe editor is handed as it opens: the recipe of a listed
// compound, or nothing for a new one. It starts empty either way.
struct RecipeOpening {
    std::optional<Recipe> recipe;
};
inline constexpr WindowRef<void, RecipeOpening> kManufacture{"frmManufacture"};

// One active compound of the list.
struct CompoundRow {
    int compoundId = 0;
    QString name;
    QString formCode;
    QString strength;
    Quantity packSize;       // the compound's own pack size
    int lineOneProductCode = 0;  // the ingredient of line 1
    int productCode = 0;     // the compound's own product
    Money selling;           // its stock line's prices (warehouse 1, else the lowest)
    Money cost;
};
// The compounds whose line 1 is not discontinued and whose product has a
// stock line of the compound's pack size, by name and pack size.
QList<CompoundRow> activeCompounds(DbConnection& db);
// The recipe of a listed compound, as the editor opens it: the header from
// the row, one line per recipe line whose ingredient has a stock line of the
// line's pack size (warehouse 1, else the lowest), with that line's cost;
// the compound's product and each ingredient as they are picked now.
Recipe openRecipe(DbConnection& db, const CompoundRow& row);
// Marks every line of the compound discontinued; false when no line has the
// id (nothing changed).
bool discontinueCompound(DbConnection& db, int compoundId);

// The pricing values the compound list refreshes for the pricing windows:
// SETUP.USEFOREXFACTOR and ROUNDOFFPRICE (off without a row), CONTROLS
// EXCHANGERATE and ROUNDOFFACTOR (1.0 and 1 without a row).
struct CompoundListPricing {
    bool useForexFactor = false;
    bool roundOffPrice = false;
    Rate exchangeRate = Rate(1);
    Money roundOffFactor = Money(1);
};
CompoundListPricing readCompoundListPricing(DbConnection& db);

}  // namespace qm::stock
