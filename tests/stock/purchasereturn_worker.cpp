// Returns stock to a supplier, or sells from a stock line as a till does, on
// the database named by the QUILLOMART_DB_* variables.
//   qm_purchasereturn_worker --jobs   (one job a line, on one session: jobs.h)
//     return <refuse> <code> <pack> <warehouse> <units> [<code> <pack> <warehouse> <units>]...
//                                  saves one purchase return whose stock leaves at once, with
//                                  the negative-stock rule when <refuse> is 1;
//                                  prints "TRANS <no> DOC <no>" or "REFUSED <text>"
//     sell <code> <pack> <units>   a sale's stock movement from warehouse 1
// Answers 0 when done (refused too), 1 on an error.
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "jobs.h"
#include "stock/purchasereturns.h"

#include <QCoreApplication>

using namespace qm;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) { test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); }); },
        [](DbConnection& db, const QStringList& a) {
            if (a.value(0) == QLatin1String("return") && a.size() >= 6 && (a.size() - 2) % 4 == 0) {
                stock::PurchaseReturnDocument d;
                d.tranType = db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'Returns'")).toInt();
                d.supplierCode = 31;
                d.invoice.number = QStringLiteral("INV-1");
                d.refuseBeyondStock = a[1] == QLatin1String("1");
                d.userId = 4;
                d.tillNo = 2;
                d.branchNo = QStringLiteral("1");
                d.at = QDateTime(QDate(2026, 6, 15), QTime(10, 30));
                for (int i = 2; i + 3 < a.size(); i += 4) {
                    stock::ReturnLine l;
                    l.supplierCode = 31;
                    l.productCode = a[i].toInt();
                    l.description = QStringLiteral("Product %1").arg(a[i]);
                    l.packSize = *Quantity::parse(a[i + 1]);
                    l.warehouse = a[i + 2].toInt();
                    l.units = *Quantity::parse(a[i + 3]);
                    l.cost = Money(10);
                    l.selling = Money(20);
                    l.taxCode = 1;
                    d.lines.append(l);
                }
                const auto out = stock::postPurchaseReturn(db, d);
                if (const auto* r = std::get_if<stock::ReturnRefusal>(&out)) {
                    printf("REFUSED %s\n", qPrintable(QString(r->text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
                    return 0;
                }
                const auto& saved = std::get<stock::SavedPurchaseReturn>(out);
                printf("TRANS %lld DOC %lld\n", saved.transNo, saved.docNo);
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
