// Changes a stock line's cost, or sells from it, as the price change window
// and a till do, on the database named by the QUILLOMART_DB_* variables.
//   qm_pricechange_worker --jobs   (one job a line, on one session: jobs.h)
//     cost <code> <new cost> <selling>   saves the price change
//     sell <code> <units>                a sale's stock movement; prints
//                                        "COST <the line's cost>" as the sale saw it
// Answers 0 when done, 1 on an error.
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "jobs.h"
#include "stock/pricechange.h"

#include <QCoreApplication>

using namespace qm;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) { test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); }); },
        [](DbConnection& db, const QStringList& a) {
            if (a.size() < 3) return 2;
            const catalogue::StockLineKey line{a[1].toInt(), Quantity(1), 1};
            if (a[0] == QLatin1String("cost") && a.size() == 4) {
                stock::PriceChangeSave c;
                c.line = line;
                c.prices = {*Money::parse(a[2]), Money(), *Money::parse(a[3])};
                c.userId = 2;
                c.when = QDateTime(QDate(2026, 3, 9), QTime(10, 0));
                return stock::saveLinePriceChange(db, c) ? 0 : 1;
            }
            if (a[0] == QLatin1String("sell")) {
                catalogue::StockMovement s;
                s.line = line;
                s.units = -*Quantity::parse(a[2]);
                s.kind = catalogue::MovementKind::Sale;
                Transaction tx(db);
                catalogue::postStock(db, std::span(&s, 1));
                // The line is locked by the sale's own update: the cost it
                // was sold at.
                const Money cost = Money::fromVariant(
                    db.scalar(QStringLiteral("SELECT COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1"),
                              {line.productCode}));
                tx.commit();
                printf("COST %s\n", qPrintable(cost.toString()));
                return 0;
            }
            return 2;
        });
}
