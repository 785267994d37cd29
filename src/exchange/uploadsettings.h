#pragma once
// What the exchange windows do: the export and import runs with their
// error boxes, the record kinds the export writes and the day from which it
// takes changed rows.

#include "exchange/branchexchange.h"

#include <QDate>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::exchange {

// "&Create file": the export run; an error shows the standard box and
// leaves nothing written. What the run wrote when it went through.
std::optional<ExportResult> runExport(DbConnection& db, const ExportInput& in, const std::function<void(int)>& progress);
// The window's status line after a run: each file written and the branch
// it is for ("File R001007.003 for branch 7 written to <folder>"), or that
// there was no branch to write one for.
QString exportStatusText(const ExportResult& r);

// "&Process File": every file addressed to this branch; a file that fails
// shows the standard box and stays, and the run goes on with the next one.
// An error in the search itself ends the run with the box. A file that
// moved records this branch had made to new codes names them in a warning.
// Returns the files read.
QList<ImportedFile> runImport(DbConnection& db, const ImportInput& in, const std::function<void(int)>& counted);
// The files of a run that were not imported, each as its error's text
// naming the file (and the line that failed), or as a file another
// workstation is reading, in the order read.
QStringList notImported(const QList<ImportedFile>& files);
// The records this branch had made that a run's files moved to new codes,
// each naming its file, in the order read.
QStringList movedRecords(const QList<ImportedFile>& files);
// At the central branch: the records other branches made that a run's files
// brought here, and their documents dated in a period the year-end closed
// here (counted in a balance brought forward), each naming its file, in the
// order read.
QStringList takenRecords(const QList<ImportedFile>& files);
// The lines a run's files carried that it passed over, the record here
// having been changed after them, and the codes whose values here differ
// from the sender's, each naming its file, in the order read.
QStringList keptRecords(const QList<ImportedFile>& files);

// "Upload Data Settings": the six flags; with no controls row all clear.
// Saving writes all six and says "Settings Saved"; with no row it writes
// nothing and says nothing. Errors show the standard box.
ExportFlags loadUploadSettings(DbConnection& db);
void saveUploadSettings(DbConnection& db, const ExportFlags& flags);

// "Reset Upload Date": the day the next export takes changed rows from
// (nothing without a controls row or a day). Saving says "Upload Date
// Reset"; with no row it writes nothing and says nothing.
std::optional<QDate> uploadDate(DbConnection& db);
void resetUploadDate(DbConnection& db, const QDate& day);

}  // namespace qm::exchange
