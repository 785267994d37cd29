#include "stock/demodata.h"

#include "core/dbconnection.h"
#include "core/workstation.h"
#include "ledger/chartofaccounts.h"
#include "ledger/journalsetup.h"
#include "stock/stocktables.h"
#include "stock/stocktake.h"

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

// A stocktake of the back store's bin three days ago, counted as the stock
// stood but for two lines (one short by two units, one over by one) and
// closed: its variances are the stocktake's return and receipt documents.
void addClosedStocktake(DbConnection& db)
{
    const QVariant bin = db.scalar(QStringLiteral("SELECT LOCATIONID FROM STOCKLOCATIONS WHERE LOCATIONNAME = 'Back Store'"));
    if (!bin.isValid() || bin.isNull()) return;
    const QString branchNo = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0")).toString();
    const QDate day = Clock::today().addDays(-3);
    const std::optional<int> id = takeStocktakeId(db);
    if (!id) return;
    Preparation p;
    p.stocktakeId = *id;
    p.newStocktake = true;
    p.warehouse = 1;
    p.bins = {bin.toInt()};
    p.branchNo = branchNo;
    p.userId = 1;
    p.today = day;
    prepareStocktake(db, p);

    CaptureBatch counts;
    counts.stocktakeId = *id;
    counts.warehouse = 1;
    counts.userId = 1;
    counts.when = QDateTime(day, QTime(11, 0));
    QSqlQuery q = db.exec(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, PRIORQTY FROM STOCKTAKES WHERE STOCKTAKEID = ? "
                                         "ORDER BY PRODUCTCODE, PACKSIZE"),
                          {*id});
    while (q.next()) {
        CaptureLine l;
        l.productCode = q.value(0).toInt();
        l.packSize = Quantity::fromVariant(q.value(1));
        l.loose = Quantity::fromVariant(q.value(2));
        if (counts.lines.size() == 0 && l.loose >= Quantity(2)) l.loose -= Quantity(2);
        else if (counts.lines.size() == 1) l.loose += Quantity(1);
        counts.lines.append(l);
    }
    q.finish();
    saveCaptureBatch(db, counts);

    Closing c;
    c.warehouse = 1;
    c.bins = {bin.toInt()};
    c.endsStocktake = true;
    c.branchNo = branchNo;
    c.userId = 1;
    c.now = QDateTime(day, QTime(17, 30));
    closeStocktake(db, c);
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

    addClosedStocktake(db);
    tx.commit();
}

}  // namespace qm::stock
