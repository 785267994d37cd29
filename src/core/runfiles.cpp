/*
 * Keeps an on-disk record of the files a run creates, so that a later run can delete them if this
 * one dies first. add() notes each path in memory and in the record, and the destructor deletes
 * the files and the record. removeLeftovers() does the same for records whose process has ended,
 * finding host and process id in the record's name.
 */
#include "core/runfiles.h"

#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace qm {

namespace {

const QString kRecordPrefix = QStringLiteral(".runfiles-");

QString hostPart()
{
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty()) host = QStringLiteral("localhost");
    for (QChar& c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return host;
}

// Whether a process of that id is running (or may be: one of another user
// that we may not signal counts as running).
bool processRunning(qint64 pid)
{
    // An id too large to parse arrives as 0 and counts as running, so its record stays; kill()
    // would take 0 or less as a process group.
    if (pid <= 0) return true;
    if (pid == qint64(::getpid())) return true;
    if (::kill(pid_t(pid), 0) == 0) return true;
    return errno != ESRCH;
}

}  // namespace

QString RunFiles::tag() { return hostPart() + QLatin1Char('-') + QString::number(qint64(::getpid())); }

QString RunFiles::recordPath(const QString& purpose, const QString& tag)
{
    return Workstation::path(kRecordPrefix + purpose + QLatin1Char('-') + tag);
}

RunFiles::RunFiles(const QString& purpose) : m_record(recordPath(purpose, tag())) {}

RunFiles::~RunFiles()
{
    for (const QString& f : std::as_const(m_files)) QFile::remove(f);
    // The record goes last, so a run that dies midway still leaves its list.
    if (!m_files.isEmpty()) QFile::remove(m_record);
}

void RunFiles::add(const QString& path)
{
    // Absolute, because a later run may have another working directory.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_files << absolute;
    QDir().mkpath(QFileInfo(m_record).absolutePath());
    QFile record(m_record);
    if (!record.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnly)
        || record.write(absolute.toUtf8() + '\n') < 0 || !record.flush())
        throw AppError::pathFileAccess();
}

int RunFiles::removeLeftovers()
{
    // The purpose must be letters only; the host may hold dashes: ".runfiles-Print-till-3-812"
    // gives "till-3" and 812.
    static const QRegularExpression name(QStringLiteral("^\\.runfiles-[A-Za-z]+-(.+)-(\\d+)$"));
    const QString host = hostPart();
    const QDir folder(Workstation::programFolder());
    int cleared = 0;
    for (const QString& entry : folder.entryList({kRecordPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const auto m = name.match(entry);
        // Another host's process ids mean nothing here, so its records are left.
        if (!m.hasMatch() || m.captured(1) != host || processRunning(m.captured(2).toLongLong())) continue;
        const QString runTag = m.captured(1) + QLatin1Char('-') + m.captured(2);
        QFile record(folder.filePath(entry));
        if (!record.open(QIODevice::ReadOnly)) continue;
        // A record lists a few paths; more than that is not one of ours.
        const QByteArray listed = record.read(64 * 1024);
        record.close();
        for (const QByteArray& line : listed.split('\n')) {
            const QString path = QString::fromUtf8(line);
            // Only a file with the dead run's tag in its own name is deleted, whatever else the
            // record lists.
            if (!path.isEmpty() && QFileInfo(path).fileName().contains(runTag)) QFile::remove(path);
        }
        if (QFile::remove(folder.filePath(entry))) ++cleared;
    }
    return cleared;
}

}  // namespace qm
