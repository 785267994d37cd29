// A workstation handing manufacturing orders over, on the database named by
// the QUILLOMART_DB_* variables.
//   qm_orderissue_worker --jobs   (one job a line, on one session: jobs.h)
//     issue <order> <quantity>...   lists the order's lines, hands over the
//                                   quantities given (one per listed line) and
//                                   prints "ISSUE <number> <1 when it closed
//                                   the order, else 0>", or "REFUSED"
// Answers 0 when done, 1 on an error.
#include "jobs.h"
#include "orderissuefixture.h"

#include <QCoreApplication>

using namespace qm;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) {},
        [](DbConnection& db, const QStringList& a) {
            if (a.value(0) != QLatin1String("issue") || a.size() < 3) return 2;
            const stock::OrderIssue issue = orderissuefixture::issueOf(db, a[1].toInt(), a.mid(2));
            const auto out = stock::IssueOrder(db, issue);
            if (const auto* done = std::get_if<stock::OrderIssued>(&out))
                printf("ISSUE %d %d\n", done->issueId, done->closed ? 1 : 0);
            else
                printf("REFUSED\n");
            return 0;
        });
}
