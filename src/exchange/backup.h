#pragma once
// The database backup: one file per weekday ("Monday.bak" on an English
// system), in the branch's backup folder (SETUP.BUP_PATH) or where the
// administrator picks. Each engine backs up its own way, with no time limit:
//   SQLite      the online backup API (a page copy of the committed data)
//   PostgreSQL  pg_dump in its custom format (pg_restore reads it), started
//               with an argument list; the login reaches it through its
//               environment and a password file readable by the owner only,
//               never on its command line
//   SQL Server  BACKUP DATABASE ... TO DISK with the path bound
// The copy is written beside the target under a temporary name, readable by
// the owner only, and takes the target's name only once it is whole, so a
// failed backup leaves last week's file as it was. The temporary copy and the
// password file carry this run's host and process id in their names (see
// core/runfiles.h): pg_dump ends with the program that started it, and what a
// killed backup leaves is removed at the next start or backup.

#include <QDate>
#include <QLocale>
#include <QString>
#include <functional>

namespace qm {
class DbConnection;
}

namespace qm::exchange {

// The day's weekday written out in full in the given language (the
// program's language: the system's), and ".bak".
QString backupFileName(const QDate& day, const QLocale& locale = QLocale());
// The file in the folder, with a separator between them where the folder
// has none.
QString backupPathInFolder(const QString& folder, const QString& fileName);
// A name picked in the save dialog, with ".bak" added unless it ends so.
QString withBackupSuffix(const QString& chosen);

// Backs the database up into `path` (throws AppError: the engine's or the
// program's error, the file untouched). Not inside a transaction.
void backupDatabase(DbConnection& db, const QString& path);

// The Backup button: asks "Backup to default location" (Yes: the backup
// folder of SETUP; No: `chooseFile`, the save dialog, empty when cancelled;
// Cancel: nothing), backs up and says so. Every failure is shown as a box;
// nothing is thrown. True when a backup was written.
bool runBackup(DbConnection& db, const QDate& today, const std::function<QString()>& chooseFile);

}  // namespace qm::exchange
