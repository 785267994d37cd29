// Despatches stock to another branch, sets off an amount against one, or
// sells from a stock line as a till does, on the database named by the
// QUILLOMART_DB_* variables.
//   qm_despatch_worker --jobs   (one job a line, on one session: jobs.h)
//     despatch <code> <pack> <warehouse> <units> [<code> <pack> <warehouse> <units>]...
//                                  saves one despatch to branch 2 whose stock leaves at once;
//                                  prints "TRANS <no> DOC <no>"
//     setoff <amount>              one set-off against branch 3; prints "TRANS <no> DOC <no>"
//     sell <code> <pack> <units>   a sale's stock movement from warehouse 1
// Answers 0 when done, 1 when refused or on an error.
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "jobs.h"
#include "stock/ibtdespatch.h"
#include "stock/setoffs.h"

#include <QCoreApplication>

using namespace qm;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) { test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); }); },
        [](DbConnection& db, const QStringList& a) {
            if (a.value(0) == QLatin1String("despatch") && a.size() >= 5 && (a.size() - 1) % 4 == 0) {
                stock::DespatchDocument d;
                d.tranType = db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'IBT Despatch'")).toInt();
                d.destination = QStringLiteral("2");
                d.authorisedBy = 5;
                d.userId = 4;
                d.tillNo = 2;
                d.branchNo = QStringLiteral("1");
                d.at = QDateTime(QDate(2026, 6, 15), QTime(10, 30));
                for (int i = 1; i + 3 < a.size(); i += 4) {
                    stock::DespatchLine l;
                    l.productCode = a[i].toInt();
                    l.description = QStringLiteral("Product");
                    l.packSize = *Quantity::parse(a[i + 1]);
                    l.warehouse = a[i + 2].toInt();
                    l.units = *Quantity::parse(a[i + 3]);
                    l.packCost = Money(12);
                    l.packSelling = Money(20);
                    l.taxCode = 1;
                    d.lines.append(l);
                }
                const auto out = stock::postDespatch(db, d);
                const auto* saved = std::get_if<stock::SavedDespatch>(&out);
                if (!saved) return 1;
                printf("TRANS %lld DOC %lld\n", saved->transNo, saved->docNo);
                return 0;
            }
            if (a.value(0) == QLatin1String("setoff") && a.size() == 2) {
                stock::SetOffEntry e;
                e.branch = QStringLiteral("3");
                e.type = QStringLiteral("IBT SETOFF");
                e.effective = QDate(2026, 6, 15);
                e.amount = a[1];
                e.userId = 4;
                e.tillNo = 2;
                e.branchNo = QStringLiteral("1");
                e.at = QDateTime(QDate(2026, 6, 15), QTime(10, 30));
                const auto out = stock::SaveSetOff(db, e, {});
                const auto* saved = std::get_if<stock::SavedSetOff>(&out);
                if (!saved) return 1;
                printf("TRANS %lld DOC %lld\n", saved->transNo, saved->docNo);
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
