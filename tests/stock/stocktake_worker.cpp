// A workstation of a stocktake, on the database named by the QUILLOMART_DB_*
// variables.
//   qm_stocktake_worker --jobs   (one job a line, on one session: jobs.h)
//     prepare <stocktake> <bin>          takes the bin into the stocktake; prints "OPENED n SKIPPED n"
//     capture <stocktake> <code> <units> counts units of the product (pack 1); prints "UNSAVED n"
//     close <bins,...> <ends 0|1>        closes the bins of warehouse 1; prints "POSTED n"
//     sell <code> <units>                a sale's stock movement on the product's line (pack 1)
//     sales <codes,...> <n>              n till sales of one unit of each product (pack 1), each
//                                        taking its stock lines and then its transaction number;
//                                        prints "SOLD n"
//     retries                            prints how many times this workstation's documents were
//                                        run again after the server gave them up
// Answers 0 when done, 1 on an error.
#include "catalogue/stockledger.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "jobs.h"
#include "stock/stocktake.h"

#include <QCoreApplication>
#include <algorithm>

using namespace qm;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) {},
        [](DbConnection& db, const QStringList& a) {
            if (a.value(0) == QLatin1String("prepare") && a.size() == 3) {
                stock::Preparation p;
                p.stocktakeId = a[1].toInt();
                p.warehouse = 1;
                p.bins = {a[2].toInt()};
                p.branchNo = QStringLiteral("1");
                p.userId = 5;
                p.today = QDate(2026, 3, 9);
                const stock::Prepared done = stock::prepareStocktake(db, p);
                printf("OPENED %d SKIPPED %d\n", int(done.opened.size()), int(done.skipped.size()));
                return 0;
            }
            if (a.value(0) == QLatin1String("capture") && a.size() == 4) {
                stock::CaptureBatch b;
                b.stocktakeId = a[1].toInt();
                b.warehouse = 1;
                b.userId = 6;
                b.when = QDateTime(QDate(2026, 3, 9), QTime(12, 0));
                b.lines.append({0, a[2].toInt(), QStringLiteral("counted"), Quantity(1), *Quantity::parse(a[3]), Quantity()});
                printf("UNSAVED %d\n", int(stock::saveCaptureBatch(db, b).size()));
                return 0;
            }
            if (a.value(0) == QLatin1String("close") && a.size() == 3) {
                stock::Closing c;
                c.warehouse = 1;
                for (const QString& bin : a[1].split(QLatin1Char(','))) c.bins << bin.toInt();
                c.endsStocktake = a[2] == QLatin1String("1");
                c.branchNo = QStringLiteral("1");
                c.userId = 7;
                c.now = QDateTime(QDate(2026, 3, 10), QTime(18, 0));
                printf("POSTED %d\n", int(stock::closeStocktake(db, c).posted.size()));
                return 0;
            }
            if (a.value(0) == QLatin1String("sell") && a.size() == 3) {
                catalogue::StockMovement s;
                s.line = {a[1].toInt(), Quantity(1), 1};
                s.units = Quantity() - *Quantity::parse(a[2]);
                s.kind = catalogue::MovementKind::Sale;
                Transaction tx(db);
                catalogue::postStock(db, std::span(&s, 1));
                tx.commit();
                return 0;
            }
            if (a.value(0) == QLatin1String("sales") && a.size() == 3) {
                QList<int> codes;
                for (const QString& code : a[1].split(QLatin1Char(','))) codes << code.toInt();
                std::sort(codes.begin(), codes.end());
                const int n = a[2].toInt();
                for (int i = 0; i < n; ++i)
                    writeDocument(db, [&] {
                        std::vector<catalogue::StockMovement> lines;
                        for (int code : codes) {
                            catalogue::StockMovement s;
                            s.line = {code, Quantity(1), 1};
                            s.units = Quantity(-1);
                            s.kind = catalogue::MovementKind::Sale;
                            lines.push_back(s);
                        }
                        Transaction tx(db);
                        catalogue::postStock(db, lines);
                        Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"));
                        tx.commit();
                    });
                printf("SOLD %d\n", n);
                return 0;
            }
            if (a.value(0) == QLatin1String("retries") && a.size() == 1) {
                printf("%ld\n", documentRetries());
                return 0;
            }
            return 2;
        });
}
