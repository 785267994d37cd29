/*
 * Records one price change dated today at 08:45 for a demo product, taking its present price as
 * the new one and working the old one back from it.
 */
#include "exchange/demodata.h"

#include "core/dbconnection.h"
#include "core/money.h"
#include "core/workstation.h"
#include "stock/stocktables.h"

#include <QSqlQuery>

namespace qm::exchange {

void addDemoRows(DbConnection& db)
{
    // The last stocked line's selling price, recorded as raised 5% this
    // morning (the line already sells at it).
    const auto line = db.firstRow(db.dialect().limit(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, SELLINGPRICE FROM STOCKMAST "
                                                                    "WHERE PRODUCTCODE > 10 AND SELLINGPRICE > 0 "
                                                                    "ORDER BY PRODUCTCODE DESC, PACKSIZE"),
                                                     1));
    // With no priced product above code 10 there is nothing to record, and that is no error.
    if (!line) return;
    stock::PriceChange c;
    c.productCode = line->value(0).toInt();
    c.packSize = Quantity::fromVariant(line->value(1));
    c.newSelling = Money::fromVariant(line->value(2));
    // A present price of 21.00 gives an old one of 21.00 x 100 / 105 = 20.00.
    c.oldSelling = c.newSelling.mul(Rate(100)).div(Money(105)).rounded(2).toVariant();
    c.userId = 1;
    c.when = QDateTime(Clock::today(), QTime(8, 45));
    stock::recordPriceChange(db, c);
}

}  // namespace qm::exchange
