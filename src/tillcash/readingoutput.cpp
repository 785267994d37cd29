#include "tillcash/readingoutput.h"

#include "core/apperror.h"
#include "documents/sliptext.h"
#include "fiscal/fiscallayer.h"

namespace qm::tillcash {

namespace readingoutput {
const QByteArray kCrLf("\r\n");
}  // namespace readingoutput
using namespace readingoutput;

SlipOutput::SlipOutput(QString printerName, int width) : m_printer(std::move(printerName)), m_width(width) {}

SlipOutput::~SlipOutput() { finish(); }

bool SlipOutput::open() { return m_job.open(m_printer, QStringLiteral("Receipt")); }

void SlipOutput::copyTo(const QString& path)
{
    auto f = std::make_unique<QFile>(path);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) throw AppError(75, QStringLiteral("Path/File access error"));
    m_file = std::move(f);
}

void SlipOutput::send(const QByteArray& bytes, bool toFile)
{
    m_job.write(bytes);
    if (toFile && m_file && m_file->write(bytes + kCrLf) < 0) throw AppError(57, QStringLiteral("Device I/O error"));
}

void SlipOutput::text(const QString& line) { send(documents::slip::toSlipBytes(line) + kCrLf, !heading()); }

void SlipOutput::rule() { text(documents::slip::dashes(m_width)); }

void SlipOutput::codes(const QByteArray& bytes, bool toFile) { send(bytes, toFile); }

void SlipOutput::finish()
{
    m_job.end();
    if (m_file) m_file->close();
    m_file.reset();
}

FiscalReceiptOutput::~FiscalReceiptOutput()
{
    if (m_started && !m_finished) fiscal::AbandonFiscalReceipt();
}

void FiscalReceiptOutput::note()
{
    // Each operation leaves its code in the layer; a fresh 0 before the next
    // one, so a code is counted once and a stale one never.
    const int code = fiscal::FiscalErrorCode();
    if (code != 0 && !m_failed) {
        m_failed = true;
        m_code = code;
    }
    fiscal::FiscalLayer::instance().setErrorCode(0);
}

void FiscalReceiptOutput::start(int port, int baud)
{
    fiscal::FiscalLayer::instance().setErrorCode(0);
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
    m_finished = true;
    fiscal::CloseNonFiscalReceipt();
    note();
    // A close that failed leaves the printer connected: free it.
    if (m_failed) fiscal::AbandonFiscalReceipt();
}

}  // namespace qm::tillcash
