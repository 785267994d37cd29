#include "stock/stockexits.h"

#include "core/formats.h"
#include "core/lookups.h"

namespace qm::stock {

QVariant exitLineCell(int column, int role, int productCode, const QString& description, Quantity units, Money packCost, Money value,
                      Quantity packSize)
{
    if (role == Qt::TextAlignmentRole) {
        if (column > 4) return {};
        return int((column >= 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    switch (column) {
    case 0: return QString::number(productCode);
    case 1: return description;
    case 2: return fmt::plain(units);
    case 3: return fmt::cost(packCost);
    case 4: return fmt::money(value);
    case 5: return fmt::plain(packSize);
    case 6: return QString::number(productCode);
    }
    return {};
}

pos::DocumentRow exitRow(const StockDocumentNumbers& numbers, int lineNo, const DocumentRowHead& head, const catalogue::StockLineKey& line,
                         Quantity units, int taxCode, Money cost, Money selling, Money value, const ExitMarks& marks)
{
    pos::DocumentRow r = stockDocumentRow(numbers, lineNo, head, line, units, taxCode);
    r.costPrice = cost;
    r.sellingPrice = selling;
    r.lineTotal = Money();
    r.accPayment = value;
    r.confirmedBy = marks.confirmedBy;
    r.disconfirmedBy = marks.disconfirmedBy;
    return r;
}

bool tradingDayOpenOn(DbConnection& db, const QDate& day)
{
    const auto period = newestOpenTradingPeriod(db);
    return period && period->covers(day);
}

}  // namespace qm::stock
