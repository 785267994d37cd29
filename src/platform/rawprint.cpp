/*
 * Sends ready-made printer bytes either to a file or to a CUPS queue without conversion.
 * rawPrintFile() decides which: a path means a FileSink, an empty result means a CupsSink.
 * RawPrintJob holds at most one open sink and takes it through open, write and close, and
 * SendRawPrintJob() runs that sequence for a list of pieces. The print folder and default printer
 * set here are shared by the whole process and come before the environment variables.
 */
#include "platform/rawprint.h"

#include "core/apperror.h"
#include "core/keyvaluefile.h"
#include "core/messages.h"
#include "core/ownerfiles.h"
#include "core/workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cups/cups.h>
#include <memory>

namespace qm::platform {

// One open job on one destination.
class RawSink {
public:
    // Sinks are deleted through a RawSink pointer, so the destructor must be virtual for CupsSink
    // to free its destination.
    virtual ~RawSink() = default;
    virtual bool open(const QString& printer, const QString& document) = 0;
    virtual void write(const QByteArray& bytes) = 0;
    virtual void close() = 0;
};

namespace {

QString g_folder;
// Tells a folder set to empty from one never set: an empty one still overrides the environment
// variable.
bool g_folderSet = false;

class FileSink : public RawSink {
public:
    explicit FileSink(QString path) : m_file(std::move(path)) {}
    bool open(const QString&, const QString& document) override
    {
        // Append keeps earlier jobs, so the file collects the bytes of all jobs in order.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
        keepToOwner(m_file);
        // The job's name, one line per job, beside the bytes.
        QFile names(m_file.fileName() + QStringLiteral(".jobs"));
        // The list of names is an extra: if it cannot be opened, the job still goes ahead.
        if (names.open(QIODevice::WriteOnly | QIODevice::Append)) {
            keepToOwner(names);
            names.write(document.toUtf8() + '\n');
        }
        return true;
    }
    void write(const QByteArray& bytes) override { m_file.write(bytes); }
    void close() override { m_file.close(); }

private:
    QFile m_file;
};

class CupsSink : public RawSink {
public:
    ~CupsSink() override
    {
        // Freed here and not in close(), so that a job refused after the destination was found
        // releases it too.
        if (m_dest) cupsFreeDests(1, m_dest);
    }
    bool open(const QString& printer, const QString& document) override
    {
        if (printer.isEmpty()) return false;
        m_name = printer.toUtf8();
        QByteArray instance;
        // A printer name may carry a CUPS instance after a slash: "till/slip" becomes queue "till"
        // and instance "slip". The instance is copied out before the name is cut.
        const qsizetype slash = m_name.indexOf('/');
        if (slash >= 0) {
            instance = m_name.mid(slash + 1);
            m_name.truncate(slash);
        }
        m_dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, m_name.constData(), instance.isEmpty() ? nullptr : instance.constData());
        if (!m_dest) return false;
        const QByteArray title = document.toUtf8();
        // A queue that will not take a job prints nothing: that is a printer
        // that cannot be opened, not a job sent.
        m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, m_name.constData(), title.constData(), 0, nullptr);
        if (m_job <= 0) return false;
        // The raw format asks CUPS to pass the bytes on unfiltered, and the closing 1 marks this
        // as the job's last document.
        cupsStartDocument(CUPS_HTTP_DEFAULT, m_name.constData(), m_job, title.constData(), CUPS_FORMAT_RAW, 1);
        return true;
    }
    void write(const QByteArray& bytes) override
    {
        if (!bytes.isEmpty()) cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size()));
    }
    void close() override { cupsFinishDocument(CUPS_HTTP_DEFAULT, m_name.constData()); }

private:
    QByteArray m_name;
    cups_dest_t* m_dest = nullptr;
    int m_job = 0;
};

QString g_defaultPrinter;

}  // namespace

// The first source that gives a name wins: the name set by the program, the environment variable,
// Printers.ini, then the default destination of CUPS. The result is empty when none of them has
// one.
QString defaultPrinterName()
{
    if (!g_defaultPrinter.isEmpty()) return g_defaultPrinter;
    const QString named = qEnvironmentVariable("QUILLOMART_DEFAULT_PRINTER");
    if (!named.isEmpty()) return named;
    // A workstation without a printer queue (the demo's) names its default
    // printer in Printers.ini, a file printer as the till's slips have.
    const QString ini = Workstation::path(QStringLiteral("Printers.ini"));
    if (QFileInfo::exists(ini)) {
        QString fromIni;
        // A name picked up before the reading failed is dropped as well, and the search goes on to
        // CUPS.
        try {
            readKeyValueFile(ini, [&fromIni](const QString& key, const QString& value) {
                if (key == QLatin1String("DEFAULTPRINTER")) fromIni = value;
            });
        } catch (const AppError&) {
            fromIni.clear();  // an unreadable file names none
        }
        if (!fromIni.isEmpty()) return fromIni;
    }
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return {};
    QString name = QString::fromUtf8(dest->name);
    // Joined with a slash, the form that CupsSink::open() takes apart again. The text must be
    // copied before the destination is freed below.
    if (dest->instance) name += QLatin1Char('/') + QString::fromUtf8(dest->instance);
    cupsFreeDests(1, dest);
    return name;
}

// An empty name withdraws the setting, and the other sources count again.
void setDefaultPrinterName(const QString& name) { g_defaultPrinter = name; }

void setRawPrintFolder(const QString& folder)
{
    g_folder = folder;
    g_folderSet = true;
}

QString rawPrintFolder()
{
    if (g_folderSet) return g_folder;
    return qEnvironmentVariable("QUILLOMART_RAW_PRINT_FOLDER");
}

// A name such as "FILE:/tmp/slip.prn" gives the path after the prefix, in any case of letters.
// Other names become a file in the print folder, or an empty result if there is no folder.
QString rawPrintFile(const QString& printerName)
{
    if (printerName.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return printerName.mid(5);
    const QString folder = rawPrintFolder();
    if (folder.isEmpty()) return {};
    QString name = printerName;
    // Keeps a slash or colon in the name from changing the path: "Till 1/Slip" becomes "Till
    // 1_Slip.prn". Names that differ only in replaced characters share one file.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._ -]")), QStringLiteral("_"));
    if (name.isEmpty()) name = QStringLiteral("default");
    return QDir(folder).filePath(name + QStringLiteral(".prn"));
}

// Reads back the names FileSink::open() wrote, oldest first. Printers that go to CUPS have no such
// file and give an empty list.
QStringList rawPrintJobNames(const QString& printerName)
{
    const QString file = rawPrintFile(printerName);
    QFile names(file + QStringLiteral(".jobs"));
    if (file.isEmpty() || !names.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(names.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

RawPrintJob::RawPrintJob() = default;

// Closes a job still open when the object goes out of scope.
RawPrintJob::~RawPrintJob() { end(); }

// Ends any earlier job first. The new sink becomes the current one only after it has opened, so
// after a failure write() and end() find no job and do nothing.
bool RawPrintJob::open(const QString& printerName, const QString& documentName, const QString& notReadyText)
{
    end();
    const QString file = rawPrintFile(printerName);
    std::unique_ptr<RawSink> sink;
    if (file.isEmpty()) sink = std::make_unique<CupsSink>();
    else sink = std::make_unique<FileSink>(file);
    if (!sink->open(printerName, documentName)) {
        msgBox(notReadyText, QStringLiteral("Printing Error"), MsgIcon::Warning);
        return false;
    }
    m_sink = std::move(sink);
    return true;
}

void RawPrintJob::write(const QByteArray& bytes)
{
    if (m_sink) m_sink->write(bytes);
}

// May be called repeatedly: the sink is dropped after closing, so a second call, such as the
// destructor's, returns at once.
void RawPrintJob::end()
{
    if (!m_sink) return;
    m_sink->close();
    m_sink.reset();
}

// On false the user has already seen notReadyText, shown by open(), so the caller need not report
// it again.
bool SendRawPrintJob(const QString& printerName, const QString& documentName, const QList<QByteArray>& pieces,
                     const QString& notReadyText)
{
    RawPrintJob job;
    if (!job.open(printerName, documentName, notReadyText)) return false;
    for (const QByteArray& piece : pieces) job.write(piece);
    job.end();
    return true;
}

}  // namespace qm::platform
