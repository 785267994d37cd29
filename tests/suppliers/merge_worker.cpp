// Runs a merge, as a workstation's merge window does, on the database named
// by the QUILLOMART_DB_* environment variables.
//   qm_merge_worker supplier <source> <destination>
//   qm_merge_worker product <source code> <source pack> <destination code> <destination pack>
//   qm_merge_worker --jobs     (merges named so, one a line, on one session: jobs.h)
// Exits (or answers) 0 when merged, 3 when the merge was refused, 1 on an error.
#include "suppliers/productmerge.h"
#include "suppliers/suppliermerge.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "jobs.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

int merge(qm::DbConnection& db, const QStringList& a)
{
    try {
        bool merged = false;
        if (a.size() == 3 && a[0] == QLatin1String("supplier"))
            merged = qm::catalogue::SupplierMerge::merge(db, a[1], a[2]);
        else if (a.size() == 5 && a[0] == QLatin1String("product"))
            merged = qm::catalogue::ProductMerge::merge(db, {{a[1], a[2]}}, a[3], a[4]);
        else
            return 2;
        return merged ? 0 : 3;
    } catch (const qm::AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    std::shared_ptr<qm::DbConnection> db;
    try {
        db = qm::DbConnection::open(qm::DbSettings::load());
    } catch (const qm::AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    qm::g().UserId = 1;
    if (a == QStringList{qm::test::kServeJobs}) return qm::test::serveJobs([&](const QStringList& job) { return merge(*db, job); });
    return merge(*db, a);
}
