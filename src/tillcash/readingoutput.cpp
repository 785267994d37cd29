/*
 * Carries the lines of a reading to the receipt printer or the fiscal printer behind one
 * interface. printReading picks the output from the form, opens it, lets the caller's function
 * write the lines and then finishes it; the destructors end the output if that function throws.
 * The slip output may also copy its lines to a file, while the fiscal output gathers error codes
 * as it goes. The remaining functions supply what readings need around this: the form, the
 * operators' names and the progress.
 */
#include "tillcash/readingoutput.h"
#include "tillcash/tilltakings.h"

#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "documents/sliptext.h"
#include "fiscal/fiscallayer.h"

#include <QHash>
#include <QSqlQuery>

namespace qm::tillcash {

namespace readingoutput {
const QByteArray kCrLf("\r\n");
}  // namespace readingoutput
using namespace readingoutput;

SlipOutput::SlipOutput(QString printerName, int width) : m_printer(std::move(printerName)), m_width(width) {}

// Covers the ways out that skip finish(); after a finish() the file is already released.
SlipOutput::~SlipOutput() { finish(); }

bool SlipOutput::open() { return m_job.open(m_printer, QStringLiteral("Receipt")); }

void SlipOutput::copyTo(const QString& path)
{
    auto f = std::make_unique<QFile>(path);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) throw AppError::pathFileAccess();
    // Done while the file is still empty, before a line of the reading is in it.
    keepToOwner(*f);
    // Kept only once it is open, so a failed open leaves no file for send() to write to.
    m_file = std::move(f);
}

void SlipOutput::send(const QByteArray& bytes, bool toFile)
{
    m_job.write(bytes);
    // The printer gets the bytes first. The copy gets one more CR LF, so a text line, which brings
    // its own, is followed by a blank line in the file.
    if (toFile && m_file && (m_file->write(bytes) < 0 || m_file->write(kCrLf) < 0)) throw AppError::deviceIO();
}

void SlipOutput::text(const QString& line) { send(documents::slip::toSlipBytes(line) + kCrLf, !heading()); }

void SlipOutput::textLatin1(QLatin1String line)
{
    // The Latin-1 bytes go out as they are, without the conversion that text() makes.
    m_line.resize(0);
    m_line.append(line.data(), line.size()).append(kCrLf);
    send(m_line, !heading());
}

void SlipOutput::rule() { text(documents::slip::dashes(m_width)); }

// Copied to the file even while heading is on, unlike the text lines.
void SlipOutput::feedAndCut() { send(QByteArray("\r\n\r\n\r\n\r\n\r\n") + documents::codes::paperCut(), true); }

void SlipOutput::kickDrawer() { send(documents::codes::drawerKick() + kCrLf, false); }

void SlipOutput::closeCopy()
{
    if (!m_file) return;
    // (the file's last lines are still in its buffer: a full disk shows here)
    const bool written = m_file->flush();
    // Closed and released before the throw, so the later finish() does not meet the file again.
    m_file->close();
    m_file.reset();
    if (!written) throw AppError::deviceIO();
}

void SlipOutput::finish()
{
    m_job.end();
    if (m_file) m_file->close();
    m_file.reset();
}

FiscalReceiptOutput::~FiscalReceiptOutput()
{
    // A receipt that was started but never finished, as when the writing function throws, is given
    // up here.
    if (m_started && !m_finished) fiscal::AbandonFiscalReceipt();
}

void FiscalReceiptOutput::note()
{
    // Each operation leaves its code in the layer; a fresh 0 before the next
    // one, so a code is counted once and a stale one never.
    const int code = fiscal::FiscalErrorCode();
    // The first failure is the one reported; later codes are cleared but do not replace it.
    if (code != 0 && !m_failed) {
        m_failed = true;
        m_code = code;
    }
    fiscal::FiscalLayer::instance().setErrorCode(0);
}

void FiscalReceiptOutput::start(int port, int baud)
{
    // Drops a code left by earlier work, which note() would otherwise count against this receipt.
    fiscal::FiscalLayer::instance().setErrorCode(0);
    // Set before connecting, so the destructor also gives up a receipt whose start was
    // interrupted.
    m_started = true;
    fiscal::ConnectFiscalPrinter(port, baud);
    note();
    fiscal::OpenNonFiscalReceipt();
    note();
}

void FiscalReceiptOutput::text(const QString& line)
{
    fiscal::PrintNonFiscalText(line);
    note();
}

void FiscalReceiptOutput::empty()
{
    fiscal::FeedFiscalPaper(QStringLiteral("1"));
    note();
}

void FiscalReceiptOutput::rule()
{
    fiscal::PrintFiscalSeparator(QStringLiteral("1"));
    note();
}

void FiscalReceiptOutput::finish()
{
    if (!m_started || m_finished) return;
    // Set before the close, so a second finish() does nothing and the destructor does not give the
    // receipt up again.
    m_finished = true;
    fiscal::CloseNonFiscalReceipt();
    note();
    // A close that failed leaves the printer connected: free it.
    if (m_failed) fiscal::AbandonFiscalReceipt();
}

ReadingForm workstationReadingForm(DbConnection& db)
{
    if (branchSettings(db).isFiscalPrinter) return ReadingForm::Fiscal;
    return session().printers.is32Columns ? ReadingForm::Slip32 : ReadingForm::Slip40;
}

std::function<std::optional<QString>(int userId)> operatorFullNames(DbConnection& db)
{
    QHash<int, QString> names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT USERID, FULLNAME FROM SYSTEMUSERS"));
    while (q.next()) names.insert(q.value(0).toInt(), q.value(1).toString());
    // The function holds its own copy of the names and needs no connection later. A user without a
    // row gives nothing; a row with an empty name gives an empty text.
    return [names](int userId) -> std::optional<QString> {
        const auto it = names.constFind(userId);
        if (it == names.constEnd()) return std::nullopt;
        return *it;
    };
}

int readingPercent(qint64 done, qint64 total)
{
    if (total <= 0) return 0;
    // Adding half the total rounds to the nearest whole: 2 of 3 gives (200 + 1) / 3 = 67. The cap
    // holds at 100 if more rows are done than the total foresaw.
    return int(qMin<qint64>(100, (done * 100 + total / 2) / total));
}

std::function<void(qint64)> percentProgress(qint64 total, std::function<void(int)> report)
{
    // Starting from -1 makes the first call report even at 0 percent. With 1000 rows, calls 0 to 4
    // report 0 once, and call 5 reports 1.
    return [total, report = std::move(report), shown = -1](qint64 done) mutable {
        const int percent = readingPercent(done, total);
        if (percent != shown) report(shown = percent);
    };
}

ReadingOutcome printReading(const ReadingPrint& print, const std::function<void(ReadingOutput&)>& write)
{
    const Globals& gl = g();
    if (print.form == ReadingForm::Fiscal) {
        FiscalReceiptOutput out;
        out.start(gl.FiscalPort, gl.BaudRate);
        write(out);
        out.finish();
        // Failures are only collected while writing, so the lines after a failed one are still
        // sent and the result is judged here.
        if (!out.failed()) return ReadingOutcome::Printed;
        msgBox(print.failureText + QString::number(out.errorCode()), print.failureTitle, MsgIcon::Stop);
        return ReadingOutcome::FiscalFailed;
    }
    SlipOutput out(session().printers.pos, print.form == ReadingForm::Slip32 ? 32 : 40);
    if (!out.open()) return ReadingOutcome::PrinterNotReady;
    if (!print.copyFile.isEmpty()) out.copyTo(print.copyFile);
    write(out);
    // Closed apart from finish(), which does not check the file: a copy that could not be written
    // whole throws here instead of returning Printed.
    out.closeCopy();
    out.finish();
    return ReadingOutcome::Printed;
}

}  // namespace qm::tillcash
