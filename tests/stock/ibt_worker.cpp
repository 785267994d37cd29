// Posts transfer receipts, or sells from a stock line as a till does, on
// the database named by the QUILLOMART_DB_* variables.
//   qm_ibt_worker --jobs   (one job a line, on one session: jobs.h)
//     receive <from branch> <code> <warehouse> <units> <cost> [<code> <warehouse> <units> <cost>]...
//                                  posts one receipt; prints "TRANS <no> DOC <no> TOTAL <total>"
//     sell <code> <units>          a sale's stock movement from warehouse 1
// Answers 0 when done, 1 when refused or on an error.
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "jobs.h"
#include "stock/ibtreceipt.h"

#include <QCoreApplication>

using namespace qm;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) { test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); }); },
        [](DbConnection& db, const QStringList& a) {
            if (a.value(0) == QLatin1String("receive") && a.size() >= 6 && (a.size() - 2) % 4 == 0) {
                stock::TransferReceipt r;
                r.tranType = db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'IBT Receipt'")).toInt();
                r.fromBranch = a[1].toInt();
                r.userId = 4;
                r.tillNo = 2;
                r.branchNo = QStringLiteral("1");
                r.at = QDateTime(QDate(2026, 6, 15), QTime(10, 30));
                for (int i = 2; i + 3 < a.size(); i += 4) {
                    stock::ReceiptLine l;
                    l.productCode = a[i].toInt();
                    l.description = QStringLiteral("Product");
                    l.invoiceNo = QStringLiteral("3051");
                    l.warehouse = a[i + 1].toInt();
                    l.units = *Quantity::parse(a[i + 2]);
                    l.packSize = Quantity(1);
                    l.cost = *Money::parse(a[i + 3]);
                    l.selling = l.cost * Money(2);
                    l.priceB4Tax = l.cost;
                    l.taxCode = 1;
                    l.taxPercent = Money(15);
                    r.lines.append(l);
                }
                const auto out = stock::postTransferReceipt(db, r);
                const auto* posted = std::get_if<stock::TransferReceived>(&out);
                if (!posted) return 1;
                printf("TRANS %lld DOC %lld TOTAL %s\n", posted->transNo, posted->purchaseNo, qPrintable(posted->total.toString(2)));
                return 0;
            }
            if (a.value(0) == QLatin1String("sell") && a.size() == 3) {
                catalogue::StockMovement s;
                s.line = {a[1].toInt(), Quantity(1), 1};
                s.units = -*Quantity::parse(a[2]);
                s.kind = catalogue::MovementKind::Sale;
                Transaction tx(db);
                catalogue::postStock(db, std::span(&s, 1));
                tx.commit();
                return 0;
            }
            return 2;
        });
}
