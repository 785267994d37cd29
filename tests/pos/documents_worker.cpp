// A till writing documents as another till does, for the tests of the order
// in which documents lock their rows, on the database named by the
// QUILLOMART_DB_* variables (one job a line on standard input: jobs.h):
//   sale <till> <first product> <lines> <on account: 0|1>
//   pay <till>                      10.00 in cash into the debtor's account
//   return <till> <sale TRANSNO> <product> <price>   line 1 of that sale
//   script <till> <script no>       the script's shortfall, one line of 20.00
//   mix <till> <documents>          sales (every other on account), every
//                                   10th an account payment, every 20th a
//                                   return of line 1 of the till's last sale
// Each document prints "saved <TRANSNO>" or "refused <text>"; then the job
// prints "retries <documents written again>".
#include "core/documentwrite.h"
#include "jobs.h"
#include "returns/returns.h"
#include "sale/salesave.h"
#include "returnfixture.h"

#include <QCoreApplication>
#include <cstdio>

using namespace qm;
namespace shop = qm::test::shop;
namespace returns = qm::test::returns;

namespace {

void saved(qint64 transNo)
{
    printf("saved %lld\n", static_cast<long long>(transNo));
}

qint64 sale(DbConnection& db, int first, int lines, bool account)
{
    const auto basket = shop::basket(lines, first - shop::kFirstProduct);
    pos::SaleState s = shop::cashSale(basket);
    if (account) shop::makeAccountSale(s);
    return pos::writeSale(db, s, basket).transNo;
}

qint64 pay(DbConnection& db)
{
    pos::SaleState s = shop::cashSale({});
    shop::makeAccountSale(s);
    s.accAmountPaid = QStringLiteral("10.00");
    s.tendered = QStringLiteral("10.00");
    return pos::writeAccountPayment(db, s).transNo;
}

qint64 giveBack(DbConnection& db, qint64 saleTransNo, int product, const QString& price)
{
    pos::SaleLine l = shop::line(product, price.toLatin1().constData());
    l.returnOfLine = 1;
    return pos::writeReturn(db, returns::cashJob(saleTransNo, {l})).transNo;
}

int job(DbConnection& db, const QStringList& a)
{
    if (a.size() < 2) return 2;
    shop::tillGlobals(a[1].toInt());
    const long retriesBefore = documentRetries();
    try {
        const QString& kind = a[0];
        if (kind == QLatin1String("sale") && a.size() >= 5) {
            saved(sale(db, a[2].toInt(), a[3].toInt(), a[4] == QLatin1String("1")));
        } else if (kind == QLatin1String("pay")) {
            saved(pay(db));
        } else if (kind == QLatin1String("return") && a.size() >= 5) {
            saved(giveBack(db, a[2].toLongLong(), a[3].toInt(), a[4]));
        } else if (kind == QLatin1String("script") && a.size() >= 3) {
            QList<pos::SaleLine> lines{shop::line(shop::kFirstProduct, "20.00")};
            lines[0].scriptNo = a[2].toInt();
            lines[0].shortfall = true;
            saved(pos::writeSale(db, shop::cashSale(lines), lines).transNo);
        } else if (kind == QLatin1String("mix") && a.size() >= 3) {
            const int till = a[1].toInt();
            qint64 last = 0;
            int lastFirst = 0;
            for (int i = 1; i <= a[2].toInt(); ++i) {
                if (i % 20 == 0 && last != 0) {
                    // Line 1 of the last sale: its first product at its price.
                    const int p = lastFirst - shop::kFirstProduct;
                    saved(giveBack(db, last, lastFirst, QStringLiteral("%1.00").arg(10 + p % 20)));
                    last = 0;
                } else if (i % 10 == 0) {
                    saved(pay(db));
                } else {
                    lastFirst = shop::kFirstProduct + (i * 7 + till * 3) % shop::kProducts;
                    last = sale(db, lastFirst, 5, i % 2 == 0);
                    saved(last);
                }
            }
        } else {
            return 2;
        }
    } catch (const pos::SaveRefused& r) {
        printf("refused %s\n", qPrintable(r.refusal.text));
    } catch (const pos::ReturnRefused& r) {
        printf("refused %s\n", qPrintable(r.text));
    }
    printf("retries %ld\n", documentRetries() - retriesBefore);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) {}, job);
}
