#pragma once
// Raw print jobs: bytes handed to the print spooler for a named printer with
// the data type "RAW", so that the printer's own control codes pass through
// untouched. One job shape serves every raw print of the program:
//
//   1. open the printer by name; when it cannot be opened, show the
//      not-ready message (warning icon, title "Printing Error") and send
//      nothing;
//   2. start a document with the job's name;
//   3. write each piece in order;
//   4. end the document and close the printer.
//
// Where the bytes go:
//   - a printer named "file:<path>" is a file sink: each job is appended to
//     that file (a till without a printer, tests);
//   - when a raw print folder is set (setRawPrintFolder(), or the environment
//     variable QUILLOMART_RAW_PRINT_FOLDER), every printer is a file sink:
//     the jobs for printer P are appended to "<folder>/P.prn";
//   - otherwise the job goes to the CUPS queue of that name (a raw queue, on
//     the server CUPS_SERVER names, else the local one).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace qm::platform {

class RawSink;

// One job written piece by piece while its caller forms the lines. The job
// is ended and the printer closed by end() or, at the latest, when the object
// goes: a caller stopped by an error part-way never leaves a job open.
class RawPrintJob {
public:
    RawPrintJob();
    ~RawPrintJob();
    RawPrintJob(const RawPrintJob&) = delete;
    RawPrintJob& operator=(const RawPrintJob&) = delete;
    // Opens the printer and starts the document; false (after the not-ready
    // message) when the printer cannot be opened.
    bool open(const QString& printerName, const QString& documentName,
              const QString& notReadyText = QStringLiteral("Receipt printer Not Ready"));
    void write(const QByteArray& bytes);
    void end();

private:
    std::unique_ptr<RawSink> m_sink;
};

// Sends one job; the pieces are written one by one, as they stand. False when
// the printer could not be opened (the message has then been shown).
bool SendRawPrintJob(const QString& printerName, const QString& documentName, const QList<QByteArray>& pieces,
                     const QString& notReadyText = QStringLiteral("Receipt printer Not Ready"));

// The workstation's default printer: the name set by setDefaultPrinterName()
// (or the environment variable QUILLOMART_DEFAULT_PRINTER), else a
// "DEFAULTPRINTER=" line of Printers.ini (a queue, or "file:" and a path),
// else the default queue of CUPS; empty when there is none.
QString defaultPrinterName();
// Names the default printer for this process (a file sink "file:<path>" in
// tests); empty: back to the environment and CUPS.
void setDefaultPrinterName(const QString& name);

// The folder that turns every printer into a file sink; empty: off.
void setRawPrintFolder(const QString& folder);
QString rawPrintFolder();

// Where a job for this printer would be written as a file; empty when it goes
// to the spooler.
QString rawPrintFile(const QString& printerName);
// The names of the jobs a file sink took, in order (kept in the file's name
// with ".jobs" added); empty for the spooler.
QStringList rawPrintJobNames(const QString& printerName);

}  // namespace qm::platform
