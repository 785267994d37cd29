#pragma once
// How this workstation reaches its database. Kept in Database.ini in the
// program folder (KEY=value lines like the other settings files):
//   DRIVER   QSQLITE (default), QPSQL or QODBC
//   DATABASE SQLite file (relative to the program folder) or PostgreSQL database
//   SERVER   PostgreSQL host name or socket folder (the branch switch rewrites it)
//   PORT     PostgreSQL port
//   DSN      ODBC data source name (default PHARM)
//   UID      login (default sa for ODBC)
//   PWD      password (default empty); never logged or shown
//   TIMEOUT  statement time-out in seconds (default 30)
//   SSLMODE  PostgreSQL over TLS: disable, allow, prefer, require, verify-ca
//            or verify-full (the driver's own words; empty: the driver's default)
// QUILLOMART_DB_<KEY> environment variables override the file, so a test run
// or a service can point a workstation elsewhere without touching its files.

#include <QString>

namespace qm {

struct DbSettings {
    QString driver = QStringLiteral("QSQLITE");
    QString database = QStringLiteral("Quillomart.db");
    QString server;
    int port = 0;
    QString dsn = QStringLiteral("PHARM");
    QString user;
    QString password;
    int timeoutSeconds = 30;
    QString sslMode;
    // Not kept in the file: whether opening may make a new SQLite database
    // when its file is missing (the first start in a program folder, or asked
    // for on the command line). Otherwise a missing file is an error.
    bool createIfMissing = false;

    // Reads Database.ini from the program folder (defaults when the file is
    // missing) and applies the environment overrides. Throws AppError on a
    // malformed file or an SSLMODE the driver does not know.
    static DbSettings load();
    static QString fileName() { return QStringLiteral("Database.ini"); }
    // Writes the settings back (used by the branch switch and the demo set-up).
    void save() const;
    // A description safe to show or log: never the password.
    QString describe() const;
    // The SQLite file as an absolute path.
    QString sqlitePath() const;
};

}  // namespace qm
