// Takes a CONTROLS counter many times, each in its own transaction as a
// document would, and prints every number it was given. The database comes
// from the QUILLOMART_DB_* environment variables.
//   qm_counter_worker <counter> <times>
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString counter = QString::fromLatin1(argv[1]);
    const int times = atoi(argv[2]);
    try {
        auto db = qm::DbConnection::open(qm::DbSettings::load());
        for (int i = 0; i < times; ++i) {
            qm::Transaction tx(*db);
            const qint64 n = qm::Counters::take(*db, counter);
            tx.commit();
            printf("%lld\n", n);
        }
    } catch (const qm::AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
