#pragma once
// Manufacturing orders to hand over, on the manufacturing order shop: order
// 57 of two lines (4 creams, 24 vitamin tablets in packs of 12), order 58 of
// three lines whose second names a product PRODUCTS no longer holds, and the
// issue counter at 301.
#include "core/counters.h"
#include "mnuorderfixture.h"
#include "stock/orderissues.h"

namespace orderissuefixture {

using namespace mnuorderfixture;

constexpr int kGone = 77;  // a product no longer in PRODUCTS
constexpr qint32 kTwoLines = 57, kWithGone = 58;
constexpr int kFirstIssue = 301;

inline void seedOrders(qm::DbConnection& db)
{
    seed(db);
    save(db, order({orderLine(kCream, "4", "1", "10", "14.50"), orderLine(kTablets, "24", "12", "8", "24")}));
    save(db, order({orderLine(kCream, "3", "1", "10", "14.50"), orderLine(kGone, "2", "1", "1", "2"), orderLine(kTablets, "12", "12", "8", "24")},
                   QString::number(kCollege)));
    qm::Counters::set(db, "NEXT_ORDERISSUEID", kFirstIssue);
}
inline qm::test::Seed ordersSeed() { return {QStringLiteral("manufacturing orders to hand over"), seedOrders}; }

// An issue of the order as the fulfilment lists it, with the quantities
// given per listed line (fewer quantities: the other lines go with 0).
inline qm::stock::OrderIssue issueOf(qm::DbConnection& db, qint32 orderNo, const QStringList& quantities)
{
    qm::stock::OrderIssue i;
    i.orderNo = orderNo;
    i.lines = qm::stock::LoadOrderLines(db, orderNo);
    for (qsizetype n = 0; n < i.lines.size(); ++n) i.lines[n].toIssue = n < quantities.size() ? m(qPrintable(quantities[n])) : qm::Quantity();
    i.userId = kUser;
    i.branchNo = QStringLiteral("1");
    i.at = QDateTime(kToday, QTime(15, 30));
    return i;
}

// QTYGIVEN of the order's lines, by line number, as plain numbers.
inline QStringList givenOf(qm::DbConnection& db, qint32 orderNo)
{
    QStringList out;
    QSqlQuery q = db.exec("SELECT QTYGIVEN FROM MNU_ORDERS WHERE ORDERNO = ? ORDER BY ORDERLINENO", {orderNo});
    while (q.next()) out << qm::fmt::plain(qm::Quantity::fromVariant(q.value(0)));
    return out;
}

// The issue rows of an order: "issue:line:quantity", in issue and line order.
inline QStringList issueRowsOf(qm::DbConnection& db, qint32 orderNo)
{
    QStringList out;
    QSqlQuery q = db.exec("SELECT ORDERISSUEID, ORDERLINENO, QTYGIVEN FROM MNU_ORDERSISSUED WHERE ORDERNO = ? ORDER BY ORDERISSUEID, ORDERLINENO",
                          {orderNo});
    while (q.next())
        out << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(qm::fmt::plain(qm::Quantity::fromVariant(q.value(2))));
    return out;
}

inline int closingRows(qm::DbConnection& db, qint32 orderNo)
{
    return db.scalar("SELECT COUNT(*) FROM MNU_ORDERSCLOSED WHERE ORDERNO = ?", {orderNo}).toInt();
}

}  // namespace orderissuefixture
