// A till saving sales, for the save's concurrency and crash tests, on the
// database named by the QUILLOMART_DB_* variables.
//   qm_salesave_worker save <till number> <how many sales>
//   qm_salesave_worker pay <till number> <how many payments>
// Even sales go on the debtor account, odd ones are cash; each sells five
// products in turn, starting at a different one for every sale.
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "sale/salesave.h"
#include "shopseed.h"

#include <QCoreApplication>
#include <cstdio>

using namespace qm;
namespace shop = qm::test::shop;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) return 2;
    const int till = atoi(argv[2]);
    const int sales = atoi(argv[3]);
    try {
        auto db = DbConnection::open(DbSettings::load());
        shop::tillGlobals(till);
        if (QString::fromLatin1(argv[1]) == QLatin1String("pay")) {
            // Payments of 10.00 in cash into the debtor account.
            for (int i = 0; i < sales; ++i) {
                pos::SaleState s = shop::cashSale({});
                shop::makeAccountSale(s);
                s.accAmountPaid = QStringLiteral("10.00");
                s.tendered = QStringLiteral("10.00");
                pos::writeAccountPayment(*db, s);
            }
            return 0;
        }
        for (int i = 0; i < sales; ++i) {
            const auto lines = shop::basket(5, (i * 7 + till * 3) % shop::kProducts);
            pos::SaleState s = shop::cashSale(lines);
            if (i % 2 == 0) shop::makeAccountSale(s);
            pos::writeSale(*db, s, lines);
        }
    } catch (const AppError& e) {
        fprintf(stderr, "till %d: %s\n", till, e.what());
        return 1;
    } catch (const pos::SaveRefused& r) {
        fprintf(stderr, "till %d: %s\n", till, qPrintable(r.refusal.text));
        return 3;
    }
    return 0;
}
