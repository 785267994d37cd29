#include "suppliers/codereferences.h"

#include "core/apperror.h"
#include "core/dbconnection.h"

#include <QMutex>
#include <QRegularExpression>

namespace qm::catalogue {

namespace {

struct Lists {
    QMutex mutex;
    // The tables that name stock lines and suppliers when this subsystem is
    // written: document lines, script lines, till price overrides, stock-take
    // lines, price history, promotion prices and the main-product link.
    QList<StockLineColumns> stockLines{
        {QStringLiteral("TRANSACTIONS"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE")},
        {QStringLiteral("SCRIPT"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE")},
        {QStringLiteral("PRICEOVERRIDES"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE")},
        {QStringLiteral("STOCKTAKES"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE")},
        {QStringLiteral("PRICEHISTORY"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE")},
        {QStringLiteral("PRODUCTPROMOTIONPRICES"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE")},
        {QStringLiteral("PRODUCTS"), QStringLiteral("MAINPRODUCTCODE"), QStringLiteral("MAINPRODUCTPACKSIZE")},
    };
    QList<SupplierColumn> suppliers{
        {QStringLiteral("PRODUCTS"), QStringLiteral("SUPPLIERCODE")},
        {QStringLiteral("TRANSACTIONS"), QStringLiteral("SUPPLIERCODE")},
    };
};

Lists& lists()
{
    static Lists l;
    return l;
}

QString identifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch()) throw AppError::invalidArgument();
    return name.toUpper();
}

bool present(DbConnection& db, const QString& table, const QStringList& columns)
{
    if (!db.tableExists(table)) return false;
    for (const QString& c : columns)
        if (!db.columnExists(table, c)) return false;
    return true;
}

}  // namespace

void CodeReferences::addStockLine(const QString& table, const QString& codeColumn, const QString& packColumn)
{
    const StockLineColumns c{identifier(table), identifier(codeColumn), identifier(packColumn)};
    QMutexLocker lock(&lists().mutex);
    if (!lists().stockLines.contains(c)) lists().stockLines.append(c);
}

void CodeReferences::addSupplier(const QString& table, const QString& codeColumn)
{
    const SupplierColumn c{identifier(table), identifier(codeColumn)};
    QMutexLocker lock(&lists().mutex);
    if (!lists().suppliers.contains(c)) lists().suppliers.append(c);
}

QList<StockLineColumns> CodeReferences::stockLines()
{
    QMutexLocker lock(&lists().mutex);
    return lists().stockLines;
}

QList<SupplierColumn> CodeReferences::suppliers()
{
    QMutexLocker lock(&lists().mutex);
    return lists().suppliers;
}

QList<StockLineColumns> CodeReferences::stockLines(DbConnection& db)
{
    QList<StockLineColumns> out;
    for (const auto& c : stockLines())
        if (present(db, c.table, {c.codeColumn, c.packColumn})) out.append(c);
    return out;
}

QList<SupplierColumn> CodeReferences::suppliers(DbConnection& db)
{
    QList<SupplierColumn> out;
    for (const auto& c : suppliers())
        if (present(db, c.table, {c.codeColumn})) out.append(c);
    return out;
}

}  // namespace qm::catalogue
