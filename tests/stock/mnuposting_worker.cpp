// A workstation posting the materials of manufacturing orders, on the
// database named by the QUILLOMART_DB_* variables.
//   qm_mnuposting_worker --jobs   (one job a line, on one session: jobs.h)
//     manu <order> <line> <code> <units>     Manu of one material for a line
//     demanu <order> <line> <code> <units>   D-Manu of the same
//         print the posting's transaction number and 1 when it closed the
//         order (0 otherwise), or "refused" and the refusal's text
//     rounds <order> <line> <code> <count>   <count> times Manu of one unit
//         and D-Manu of it again; prints the transaction numbers
//     close <order>    the issue side: the order's lines locked and the
//         order closed when no closing row has it; prints 1 when it did
//     issue <order> <quantity>...   a real issue of the order (IssueOrder),
//         one quantity per listed line; prints "issue <number> <1 when it
//         closed the order, else 0>", or "refused"
// Answers 0 when done, 1 when refused or on an error.
#include "core/dialect.h"
#include "jobs.h"
#include "mnupostingfixture.h"
#include "orderissuefixture.h"

#include <QCoreApplication>

using namespace qm;
using namespace qm::stock;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) {},
        [](DbConnection& db, const QStringList& a) {
            const QString verb = a.value(0);
            if (verb == QLatin1String("close") && a.size() == 2) {
                Transaction tx(db);
                // In line order, as the issues and the postings lock them:
                // any other order can deadlock against them.
                db.execPrepared(db.dialect().selectForUpdate(QStringLiteral("ORDERLINENO"), QStringLiteral("MNU_ORDERS"),
                                                             QStringLiteral("ORDERNO = ? ORDER BY ORDERLINENO")),
                                {a[1].toInt()});
                const bool closed = closeMnuOrder(db, a[1].toInt(), mnuorderfixture::kUser);
                tx.commit();
                printf("%d\n", closed ? 1 : 0);
                return 0;
            }
            if (verb == QLatin1String("issue") && a.size() >= 3) {
                const auto out = IssueOrder(db, orderissuefixture::issueOf(db, a[1].toInt(), a.mid(2)));
                if (const auto* done = std::get_if<OrderIssued>(&out)) printf("issue %d %d\n", done->issueId, done->closed ? 1 : 0);
                else printf("refused\n");
                return 0;
            }
            if (a.size() != 5) return 2;
            const qint32 order = a[1].toInt();
            const int line = a[2].toInt();
            const int code = a[3].toInt();
            const auto post = [&](bool manu, const QByteArray& units) {
                const ManufacturingPosting p =
                    mnupostingfixture::posting({mnupostingfixture::material(code, units.constData(), line)}, order);
                return manu ? ManufacturingPostings::manufacture(db, p) : ManufacturingPostings::demanufacture(db, p);
            };
            if (verb == QLatin1String("manu") || verb == QLatin1String("demanu")) {
                const auto out = post(verb == QLatin1String("manu"), a[4].toLatin1());
                if (const auto* r = std::get_if<PostingRefusal>(&out)) {
                    printf("refused %s\n", qPrintable(r->text));
                    return 1;
                }
                const PostedMaterials& p = std::get<PostedMaterials>(out);
                printf("%lld %d\n", p.transNo, p.orderClosed ? 1 : 0);
                return 0;
            }
            if (verb == QLatin1String("rounds")) {
                QStringList numbers;
                for (int i = 0; i < a[4].toInt(); ++i)
                    for (const bool manu : {true, false}) {
                        const auto out = post(manu, "1");
                        if (!std::holds_alternative<PostedMaterials>(out)) return 1;
                        numbers << QString::number(std::get<PostedMaterials>(out).transNo);
                    }
                printf("%s\n", qPrintable(numbers.join(' ')));
                return 0;
            }
            return 2;
        });
}
