/*
 * Stands between the exchange windows and the routines that do the work, turning errors into
 * message boxes and results into text. Callers get an empty or default value after an error and
 * need not report it again. An import result is passed on from runImport to the functions that
 * list failed files and moved, taken and kept records; these only read it, so they can be called
 * in any order.
 */
#include "exchange/uploadsettings.h"

#include "core/dbconnection.h"
#include "core/messages.h"
#include "reference/controlswriter.h"

#include <QDir>
#include <QFileInfo>

namespace qm::exchange {

namespace {

// The reset window's box: the number and the description with no blank
// between them, as that window has always shown it.
void showResetError(const AppError& e)
{
    msgBox(e.number() + e.description(), QStringLiteral("Application Error"), MsgIcon::Stop);
}

}  // namespace

std::optional<ExportResult> runExport(DbConnection& db, const ExportInput& in, const std::function<void(int)>& progress)
{
    try {
        return createExportFile(db, in, progress);
    } catch (const AppError& e) {
        showStandardError(e);
        return std::nullopt;
    }
}

QString exportStatusText(const ExportResult& r)
{
    // Handled first, since without files there is neither a name nor a folder to show.
    if (r.files.isEmpty()) return QStringLiteral("No file written: there is no branch to send one to");
    QStringList written;
    QString folder;
    for (const QString& path : r.files) {
        const QFileInfo f(path);
        // The name carries the receiving branch in its characters 5 to 7.
        written << QStringLiteral("File %1 for branch %2").arg(f.fileName()).arg(f.fileName().mid(4, 3).toInt());
        folder = QDir::toNativeSeparators(f.absolutePath());
    }
    // Both texts go in through one arg call, so a "%2" inside a file name is not mistaken for the
    // folder's place.
    return QStringLiteral("%1 written to %2").arg(written.join(QStringLiteral(", ")), folder);
}

QList<ImportedFile> runImport(DbConnection& db, const ImportInput& in, const std::function<void(int)>& counted)
{
    QList<ImportedFile> files;
    try {
        files = findImportFiles(db, in, counted);
    } catch (const AppError& e) {
        // The search threw before its result was assigned, so the list returned is empty.
        showStandardError(e);
        return files;
    }
    for (const ImportedFile& f : files) {
        // A file's failure is carried in its entry rather than thrown, so the loop goes on to the
        // next file. One file can show both boxes.
        if (f.error) showStandardError(*f.error);
        if (!f.moved.isEmpty())
            msgBox(QStringLiteral("%1 moved records this branch made to new codes: each of these keeps its "
                                  "name, balance, ledger account, stock and history under its new code.\n%2")
                       .arg(QFileInfo(f.file).fileName(), f.moved.join(QLatin1Char('\n'))),
                   QStringLiteral("File Processing"), MsgIcon::Warning);
    }
    return files;
}

QStringList notImported(const QList<ImportedFile>& files)
{
    QStringList out;
    for (const ImportedFile& f : files) {
        // The first reason that holds is the one given, so a file appears at most once; a file
        // with none of the three is left out.
        if (f.error) out << f.error->text();
        else if (f.readByAnother) out << QFileInfo(f.file).fileName() + QStringLiteral(": another workstation is reading it");
        else if (f.appliedBefore) out << QFileInfo(f.file).fileName() + QStringLiteral(": imported before; not applied again");
    }
    return out;
}

namespace {

// One list of the files' notes, each behind its file's name.
QStringList notesOf(const QList<ImportedFile>& files, QStringList ImportedFile::*list)
{
    QStringList out;
    for (const ImportedFile& f : files)
        for (const QString& note : f.*list) out << QFileInfo(f.file).fileName() + QStringLiteral(": ") + note;
    return out;
}

}  // namespace

QStringList movedRecords(const QList<ImportedFile>& files) { return notesOf(files, &ImportedFile::moved); }

QStringList takenRecords(const QList<ImportedFile>& files) { return notesOf(files, &ImportedFile::taken); }

QStringList keptRecords(const QList<ImportedFile>& files) { return notesOf(files, &ImportedFile::kept); }

ExportFlags loadUploadSettings(DbConnection& db)
{
    try {
        return loadExportFlags(db);
    } catch (const AppError& e) {
        showStandardError(e);
        return {};
    }
}

void saveUploadSettings(DbConnection& db, const ExportFlags& f)
{
    try {
        // False means nothing was written, so the function leaves before the "Settings Saved"
        // message.
        if (!reference::setExchangeFlags(db, f.supplier, f.department, f.product, f.stocks, f.debtors, f.sales)) return;
    } catch (const AppError& e) {
        showStandardError(e);
        return;
    }
    msgBox(QStringLiteral("Settings Saved"), QStringLiteral("Upload Data Settings"), MsgIcon::Information);
}

std::optional<QDate> uploadDate(DbConnection& db)
{
    try {
        const auto row = db.firstRow(QStringLiteral("SELECT UPLOADDATE FROM CONTROLS"));
        // No row, a row without a day and, below, an error already shown all give the caller the
        // same empty result.
        if (!row || row->value(0).isNull()) return std::nullopt;
        return row->value(0).toDate();
    } catch (const AppError& e) {
        showResetError(e);
        return std::nullopt;
    }
}

void resetUploadDate(DbConnection& db, const QDate& day)
{
    try {
        // As with the flags, false leaves without a message, so "Upload Date Reset" appears only
        // after a write.
        if (!reference::setExchangeUploadDate(db, day)) return;
    } catch (const AppError& e) {
        showResetError(e);
        return;
    }
    msgBox(QStringLiteral("Upload Date Reset"), QStringLiteral("Reset Upload Date"), MsgIcon::Information);
}

}  // namespace qm::exchange
