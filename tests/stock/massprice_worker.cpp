// Runs a mass cost price change or a promotion run, or sells from a stock
// line, as the pricing windows and a till do, on the database named by the
// QUILLOMART_DB_* variables.
//   qm_massprice_worker --jobs   (one job a line, on one session: jobs.h)
//     costs <percent>            the mass cost price change over all departments
//     promo <discount>           a promotion of every line for today
//     sell <code> <units>        a sale's stock movement; prints
//                                "COST <the line's cost>" as the sale saw it
// Answers 0 when done, 1 on an error.
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "jobs.h"
#include "stock/massprices.h"
#include "stock/promotions.h"

#include <QCoreApplication>

using namespace qm;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) { test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); }); },
        [](DbConnection& db, const QStringList& a) {
            if (a.size() == 2 && a[0] == QLatin1String("costs")) {
                stock::MassRun r;
                r.kind = stock::MassKind::CostPrices;
                r.choice.dispensarySection = 2;
                r.percent = *Money::parse(a[1]);
                r.userId = 2;
                r.when = QDateTime(Clock::today(), QTime(10, 0));
                return stock::runMassChange(db, r).kind == stock::MassRunOutcome::Done ? 0 : 1;
            }
            if (a.size() == 2 && a[0] == QLatin1String("promo")) {
                stock::PromotionRun r;
                r.choice.dispensarySection = 2;
                r.choice.minimumCode = 11;
                r.discount = *Money::parse(a[1]);
                r.from = r.to = Clock::today();
                r.userId = 2;
                r.authorisedBy = 3;
                r.now = Clock::now();
                return stock::runPromotions(db, r) > 0 ? 0 : 1;
            }
            if (a.size() == 3 && a[0] == QLatin1String("sell")) {
                catalogue::StockMovement s;
                s.line = {a[1].toInt(), Quantity(1), 1};
                s.units = -*Quantity::parse(a[2]);
                s.kind = catalogue::MovementKind::Sale;
                Transaction tx(db);
                catalogue::postStock(db, std::span(&s, 1));
                const Money cost = Money::fromVariant(
                    db.scalar(QStringLiteral("SELECT COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1"),
                              {s.line.productCode}));
                tx.commit();
                printf("COST %s\n", qPrintable(cost.toString()));
                return 0;
            }
            return 2;
        });
}
