#pragma once
// The stocktake: bins (shelf locations) of one warehouse frozen and their
// stock lines snapshot into count lines (STOCKTAKES) with one bin log row
// each (STOCKTAKELOGS); counts captured from any number of workstations;
// and the close, which sets the stock of the closed bins to the counts,
// writes the losses and gains as a stocktake return and receipt document
// and takes the bins off (ending the stocktake with its last bin).
//
// Each of the three writes is one transaction. A bin is open once at most
// (a unique index on the open log rows); a capture adds to the count lines
// of bins still open, under a lock on their log rows, so a count is either
// in the close of its bin or reported unsaved; the close takes its bins'
// log rows first, so two closes never post a bin twice, and reads the stock
// on hand under the lines' locks before it moves them to the counts through
// the stock ledger. Its loss and gain documents record that move (the count
// less the stock on hand at the close): whatever a till sold or a receipt
// brought in since the preparation stays recorded by its own document, and
// the stocktake's documents differ from its variances (the count less the
// preparation's snapshot) by that much.

#include "stock/warehouse.h"
#include "core/money.h"
#include "core/stocktakeopening.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// The warehouse a workstation counts: its STOCKLOCATIONID, warehouse 1 when
// that is 0.
int stocktakeWarehouse(int workstationWarehouse);

// A bin as the stocktake windows list it.
struct Bin {
    int locationId = 0;
    QString name;
    bool operator==(const Bin&) const = default;
};
// The bins of the warehouse without an open log row (in any stocktake), by
// name: what a preparation offers.
QList<Bin> freeBins(DbConnection& db, int warehouse);
// The bins of the warehouse with an open log row (in any stocktake), by
// name: what a close offers.
QList<Bin> openBins(DbConnection& db, int warehouse);

// ---- Preparation -------------------------------------------------------

// The menu hands the preparation window the running stocktake to add bins
// to, or 0 for a new stocktake (PrepareOpening, core/stocktakeopening.h).

// A new stocktake's id from CONTROLS.NEXTSTOCKTAKEID, taken (and kept taken)
// at once in a transaction of its own; none without a CONTROLS row.
std::optional<int> takeStocktakeId(DbConnection& db);

struct Preparation {
    int stocktakeId = 0;
    bool newStocktake = false;  // sets the running state when a bin opens
    int warehouse = 1;
    QList<int> bins;  // in the order they stand on the list
    QString branchNo;
    int userId = 0;
    QDate today;
};

// Why a chosen bin was not taken in.
enum class SkipReason {
    OpenElsewhere,     // another preparation opened it meanwhile
    AlreadyCounted,    // this stocktake took it in before (its lines are posted or waiting)
};
struct SkippedBin {
    int locationId = 0;
    SkipReason reason = SkipReason::OpenElsewhere;
};
struct Prepared {
    QList<int> opened;         // bins taken in, in order
    QList<SkippedBin> skipped;
    int countLines = 0;        // count lines written
};
// Takes the bins in as one transaction: for each, its log row and one count
// line per active stock line (code 10 up, not discontinued) of its products
// in the warehouse, with the quantity on hand; a bin another preparation
// opened first, or one this stocktake took in before, is skipped. A new
// stocktake with a bin taken in sets the running state. `progress` hears a
// percentage after each bin.
Prepared prepareStocktake(DbConnection& db, const Preparation& p, const std::function<void(int)>& progress = {});
// The skipped bins as the window lists them; empty when none.
QString skippedBinsText(DbConnection& db, const QList<SkippedBin>& skipped);

// The line a question adds under its own text to name the bins it acts on:
// the heading, a colon and the names in their list's order ("none" for
// none).
QString binsLine(const QString& heading, const QStringList& names);

// ---- Capture -----------------------------------------------------------

// SETUP.ISWAREHOUSE and SETUP.CURRENTPOSSTOCKTAKEID as the capture loads
// them; none without a SETUP row.
struct CaptureSettings {
    bool wholePacksOnly = false;
    int stocktakeId = 0;
};
std::optional<CaptureSettings> captureSettings(DbConnection& db);

// The warehouses with a bin (open or closed) in the stocktake, by name.
QList<Warehouse> stocktakeWarehouses(DbConnection& db, int stocktakeId);

// The product typed into a capture line: the active stock line of the
// product whose code is the number typed, or whose barcode is the text
// typed (codes above 10; the lowest code first, then its first stock line).
struct CaptureProduct {
    int productCode = 0;
    QString name;
    QString strength;
    QString formCode;
    Quantity packSize;
};
std::optional<CaptureProduct> findCaptureProduct(DbConnection& db, const QString& codeOrBarcode);

struct CaptureLine {
    int row = 0;  // the grid row, for the list of lines not saved
    int productCode = 0;
    QString name;
    Quantity packSize;
    Quantity fullPacks;
    Quantity loose;
    // Something was typed into its count. A line with nothing typed is no
    // count of 0: it is handed back unsaved (NotCounted).
    bool counted = true;
};
// The units a line counts: full packs x pack size + loose units, or, where
// only whole packs are counted, the full packs as typed.
Quantity countedUnits(const CaptureLine& line, bool wholePacksOnly);

struct CaptureBatch {
    int stocktakeId = 0;
    int warehouse = 1;
    bool wholePacksOnly = false;
    int userId = 0;
    QDateTime when;
    QList<CaptureLine> lines;
};
enum class NotSaved {
    NoCountLine,  // the stocktake has no line of the product, pack size and warehouse
    BinClosed,    // the line's bin is closed
    BeyondLimit,  // its count is beyond the quantities' limit (core/figures.h)
    NotCounted,   // nothing was typed into its count
};
struct UnsavedLine {
    CaptureLine line;
    NotSaved reason = NotSaved::NoCountLine;
};
// Adds the batch's counts to their count lines (ACTUALQTY + the units) as
// one transaction; lines without a count line, whose bin is closed (by a
// close that ran first), whose count is beyond the quantities' limit, or
// with nothing counted, are handed back unsaved.
QList<UnsavedLine> saveCaptureBatch(DbConnection& db, const CaptureBatch& batch);
// The message for lines not saved.
QString unsavedLinesText(const QList<UnsavedLine>& unsaved);

// ---- Close -------------------------------------------------------------

struct Closing {
    int warehouse = 1;
    QList<int> bins;         // the bins to close, in their list's order
    bool endsStocktake = false;  // no bin stays on the stocktake
    QString branchNo;
    int userId = 0;
    QDateTime now;
};
enum class CloseOutcome {
    NoSetupRow,           // "Ivalid Stocktake ID in the database"
    TranTypeMissing,      // "Transaction Type Not Found"
    BinsClosed,           // some bins stay on the stocktake
    StocktakeEnded,
};
struct Closed {
    CloseOutcome outcome = CloseOutcome::BinsClosed;
    int stocktakeId = 0;
    qint64 returnsTransNo = 0;  // 0: no return document
    qint64 receiptTransNo = 0;  // 0: no receipt document
    qint64 returnsDocNo = 0;
    qint64 receiptDocNo = 0;
    QList<int> posted;          // the bins this close posted and took off
    int returnLines = 0;
    int receiptLines = 0;
};
// The close as one transaction (see the top of this file), run again from
// the start when the server gives it up (writeDocument). `progress` hears a
// percentage through each bin.
Closed closeStocktake(DbConnection& db, const Closing& c, const std::function<void(int)>& progress = {});

}  // namespace qm::stock
