// Backs up the database the QUILLOMART_DB_* variables name into the file
// given, as the Backup button does, in a program of its own that a test can
// kill while the dump runs.
//   qm_backup_worker <file>
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "exchange/backup.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    try {
        auto db = qm::DbConnection::open(qm::DbSettings::load());
        qm::exchange::backupDatabase(*db, QString::fromLocal8Bit(argv[1]));
    } catch (const qm::AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
