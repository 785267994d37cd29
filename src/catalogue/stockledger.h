#pragma once
// The one writer of stock lines (STOCKMAST). Stock quantities change only
// through postStock: each stock line once, in key order (product, pack size,
// warehouse) on every workstation, by a relative update inside the caller's
// transaction, so two documents touching the same lines never wait on each
// other in a circle and never overwrite each other's units. A line's prices
// and costs change through setStockLinePrices, its removal through
// removeStockLines, its product's code through renumberStockLines.

#include "core/apperror.h"
#include "core/money.h"

#include <QDate>
#include <QTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>
#include <span>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// One stock line: a product in one pack size in one warehouse.
struct StockLineKey {
    int productCode = 0;
    Quantity packSize;
    int warehouse = 1;
    auto operator<=>(const StockLineKey&) const = default;
    bool operator==(const StockLineKey&) const = default;
};

// What moved the units (carried for the refusal's text and the documents'
// own records; it does not change how the line is written).
enum class MovementKind {
    Sale,
    SaleReturn,
    ProductMerge,
    Receipt,
    SupplierReturn,
    TransferOut,
    TransferIn,
    StockTake,
    CycleCount,
    WriteOff,
    Manufacture,
    Adjustment,
};

// What to do when the movement's stock line does not exist.
enum class MissingLine {
    Refuse,    // a StockRefusal: the caller's transaction writes nothing
    Create,    // a new line from the movement's `created` values (receiving, transfer receipts)
    MoveNone,  // nothing moves; the caller's document row is written all the same
};

// The values of a line made by a movement whose line is missing (its batch
// and expiry where the movement brings none).
struct NewStockLine {
    Money supplierCost;
    Money costInForex;
    Money costPrice;
    Money priceB4Tax;
    Money sellingPrice;
    QString batchNo;
    QDate expiry;
};

// Who and when, stamped on the line (USERID, TIMETRANS) when given; a price
// change stamps the time of day too (TTIME).
struct StockStamp {
    int userId = 0;
    QDate date;
    QTime time;
    // A stock movement stamps the line's time of day (TTIME) too: a despatch
    // to another branch does (and a line the movement makes has it).
    bool stampsTime = false;
};

struct StockMovement {
    StockLineKey line;
    Quantity units;  // signed: + into stock, - out of it
    MovementKind kind = MovementKind::Adjustment;
    qint64 documentNo = 0;
    // Where the line keeps a batch: the batch and expiry the movement brings
    // (set on the line; an empty batch leaves the line's own).
    QString batchNo;
    QDate expiry;
    MissingLine ifMissing = MissingLine::Refuse;
    NewStockLine created;  // with MissingLine::Create
    std::optional<StockStamp> stamp;
    // A movement that may not take the line below 0 units: the document is
    // refused (StockShortage) when the line, after all of the document's
    // movements on it, holds less than nothing.
    bool refuseShortage = false;
};

// A line after posting: its quantity after the document's movements (and
// before them), or, with `exists` false, a missing line nothing moved on.
struct PostedLine {
    StockLineKey line;
    bool exists = true;
    bool created = false;
    Quantity before;
    Quantity after;
};

// A movement refused because its stock line does not exist. The caller's
// transaction is marked failed: it commits nothing.
class StockRefusal : public AppError {
public:
    StockRefusal(const StockLineKey& line, MovementKind kind, qint64 documentNo);
    StockLineKey line;
    MovementKind kind;
    qint64 documentNo;
};

// Movements refused because their lines do not hold the units they take:
// every such line of the document, in key order, with what it held before
// the document and what the document took. The caller's transaction is
// marked failed: it commits nothing.
struct ShortLine {
    StockLineKey line;
    Quantity onHand;
    Quantity taken;
};
class StockShortage : public AppError {
public:
    explicit StockShortage(QList<ShortLine> lines);
    QList<ShortLine> lines;
};

// Posts a document's movements: movements of one line summed into one
// relative update, the lines in key order. Returns one PostedLine per line,
// in key order. Throws StockRefusal for a missing line whose movement
// refuses (after marking the transaction failed), StockShortage once every
// line is posted when lines whose movements refuse a shortage went below 0
// units, AppError on a database error.
QList<PostedLine> postStock(DbConnection& db, std::span<const StockMovement> movements);

// A stock line's prices and costs; a field left empty is not changed.
struct StockLinePrices {
    std::optional<Money> supplierCost;
    std::optional<Money> costInForex;
    std::optional<Money> costPrice;
    std::optional<Money> priceB4Tax;
    std::optional<Money> sellingPrice;
    // The batch a receipt brings, and its expiry (a null date: the column
    // emptied).
    std::optional<QString> batchNo;
    std::optional<QDate> batchExpiry;
    // Prices another branch set, taken in from its file: the product keeps
    // the stamp it has. Any other price change stamps the product as
    // changed here.
    bool takenIn = false;
};
// Sets them on the line; `batchNo` (when valid) picks the line's batch row
// (a null QVariant: the row without a batch). Returns the rows changed.
int setStockLinePrices(DbConnection& db, const StockLineKey& line, const StockLinePrices& prices,
                       const QVariant& batchNo = QVariant(), const std::optional<StockStamp>& stamp = std::nullopt);

// Removes every line of a product in one pack size (a merged product's);
// returns the lines removed.
int removeStockLines(DbConnection& db, int productCode, const Quantity& packSize);

// Every line of the product `fromCode` becomes a line of the free code
// `toCode` (a product moved to a new code), its units, prices and batch as
// they were; returns the lines moved.
int renumberStockLines(DbConnection& db, int fromCode, int toCode);

// Stock lines held more than once in an existing database: each key with its
// number of rows.
struct DuplicateStockLine {
    StockLineKey line;
    int rows = 0;
};
QList<DuplicateStockLine> duplicateStockLines(DbConnection& db);

}  // namespace qm::catalogue
