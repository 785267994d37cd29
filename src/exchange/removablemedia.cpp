#include "exchange/removablemedia.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/ownerfiles.h"
#include "core/workstation.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace qm::exchange {

namespace {

QString threeDigits(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// The files of `folder` matching the pattern (? one character, letter case
// aside), in name order.
QStringList listed(const QString& folder, const QString& pattern)
{
    QDir dir(folder);
    if (!dir.exists()) throw AppError(AppError::PathNotFound, QStringLiteral("Path not found (%1)").arg(QDir::toNativeSeparators(folder)));
    return dir.entryList({pattern}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// Copies the files into `to`, replacing files of the same names there; each
// copy is the program's account's alone, whatever mode the medium gave it.
void copyAll(const QString& from, const QStringList& files, const QString& to)
{
    const QDir target(to);
    if (!target.exists()) throw AppError(AppError::PathNotFound, QStringLiteral("Path not found (%1)").arg(QDir::toNativeSeparators(to)));
    for (const QString& name : files) {
        const QString dest = target.filePath(name);
        if (QFile::exists(dest) && !QFile::remove(dest))
            throw AppError(70, QStringLiteral("Permission denied (%1)").arg(QDir::toNativeSeparators(dest)));
        if (!copyToOwner(QDir(from).filePath(name), dest))
            throw AppError(AppError::DeviceIO, QStringLiteral("Device I/O error (%1)").arg(QDir::toNativeSeparators(dest)));
    }
}

// Whether two files hold the same bytes.
bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        throw AppError(AppError::PathFileAccess, QStringLiteral("Path/File access error (%1)").arg(QDir::toNativeSeparators(fa.isOpen() ? b : a)));
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

// Renames a file within `folder`; the file keeps the owner's modes alone (an
// R file laid into Comms by other means included).
void renameIn(const QString& folder, const QString& from, const QString& to)
{
    const QDir dir(folder);
    if (!QFile::rename(dir.filePath(from), dir.filePath(to)))
        throw AppError(58, QStringLiteral("File already exists (%1)").arg(QDir::toNativeSeparators(dir.filePath(to))));
    keepToOwner(dir.filePath(to));
}

}  // namespace

QString commsFolder() { return Workstation::path(QStringLiteral("Comms")); }

QString removableDrive()
{
    const QString drive = Workstation::tillSetting(QStringLiteral("REMOVABLEDRIVE"));
    if (drive.isEmpty())
        throw AppError(AppError::PathNotFound, QStringLiteral("Path not found (REMOVABLEDRIVE is not set in Tillno.ini)"));
    if (!QDir(drive).exists())
        throw AppError(AppError::PathNotFound, QStringLiteral("Path not found (REMOVABLEDRIVE %1)").arg(QDir::toNativeSeparators(drive)));
    return drive;
}

QStringList destinationBranchNames(DbConnection& db)
{
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE LOCAL = 0 ORDER BY BRANCHNAME"));
    while (q.next()) names << q.value(0).toString();
    return names;
}

std::optional<int> branchNumberByName(DbConnection& db, const QString& name)
{
    const auto row = db.firstRow(
        db.dialect().limit(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE %1 ORDER BY BRANCHNO").arg(db.dialect().textEquals(QStringLiteral("BRANCHNAME"))),
                           1),
        {name});
    if (!row) return std::nullopt;
    return row->value(0).toInt();
}

CarriedFiles sendFiles(const QString& comms, const QString& drive, int localBranch, std::optional<int> destination)
{
    const QString pattern = QLatin1Char('R') + threeDigits(localBranch) + (destination ? threeDigits(*destination) : QString()) + QStringLiteral(".???");
    CarriedFiles out;
    const QStringList files = listed(comms, pattern);
    out.count = int(files.size());
    if (!files.isEmpty()) {
        copyAll(comms, files, drive);
        for (const QString& name : files) {
            const QString sent = QLatin1Char('S') + name.mid(1);
            // An S file of this name is left from the run 1,000 file numbers
            // ago: the new one takes its place.
            QFile::remove(QDir(comms).filePath(sent));
            renameIn(comms, name, sent);
        }
    }
    out.listed = listed(comms, pattern);
    return out;
}

CarriedFiles receiveFiles(const QString& comms, const QString& drive, int localBranch)
{
    const QString pattern = QStringLiteral("R???") + threeDigits(localBranch) + QStringLiteral(".???");
    const QStringList onDrive = listed(drive, pattern);
    if (!onDrive.isEmpty()) copyAll(drive, onDrive, comms);
    CarriedFiles out;
    const QStringList files = listed(comms, pattern);
    out.count = int(files.size());
    const QDir folder(comms);
    for (const QString& name : files) {
        const QString received = QLatin1Char('A') + name.mid(1);
        if (QFile::exists(folder.filePath(received))) {
            // The file is waiting under its A name already (one Process File
            // refused stays so, and the medium keeps its copy): the copy goes.
            // Another file of that name waits for the one there to be read.
            if (sameBytes(folder.filePath(name), folder.filePath(received))) {
                if (!QFile::remove(folder.filePath(name)))
                    throw AppError(70, QStringLiteral("Permission denied (%1)").arg(QDir::toNativeSeparators(folder.filePath(name))));
            } else {
                out.waiting << name;
            }
            continue;
        }
        renameIn(comms, name, received);
    }
    out.listed = listed(comms, pattern);
    return out;
}

}  // namespace qm::exchange
