/*
 * Saves written slips to the slip file and turns that file's bytes into raw jobs for the receipt
 * printer. The slip routines print whatever the file holds when they run, so a slip has to be
 * saved before it is printed. They share one path for reading, sending and reporting errors, and
 * differ in the function that makes the pieces. The paper cut and the drawer kick bypass the file
 * and send only their control codes.
 */
#include "documents/receiptprint.h"

#include "core/messages.h"
#include "core/ownerfiles.h"
#include "core/session.h"
#include "core/workstation.h"
#include "documents/sliptext.h"
#include "platform/rawprint.h"

#include <QFile>
#include <QSaveFile>

namespace qm::documents {

namespace {

// Every line from the given one on (counting from 1), each preceded by CR LF.
QList<QByteArray> linesAfter(const QList<QByteArray>& lines, int skip)
{
    QList<QByteArray> pieces;
    // skip is the number of lines left out: 6 starts at index 6, the seventh line. A skip at or
    // beyond the end gives no pieces.
    for (int i = skip; i < lines.size(); ++i) {
        pieces << QByteArray("\r\n");
        pieces << lines.at(i);
    }
    return pieces;
}

// Receipt.txt as the job "Receipt".
void printReceiptSlip(const SlipJob& pieces) { printSlipFile(receiptFilePath(), QStringLiteral("Receipt"), pieces); }

}  // namespace

void printSlipFile(const QString& path, const QString& jobName, const SlipJob& pieces)
{
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) throw AppError::fileNotFound();
        platform::SendRawPrintJob(session().printers.pos, jobName, pieces(f.readAll()));
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

QString receiptFilePath() { return Workstation::path(QStringLiteral("Receipt.txt")); }

bool saveSlip(const SlipResult& slip, SlipFailureBox box)
{
    QSaveFile f(receiptFilePath());
    const bool opened = f.open(QIODevice::WriteOnly);
    if (opened) keepToOwner(f);
    // The chain stops at the first failure. QSaveFile writes to a temporary file and replaces the
    // earlier slip only in commit(), so a short write never leaves half a slip under the real
    // name.
    const bool saved = opened && f.write(slip.bytes) == slip.bytes.size() && f.commit();
    if (!saved) {
        const AppError e(75, QStringLiteral("Path/File access error"));
        if (box == SlipFailureBox::Plain) msgBox(e.text());
        else showStandardError(e);
    }
    // Checked whether or not the save worked: when both failed, two boxes appear, the file error
    // first. The return value speaks only for the save.
    if (slip.error) {
        if (box == SlipFailureBox::Plain) msgBox(slip.error->text());
        else showStandardError(*slip.error);
    }
    return saved;
}

SlipResult writeSalesSlip(const TillDocument& doc, const SlipSettings& settings)
{
    const bool narrow = session().printers.is32Columns;
    SlipResult r = narrow ? WriteSalesINV_32Cols(doc, settings) : WriteSalesINV(doc, settings);
    saveSlip(r, narrow ? SlipFailureBox::Standard : SlipFailureBox::Plain);
    return r;
}

SlipResult writePaymentReceipt(const TillDocument& doc, const SlipSettings& settings)
{
    SlipResult r = session().printers.is32Columns ? WriteSalesReceipt_32Cols(doc, settings) : WriteSalesReceipt(doc, settings);
    saveSlip(r, SlipFailureBox::Standard);
    return r;
}

QList<QByteArray> salesInvoiceJob(const QByteArray& slipFile, int copyNumber)
{
    const QList<QByteArray> lines = slip::slipFileLines(slipFile);
    int skip = 0;
    if (copyNumber >= 2) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(".....CUSTOMER COPY.....")) {
                // i + 1 is the marker's line number. With the marker at index 19, skip is 26 and
                // the job starts with the 27th line. Only the first marker counts; without one,
                // skip stays 0 and the whole slip is sent.
                skip = (i + 1) + 6;
                break;
            }
        }
    }
    return linesAfter(lines, skip);
}

QList<QByteArray> reprintJob(const QByteArray& slipFile, bool is32Columns)
{
    QList<QByteArray> pieces;
    // The banner carries no line end of its own; the CR LF that linesAfter puts before the first
    // slip line ends it.
    pieces << QByteArray(is32Columns ? 5 : 10, ' ') + QByteArray("********COPY********");
    pieces << linesAfter(slip::slipFileLines(slipFile), 0);
    return pieces;
}

void PrintSalesINV(int copyNumber)
{
    printReceiptSlip([copyNumber](const QByteArray& slipFile) { return salesInvoiceJob(slipFile, copyNumber); });
}

QList<QByteArray> receiptFileJob(const QByteArray& slipFile)
{
    QList<QByteArray> pieces{QByteArray("\r\n")};
    // Here the line end follows each line instead of preceding it, so the last line is complete
    // before the cut code arrives.
    for (const QByteArray& l : slip::slipFileLines(slipFile)) pieces << l + QByteArray("\r\n");
    pieces << codes::paperCut();
    return pieces;
}

void PrintReceiptFile() { printReceiptSlip(receiptFileJob); }

void Re_PrintSalesINV()
{
    const bool narrow = session().printers.is32Columns;
    printReceiptSlip([narrow](const QByteArray& slipFile) { return reprintJob(slipFile, narrow); });
}

void PrintRefund()
{
    // Copy number 1 skips the search for the customer copy marker, so the slip goes out whole.
    printReceiptSlip([](const QByteArray& slipFile) { return salesInvoiceJob(slipFile, 1); });
}

void CutReceiptPaper()
{
    platform::SendRawPrintJob(session().printers.pos, QStringLiteral("Cut Receipt"), {codes::paperCut()});
}

void OpenCashDrawer()
{
    try {
        platform::SendRawPrintJob(session().printers.pos, QStringLiteral("OpenDrawer"), {codes::drawerKick()});
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

}  // namespace qm::documents
