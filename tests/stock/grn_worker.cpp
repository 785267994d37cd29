// Posts goods received notes and transfer receipts, or sells from a stock
// line as a till does, on the database named by the QUILLOMART_DB_* variables.
//   qm_grn_worker --jobs   (one job a line, on one session: jobs.h)
//     receive <supplier> <code> <warehouse> <units> <cost> [<code> <warehouse> <units> <cost>]...
//                                  posts one note; prints "TRANS <no> DOC <no> TOTAL <total>"
//     transfer <from branch> <code> <warehouse> <units> <cost> [...]
//                                  the same lines as one transfer receipt from that branch
//     sell <code> <units>          a sale's stock movement from warehouse 1
//     claim <temporary no>         fetches an auto-saved receipt; prints "CLAIMED <new no> <lines>" or "TAKEN"
//     fetchsave <temporary no>     fetches it and posts its lines as a note; prints
//                                  "POSTED <trans no> <units>" or "TAKEN"
//     yearend <S> <E> <next from> <next to>
//                                  the Year-End run (ISO days), closing the year to E
// Answers 0 when done, 1 when refused (a refused note prints "REFUSED <text>")
// or on an error.
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/periodend.h"
#include "jobs.h"
#include "stock/autosavedreceipts.h"
#include "stock/goodsreceived.h"
#include "stock/ibtreceipt.h"

#include <QCoreApplication>

using namespace qm;

namespace {

// The header every document of the worker carries: the type of `module`,
// user 4 at till 2 of branch 1, on the fixed day.
void header(DbConnection& db, stock::ReceiptDocument& d, const QString& module)
{
    d.tranType = db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = ?"), {module}).toInt();
    d.userId = 4;
    d.tillNo = 2;
    d.branchNo = QStringLiteral("1");
    d.at = QDateTime(QDate(2026, 6, 15), QTime(10, 30));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) { test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); }); },
        [](DbConnection& db, const QStringList& a) {
            const bool transfer = a.value(0) == QLatin1String("transfer");
            if ((transfer || a.value(0) == QLatin1String("receive")) && a.size() >= 6 && (a.size() - 2) % 4 == 0) {
                stock::GoodsReceivedNote n;
                stock::TransferReceipt r;
                stock::ReceiptDocument& d = transfer ? static_cast<stock::ReceiptDocument&>(r) : n;
                header(db, d, transfer ? QStringLiteral("IBT Receipt") : QStringLiteral("Receiving"));
                n.supplierCode = a[1].toInt();
                n.currencyId = 8;
                r.fromBranch = a[1].toInt();
                d.invoice.number = transfer ? QStringLiteral("3051") : QStringLiteral("INV");
                for (int i = 2; i + 3 < a.size(); i += 4) {
                    stock::ReceiptLine l;
                    l.productCode = a[i].toInt();
                    l.description = QStringLiteral("Product");
                    l.warehouse = a[i + 1].toInt();
                    l.units = *Quantity::parse(a[i + 2]);
                    l.packSize = Quantity(1);
                    l.cost = *Money::parse(a[i + 3]);
                    l.selling = l.cost * Money(2);
                    l.priceB4Tax = l.cost;
                    l.taxCode = 1;
                    l.taxPercent = Money(15);
                    d.lines.append(l);
                }
                std::optional<stock::ReceivedDocument> posted;
                if (transfer) {
                    const auto out = stock::postTransferReceipt(db, r);
                    if (const auto* t = std::get_if<stock::TransferReceived>(&out)) posted = *t;
                } else {
                    const auto out = stock::postGoodsReceived(db, n);
                    if (const auto* g = std::get_if<stock::GoodsReceived>(&out)) posted = *g;
                    else printf("REFUSED %s\n", qPrintable(std::get<stock::ReceiptRefusal>(out).text));
                }
                if (!posted) return 1;
                printf("TRANS %lld DOC %lld TOTAL %s\n", posted->transNo, posted->purchaseNo, qPrintable(posted->total.toString(2)));
                return 0;
            }
            if ((a.value(0) == QLatin1String("claim") || a.value(0) == QLatin1String("fetchsave")) && a.size() == 2) {
                const auto claimed = stock::claimParkedReceipt(db, a[1].toLongLong());
                if (!claimed) {
                    printf("TAKEN\n");
                    return 0;
                }
                if (a[0] == QLatin1String("claim")) {
                    printf("CLAIMED %lld %lld\n", claimed->tempTransNo, qint64(claimed->lines.size()));
                    return 0;
                }
                stock::GoodsReceivedNote n;
                header(db, n, QStringLiteral("Receiving"));
                n.currencyId = 8;
                n.parkedReceipts = {claimed->tempTransNo};
                Quantity units;
                for (const stock::ParkedLine& p : claimed->lines) {
                    n.supplierCode = p.supplierCode;
                    n.invoice.number = p.invoiceNo;
                    stock::ReceiptLine l;
                    l.productCode = p.productCode;
                    l.description = p.productName;
                    l.warehouse = p.warehouse;
                    l.units = p.quantity;
                    l.packSize = p.packSize;
                    l.cost = p.cost;
                    l.selling = p.selling;
                    l.priceB4Tax = p.priceB4Tax;
                    l.taxCode = p.taxCode;
                    l.taxPercent = Money(15);
                    l.storedTransNo = claimed->tempTransNo;
                    l.storedLineNo = p.lineNo;
                    n.lines.append(l);
                    units += p.quantity;
                }
                const auto out = stock::postGoodsReceived(db, n);
                const auto* posted = std::get_if<stock::GoodsReceived>(&out);
                if (!posted) return 1;
                printf("POSTED %lld %s\n", posted->transNo, qPrintable(units.toString()));
                return 0;
            }
            if (a.value(0) == QLatin1String("yearend") && a.size() == 5) {
                const debtors::YearEndSetup s = debtors::loadYearEnd(db, Clock::today());
                const auto day = [&](int i) { return QDate::fromString(a[i], Qt::ISODate); };
                const debtors::PeriodEndResult r =
                    debtors::runYearEnd(db, debtors::YearEndInput{day(1), day(2), day(3), day(4), s.nextPeriods, 4, 0, Clock::today()},
                                        [](const debtors::RunMessage&) { return true; }, {});
                return r.completed ? 0 : 1;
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
