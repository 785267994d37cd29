/*
 * Resolves the program folder, reads Tillno.ini from it and supplies the time, which can be fixed.
 * The folder and the fixed time are process-wide state behind local statics. Both Tillno.ini
 * readers pass a callback to readKeyValueFile(), and a repeated key overwrites the value before
 * it.
 */
#include "core/workstation.h"

#include "core/apperror.h"
#include "core/keyvaluefile.h"
#include "core/valueconv.h"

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
    // The default is worked out on first use and then kept, so a later change of the environment
    // variable has no effect.
    if (folder().isEmpty()) folder() = defaultProgramFolder();
    return folder();
}

// A relative path is resolved now, so the folder stays put if the process changes its current
// directory later.
void Workstation::setProgramFolder(const QString& path) { folder() = QDir(path).absolutePath(); }

QString Workstation::path(const QString& fileName) { return QDir(programFolder()).filePath(fileName); }

QString Workstation::tillSetting(const QString& key)
{
    QString value;
    try {
        // An error that ends the reading is swallowed, and a value found before it is still
        // returned.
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
    // Runs on every call, so a folder that already existed is narrowed to its owner as well.
    QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QDir(f).absolutePath();
}

QString Workstation::eftCompanion()
{
    const QString p = tillSetting(QStringLiteral("EFTCOMPANION"));
    return p.isEmpty() ? path(QStringLiteral("SocketClient")) : p;
}

TillnoDeviceKeys readTillnoDeviceKeys(const QString& tillnoIni, TillnoErrors errors)
{
    const bool strict = errors == TillnoErrors::Throw;
    TillnoDeviceKeys k;
    try {
        readKeyValueFile(tillnoIni, [&k, strict](const QString& key, const QString& value) {
            if (key == QLatin1String("REVMAXFILEPATH")) {
                k.folder = value.left(200);
            } else if (key == QLatin1String("REVMAXLOOPONCE")) {
                // The inner try keeps a bad value from leaving the callback. If it escaped, the
                // outer catch would end the reading and the lines after it would be lost in
                // KeepReadSoFar mode.
                try {
                    // Five characters just hold "false", so longer text is judged by its start:
                    // "falsehood" reads as false.
                    k.loopOnce = toYesNo(value.left(5));
                } catch (const AppError&) {
                    if (strict) throw;
                }
            } else if (key == QLatin1String("REVMAXSERIALNO")) {
                k.serialNo = value.toUpper().left(200);
            }
        });
    } catch (const AppError&) {
        if (strict) throw;
    }
    return k;
}

TillnoDeviceKeys workstationDeviceKeys(TillnoErrors errors)
{
    return readTillnoDeviceKeys(Workstation::path(QStringLiteral("Tillno.ini")), errors);
}

// An invalid fixed time stands for a running clock, which is why restoring one through ScopedClock
// sets the clock going again.
QDateTime Clock::now() { return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime(); }

void Clock::setFixed(const QDateTime& t) { fixedNow() = t; }

QDateTime Clock::fixed() { return fixedNow(); }

}  // namespace qm
