#pragma once
// Auto-saved receipts: every line the receiving window accepts is kept in
// TEMPTRANS under the receipt's temporary number, so that a receipt never
// saved (the window closed, the program or the workstation stopped) can be
// fetched back on any workstation of the database. The store follows the
// window's line table: a line deleted in the grid is deleted here, a new
// quantity is written here, and each stored line keeps its own line number
// (the receipt's highest plus one), so a deletion never makes two lines
// share one.
//
// Fetching a receipt claims it: its rows move, in one statement, under a new
// temporary number that only the fetching window knows. A second window
// fetching the same receipt moves nothing and is told so, and a window
// saving lines whose stored copies another window took refuses the save, so
// no parked line is posted twice.

#include "core/money.h"
#include "stock/receiptrules.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// Who stores a line and when.
struct TempLineStamp {
    QString branchNo;  // the branch whose rows the deletes touch
    int userId = 0;
    QDateTime at;
};

// A new temporary receipt number (NEXTTEMPTRANSNO); nothing when the
// CONTROLS row is missing.
std::optional<qint64> TakeTempTransNo(DbConnection& db);

// Stores one accepted line of the receipt under its number, with the
// header's invoice as it stands; the line's own line number, the receipt's
// highest plus one, comes back.
int TempSaveReceiptLine(DbConnection& db, qint64 tempTransNo, int supCode, int tranType, const ReceiptLine& line,
                        const DocumentInvoice& invoice, const TempLineStamp& stamp);
// Deletes every row of the receipt written by the branch; the rows deleted.
int TempRemoveReceiptAllLines(DbConnection& db, qint64 tempTransNo, const QString& branchNo);
// Deletes one line of the receipt written by the branch.
void TempRemoveReceiptLine(DbConnection& db, qint64 tempTransNo, int lineNo, const QString& branchNo);
// Numbers the receipt's lines after `lineNo` from `lineNo` on, in their
// order (closing the gap a removed line left); the number after the last one
// given, `lineNo` itself when no line followed.
int TempReOrderReceiptLines(DbConnection& db, qint64 tempTransNo, int lineNo);
// The stored line's quantity (in units) after the grid changed it.
void TempChangeReceiptLineQuantity(DbConnection& db, qint64 tempTransNo, int lineNo, Quantity units);

// ---- Fetch -----------------------------------------------------------------

// The temporary numbers in the store, the highest first: up to `rows` of
// them below `before` (from the highest when none).
QList<qint64> parkedReceipts(DbConnection& db, std::optional<qint64> before, int rows);

// One line of a parked receipt as the list beside it shows it (lines whose
// supplier or product no longer exists are left out).
struct ParkedLineView {
    int lineNo = 0;
    QString supplierName;
    QString productName;
    QString strength;
    QString formCode;
    Quantity packSize;
    Quantity quantity;
    int supplierCode = 0;
};
// TempLoadReceiptLines: up to `rows` lines of the receipt after line `after`.
QList<ParkedLineView> parkedReceiptLines(DbConnection& db, qint64 tempTransNo, std::optional<int> after, int rows);

// A stored line as the reload gives it back to Accept.
struct ParkedLine {
    int lineNo = 0;
    QString invoiceNo;
    QDate invoiceDate;
    QString grnNo;
    int productCode = 0;
    QString productName;
    Quantity packSize;
    int warehouse = 1;
    int supplierCode = 0;
    QString supplierName;  // empty when the supplier no longer exists
    Quantity quantity;     // units
    Money cost;
    Money priceB4Tax;
    Money selling;
    QString batchNo;
    QDate expiry;  // null: none was keyed
    int taxCode = 0;
};

struct ClaimedReceipt {
    qint64 tempTransNo = 0;    // the new number the rows are under
    int rowsMoved = 0;
    QList<ParkedLine> lines;   // in line order; lines whose product no longer exists left out
};
// Claims a parked receipt for this window (see the top): its rows under a
// new number, read back in the same transaction. Nothing when no row was
// there to move (another workstation fetched it first).
std::optional<ClaimedReceipt> claimParkedReceipt(DbConnection& db, qint64 tempTransNo);

// The refusal of a fetch, or of a save, that found the receipt taken.
ReceiptRefusal receiptTakenRefusal();

}  // namespace qm::stock
