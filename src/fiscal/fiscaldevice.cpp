/*
 * Registers sales and returns, and asks for QR codes and Z reports, by exchanging text files with
 * a companion program. A request is built as text, the old exchange files are deleted, the new
 * file is written, and only then is the companion started if the settings ask for it. The answer
 * is found by polling: AnswerWait and QrCodeWait hold the state of one wait, and either an
 * installed waiter or a plain loop drives their ticks. RunRevMaxCycle joins these steps for a
 * document and stores the outcome. The poll timing and the two waiters are shared by the whole
 * process.
 */
#include "fiscal/fiscaldevice.h"

#include "catalogue/lookups.h"
#include "core/answerfile.h"
#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "documents/graphicdocs.h"
#include "documents/sliptext.h"
#include "documents/slipwriters.h"
#include "documents/transactiontotals.h"
#include "platform/rawprint.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QTimer>

namespace qm::fiscal {

// Helpers of this file (named: the library is compiled in batches).
namespace devicefiles {

const QString kCrLf = QStringLiteral("\r\n");

// Kept in a function static, so it exists from its first use, whatever order other static objects
// are built in. The two waiters below are held the same way.
PollTiming& timing()
{
    static PollTiming t;
    return t;
}
AnswerWaiter& answerWaiter()
{
    static AnswerWaiter w;
    return w;
}
QrWaiter& qrWaiter()
{
    static QrWaiter w;
    return w;
}

// A value written on a line of its own: a line break inside it would shift
// every line after it, so breaks become blanks.
QString oneLine(QString value)
{
    // The pair goes first so that one line break becomes one blank; the single replacements alone
    // would turn CR LF into two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// A value inside an element of the items line.
QString element(const QString& value) { return oneLine(value).toHtmlEscaped(); }

// Halves move away from zero: 2.345 becomes 2.35 and -2.345 becomes -2.35.
QString twoDecimals(Money m) { return m.toString(2, Rounding::HalfAwayFromZero); }

// A missing file is no error, but one that cannot be deleted is. The writers call this before they
// write, so no request goes out while an old answer is still lying there.
void removeIfThere(const QString& path)
{
    if (QFile::exists(path) && !QFile::remove(path)) throw AppError::pathFileAccess();
}

void deleteStale(const DeviceSettings& s)
{
    removeIfThere(exchangePath(s, files::Response));
    removeIfThere(exchangePath(s, files::Error));
    removeIfThere(exchangePath(s, files::Request));
}

// The request file written whole, then closed. The folder must be there.
void writeRequest(const DeviceSettings& s, const QString& text)
{
    const QString path = exchangePath(s, files::Request);
    // Tested apart from the open, so that a missing folder is reported as a path not found and not
    // as a file access error.
    if (!QFileInfo(path).absoluteDir().exists()) throw AppError::pathNotFound();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw AppError::pathFileAccess();
    // Called while the file is still empty, before any customer details are in it.
    keepToOwner(f);
    const QByteArray bytes = text.toLatin1();
    if (f.write(bytes) != bytes.size()) throw AppError::deviceIO();
    f.close();
}

// The text of a file of the exchange; nothing when it is not there. Throws
// AppError for one too long or not text.
std::optional<QString> readText(const QString& path)
{
    // Missing and not yet open both come back as no value. AnswerWait::tick therefore asks first
    // whether the answer exists, to tell the two apart.
    const AnswerFile f = AnswerFile::load(path);
    switch (f.status) {
    case AnswerFile::Status::Missing:
    case AnswerFile::Status::NotOpen: return std::nullopt;  // still being made: the next tick looks again
    case AnswerFile::Status::Read: return QString::fromLatin1(f.bytes);
    case AnswerFile::Status::TooLong:
    case AnswerFile::Status::NotText: break;
    }
    throw f.error();
}

// Lines of a text as a line-by-line reader takes them: CR LF, CR or LF ends
// a line; a last line without an end counts.
QStringList linesOf(const QString& text)
{
    // All line ends become LF before the split, the CR LF pair first so that it does not count
    // twice. Only one empty piece at the end is dropped: "A", CR LF, "B", CR LF gives two lines,
    // and an empty text gives none.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The device id as a whole number, as the old run-time converted it (blanks
// around it allowed, decimals rounded half to even); a text that is no number
// is a type mismatch.
qint64 wholeNumber(const QString& text)
{
    // Half to even means that 12.5 gives 12 and 13.5 gives 14. After the rounding no decimals are
    // left, so the division by the factor is exact.
    const auto d = Decimal<4>::parse(text.trimmed());
    if (!d || text.trimmed().isEmpty()) throw AppError::typeMismatch();
    return d->rounded(0, Rounding::HalfEven).units() / Decimal<4>::factor;
}

void pauseFor(int ms)
{
    if (timing().pause) {
        timing().pause(ms);
        return;
    }
    // The event loop keeps handling events during the pause, so windows still repaint, and other
    // slots can run before the wait returns.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace devicefiles
using namespace devicefiles;

DeviceSettings currentSettings()
{
    const Globals& gl = g();
    return DeviceSettings{gl.IsRevMax, gl.RevMaxFilePath, gl.RevMaxLoopOnce};
}

WorkstationDevice readWorkstationDevice(DeviceSettings loaded)
{
    // The folder is replaced only when the file names one, loopOnce in every case; isRevMax stays
    // as it was loaded.
    const TillnoDeviceKeys keys = workstationDeviceKeys();
    if (keys.folder) loaded.folder = *keys.folder;
    loaded.loopOnce = keys.loopOnce;
    return WorkstationDevice{loaded, keys.serialNo};
}

QString exchangePath(const DeviceSettings& settings, const QString& fileName)
{
    // Only the test trims: a folder of blanks counts as none, but any other is used exactly as
    // written.
    const QString folder = settings.folder.trimmed().isEmpty() ? Workstation::programFolder() : settings.folder;
    return QDir(folder).filePath(fileName);
}

QString zReportPath(const DeviceSettings& settings, int n)
{
    return exchangePath(settings, QStringLiteral("QelRevmaxZRead") + QString::number(n) + QStringLiteral(".txt"));
}


QString saleRequestText(const DeviceDocument& doc)
{
    const QString currency = doc.forexTender ? QStringLiteral("USD") : QStringLiteral("ZIG");
    // The sign is text put before the formatted figures, so the sums stay as calculated: a refund
    // of 12.5 is written as -12.50. The quantity and the amount under CurrenciesReceived carry no
    // sign.
    const QString sign = doc.isSale ? QString() : QStringLiteral("-");
    const Money percent = doc.discountPercent;
    // A factor of (100 - D) / 100, carried as the percent the line amounts take.
    QString items = QStringLiteral("<ITEMS>");
    Money total, tax;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DeviceLine& l = doc.lines.at(i);
        // Quantity equal to pack size makes this the price of one pack, and the copy named all
        // takes the real quantity. A pack of 10 at 30.00, 5 units, a rate of 2 and no discount
        // give a price of 60.00, an amount of 30.00 and a quantity of 0.5.
        documents::SlipLine one;
        one.quantity = l.packSize;
        one.packSize = l.packSize;
        one.sellingPrice = l.sellingPrice;
        documents::SlipLine all = one;
        all.quantity = l.quantity;
        // Must stay ahead of the line amounts and of the quantity below, which is divided by the
        // pack size.
        if (l.packSize.isZero()) throw AppError::divisionByZero();
        const Money price = documents::lineAmount(one, doc.rate, percent);
        // A refund is only multiplied by the rate, 10.00 at 1.5 giving 15.00. It already carries
        // the sale's discount, and the percent would take that off a second time.
        const Money amount =
            l.amount ? l.amount->mul(doc.rate).rounded(2, Rounding::HalfAwayFromZero) : documents::lineAmount(all, doc.rate, percent);
        const Money t = GetVatPortion(amount, l.taxRate);
        total += amount;
        tax += t;
        const Quantity qty = l.quantity.div(l.packSize, Rounding::HalfEven);
        // Cut before it is escaped; the other way round, the cut could fall inside an escape such
        // as the one for an ampersand and spoil the element.
        const QString name = l.name.left(23);
        // Items are numbered from 1. The tax rate is sent as a fraction with three decimals, so 15
        // percent becomes 0.150.
        items += QStringLiteral("<ITEM><HH>") + QString::number(i + 1) + QStringLiteral("</HH>")
                 + QStringLiteral("<ITEMCODE>") + element(l.productCode) + QStringLiteral("</ITEMCODE>")
                 + QStringLiteral("<ITEMNAME1>") + element(name) + QStringLiteral("</ITEMNAME1><ITEMNAME2>") + element(name)
                 + QStringLiteral("</ITEMNAME2>") + QStringLiteral("<QTY>") + fmt::plain(qty) + QStringLiteral("</QTY>")
                 + QStringLiteral("<PRICE>") + sign + twoDecimals(price) + QStringLiteral("</PRICE>")
                 + QStringLiteral("<AMT>") + sign + twoDecimals(amount) + QStringLiteral("</AMT>")
                 + QStringLiteral("<TAX>") + sign + fmt::plain(t) + QStringLiteral("</TAX>")
                 + QStringLiteral("<TAXR>") + (l.taxRate / 100).toString(3, Rounding::HalfAwayFromZero) + QStringLiteral("</TAXR>")
                 + QStringLiteral("</ITEM>");
    }
    items += QStringLiteral("</ITEMS>");
    const QString customer = doc.onAccount ? QStringLiteral("Account Customer No:") : QStringLiteral("Cash Customer : ");
    // The order of these entries is the format. The twelfth has two uses: for a sale it says
    // Account or Cash, for a return it holds the number of the transaction returned.
    QStringList lines{doc.isSale ? QStringLiteral("SALE") : QStringLiteral("SALESRETURN"),
                      currency,
                      oneLine(doc.branchName),
                      customer + oneLine(doc.customerName),
                      oneLine(doc.vatRegNo),
                      oneLine(doc.customerAddress),
                      oneLine(doc.customerPhone),
                      oneLine(doc.tinNo),
                      QString::number(doc.transNo),
                      sign + twoDecimals(total),
                      sign + twoDecimals(tax),
                      doc.isSale ? (doc.onAccount ? QStringLiteral("Account") : QStringLiteral("Cash")) : oneLine(doc.returnTransId),
                      items,
                      QStringLiteral("<CurrenciesReceived><Currency><Name>") + currency + QStringLiteral("</Name><Amount>")
                          + twoDecimals(total) + QStringLiteral("</Amount><Rate>1</Rate></Currency></CurrenciesReceived>")};
    return lines.join(kCrLf);
}

void WriteRevMaxRequest(const DeviceSettings& settings, const DeviceDocument& doc)
{
    // Built before anything is deleted, so a pack size of 0 throws while the exchange folder is
    // still untouched.
    const QString text = saleRequestText(doc);
    deleteStale(settings);
    writeRequest(settings, text);
}

void writeQrCodeRequest(const DeviceSettings& settings, const QString& fiscalReference)
{
    // A picture left from an earlier request must never pass for this one's.
    removeIfThere(documents::companionQrImagePath());
    deleteStale(settings);
    writeRequest(settings, QStringLiteral("QRCODE") + kCrLf + oneLine(fiscalReference) + kCrLf);
}

void writeZReadRequest(const DeviceSettings& settings, Money highestTaxRate, const QDate& day)
{
    deleteStale(settings);
    writeRequest(settings, QStringLiteral("ZREAD") + kCrLf + twoDecimals(highestTaxRate) + kCrLf + day.toString(QStringLiteral("dd/MM/yyyy")) + kCrLf);
}

void writeZReadReprintRequest(const DeviceSettings& settings, const QDate& day, Money highestTaxRate)
{
    deleteStale(settings);
    // Clears reports of earlier requests, so that takeZReports finds only what answers this one. A
    // report kept because its print failed is dropped here too, whereas a plain ZREAD request
    // leaves it in place.
    for (int n = 1; n <= files::ZReportCount; ++n) removeIfThere(zReportPath(settings, n));
    writeRequest(settings, QStringLiteral("ZREADREPRINT") + kCrLf + QLocale().toString(day, QLocale::ShortFormat) + kCrLf
                               + twoDecimals(highestTaxRate) + kCrLf);
}

void startCompanionIfAsked(const DeviceSettings& settings)
{
    if (!settings.loopOnce) return;
    const CompanionStart started = startCompanionTelling(exchangePath(settings, files::Companion), {QStringLiteral("1")});
    // Anyone who may rewrite the program would run their own code as this till.
    if (started.refusal == CompanionStart::Refusal::WritableByOthers) throw AppError(70, QStringLiteral("Permission denied"));
    // Any other reason for not starting is reported as a file not found.
    if (!started.started()) throw AppError::fileNotFound();
}

ZReportsTaken takeZReports(const DeviceSettings& settings, const std::function<bool(const QStringList&)>& print)
{
    ZReportsTaken taken;
    for (int n = 1; n <= files::ZReportCount; ++n) {
        const QString path = zReportPath(settings, n);
        const AnswerFile f = AnswerFile::load(path);
        // A gap in the numbers does not end the search: report 3 is still printed when 2 is
        // missing.
        if (f.status == AnswerFile::Status::Missing) continue;
        if (f.status == AnswerFile::Status::NotOpen) throw AppError::pathFileAccess();
        if (!f.read()) throw f.error();
        const QStringList lines = linesOf(QString::fromLatin1(f.bytes));
        // If the second of three reports fails to print, the result is one printed and stopped
        // set, and files 2 and 3 stay for a later call.
        if (!print(lines)) {
            taken.stopped = true;
            return taken;
        }
        QFile::remove(path);
        ++taken.printed;
    }
    return taken;
}

bool printZReport(const QStringList& lines)
{
    QByteArray bytes;
    // Latin-1 both on reading and here, so the characters reach the printer as the bytes they had
    // in the file.
    for (const QString& l : lines) bytes += l.toLatin1() + "\r\n";
    for (int i = 0; i < 5; ++i) bytes += "\r\n";
    return platform::SendRawPrintJob(session().printers.pos, QStringLiteral("RevMaxZReport"), {bytes, documents::codes::paperCut()});
}

const PollTiming& pollTiming() { return timing(); }
void setPollTiming(const PollTiming& t) { timing() = t; }

// ---- FrmRevMaxWait's ticks ----

AnswerWait::AnswerWait(DeviceSettings settings, DeviceBoxes boxes) : m_settings(std::move(settings)), m_boxes(std::move(boxes)) {}

// 15 polls of 60 give 25. The 61st tick would give 101, which the limit holds at 100.
int AnswerWait::progress() const { return qMin(100, m_polls * 100 / MaxPolls); }

void AnswerWait::finish(const QString& text)
{
    m_boxes.revmax = text;
    m_boxes.revmaxShown = true;
    m_done = true;
}

bool AnswerWait::tick()
{
    if (m_done) return true;
    ++m_polls;
    // The count rises on every tick, also when an answer is incomplete or cannot be opened yet, so
    // neither can prolong the wait. At the default 1500 ms the 61st tick comes after about 91.5
    // seconds, and it gives up without looking at the files again.
    if (m_polls > MaxPolls) {
        finish(texts::NotResponding);
        return true;
    }
    try {
        const QString answerPath = exchangePath(m_settings, files::Response);
        if (QFile::exists(answerPath)) {
            const auto answer = readText(answerPath);
            if (!answer) return false;  // not open to us yet: the next tick reads it
            // An empty answer ends the wait at once, unlike one of one to four lines, which is
            // read again.
            if (answer->isEmpty()) {
                finish(texts::EmptyResponse);
                return true;
            }
            const QStringList lines = linesOf(*answer);
            // The companion is still writing it: the next tick reads it again.
            if (lines.size() < 5) return false;
            // Converted before finish is called, so a device id that is no number goes straight to
            // the catch below and leaves the four number boxes as they were.
            const qint64 id = wholeNumber(lines.at(0));
            const QString reference = lines.at(4).trimmed();
            finish(reference.isEmpty() ? texts::UnknownError : reference);
            // With a device id of 0 only the text of the fifth line is taken over, and the numbers
            // stay as they came in; RunRevMaxCycle has emptied them beforehand.
            if (id != 0) {
                // Each number as long as its column holds, so what the slip
                // shows is what the document keeps.
                namespace widths = documents::widths;
                m_boxes.deviceId = lines.at(0).left(widths::RevMaxDeviceId);
                m_boxes.fiscalDay = lines.at(1).left(widths::FiscalDayCount);
                m_boxes.invoiceNo = lines.at(2).left(widths::ZimraInvoiceNo);
                m_boxes.receiptNo = lines.at(3).left(widths::ZimraReceiptNo);
            }
            return true;
        }
        // Reached only while there is no answer file, so an answer wins over an error. An error
        // file that cannot be opened yet gives no value and the wait goes on.
        if (const auto error = readText(exchangePath(m_settings, files::Error))) {
            finish(error->isEmpty() ? texts::EmptyResponse : linesOf(*error).value(0));
            return true;
        }
    } catch (const AppError& e) {
        // An answer that cannot be read ends the wait with its error.
        showStandardError(e);
        finish(e.text());
        return true;
    }
    return false;
}

// ---- frmRevmaxQRCodeWait's ticks ----

QrCodeWait::QrCodeWait(DeviceSettings settings) : m_settings(std::move(settings)) {}

int QrCodeWait::progress() const { return qMin(100, m_polls * 100 / MaxPolls); }

bool QrCodeWait::tick()
{
    if (m_done) return true;
    ++m_polls;
    if (m_polls > MaxPolls) {
        // The limit is tested before the files, so an answer that appears just before the 61st
        // tick still counts as a timeout.
        m_outcome = {texts::QrTimeout, true};
    } else if (QFile::exists(exchangePath(m_settings, files::Response))) {
        m_outcome = {texts::QrGenerated, false};
    } else if (QFile::exists(exchangePath(m_settings, files::Error))) {
        m_outcome = {texts::QrError, false};
    } else {
        return false;
    }
    m_done = true;
    return true;
}

// An empty function removes the installed waiter, and waitForAnswer then falls back to
// pollForAnswer. The QR waiter works alike.
void setAnswerWaiter(AnswerWaiter waiter) { answerWaiter() = std::move(waiter); }
void setQrWaiter(QrWaiter waiter) { qrWaiter() = std::move(waiter); }

DeviceBoxes pollForAnswer(const DeviceSettings& settings, const DeviceBoxes& boxes)
{
    AnswerWait w(settings, boxes);
    while (true) {
        // The pause comes before the first look, which gives the companion one interval to answer.
        // The loop ends by the 61st tick at the latest, since tick then returns true.
        pauseFor(timing().saleInterval);
        if (w.tick()) return w.boxes();
    }
}

QrWaitOutcome pollForQrCode(const DeviceSettings& settings)
{
    QrCodeWait w(settings);
    while (true) {
        pauseFor(timing().qrInterval);
        if (w.tick()) return w.outcome();
    }
}

DeviceBoxes waitForAnswer(const DeviceSettings& settings, const DeviceBoxes& boxes)
{
    return answerWaiter() ? answerWaiter()(settings, boxes) : pollForAnswer(settings, boxes);
}

QrWaitOutcome waitForQrCode(const DeviceSettings& settings)
{
    return qrWaiter() ? qrWaiter()(settings) : pollForQrCode(settings);
}

QString fiscalReference(const QString& revmax, bool isSale)
{
    if (revmax.isEmpty()) return isSale ? texts::SaleWithoutText : QString();
    return revmax.left(documents::widths::FiscalTransRef);
}

std::optional<QString> RunRevMaxCycle(DbConnection& db, const DeviceSettings& settings, const DeviceDocument& doc, DeviceBoxes& boxes)
{
    if (doc.lines.isEmpty() || !settings.isRevMax) return std::nullopt;
    boxes.revmax.clear();
    boxes.deviceId.clear();
    boxes.fiscalDay.clear();
    boxes.invoiceNo.clear();
    boxes.receiptNo.clear();
    // Stays false when the request could not be written or the companion not started. The wait is
    // then skipped, but the error text is still stored as the document's reference.
    bool asked = false;
    try {
        WriteRevMaxRequest(settings, doc);
        startCompanionIfAsked(settings);
        asked = true;
    } catch (const AppError& e) {
        showStandardError(e);
        boxes.revmax = e.text();
        boxes.revmaxShown = true;
    }
    if (asked) boxes = waitForAnswer(settings, boxes);
    const QString reference = fiscalReference(boxes.revmax, doc.isSale);
    // Outside the try, so a database error goes to the caller. FiscalAnswer is filled by position
    // with the receipt number before the invoice number, the reverse of the answer file; both are
    // texts, so a swap would compile unnoticed.
    documents::UpdateFiscalReference(db, doc.transNo,
                                     documents::FiscalAnswer{boxes.deviceId, boxes.fiscalDay, reference, boxes.receiptNo, boxes.invoiceNo});
    return reference;
}

QrWaitOutcome RequestRevMaxQRCode(const DeviceSettings& settings, const QString& fiscalReference)
{
    // Unlike RunRevMaxCycle, nothing is caught here: an AppError from writing the request or
    // starting the companion goes to the caller, and no wait begins.
    writeQrCodeRequest(settings, fiscalReference);
    startCompanionIfAsked(settings);
    return waitForQrCode(settings);
}

}  // namespace qm::fiscal
