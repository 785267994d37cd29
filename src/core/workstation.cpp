#include "core/workstation.h"

#include <QDir>
#include <QStandardPaths>

namespace qm {

namespace {
QString& folder()
{
    static QString f;
    return f;
}
QDateTime& fixedNow()
{
    static QDateTime t;
    return t;
}
}  // namespace

QString Workstation::defaultProgramFolder()
{
    const QString env = qEnvironmentVariable("QUILLOMART_HOME");
    if (!env.isEmpty()) return env;
    return QDir::homePath() + QStringLiteral("/.local/share/Quillomart");
}

QString Workstation::programFolder()
{
    if (folder().isEmpty()) folder() = defaultProgramFolder();
    return folder();
}

void Workstation::setProgramFolder(const QString& path) { folder() = QDir(path).absolutePath(); }

QString Workstation::path(const QString& fileName) { return QDir(programFolder()).filePath(fileName); }

QDateTime Clock::now() { return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime(); }

void Clock::setFixed(const QDateTime& t) { fixedNow() = t; }

}  // namespace qm
