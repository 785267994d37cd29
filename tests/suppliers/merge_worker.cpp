// Runs one merge, as a workstation's merge window does, on the database named
// by the QUILLOMART_DB_* environment variables.
//   qm_merge_worker supplier <source> <destination>
//   qm_merge_worker product <source code> <source pack> <destination code> <destination pack>
// Exits 0 when merged, 3 when the merge was refused, 1 on an error.
#include "suppliers/productmerge.h"
#include "suppliers/suppliermerge.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/globals.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    try {
        auto db = qm::DbConnection::open(qm::DbSettings::load());
        qm::g().UserId = 1;
        bool merged = false;
        if (a.size() == 4 && a[1] == QLatin1String("supplier"))
            merged = qm::catalogue::SupplierMerge::merge(*db, a[2], a[3]);
        else if (a.size() == 6 && a[1] == QLatin1String("product"))
            merged = qm::catalogue::ProductMerge::merge(*db, {{a[2], a[3]}}, a[4], a[5]);
        else
            return 2;
        return merged ? 0 : 3;
    } catch (const qm::AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
