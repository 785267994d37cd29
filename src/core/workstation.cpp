#include "core/workstation.h"

#include "core/apperror.h"
#include "core/keyvaluefile.h"

#include <QDir>
#include <QFile>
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

QString Workstation::tillSetting(const QString& key)
{
    QString value;
    try {
        readKeyValueFile(path(QStringLiteral("Tillno.ini")), [&](const QString& k, const QString& v) {
            if (k == key) value = v.trimmed();
        });
    } catch (const AppError&) {
    }
    return value;
}

QString Workstation::eftExchangeFolder()
{
    QString f = tillSetting(QStringLiteral("EFTEXCHANGEFOLDER"));
    if (f.isEmpty()) f = path(QStringLiteral("EftExchange"));
    if (!QDir(f).exists() && !QDir().mkpath(f)) throw AppError::pathNotFound();
    QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QDir(f).absolutePath();
}

QString Workstation::eftCompanion()
{
    const QString p = tillSetting(QStringLiteral("EFTCOMPANION"));
    return p.isEmpty() ? path(QStringLiteral("SocketClient")) : p;
}

QDateTime Clock::now() { return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime(); }

void Clock::setFixed(const QDateTime& t) { fixedNow() = t; }

}  // namespace qm
