#include "platform/companion.h"

#include "core/mainwindow.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>

namespace qm::platform {

namespace {

// Whether users other than the program file's owner may write it (its group
// or everyone has write permission): such a program is not started.
bool writableByOthers(const QString& program)
{
    const QFileInfo info(program);
    return info.exists() && (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

}  // namespace

bool startCompanion(const QString& program, const QStringList& arguments) { return launchCompanion(program, arguments).started(); }

CompanionStart launchCompanion(const QString& program, const QStringList& arguments)
{
    // A program others could have replaced is never run.
    if (writableByOthers(program)) {
        qWarning().noquote() << "companion not started, users other than its owner can write it:" << program;
        return CompanionStart::Refusal::WritableByOthers;
    }
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        qWarning().noquote() << "companion not started, no such program:" << program;
        return false;
    }
    QProcess p;
    p.setProgram(info.absoluteFilePath());
    p.setArguments(arguments);
    p.setWorkingDirectory(info.absolutePath());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!p.startDetached()) {
        qWarning().noquote() << "companion could not be started:" << program;
        return false;
    }
    return true;
}

void installCompanionStarter() { setCompanionStarter(&launchCompanion); }

}  // namespace qm::platform
