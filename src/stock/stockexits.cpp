/*
 * Gives the documents that take stock out their opening settings, grid cells, rows and trading day
 * check. A row starts as the common stock document row and then gets the exit's prices, value and
 * confirmation marks.
 */
#include "stock/stockexits.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "stock/goodsreceived.h"

namespace qm::stock {

SettingsRow loadExitSetup(DbConnection& db, ExitSetup& s, ModuleMatch match, const QString& module,
                          const QStringList& moreSetup)
{
    const SettingsRow setup = SettingsRow::setup(db, QStringList{QStringLiteral("DISABLESALEINTONEGATIVE"), QStringLiteral("PRINTRATEDVALUES"),
                                                                 QStringLiteral("REAUTHORIZESTOCKADJUSTMENTS")} +
                                                         moreSetup);
    // Without a SETUP row the three switches keep what `s` already held, which is off for a fresh
    // ExitSetup; the type and the warehouses are read either way.
    if (setup.exists()) {
        s.disableSaleIntoNegative = setup.yesNo(QStringLiteral("DISABLESALEINTONEGATIVE"));
        s.printRatedValues = setup.yesNo(QStringLiteral("PRINTRATEDVALUES"));
        s.reauthorize = setup.yesNo(QStringLiteral("REAUTHORIZESTOCKADJUSTMENTS"));
    }
    s.tranType = firstTypeOf(db, match, module);
    s.warehouses = warehouses(db);
    return setup;
}

QVariant exitLineCell(int column, int role, int productCode, const QString& description, Quantity units, Money packCost, Money value,
                      Quantity packSize)
{
    if (role == Qt::TextAlignmentRole) {
        // Columns 5 and 6 get no alignment, only text; the cost and the value (3 and 4) go to the
        // right, the first three columns to the left.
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

pos::DocumentRow exitRow(const StockDocumentNumbers& numbers, int lineNo, const DocumentRowHead& head, const ExitLine& line, Money cost,
                         Money selling, Money value, const ExitMarks& marks)
{
    pos::DocumentRow r = stockDocumentRow(numbers, lineNo, head, line.stockLine(), line.units, line.taxCode);
    r.costPrice = cost;
    r.sellingPrice = selling;
    // The value is stored as the payment alone, so a sum over line totals counts 0 for this row.
    r.lineTotal = Money();
    r.accPayment = value;
    r.confirmedBy = marks.confirmedBy;
    r.disconfirmedBy = marks.disconfirmedBy;
    return r;
}

bool tradingDayOpenOn(DbConnection& db, const QDate& day)
{
    // With no open period the answer is no, before a date is compared.
    const auto period = newestOpenTradingPeriod(db);
    return period && period->covers(day);
}

}  // namespace qm::stock
