#pragma once
// Shelf labels: the batch of products typed in by hand, the document whose
// lines the preview draws, the label printers as the label windows last read
// them, and the rules of the two label windows (the product check, the
// proposed number of labels, Add and its limits, the document number, the
// department name, the raw label job).
//
// One label state serves the batch window, the document window, their print
// routes and the preview: the batch outlives the batch window (closing it
// keeps the lines; the window's next load empties them), and the preview's
// document number keeps its value until a Preview button sets it again.

#include "core/money.h"
#include "core/windowref.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace qm {
class DbConnection;
namespace platform {
class RawPrintJob;
}
}  // namespace qm

namespace qm::stock {

// One line of the batch, as typed: the product code, the number of labels
// and the pack size shown when the line was added.
struct LabelBatchLine {
    QString code;
    QString count;
    QString packSize;
};

// The pack size a label is for, from the text shown: text that is no number
// counts as 1, as the product check has it.
Quantity labelPackSize(const QString& packSizeText);

// What the batch's labels read of a line: the stock line of its product and
// pack size, so a pack's label carries the pack's price and not the single
// unit's (of several warehouses' lines, the first by warehouse). The values
// bind, in order, to the statements' condition kBatchStockLine. A code that
// is no whole number of 32 bits throws as the print routes do.
QVariantList batchStockLineValues(const LabelBatchLine& line);
inline constexpr const char kBatchStockLine[] =
    "STOCKMAST.PRODUCTCODE = ? AND STOCKMAST.PACKSIZE = ? ORDER BY STOCKMAST.WAREHOUSEID, STOCKMAST.BATCHNO";

struct LabelState {
    // Without small talkers a batch holds 18 lines; with them, 300.
    static constexpr int kPlainLimit = 18;
    static constexpr int kMaxLines = 300;

    QList<LabelBatchLine> batch;  // in the order added
    qint32 previewTransNo = 0;    // TRANSNO of the document the preview draws; 0: none
    // The printers as the label windows last read Printers.ini; nothing until
    // a reading found the key (the session's names stand until then).
    std::optional<QString> labelPrinter;
    std::optional<QString> barcodePrinter;

    int batchCount() const { return int(batch.size()); }
    QString labelPrinterName() const;
    QString barcodePrinterName() const;
};

// The program's one label state.
LabelState& labelState();

// Re-reads the label printer (and, for the batch window, the barcode printer)
// from Printers.ini in the program folder: the key is the text before the
// first "=", in any case, not trimmed; the value the rest of the line; the
// later line of a key wins; lines without "=" are skipped. A missing file
// shows "Failed to load Printer" and keeps the names.
void reloadLabelPrinters(LabelState& state, bool withBarcodePrinter);

// One label a pack in stock: quantity ÷ pack size rounded half-even to a
// whole number when the quantity is above 0, else 1.
int proposedLabelCount(Quantity quantity, Quantity packSize);

// The product code check of the batch window.
struct LabelProductCheck {
    enum class Outcome { NotNumeric, NotFound, Found, BeyondLimit };
    Outcome outcome = Outcome::NotNumeric;
    QString packSize;     // the pack size text to show ("1" for one that was no number)
    QString productName;  // when found
    int proposedCount = 0;
};
// Nothing happens for a code that is no number; a pack size that is no
// number becomes "1"; a code not found (codes of 10 and below never are)
// shows "Product not found". A code beyond a record's number (a barcode
// scanned into the box) is refused in words ("Product Code must not be above
// 999,999,999"): BeyondLimit.
LabelProductCheck checkLabelProduct(DbConnection& db, const QString& codeText, const QString& packSizeText);

// Add: the line joins the batch when its code is not empty and the batch has
// room: 18 lines without small talkers, 300 with them. A full batch shows
// "You have reached the maximum batch size" and keeps its lines; a count
// beyond the counts' limit (core/figures.h) is refused in its words.
enum class LabelAddOutcome { Added, Nothing, Full, BeyondLimit };
LabelAddOutcome addToLabelBatch(LabelState& state, const LabelBatchLine& line, bool smallTalkers);

// A batch line as the batch window lists it: the code, count and pack size
// as typed, with the name and selling price the labels print, taken from the
// line's stock line as the print routes take it (none for a code that is no
// number or has no stock line of that pack size: it prints nothing).
struct LabelBatchRow {
    QString code;
    QString description;
    QString packSize;
    std::optional<Money> price;
    QString count;
};
QList<LabelBatchRow> describeLabelBatch(DbConnection& db, const LabelState& state);

// The document number typed in the document window: a whole number of 32
// bits, or nothing (any other text).
std::optional<qint32> labelDocumentNumber(const QString& text);

// The document window's Preview: sets the preview's document, or shows
// "Invalid Document No" (false). The batch window's Preview: the preview's
// document goes to 0, or "No batches to print" for an empty batch (false).
bool previewDocument(LabelState& state, const QString& documentNoText);
bool previewBatch(LabelState& state);

// DEPTNAME of the department; empty when there is none or it has no name.
QString GetDepartmentName(DbConnection& db, int deptId);

// Text for the label printer, in the Windows-1252 code page (characters it
// lacks become "?").
QByteArray labelPrinterText(const QString& text);

// Opens the raw label job ("Labels") on the printer; false, after "Label
// printer Not Ready", when there is no such printer (an empty name included).
bool openLabelJob(platform::RawPrintJob& job, const QString& printerName);

// The document window's input: the transaction number of the document whose
// lines are labelled (none: a stock document window handing over before its
// first save leaves the box empty). Opened through
// WindowRegistry::showHandingOver, an open window comes forward with the new
// number.
struct LabelDocument {
    std::optional<qint32> transNo;
};
inline constexpr WindowRef<void, LabelDocument> kShelfTalker{"frmShelfTalker"};

}  // namespace qm::stock
