/*
 * Builds the database settings in layers: the struct's defaults, then the lines of the settings
 * file, then the environment variables, a later layer replacing what an earlier one set. Lines and
 * variables go through the same apply(), so both get the same trimming and the same checks. save()
 * writes the fields back under the keys that apply() reads, while describe() and sqlitePath()
 * derive text and a path from the finished values.
 */
#include "core/dbsettings.h"

#include "core/apperror.h"
#include "core/keyvaluefile.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {
// A whole number from the file, or an error naming its key.
int wholeNumber(const QString& key, const QString& value)
{
    // The error keeps its number and gains the key and the raw text, which toInt32() alone could
    // not name.
    try {
        return toInt32(value);
    } catch (const AppError& e) {
        throw AppError(e.number(), QStringLiteral("%1 (Database.ini: %2=%3)").arg(e.description(), key, value));
    }
}

// Keys match exactly, in capitals, and one that fits no branch is passed over without an error.
// Names, login and password are stored as given here, so a space in a password counts.
void apply(DbSettings& s, const QString& key, const QString& value)
{
    // Upper case matters: load() and describe() compare the driver exactly, so " qpsql " has to
    // become "QPSQL" first.
    if (key == QLatin1String("DRIVER")) s.driver = value.trimmed().toUpper();
    else if (key == QLatin1String("DATABASE")) s.database = value;
    else if (key == QLatin1String("SERVER")) s.server = value;
    else if (key == QLatin1String("PORT")) s.port = value.trimmed().isEmpty() ? 0 : wholeNumber(key, value);
    else if (key == QLatin1String("DSN")) s.dsn = value;
    else if (key == QLatin1String("UID")) s.user = value;
    else if (key == QLatin1String("PWD")) s.password = value;
    else if (key == QLatin1String("TIMEOUT")) s.timeoutSeconds = wholeNumber(key, value);
    else if (key == QLatin1String("SSLMODE")) {
        static const QStringList modes{QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                       QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
        const QString mode = value.trimmed().toLower();
        // An empty mode passes and stays empty; " Require " is stored as "require".
        if (!mode.isEmpty() && !modes.contains(mode))
            throw AppError(AppError::InvalidArgument, QStringLiteral("Database.ini: SSLMODE must be one of %1, not \"%2\"")
                                                          .arg(modes.join(QStringLiteral(", ")), value.trimmed()));
        s.sslMode = mode;
    }
}
}  // namespace

DbSettings DbSettings::load()
{
    DbSettings s;
    // Tells a UID that was given, even an empty one, from none at all: "UID=" keeps an empty login
    // where the ODBC default would otherwise step in.
    bool userGiven = false;
    const QString path = Workstation::path(fileName());
    if (QFile::exists(path)) {
        // (a blank line is passed over: the file is the IT person's, written by hand)
        readKeyValueFile(
            path,
            [&](const QString& k, const QString& v) {
                if (k == QLatin1String("UID")) userGiven = true;
                apply(s, k, v);
            },
            1, LineWithoutEquals::SkipBlank);
    }
    for (const char* key : {"DRIVER", "DATABASE", "SERVER", "PORT", "DSN", "UID", "PWD", "TIMEOUT", "SSLMODE"}) {
        const QByteArray env = QByteArray("QUILLOMART_DB_") + key;
        // A variable that is set but empty still overrides: an empty PORT variable turns a port
        // from the file back into 0.
        if (qEnvironmentVariableIsSet(env.constData())) {
            if (qstrcmp(key, "UID") == 0) userGiven = true;
            apply(s, QString::fromLatin1(key), qEnvironmentVariable(env.constData()));
        }
    }
    // The ODBC data source has always been reached as sa with an empty password.
    if (!userGiven && s.driver == QLatin1String("QODBC")) s.user = QStringLiteral("sa");
    return s;
}

void DbSettings::save() const
{
    // Port 0 means no port and is written as an empty value, which apply() reads back as 0.
    QList<QPair<QString, QString>> lines{
        {QStringLiteral("DRIVER"), driver},
        {QStringLiteral("DATABASE"), database},
        {QStringLiteral("SERVER"), server},
        {QStringLiteral("PORT"), port ? QString::number(port) : QString()},
        {QStringLiteral("DSN"), dsn},
        {QStringLiteral("UID"), user},
        {QStringLiteral("PWD"), password},
        {QStringLiteral("TIMEOUT"), QString::number(timeoutSeconds)},
    };
    if (!sslMode.isEmpty()) lines.append({QStringLiteral("SSLMODE"), sslMode});
    const QString path = Workstation::path(fileName());
    // It may hold a password: the file is written for this account only.
    writeKeyValueFile(path, lines);
}

QString DbSettings::describe() const
{
    if (driver == QLatin1String("QODBC")) return QStringLiteral("ODBC data source %1 as %2").arg(dsn, user);
    if (driver == QLatin1String("QPSQL"))
        return QStringLiteral("PostgreSQL database %1 on %2%3").arg(database, server.isEmpty() ? QStringLiteral("localhost") : server,
                                                                     port ? QStringLiteral(":%1").arg(port) : QString());
    return QStringLiteral("SQLite file %1").arg(sqlitePath());
}

QString DbSettings::sqlitePath() const
{
    // SQLite's name for a database in memory must stay as it is; joined to the program folder it
    // would name a file.
    if (database == QLatin1String(":memory:")) return database;
    return QFileInfo(database).isAbsolute() ? database : Workstation::path(database);
}

}  // namespace qm
