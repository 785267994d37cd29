#include "stock/demodata.h"

#include "core/dbconnection.h"
#include "core/workstation.h"
#include "ledger/chartofaccounts.h"
#include "ledger/journalsetup.h"
#include "stock/stocktables.h"

#include <QSqlQuery>

namespace qm::stock {

namespace {

constexpr int kCurrentAssets = 2;  // laid out by the ledger's demo rows
constexpr int kCostOfSales = 11;

std::optional<int> tranTypeOf(DbConnection& db, const QString& description)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = ?"), {description});
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toInt();
}

}  // namespace

void addDemoRows(DbConnection& db)
{
    Transaction tx(db);
    // A raised cost adds to the stock's value, a lowered one takes from it;
    // the other side is the revaluation account.
    const int stock = ledger::CreateMainAccount(db, QStringLiteral("1300"), kCurrentAssets, QStringLiteral("Stock On Hand"));
    const int revaluation = ledger::CreateMainAccount(db, QStringLiteral("5100"), kCostOfSales, QStringLiteral("Stock Revaluation"));
    const auto line = [](int account, const QString& side) {
        ledger::SetupLine l;
        l.accountId = account;
        l.costTypeId = 1;
        l.side = side;
        return l;
    };
    if (const auto up = tranTypeOf(db, QStringLiteral("PRICECHANGEUP")))
        ledger::saveTranTypeSetup(db, *up, {line(stock, QStringLiteral("DR")), line(revaluation, QStringLiteral("CR"))});
    if (const auto down = tranTypeOf(db, QStringLiteral("PRICECHANGEDOWN")))
        ledger::saveTranTypeSetup(db, *down, {line(revaluation, QStringLiteral("DR")), line(stock, QStringLiteral("CR"))});

    // The last few weeks' changes of three lines: each 5% dearer than before.
    QSqlQuery q = db.exec(db.dialect().limit(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, COSTPRICE, SELLINGPRICE FROM STOCKMAST "
                                                            "WHERE PRODUCTCODE >= 10 AND COSTPRICE > 0 ORDER BY PRODUCTCODE, PACKSIZE"),
                                             3));
    int weeksAgo = 3;
    QList<PriceChange> changes;
    while (q.next()) {
        PriceChange c;
        c.productCode = q.value(0).toInt();
        c.packSize = Quantity::fromVariant(q.value(1));
        c.newCost = Money::fromVariant(q.value(2));
        c.oldCost = c.newCost->mul(Rate(100)).div(Money(105)).rounded(2);
        c.newSelling = Money::fromVariant(q.value(3));
        c.oldSelling = c.newSelling.mul(Rate(100)).div(Money(105)).rounded(2).toVariant();
        c.userId = 1;
        c.when = QDateTime(Clock::today().addDays(-7 * weeksAgo--), QTime(9, 15));
        changes << c;
    }
    q.finish();
    for (const PriceChange& c : changes) recordPriceChange(db, c);
    tx.commit();
}

}  // namespace qm::stock
