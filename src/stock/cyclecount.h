#pragma once
// Cycle counts: up to 70 counted stock lines saved at any time under one
// cycle count number (STOCKCYCLECOUNT), then posted: each line whose count
// differs from what its stock line held when it was picked moves the stock
// by the difference and becomes a line of the count's return (losses) or
// receipt (gains) document, each document with its ledger journal. Outside
// waiting mode (SETUP.REAUTHORIZESTOCKADJUSTMENTS off) the capture posts the
// count itself; in waiting mode a second operator confirms (posts) it or
// dis-confirms it.
//
// The save and the posting are one transaction each. A posting first marks
// its count (CONFIRMEDBY) by an update that changes only rows still carrying
// neither mark, so a count is posted once whoever confirms it at the same
// time, and a dis-confirm (the same guard on DISCONFIRMEDBY) and a confirm
// of one count never both win. Stock moves through the stock ledger by the
// variance (relative), so a sale of the line at the same time keeps its
// units.

#include "catalogue/stockledger.h"
#include "core/gates.h"
#include "core/money.h"
#include "stock/countdocuments.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

inline constexpr int kCycleCountMaxLines = 70;

// ---- Capture -----------------------------------------------------------

// SETUP.REAUTHORIZESTOCKADJUSTMENTS (false without a SETUP row): saved
// counts wait for a second operator.
bool reauthoriseAdjustments(DbConnection& db);

// One counted line as the capture holds it. A line committed without a
// product (code 0) stays in the grid but is not saved.
struct CycleCountLine {
    int productCode = 0;
    QString productName;
    QString strength;
    QString formCode;
    QString comment;
    Quantity packSize;
    int warehouseId = 1;
    Quantity systemQty;  // the stock line's quantity on hand when it was picked
    Quantity actualQty;  // counted, in units
    Money costPrice;     // per pack
};
// The stock line's exact quantity on hand (the finder shows it rounded); none
// when the line does not exist.
std::optional<Quantity> stockOnHand(DbConnection& db, const catalogue::StockLineKey& line);

struct CycleCountCapture {
    QList<CycleCountLine> lines;
    int userId = 0;
    int authorisedBy = 0;  // who authorised the capture's opening; 0 when nobody was asked
    QDateTime when;
    // The posting follows the save at once (no confirmation asked): a count
    // that could not be posted is not saved.
    bool postsAtOnce = false;
};
enum class CaptureOutcome {
    NothingCaptured,  // "Nothing has been captured": no number taken
    NoControlsRow,    // "Failed To Set Cycle Count ID"
    BeyondLimit,      // a count beyond the quantities' limit, named: no number taken
    TranTypeMissing,  // posted at once, its gain or loss type missing: nothing written
    Saved,
};
struct CycleCountSaved {
    CaptureOutcome outcome = CaptureOutcome::NothingCaptured;
    qint64 cycleCountId = 0;
    int rows = 0;
};
// Takes the count's number from CONTROLS.NEXTCYCLECOUNTNO and writes the
// lines with a product, in their order, as one transaction; the refusals are
// shown ("Cycle Count Error"). A count posted at once whose gain or loss
// transaction type is missing is refused before anything is written, with
// what to set up (cycleCountTypesMissingText).
CycleCountSaved saveCycleCount(DbConnection& db, const CycleCountCapture& c);
// "Transaction Type Not Found", and which types to add.
QString cycleCountTypesMissingText();

// ---- Posting -----------------------------------------------------------

enum class CycleCountPath {
    Capture,       // the capture's own posting, outside waiting mode
    Confirmation,  // Confirm in the confirmation window
};
struct CycleCountPosting {
    qint64 cycleCountId = 0;
    CycleCountPath path = CycleCountPath::Capture;
    int authorisedBy = 0;  // AUTHORIZEDBY of the lines
    int markedBy = 0;      // CONFIRMEDBY of the count: the confirmer, or the capturing operator
    int userId = 0;        // USERID of the lines: the operator posting
    QString branchNo;
    QString branchName;    // for the printout
    QDateTime now;
};
enum class PostOutcome {
    Posted,
    AlreadyPosted,    // "This cycle count has already been posted.": nothing written
    TranTypeMissing,  // "Transaction Type Not Found": nothing written
};
struct CycleCountPosted {
    PostOutcome outcome = PostOutcome::Posted;
    CountDocument returns;
    CountDocument receipt;
    int returnLines = 0;
    int receiptLines = 0;
    Money returnsTotal;  // the lines' values, unrounded
    Money receiptTotal;
    qint64 returnsJournal = 0;
    qint64 receiptJournal = 0;
};
// The value of a varying line: |variance| / pack size x cost per pack,
// unrounded. A pack size of 0 throws "Division by zero".
Money cycleCountLineValue(Quantity variance, Quantity packSize, Money costPrice);

// Posts the count as one transaction (see the top of this file): nothing
// written, and no message, for a count already marked or a missing type.
CycleCountPosted postCycleCount(DbConnection& db, const CycleCountPosting& p);

// What became of the printout offered after a posting.
struct CycleCountPrintout {
    bool printed = false;  // asked for, and printed
    QString file;          // the PDF it was written to (reports printed to a folder); empty: the printer
};

// The posting as both windows run it: the posting, its refusals shown, and
// after the commit the printout offered (SETUP.AUTOPRINTCYCLECOUNT), told
// in `printout`. True when the count was posted: the caller's ending runs.
bool PostCycleCount(DbConnection& db, const CycleCountPosting& p, CycleCountPrintout* printout = nullptr);

// The printout's five parameters, by position, as the report engine takes
// them ("NAME;value;true").
QStringList cycleCountReportParameters(qint64 cycleCountId, const QString& branchName, bool useForexFactor, Rate exchangeRate);
// Prints the count through the report engine: KvorReps/CycleCount.rpt (the
// program folder's, else the one shipped) on the workstation's report
// printer (a workstation that prints its reports to a folder writes it there
// as a PDF), and shows it in the print preview, in front. Returns the file
// written; empty when it went to a printer.
QString printCycleCount(DbConnection& db, qint64 cycleCountId, const QString& branchName);

// ---- Confirmation ------------------------------------------------------

// A count waiting for confirmation, one row per count and capture date.
struct WaitingCount {
    qint64 cycleCountId = 0;
    Money totalCost;      // the lines' values rounded to cents (halves away from zero), summed
    Money sellingPrice;   // the lines' SELLINGPRICE summed
    QString doneBy;       // the capturing operator's full name
    QString authorisedBy; // the authoriser's full name; empty when none is found
    QDate date;
};
// Up to `counts` waiting counts numbered below `before` (all when none),
// newest first. A count whose capturing operator is not a user is left out.
QList<WaitingCount> waitingCycleCounts(DbConnection& db, std::optional<qint64> before = std::nullopt, int counts = 200);

struct CycleCountDetail {
    qint64 cycleCountId = 0;
    QString productName;
    Quantity packSize;
    Quantity variance;  // counted less held, in units
    Money unitCost;     // per pack
    Money totalCost;    // variance / pack size x unit cost to cents, halves to the even digit
};
// Every line of the count, its product's name with it.
QList<CycleCountDetail> cycleCountDetail(DbConnection& db, qint64 cycleCountId);

// The authorisation dialog, as the confirmation asks it (tests answer it).
using AskAuthoriser = std::function<AuthoriserAnswer()>;

struct ConfirmContext {
    qint64 cycleCountId = 0;  // the selected count; 0 when none
    int operatorId = 0;       // the logged-in operator
    QString branchNo;
    QString branchName;
    QDateTime now;
};
// Confirm: a selected count; the authorisation (always asked); an
// authoriser who is neither the count's operator nor, when the branch
// says so, the logged-in one; then the posting. True when the count was
// posted.
bool confirmCycleCount(DbConnection& db, const ConfirmContext& c, const AskAuthoriser& ask = askAuthoriser,
                       CycleCountPrintout* printout = nullptr);
// Marks the count dis-confirmed by `by` while it carries neither mark; false
// when it carries one (posted or dis-confirmed already): nothing changed.
bool markDisconfirmed(DbConnection& db, qint64 cycleCountId, int by);
// Dis-Confirm: a selected count, the question, the authorisation and the
// same rule on who; then the count is marked dis-confirmed while it carries
// neither mark. True when it was.
bool disconfirmCycleCount(DbConnection& db, const ConfirmContext& c, const AskAuthoriser& ask = askAuthoriser);

}  // namespace qm::stock
