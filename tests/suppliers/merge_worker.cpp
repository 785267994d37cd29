// Runs a merge, as a workstation's merge window does, on the database named
// by the QUILLOMART_DB_* environment variables.
//   qm_merge_worker --jobs     (one merge a line, on one session: jobs.h), each
//     supplier <source> <destination>, or
//     product <source code> <source pack> <destination code> <destination pack>
// Answers 0 when merged, 3 when the merge was refused, 1 on an error.
#include "suppliers/productmerge.h"
#include "suppliers/suppliermerge.h"
#include "core/globals.h"
#include "jobs.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return qm::test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<qm::DbConnection>&) { qm::test::editSession([&](qm::Session& edited) { edited.user.id = 1; }); },
        [](qm::DbConnection& db, const QStringList& a) {
            bool merged = false;
            if (a.size() == 3 && a[0] == QLatin1String("supplier"))
                merged = qm::catalogue::SupplierMerge::merge(db, a[1], a[2]);
            else if (a.size() == 5 && a[0] == QLatin1String("product"))
                merged = qm::catalogue::ProductMerge::merge(db, {{a[1], a[2]}}, a[3], a[4]);
            else
                return 2;
            return merged ? 0 : 3;
        });
}
