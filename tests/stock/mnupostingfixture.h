#pragma once
// The manufacturing order shop with an order to make: order 57 of two lines
// (twelve Vitamin C tablets, three tubs of cream) for Moyo, the transaction
// counter at 845, and materials drawn from the shop's warehouse-1 stock
// lines (100 units each): Aqueous Cream (10, pack 1), Vitamin C Tablets
// loose (11, pack 1) and Imported Gel (14, pack 1).
#include "mnuorderfixture.h"
#include "stock/mnupostings.h"

namespace mnupostingfixture {

using namespace mnuorderfixture;

constexpr qint32 kOrder = 57;

inline void seedOrder(qm::DbConnection& db)
{
    seed(db);
    save(db, order({orderLine(kTablets, "12", "12", "8", "24"), orderLine(kCream, "3", "1", "10", "14.50")}));
    qm::Counters::set(db, "NEXTTRANSACTIONNO", 845);
}
inline qm::test::Seed orderSeed() { return {QStringLiteral("manufacturing order to make"), seedOrder}; }

inline qm::stock::ManufacturingMaterial material(int code, const char* units, int orderLineNo, const char* pack = "1")
{
    qm::stock::ManufacturingMaterial x;
    x.productCode = code;
    x.name = code == kCream ? QStringLiteral("Aqueous Cream")
             : code == kTablets ? QStringLiteral("Vitamin C Tablets")
             : code == kImported ? QStringLiteral("Imported Gel")
                                 : QStringLiteral("Product %1").arg(code);
    x.packSize = m(pack);
    x.units = m(units);
    x.cost = m("2.50");
    x.unitPrice = m("4.00");
    x.lineTotal = *qm::stock::materialLineTotal(x.units, x.packSize, x.unitPrice);
    x.orderLineNo = orderLineNo;
    return x;
}

inline qm::stock::ManufacturingPosting posting(QList<qm::stock::ManufacturingMaterial> materials, qint32 orderNo = kOrder)
{
    qm::stock::ManufacturingPosting p;
    p.orderNo = orderNo;
    p.materials = std::move(materials);
    p.branchNo = QStringLiteral("1");
    p.userId = kUser;
    p.today = kToday;
    p.time = QTime(11, 15);
    return p;
}

inline QString stockOf(qm::DbConnection& db, int code, int pack = 1)
{
    return qm::fmt::plain(
        qm::Quantity::fromVariant(db.scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = 1",
                                            {code, pack})));
}

inline int closings(qm::DbConnection& db, qint32 orderNo = kOrder)
{
    return db.scalar("SELECT COUNT(*) FROM MNU_ORDERSCLOSED WHERE ORDERNO = ?", {orderNo}).toInt();
}

}  // namespace mnupostingfixture
