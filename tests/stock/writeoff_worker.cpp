// Writes off stock, or sells from a stock line as a till does, on the
// database named by the QUILLOMART_DB_* variables.
//   qm_writeoff_worker --jobs   (one job a line, on one session: jobs.h)
//     writeoff <code> <pack> <warehouse> <units> [<code> <pack> <warehouse> <units>]...
//                                  saves one breakages write-off whose stock leaves at once;
//                                  prints "TRANS <no> DOC <no>"
//     sell <code> <pack> <units>   a sale's stock movement from warehouse 1
//     confirm|disconfirm <transNo> <authoriser>
//                                  decides a waiting exit; prints "DECIDED" or "REFUSED <text>"
// Answers 0 when done, 1 when refused or on an error.
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "jobs.h"
#include "stock/exitconfirmation.h"
#include "stock/writeoffs.h"

#include <QCoreApplication>

using namespace qm;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) { test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); }); },
        [](DbConnection& db, const QStringList& a) {
            if (a.value(0) == QLatin1String("writeoff") && a.size() >= 5 && (a.size() - 1) % 4 == 0) {
                stock::WriteOffDocument d;
                d.kind = stock::WriteOffKind::Breakages;
                d.tranType = db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'Breakages'")).toInt();
                d.userId = 4;
                d.tillNo = 2;
                d.branchNo = QStringLiteral("1");
                d.at = QDateTime(QDate(2026, 6, 15), QTime(10, 30));
                for (int i = 1; i + 3 < a.size(); i += 4) {
                    stock::WriteOffLine l;
                    l.supplierCode = 31;
                    l.productCode = a[i].toInt();
                    l.description = QStringLiteral("Product");
                    l.packSize = *Quantity::parse(a[i + 1]);
                    l.warehouse = a[i + 2].toInt();
                    l.units = *Quantity::parse(a[i + 3]);
                    l.cost = Money(10);
                    l.selling = Money(20);
                    d.lines.append(l);
                }
                const auto out = stock::postWriteOff(db, d);
                const auto* saved = std::get_if<stock::SavedWriteOff>(&out);
                if (!saved) return 1;
                printf("TRANS %lld DOC %lld\n", saved->transNo, saved->docNo);
                return 0;
            }
            if ((a.value(0) == QLatin1String("confirm") || a.value(0) == QLatin1String("disconfirm")) && a.size() == 3) {
                stock::ExitDecision d;
                d.transNo = a[1].toLongLong();
                d.authoriser = a[2].toInt();
                d.operatorId = 4;
                d.authoriseElsewhere = true;
                d.today = QDate(2026, 6, 15);
                std::optional<stock::ExitRefusal> refused;
                if (a[0] == QLatin1String("confirm")) {
                    const auto out = stock::ConfirmStockExit(db, d);
                    if (const auto* r = std::get_if<stock::ExitRefusal>(&out)) refused = *r;
                } else {
                    const auto out = stock::DisConfirmStockExit(db, d);
                    if (const auto* r = std::get_if<stock::ExitRefusal>(&out)) refused = *r;
                }
                if (refused) printf("REFUSED %s\n", qPrintable(refused->text));
                else printf("DECIDED\n");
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
