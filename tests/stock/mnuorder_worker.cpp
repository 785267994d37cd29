// A workstation saving manufacturing orders, on the database named by the
// QUILLOMART_DB_* variables.
//   qm_mnuorder_worker --jobs   (one job a line, on one session: jobs.h)
//     orders <count> <lines>   saves <count> orders of <lines> lines each for
//                              the fixture's first debtor; prints their numbers
// Answers 0 when done, 1 when refused or on an error.
#include "jobs.h"
#include "mnuorderfixture.h"

#include <QCoreApplication>

using namespace qm;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) {},
        [](DbConnection& db, const QStringList& a) {
            if (a.value(0) != QLatin1String("orders") || a.size() != 3) return 2;
            const int orders = a[1].toInt();
            const int lines = a[2].toInt();
            QList<stock::MnuOrderLine> l;
            for (int i = 0; i < lines; ++i) l << mnuorderfixture::orderLine(i % 2 ? mnuorderfixture::kTablets : mnuorderfixture::kCream,
                                                                              "2", i % 2 ? "12" : "1", "8", "24");
            QStringList numbers;
            for (int n = 0; n < orders; ++n) {
                const qint32 no = mnuorderfixture::save(db, mnuorderfixture::order(l));
                if (no == 0) return 1;
                numbers << QString::number(no);
            }
            printf("%s\n", qPrintable(numbers.join(' ')));
            return 0;
        });
}
