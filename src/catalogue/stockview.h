#pragma once
// The stock view's list of stock lines, in product name order, a page at a
// time. Pages are found through the name index from the last line shown
// (keyset paging), so the last page of a million lines opens as fast as the
// first and every line can be reached.

#include "core/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

struct StockLine {
    qint32 productCode = 0;
    QString productName;
    Quantity packSize;
    qint32 warehouseId = 0;
    Quantity quantity;
    Money costPrice;
    Money sellingPrice;
};

struct HistoryLine {
    QDate date;
    QTime time;
    qint32 productCode = 0;
    QString productName;
    Quantity quantity;
    Quantity qtyLeft;
    Money costPrice;
    Money sellingPrice;
    QVariant categoryId;  // null when the line's transaction type is unknown
};

class StockList {
public:
    static constexpr int PageSize = 500;

    StockList(DbConnection& db, const QString& nameFilter = {}, int pageSize = PageSize);
    // The first page. Whether more lines follow is known afterwards.
    QList<StockLine> first();
    QList<StockLine> last();
    // The page after the last line of the current page (the last page when
    // there is none further), and the page before the first line of it.
    QList<StockLine> next();
    QList<StockLine> previous();
    // More lines match than fit one page (the paging buttons apply).
    bool paged() const { return m_paged; }
    const QList<StockLine>& page() const { return m_page; }

    // The movement lines of one stock line (product and pack size, every
    // warehouse), in date and time order.
    static QList<HistoryLine> history(DbConnection& db, qint32 productCode, Quantity packSize);
    // The stock history report shipped with the program (its query and
    // layout), used when the program folder has none of its own.
    static QString historyReportTemplate();

private:
    enum class Direction { Forward, Backward };
    QList<StockLine> fetch(Direction dir, const StockLine* from, int rows);

    DbConnection& m_db;
    QString m_pattern;
    int m_pageSize;
    bool m_paged = false;
    QList<StockLine> m_page;
};

}  // namespace qm::catalogue
