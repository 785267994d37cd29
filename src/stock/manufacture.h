#pragma once
// Manufacture and de-manufacture of a compound: one design, two kinds. A
// manufacture takes its ingredients' stock by what the recipe needs for the
// units and adds the units to the compound; a de-manufacture the other way
// round. A run writes an ingredients document (one row a recipe line) and a
// compound document (one row) and moves the warehouse-1 stock lines, as one
// transaction: the lines that give stock are tested as they are locked, and
// a shortage or a missing stock line writes nothing.

#include "core/lookups.h"
#include "stock/compounds.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

enum class RunKind { Manufacture, DeManufacture };

// Everything that differs between the two kinds.
struct RunKindText {
    QString panelTitle;      // lblReprint
    bool savesRecipeFirst;   // the recipe on screen is stored before the run
    bool asks;               // the question before the panel opens
    QString shortHead;       // the shortage message: head, CR, the names, tail
    QString shortTail;
    QString shortTitle;
    bool testsTradingDay;    // at run time, after the stock test
    QString doneText;
    QString doneTitle;
    int ingredientSign;      // +1: the ingredients' stock rises
};
const RunKindText& runKindText(RunKind kind);
// The shortage message for the names (each on a line of its own).
QString shortageText(RunKind kind, const QStringList& names);

// The types whose TRANTYPE.MODULE is 'ManufactureReceiving' and
// 'ManufactureReturns'; none when either is missing.
struct ManufactureTypes {
    int receiving = 0;
    int returns = 0;
};
std::optional<ManufactureTypes> manufactureTypes(DbConnection& db);

// The numbers of a run's two documents.
struct ManufactureNumbers {
    qint64 ingredientsTransNo = 0;  // NEXTTRANSACTIONNO
    qint64 compoundTransNo = 0;     // the one after it
    qint64 ingredientsDocNo = 0;    // NEXTSTKTAKERETURNDOCNO
    qint64 compoundDocNo = 0;       // NEXTSTKTAKERECEIVEDOCNO
    bool operator==(const ManufactureNumbers&) const = default;
};
// Takes them (the counters move on at once, in a transaction of their own);
// none without a CONTROLS row.
std::optional<ManufactureNumbers> takeManufactureNumbers(DbConnection& db);

// The compound a run makes or takes apart.
struct RunCompound {
    QString name;
    int productCode = 0;
    Quantity packSize = Quantity(1);
    Money cost;
    Money selling;
    std::optional<QString> picked{};  // its product as it was picked or opened (core/pickedrecord.h)
};

struct ProductionRun {
    RunKind kind = RunKind::Manufacture;
    Quantity units;
    RunCompound compound;
    QList<RecipeLine> lines;
    ManufactureTypes types;
    // Numbers taken when the editor loaded, for its first run; without them
    // the run takes its own inside its transaction.
    std::optional<ManufactureNumbers> numbers;
    QString branchNo;
    int userId = 0;
    QDate today;
    QTime time;
    // Asked after the stock test, where the kind tests the trading day.
    std::function<TradingDay()> tradingDayOpen;
};

enum class RunOutcome {
    Done,
    Short,             // shortNames: the lines without the stock the run takes
    NoStockLine,       // missingName: a line without a stock line in warehouse 1
    TradingDayClosed,  // a de-manufacture outside the trading day
    TradingDayUnread,  // the trading day could not be read (its error box shown)
    BeyondLimit,       // beyond: the units, or a line's units, beyond the quantities' limit; nothing written
    Moved,             // moved: Process File gave a product's code to another since it was picked; nothing written
};
struct RunResult {
    RunOutcome outcome = RunOutcome::Done;
    QStringList shortNames;
    QString missingName;
    QString beyond;  // "Number of Units must not be above 9,999,999", "<ingredient>: Quantity must not ..."
    QString moved;   // "Product 274 was given a new number by Process File: choose it again"

    ManufactureNumbers numbers;  // the numbers the rows were written under
};
// The run as one transaction (see the top of this file). Throws AppError,
// with nothing written, on a database error.
RunResult runProduction(DbConnection& db, const ProductionRun& run);

}  // namespace qm::stock
