#include "exchange/backup.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/ownerfiles.h"
#include "core/pgclient.h"
#include "core/runfiles.h"
#include "core/settingsrow.h"
#include "core/workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>
#include <sqlite3.h>

namespace qm::exchange {

namespace {

const QString kBackupTitle = QStringLiteral("Quillomart Backup");

// The temporary file beside the target that the copy is written into, named
// for this run (".Monday.bak.<host>-<pid>.part"): made empty and readable by
// the owner only before anything is written to it, and listed in `files`
// first, so that a run killed meanwhile leaves it to be removed.
QString makePartFile(const QString& path, RunFiles& files)
{
    const QFileInfo target(path);
    if (!target.absoluteDir().exists()) throw AppError::pathNotFound();
    const QString part = target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QLatin1Char('.') + RunFiles::tag() +
                                                       QStringLiteral(".part"));
    files.add(part);
    QFile::remove(part);
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) throw AppError::pathFileAccess();
    f.close();
    return part;
}

// The whole copy takes the target's name (replacing last week's at once).
void putInPlace(const QString& part, const QString& path)
{
    keepToOwner(part);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData()) != 0) {
        QFile::remove(part);
        throw AppError::pathFileAccess();
    }
}

// One field of a PostgreSQL password file: ':' and '\' escaped.
QString passFileField(QString s)
{
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return s;
}

// SQLite's online backup: every page of the database copied into the empty
// file in one step, under one read of the database, so the copy is the
// committed data as it stood when the step began.
void copySqlite(DbConnection& db, const QString& part)
{
    sqlite3* source = driverHandle<sqlite3*>(db.database(), "sqlite3*");
    if (!source) throw AppError(AppError::Unspecified, QStringLiteral("The SQLite connection gives no handle"));
    sqlite3* target = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(part).constData(), &target, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(target);
        throw AppError::pathFileAccess();
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(target));
        const int code = sqlite3_errcode(target);
        sqlite3_close(target);
        throw AppError(code, error);
    }
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    sqlite3_close(target);
    if (rc != SQLITE_DONE) throw AppError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

void dumpPostgres(DbConnection& db, const QString& part, RunFiles& files)
{
    const DbSettings& s = db.settings();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* k : {"PGPASSWORD", "PGPASSFILE", "PGSERVICE", "PGOPTIONS"}) env.remove(QString::fromLatin1(k));
    if (!s.server.isEmpty()) env.insert(QStringLiteral("PGHOST"), s.server);
    if (s.port > 0) env.insert(QStringLiteral("PGPORT"), QString::number(s.port));
    if (!s.user.isEmpty()) env.insert(QStringLiteral("PGUSER"), s.user);
    env.insert(QStringLiteral("PGDATABASE"), s.database);
    if (!s.sslMode.isEmpty()) env.insert(QStringLiteral("PGSSLMODE"), s.sslMode);
    // The password reaches pg_dump in a file only the owner can read, in the
    // workstation's folder, named in its environment, and gone when the dump
    // ends (or, after a kill, at the next start or backup).
    if (!s.password.isEmpty()) {
        const QString passPath = Workstation::path(QStringLiteral(".backup.") + RunFiles::tag() + QStringLiteral(".pgpass"));
        files.add(passPath);
        QFile::remove(passPath);
        QFile passFile(passPath);
        if (!passFile.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) throw AppError::pathFileAccess();
        const QByteArray line = (QStringLiteral("*:*:*:*:") + passFileField(s.password) + QLatin1Char('\n')).toUtf8();
        if (passFile.write(line) != line.size() || !passFile.flush()) throw AppError::pathFileAccess();
        passFile.close();
        env.insert(QStringLiteral("PGPASSFILE"), passPath);
    }
    QProcess dump;
    dump.setProcessEnvironment(env);
    dump.setProcessChannelMode(QProcess::SeparateChannels);
    // The dump ends with the program that started it: killed, the program
    // leaves no pg_dump running on, writing a copy nobody will take.
    const pid_t program = ::getpid();
    dump.setChildProcessModifier([program] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != program) ::_exit(127);  // the program ended before the line above
    });
    dump.start(QStringLiteral("pg_dump"),
               {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file"), part});
    if (!dump.waitForStarted(-1)) throw AppError(AppError::FileNotFound, QStringLiteral("pg_dump could not be started"));
    dump.waitForFinished(-1);  // a backup takes as long as it takes
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        throw AppError(AppError::Unspecified, err.isEmpty() ? QStringLiteral("pg_dump failed") : err);
    }
}

}  // namespace

QString backupFileName(const QDate& day, const QLocale& locale)
{
    return locale.dayName(day.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(".bak");
}

QString backupPathInFolder(const QString& folder, const QString& fileName) { return QDir(folder).filePath(fileName); }

QString withBackupSuffix(const QString& chosen)
{
    return chosen.endsWith(QStringLiteral(".bak"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".bak");
}

void backupDatabase(DbConnection& db, const QString& path)
{
    if (db.transactionDepth() > 0) throw AppError(AppError::InvalidArgument, QStringLiteral("A backup cannot run inside a transaction"));
    // What a backup of this workstation killed before left goes first.
    RunFiles::removeLeftovers();
    // The copy and the password file, removed when the backup ends however
    // it ends (the copy is no longer there once it has taken its name).
    RunFiles files(QStringLiteral("backup"));
    switch (db.engine()) {
    case Engine::SQLite: {
        const QString part = makePartFile(path, files);
        copySqlite(db, part);
        putInPlace(part, path);
        break;
    }
    case Engine::PostgreSQL: {
        const QString part = makePartFile(path, files);
        dumpPostgres(db, part, files);
        putInPlace(part, path);
        break;
    }
    case Engine::SqlServer:
        // The server writes the file itself, on its own machine.
        db.exec(QStringLiteral("DECLARE @db sysname = DB_NAME(); BACKUP DATABASE @db TO DISK = ? WITH INIT"), {path}).finish();
        break;
    }
}

bool runBackup(DbConnection& db, const QDate& today, const std::function<QString()>& chooseFile)
{
    try {
        const QString fileName = backupFileName(today);
        QString path;
        switch (msgBox(QStringLiteral("Backup to default location"), kBackupTitle, MsgIcon::Question, MsgButtons::YesNoCancel)) {
        case MsgAnswer::Yes: {
            const SettingsRow setup = SettingsRow::setup(db, {QStringLiteral("BUP_PATH")});
            const QString folder = setup.text(QStringLiteral("BUP_PATH")).trimmed();
            if (!setup.exists() || folder.isEmpty()) {
                // The second line says where the folder is set.
                msgBox(QStringLiteral("Invalid backup path\nThe backup folder is set in System Setup (Backup Location)."),
                       QStringLiteral("Backup Error"), MsgIcon::Stop);
                return false;
            }
            path = backupPathInFolder(folder, fileName);
            break;
        }
        case MsgAnswer::No: {
            const QString chosen = chooseFile ? chooseFile() : QString();
            if (chosen.isEmpty()) return false;
            path = withBackupSuffix(chosen);
            break;
        }
        default: return false;
        }
        backupDatabase(db, path);
        msgBox(QStringLiteral("Backup completed successfully"), kBackupTitle, MsgIcon::Information);
        return true;
    } catch (const AppError& e) {
        showStandardError(e);
        return false;
    }
}

}  // namespace qm::exchange
