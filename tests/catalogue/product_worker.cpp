// Takes product numbers and saves new products, as the product window's Add
// and Save do, on the database named by the QUILLOMART_DB_* environment
// variables.
//   qm_product_worker --jobs   (one job a line, on one session: jobs.h):
//     add                 prints the number Add takes
//     save <code> <name>  saves a new product under the code; prints "saved"
//                         or "refused" (another product holds the code)
#include "catalogue/products.h"
#include "core/dbconnection.h"
#include "jobs.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return qm::test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<qm::DbConnection>&) {},
        [](qm::DbConnection& db, const QStringList& a) {
            if (a.value(0) == QLatin1String("add")) {
                const auto n = qm::catalogue::Products::takeNumber(db);
                if (!n) return 1;
                printf("%lld\n", static_cast<long long>(*n));
                return 0;
            }
            if (a.value(0) == QLatin1String("save") && a.size() == 3) {
                qm::catalogue::ProductInput in;
                in.productCode = a[1].toInt();
                in.productName = a[2];
                in.departmentId = 5;
                in.supplierCode = 3;
                in.taxCode = 1;
                in.cost = qm::Money(2);
                in.selling = qm::Money(3);
                in.priceB4Tax = qm::Money(3);
                printf("%s\n", qm::catalogue::Products::write(db, in, 1) ? "saved" : "refused");
                return 0;
            }
            return 2;
        });
}
