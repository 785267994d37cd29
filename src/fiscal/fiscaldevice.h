#pragma once
// The fiscal device (RevMax): the till never talks to it; its companion
// program QelRevMax.exe does, and the two exchange plain text files in one
// folder, REVMAXFILEPATH of Tillno.ini:
//
//   QelRevmaxRequest.txt      the till's request (SALE, SALESRETURN, QRCODE,
//                             ZREAD, ZREADREPRINT)
//   QelRevmaxResponse.txt     the companion's answer (five lines)
//   QelRevMaxError.txt        the companion's error (its first line)
//   QelRevmaxZRead<n>.txt     Z reports, n = 1 .. 20, printed and deleted
//
// and the QR image under the program folder's Online/QelRevMax/QRCode/.
// Files are Latin-1 text with CR LF line ends. Stale answers, errors and
// requests are deleted before every request, so a wait never sees an answer
// older than its request.
//
// A sale or return is registered by RunRevMaxCycle: the device's numbers are
// cleared, the request is written, the companion started (when REVMAXLOOPONCE
// is on), the answer waited for on a waiting screen, and the outcome stored
// on every TRANSACTIONTOTALS row of the document through bound values.

#include "core/money.h"
#include "core/workstation.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::fiscal {

// File names of the exchange.
namespace files {
inline const QString Request = QStringLiteral("QelRevmaxRequest.txt");
inline const QString Response = QStringLiteral("QelRevmaxResponse.txt");
inline const QString Error = QStringLiteral("QelRevMaxError.txt");
inline const QString Companion = QStringLiteral("QelRevMax.exe");
constexpr int ZReportCount = 20;
}  // namespace files

// The texts the waiting screens leave in the status box.
namespace texts {
inline const QString NotResponding = QStringLiteral("!!! Revmax Device Not Responding !!!");
inline const QString EmptyResponse = QStringLiteral("!!! RevMax Empty Response !!!");
inline const QString UnknownError = QStringLiteral("!!! RevMax Unknown Error !!!");
inline const QString QrTimeout = QStringLiteral("!!! Revmax QRCode Error !!!");
inline const QString QrGenerated = QStringLiteral("Revmax QRCode Generated");
inline const QString QrError = QStringLiteral("Revmax QRCode Error");
inline const QString SaleWithoutText = QStringLiteral("UNKNOWN REVMAX ERROR");
inline const QString WaitCaption = QStringLiteral("!!! Wait While Revmax Is Being Processed !!!");
}  // namespace texts

// The workstation's fiscal device settings.
struct DeviceSettings {
    bool isRevMax = false;  // ISREVMAX
    QString folder;         // REVMAXFILEPATH, as written (its case kept)
    bool loopOnce = false;  // REVMAXLOOPONCE: start the companion for each request
};
// From the program-wide values the main window and the sales screen loaded.
DeviceSettings currentSettings();

// The workstation's device as its Tillno.ini sets it: the settings loaded,
// with the file's REVMAXFILEPATH (where it names one) and REVMAXLOOPONCE,
// and the serial it names. AppError as readTillnoDeviceKeys.
struct WorkstationDevice {
    DeviceSettings settings;
    std::optional<QString> serialNo;
};
WorkstationDevice readWorkstationDevice(DeviceSettings loaded);
// A file of the exchange folder (the program folder when none is set).
QString exchangePath(const DeviceSettings& settings, const QString& fileName);
QString zReportPath(const DeviceSettings& settings, int n);

// The sales screen's five fiscal boxes: txtRevmax (and whether it is shown),
// txtRevMaxDeviceId, txtFiscalDay, txtZimraInvoiceNo, txtZimraReceiptNo.
struct DeviceBoxes {
    QString revmax;
    bool revmaxShown = false;
    QString deviceId;
    QString fiscalDay;
    QString invoiceNo;
    QString receiptNo;
    bool operator==(const DeviceBoxes&) const = default;
};

// One line of the document as the device is told of it.
struct DeviceLine {
    QString productCode;
    QString name;
    Quantity quantity;  // units
    Quantity packSize;  // units per pack
    Money sellingPrice; // per pack, base currency
    Money taxRate;      // percent
    // A return line: what it refunds, base currency (its price already
    // carries the sale's discount); none: the price times the quantity.
    std::optional<Money> amount = std::nullopt;
};

// A sale or a return as the device registers it.
struct DeviceDocument {
    bool isSale = true;
    qint64 transNo = 0;
    Rate rate = Rate(1);          // the document's tender rate
    bool forexTender = false;     // the tender is a foreign-currency one: "USD", else "ZIG"
    QString branchName;           // LocalBranchName
    bool onAccount = false;       // an account or lay-by number is on the screen
    QString customerName;         // lblDebtor
    QString vatRegNo;             // txtVatRegNo
    QString customerAddress;      // lblDAddress
    QString customerPhone;        // TxtCustomerPhoneNo
    QString tinNo;                // txtTinNo
    QString returnTransId;        // txtReturnTransID (a return)
    Money discountPercent;        // txtDiscountPercent when numeric, else 0
    QVector<DeviceLine> lines;
};

// The request text of a sale or return (fourteen lines, the last without a
// line end). Values are kept to their line, and the items' texts are escaped
// for their elements. Throws AppError 11 for a pack size of 0.
QString saleRequestText(const DeviceDocument& doc);

// Writers of the request file. Each deletes the stale answer, error and
// request first, writes the request whole and closes it. Throws AppError when
// the folder cannot be written.
void WriteRevMaxRequest(const DeviceSettings& settings, const DeviceDocument& doc);
// QRCODE: the companion's QR picture of an earlier request is deleted too.
void writeQrCodeRequest(const DeviceSettings& settings, const QString& fiscalReference);
// ZREAD: the highest VAT rate ("#0.00") and the date ("dd/MM/yyyy").
void writeZReadRequest(const DeviceSettings& settings, Money highestTaxRate, const QDate& day);
// ZREADREPRINT: the twenty Z report files are deleted too; the date (in the
// workstation's short date form) comes before the rate.
void writeZReadReprintRequest(const DeviceSettings& settings, const QDate& day, Money highestTaxRate);

// Starts the companion (the exchange folder's QelRevMax.exe with the argument
// "1", never through a shell) when REVMAXLOOPONCE is on. Throws AppError 53
// when it is on and the program cannot be started, and AppError 70 when users
// other than its owner may write the program.
void startCompanionIfAsked(const DeviceSettings& settings);

// The Z reports the companion has left, in number order: each one found is
// handed to `print` (its lines as they stand) and deleted once printed. A
// print that fails (false) stops there and keeps its file for a later
// request. A report file that cannot be opened throws AppError 75.
struct ZReportsTaken {
    int printed = 0;
    bool stopped = false;  // a print failed
    bool found() const { return printed > 0 || stopped; }
};
ZReportsTaken takeZReports(const DeviceSettings& settings, const std::function<bool(const QStringList& lines)>& print);
// The raw job of one Z report on the receipt printer: each line with CR LF,
// five empty lines and the paper cut. False when the printer could not be
// opened (after "Receipt printer Not Ready").
bool printZReport(const QStringList& lines);

// How the waits pace their polls. The screens tick on a timer of the
// interval; without a screen the wait pauses through `pause`. Tests shorten
// both.
struct PollTiming {
    int saleInterval = 1500;  // FrmRevMaxWait
    int qrInterval = 1000;    // frmRevmaxQRCodeWait
    std::function<void(int milliseconds)> pause;  // empty: an event loop of that long
};
const PollTiming& pollTiming();
void setPollTiming(const PollTiming& timing);
constexpr int MaxPolls = 60;

// The ticks of FrmRevMaxWait without the window. Each tick looks once for
// the answer, then the error; the 61st gives up. An answer of fewer than five
// lines is still being written and is read again on the next tick. An answer
// that cannot be read (a device id that is no number) ends the wait with the
// error's text as the outcome, after the standard error box.
class AnswerWait {
public:
    AnswerWait(DeviceSettings settings, DeviceBoxes boxes);
    // One tick; true when the wait has ended (the outcome is in boxes()).
    bool tick();
    bool done() const { return m_done; }
    int polls() const { return m_polls; }
    int progress() const;  // 0 .. 100
    const DeviceBoxes& boxes() const { return m_boxes; }

private:
    void finish(const QString& text);
    DeviceSettings m_settings;
    DeviceBoxes m_boxes;
    int m_polls = 0;
    bool m_done = false;
};

// The outcome of a QR wait: the text for the preview's txtRevmax and whether
// the wait made that box visible (only when it gave up).
struct QrWaitOutcome {
    QString text;
    bool shown = false;
};

// The ticks of frmRevmaxQRCodeWait: only whether the answer or the error file
// exists.
class QrCodeWait {
public:
    explicit QrCodeWait(DeviceSettings settings);
    bool tick();
    bool done() const { return m_done; }
    int polls() const { return m_polls; }
    int progress() const;
    const QrWaitOutcome& outcome() const { return m_outcome; }

private:
    DeviceSettings m_settings;
    QrWaitOutcome m_outcome;
    int m_polls = 0;
    bool m_done = false;
};

// The waiting screens as the requesters call them: the window when the
// fiscal windows are installed, else the same ticks paced by pollTiming().
using AnswerWaiter = std::function<DeviceBoxes(const DeviceSettings&, const DeviceBoxes&)>;
using QrWaiter = std::function<QrWaitOutcome(const DeviceSettings&)>;
void setAnswerWaiter(AnswerWaiter waiter);
void setQrWaiter(QrWaiter waiter);
DeviceBoxes waitForAnswer(const DeviceSettings& settings, const DeviceBoxes& boxes);
QrWaitOutcome waitForQrCode(const DeviceSettings& settings);
// The ticks run to their end without a window.
DeviceBoxes pollForAnswer(const DeviceSettings& settings, const DeviceBoxes& boxes);
QrWaitOutcome pollForQrCode(const DeviceSettings& settings);

// The fiscal reference stored for an outcome: the first 200 characters of the
// status text; an empty text is stored as "UNKNOWN REVMAX ERROR" for a sale
// and as itself for a return.
QString fiscalReference(const QString& revmax, bool isSale);

// The registration of a sale or return, after its TRANSACTIONTOTALS rows are
// written: nothing without lines or with ISREVMAX off. The four numbers and
// the status text are cleared first, so a document the device did not number
// never carries the previous one's numbers. A request that cannot be written
// or a companion that cannot be started shows the standard error box and
// becomes the outcome (no wait then for a companion that is not there). The
// boxes end as the wait left them; the outcome is stored on every tender row
// of the document. Returns the stored fiscal reference, or nothing when the
// document was not registered.
std::optional<QString> RunRevMaxCycle(DbConnection& db, const DeviceSettings& settings, const DeviceDocument& doc,
                                      DeviceBoxes& boxes);

// The QR request of a reprint: written, the companion started, waited for.
// Returns the outcome for the preview's status box.
QrWaitOutcome RequestRevMaxQRCode(const DeviceSettings& settings, const QString& fiscalReference);

}  // namespace qm::fiscal
