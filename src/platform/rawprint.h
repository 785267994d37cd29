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

namespace qm::platform {

// Sends one job; the pieces are written one by one, as they stand. False when
// the printer could not be opened (the message has then been shown).
bool SendRawPrintJob(const QString& printerName, const QString& documentName, const QList<QByteArray>& pieces,
                     const QString& notReadyText = QStringLiteral("Receipt printer Not Ready"));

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
