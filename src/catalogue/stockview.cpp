/*
 * Reads stock lines for display, a page at a time, and the movement history of a product's pack
 * size. StockList keeps the current page in m_page; next() and previous() hand its last or first
 * line to fetch(), which seeks from there in the order of name, code, pack size and warehouse.
 * Short pages fall back to last() or first(), so a page stays full whenever enough lines match.
 * The history functions are static, need no list, and seek in the same way by date, time,
 * transaction and line number.
 */
#include "catalogue/stockview.h"

#include "core/dbconnection.h"

#include <algorithm>

namespace qm::catalogue {

// Runs no query; the list is empty until a page is asked for. The connection is held by reference
// and must outlive the list.
StockList::StockList(DbConnection& db, const QString& nameFilter, int pageSize) : m_db(db), m_pageSize(pageSize)
{
    m_prefix = nameFilter.trimmed();
}

// Returns up to `rows` lines beyond `from`, or from the very start or end when it is null. The
// result is in ascending order for both directions.
QList<StockLine> StockList::fetch(Direction dir, const StockLine* from, int rows)
{
    const bool fwd = dir == Direction::Forward;
    // Lines go in the code-point order of the folded name, which one index
    // keeps on every engine, so a prefix and its pages come from one range of
    // it (the collation's order would walk the name index from its start).
    const QString name = m_db.dialect().sortKey(QStringLiteral("P.PRODUCTNAME"));
    QString sql = QStringLiteral(
        "SELECT P.PRODUCTCODE, P.PRODUCTNAME, S.PACKSIZE, S.WAREHOUSEID, S.QUANTITY, S.COSTPRICE, S.SELLINGPRICE, %1 "
        "FROM PRODUCTS P INNER JOIN STOCKMAST S ON S.PRODUCTCODE = P.PRODUCTCODE WHERE P.PRODUCTCODE > 11").arg(name);
    QVariantList binds;
    // Binds are positional: the prefix's values must go in before those of the seek condition, as
    // their conditions stand in that order.
    if (!m_prefix.isEmpty()) {
        const Dialect::Condition starts = m_db.dialect().sortKeyStartsWith(QStringLiteral("P.PRODUCTNAME"), m_prefix);
        sql += QStringLiteral(" AND ") + starts.sql;
        binds << starts.binds;
    }
    if (from) {
        // After (or before) the line (name, code, pack size, warehouse). The
        // leading bound on the name alone lets every engine range-scan the
        // name index; the rest settles the ties.
        const QString gt = fwd ? QStringLiteral(">") : QStringLiteral("<");
        const QString ge = fwd ? QStringLiteral(">=") : QStringLiteral("<=");
        // Each column decides only when those before it are equal. Going forward from code 20,
        // pack size 6, warehouse 1, the next line may be the same pack in warehouse 2, then a
        // larger pack of code 20, then a higher code of the same name.
        sql += QStringLiteral(" AND %3 %2 ? AND (%3 %1 ? OR (%3 = ? AND (P.PRODUCTCODE %1 ? OR "
                              "(P.PRODUCTCODE = ? AND (S.PACKSIZE %1 ? OR (S.PACKSIZE = ? AND S.WAREHOUSEID %1 ?))))))")
                   .arg(gt, ge, name);
        const QVariant pack = from->packSize.toVariant();
        // Eight values for eight placeholders: the name key three times, code and pack size twice
        // each, the warehouse once.
        binds << from->sortKey << from->sortKey << from->sortKey << from->productCode << from->productCode << pack << pack
              << from->warehouseId;
    }
    // The order must name the same columns as the seek condition, all in one direction, or lines
    // would be skipped or repeated between pages.
    const QString order = fwd ? QStringLiteral(" ORDER BY %1, P.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID").arg(name)
                              : QStringLiteral(" ORDER BY %1 DESC, P.PRODUCTCODE DESC, S.PACKSIZE DESC, S.WAREHOUSEID DESC").arg(name);
    QSqlQuery q = m_db.exec(m_db.dialect().limit(sql + order, rows), binds);
    QList<StockLine> out;
    while (q.next()) {
        StockLine l;
        l.productCode = q.value(0).toInt();
        l.productName = q.value(1).toString();
        l.packSize = Quantity::fromVariant(q.value(2));
        l.warehouseId = q.value(3).toInt();
        l.quantity = Quantity::fromVariant(q.value(4));
        l.costPrice = Money::fromVariant(q.value(5));
        l.sellingPrice = Money::fromVariant(q.value(6));
        l.sortKey = q.value(7).toString();
        out << l;
    }
    // A backward read comes nearest line first; turned round, it reads like any other page.
    if (!fwd) std::reverse(out.begin(), out.end());
    return out;
}

QList<StockLine> StockList::first()
{
    // One line more than a page is asked for, only to learn whether more follow. With a page size
    // of 500, 501 rows set m_paged and the extra one is dropped. m_paged is set nowhere else.
    QList<StockLine> rows = fetch(Direction::Forward, nullptr, m_pageSize + 1);
    m_paged = rows.size() > m_pageSize;
    if (m_paged) rows.removeLast();
    m_page = rows;
    return m_page;
}

QList<StockLine> StockList::last()
{
    // Counts back from the end instead of in page steps: of 1200 lines at 500 a page it shows 701
    // to 1200.
    m_page = fetch(Direction::Backward, nullptr, m_pageSize);
    return m_page;
}

QList<StockLine> StockList::next()
{
    if (m_page.isEmpty()) return first();
    // The pointer leads into m_page, which is therefore replaced only after fetch() has returned.
    // Of 1200 lines, the page after 501 to 1000 finds just 200, so last() shows 701 to 1200
    // instead.
    QList<StockLine> rows = fetch(Direction::Forward, &m_page.last(), m_pageSize);
    if (rows.size() < m_pageSize) return last();
    m_page = rows;
    return m_page;
}

QList<StockLine> StockList::previous()
{
    if (m_page.isEmpty()) return first();
    QList<StockLine> rows = fetch(Direction::Backward, &m_page.first(), m_pageSize);
    if (rows.size() < m_pageSize) return first();
    m_page = rows;
    return m_page;
}

QList<HistoryLine> StockList::historyPage(DbConnection& db, qint32 productCode, Quantity packSize, const HistoryLine* after, int rows)
{
    // EXISTS tests for a stock line of the product without multiplying the history by its
    // warehouses, as a join would. The outer join keeps movements whose type is not in TRANTYPE.
    QString sql = QStringLiteral(
        "SELECT T.TIMETRANS, T.TTIME, T.PRODUCTCODE, P.PRODUCTNAME, T.QUANTITY, T.QTYLEFT, T.COSTPRICE, T.SELLINGPRICE, "
        "TT.CATEGORYID, T.TRANSNO, T.TRANSLINENO FROM TRANSACTIONS T INNER JOIN PRODUCTS P ON P.PRODUCTCODE = T.PRODUCTCODE "
        "LEFT OUTER JOIN TRANTYPE TT ON TT.TRANTYPE = T.TRANTYPE "
        "WHERE T.PRODUCTCODE = ? AND T.PACKSIZE = ? AND EXISTS (SELECT 1 FROM STOCKMAST S WHERE S.PRODUCTCODE = T.PRODUCTCODE)");
    QVariantList binds{productCode, packSize.toVariant()};
    if (after) {
        // After the last line shown, along the line's history index; the
        // leading bound on the day alone keeps the range scan narrow.
        sql += QStringLiteral(" AND T.TIMETRANS >= ? AND (T.TIMETRANS > ? OR (T.TIMETRANS = ? AND (T.TTIME > ? OR (T.TTIME = ? AND "
                              "(T.TRANSNO > ? OR (T.TRANSNO = ? AND T.TRANSLINENO > ?))))))");
        binds << after->date << after->date << after->date << after->timeKey << after->timeKey << after->transNo << after->transNo
              << after->lineNo;
    }
    sql += QStringLiteral(" ORDER BY T.TIMETRANS, T.TTIME, T.TRANSNO, T.TRANSLINENO");
    QSqlQuery q = db.exec(db.dialect().limit(sql, rows), binds);
    QList<HistoryLine> out;
    while (q.next()) {
        HistoryLine h;
        h.date = q.value(0).toDate();
        const QVariant t = q.value(1);
        // The time is kept as the engine gave it, to be bound again when the next page seeks from
        // this line. The parsed time is for display: a text such as "14:05:09.0000" is cut to its
        // first eight characters and read as 14:05:09.
        h.timeKey = t;
        h.time = t.typeId() == QMetaType::QTime ? t.toTime() : QTime::fromString(t.toString().left(8), QStringLiteral("HH:mm:ss"));
        h.productCode = q.value(2).toInt();
        h.productName = q.value(3).toString();
        h.quantity = Quantity::fromVariant(q.value(4));
        h.qtyLeft = Quantity::fromVariant(q.value(5));
        h.costPrice = Money::fromVariant(q.value(6));
        h.sellingPrice = Money::fromVariant(q.value(7));
        h.categoryId = q.value(8);
        h.transNo = q.value(9).toInt();
        h.lineNo = q.value(10).toInt();
        out << h;
    }
    return out;
}

QList<HistoryLine> StockList::history(DbConnection& db, qint32 productCode, Quantity packSize)
{
    QList<HistoryLine> all;
    for (;;) {
        // Each page starts after the last line gathered so far, and a page under 1000 lines ends
        // the loop. Exactly 1000 lines cost a second query that comes back empty.
        const QList<HistoryLine> page = historyPage(db, productCode, packSize, all.isEmpty() ? nullptr : &all.constLast(), 1000);
        all << page;
        if (page.size() < 1000) return all;
    }
}

// The sections give the title, the parameter, the query and the page layout. The names in double
// braces are the query's column aliases, so renaming one means changing both. The query covers all
// pack sizes of the product, sorted by pack size, where history() reads a single one.
QString StockList::historyReportTemplate()
{
    return QString::fromUtf8(R"(#title: Stock History
#param: ProdCode integer
#query:
SELECT T.TIMETRANS AS TIMETRANS, T.TTIME AS TTIME, T.PRODUCTCODE AS PRODUCTCODE, P.PRODUCTNAME AS PRODUCTNAME,
       T.PACKSIZE AS PACKSIZE, T.QUANTITY AS QUANTITY, T.QTYLEFT AS QTYLEFT, T.COSTPRICE AS COSTPRICE,
       T.SELLINGPRICE AS SELLINGPRICE, TT.DESCRIPTION AS DESCRIPTION
FROM TRANSACTIONS T INNER JOIN PRODUCTS P ON P.PRODUCTCODE = T.PRODUCTCODE
LEFT OUTER JOIN TRANTYPE TT ON TT.TRANTYPE = T.TRANTYPE
WHERE T.PRODUCTCODE = :ProdCode
ORDER BY T.PACKSIZE, T.TIMETRANS, T.TTIME, T.TRANSNO, T.TRANSLINENO
#body:
<html><body>
<h2>Stock History</h2>
<p>Product {{ProdCode}}</p>
<table border="1" cellspacing="0" cellpadding="3">
<tr><th>Date</th><th>Time</th><th>Pack Size</th><th>Document</th><th>Quantity</th><th>Qty Left</th><th>Cost</th><th>Selling</th></tr>
{{#ROWS}}<tr><td>{{TIMETRANS|date}}</td><td>{{TTIME|time}}</td><td>{{PACKSIZE|plain}}</td><td>{{DESCRIPTION}}</td><td align="right">{{QUANTITY|plain}}</td><td align="right">{{QTYLEFT|plain}}</td><td align="right">{{COSTPRICE|money}}</td><td align="right">{{SELLINGPRICE|money}}</td></tr>
{{/ROWS}}</table>
</body></html>
)");
}

}  // namespace qm::catalogue
