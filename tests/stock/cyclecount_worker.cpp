// A workstation of the cycle counts, on the database named by the
// QUILLOMART_DB_* variables.
//   qm_cyclecount_worker --jobs   (one job a line, on one session: jobs.h)
//     confirm <count> <by>                 posts the count as a confirmation by `by`; prints "POSTED" or "ALREADY"
//     disconfirm <count> <by>              marks it dis-confirmed; prints "MARKED" or "ALREADY"
//     count <code> <pack> <prior> <actual> saves a count of one line and posts it at once; prints "COUNTED <transnos>"
//     sell <code> <pack> <units>           a sale's stock movement on the line
// Answers 0 when done, 1 on an error.
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "jobs.h"
#include "stock/cyclecount.h"

#include <QCoreApplication>

using namespace qm;

namespace {

stock::CycleCountPosting posting(qint64 id, stock::CycleCountPath path, int by)
{
    stock::CycleCountPosting p;
    p.cycleCountId = id;
    p.path = path;
    p.authorisedBy = by;
    p.markedBy = by;
    p.userId = 4;
    p.branchNo = QStringLiteral("1");
    p.now = QDateTime(QDate(2026, 3, 9), QTime(12, 0));
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) {},
        [](DbConnection& db, const QStringList& a) {
            if (a.value(0) == QLatin1String("confirm") && a.size() == 3) {
                const stock::CycleCountPosted p =
                    stock::postCycleCount(db, posting(a[1].toLongLong(), stock::CycleCountPath::Confirmation, a[2].toInt()));
                printf("%s\n", p.outcome == stock::PostOutcome::Posted ? "POSTED" : "ALREADY");
                return 0;
            }
            if (a.value(0) == QLatin1String("disconfirm") && a.size() == 3) {
                printf("%s\n", stock::markDisconfirmed(db, a[1].toLongLong(), a[2].toInt()) ? "MARKED" : "ALREADY");
                return 0;
            }
            if (a.value(0) == QLatin1String("count") && a.size() == 5) {
                stock::CycleCountLine l;
                l.productCode = a[1].toInt();
                l.packSize = *Quantity::parse(a[2]);
                l.warehouseId = 1;
                l.systemQty = *Quantity::parse(a[3]);
                l.actualQty = *Quantity::parse(a[4]);
                l.costPrice = Money(2);
                stock::CycleCountCapture c;
                c.lines = {l};
                c.userId = 4;
                c.authorisedBy = 5;
                c.when = QDateTime(QDate(2026, 3, 9), QTime(12, 0));
                const qint64 id = stock::saveCycleCount(db, c).cycleCountId;
                const stock::CycleCountPosted p = stock::postCycleCount(db, posting(id, stock::CycleCountPath::Capture, 4));
                printf("COUNTED %lld %lld\n", p.returns.transNo, p.receipt.transNo);
                return 0;
            }
            if (a.value(0) == QLatin1String("sell") && a.size() == 4) {
                catalogue::StockMovement s;
                s.line = {a[1].toInt(), *Quantity::parse(a[2]), 1};
                s.units = Quantity() - *Quantity::parse(a[3]);
                s.kind = catalogue::MovementKind::Sale;
                Transaction tx(db);
                catalogue::postStock(db, std::span(&s, 1));
                tx.commit();
                return 0;
            }
            return 2;
        });
}
