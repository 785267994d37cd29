#pragma once
// The slip file Receipt.txt and the raw jobs of the till: the slip and its
// copies, the reprint with its copy banner, the refund, the paper cut and the
// drawer kick. Receipt.txt in the program folder always holds the last slip
// written on this workstation; the print routines read it back line by line
// (CR LF, a lone CR or a lone LF ends a line) and send every line preceded by
// CR LF, so a job starts with a line feed and ends without one.

#include "documents/slipwriters.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace qm::documents {

// Where the slip file lies.
QString receiptFilePath();

// How a writer's failure is reported: the 40-column sale slip shows a plain
// box with the program's title, every other slip the standard stop box.
enum class SlipFailureBox { Plain, Standard };

// Saves a written slip as Receipt.txt (replacing the last one), then shows
// the writer's failure, if it had one. The bytes written before a failure
// are saved all the same, so that the caller prints what there is. False
// when the file could not be written (the earlier file then stays).
bool saveSlip(const SlipResult& slip, SlipFailureBox box);

// The sale's slip at the workstation's width (Is32ColPrinter), saved; the
// result holds the printed total.
SlipResult writeSalesSlip(const TillDocument& doc, const SlipSettings& settings);
// The account or lay-by payment receipt at the workstation's width, saved.
SlipResult writePaymentReceipt(const TillDocument& doc, const SlipSettings& settings);

// The pieces of the jobs, from the slip file's bytes.
// Copy 2 and later leave out the card copies: everything up to six lines
// after the first line holding ".....CUSTOMER COPY.....".
QList<QByteArray> salesInvoiceJob(const QByteArray& slipFile, int copyNumber);
// The copy banner (5 blanks on a 32-column printer, else 10, then
// "********COPY********") and the whole slip.
QList<QByteArray> reprintJob(const QByteArray& slipFile, bool is32Columns);

// Prints a slip file on the receipt printer (PosPrinterName) as one raw job
// named `jobName`: the file read, `pieces` makes the job from its bytes, the
// job sent. A file that cannot be read shows the standard error box and
// sends nothing; nothing is raised to the caller.
using SlipJob = std::function<QList<QByteArray>(const QByteArray& slipFile)>;
void printSlipFile(const QString& path, const QString& jobName, const SlipJob& pieces);

// The raw jobs, all to PosPrinterName. A printer that cannot be opened shows
// "Receipt printer Not Ready"; another failure (no slip file) shows the
// standard error box. None raises to its caller, except CutReceiptPaper,
// which has no trap of its own.
void PrintSalesINV(int copyNumber);
// The invoice preview's reprint: a line end, then every line of Receipt.txt
// followed by CR LF, then the paper cut (job "Receipt").
QList<QByteArray> receiptFileJob(const QByteArray& slipFile);
void PrintReceiptFile();
void Re_PrintSalesINV();
void PrintRefund();
void CutReceiptPaper();
void OpenCashDrawer();

}  // namespace qm::documents
