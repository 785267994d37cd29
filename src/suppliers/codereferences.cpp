#include "suppliers/codereferences.h"

#include "catalogue/products.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "pharmacy/scriptwrites.h"
#include "sale/priceoverrides.h"
#include "stock/stocktables.h"
#include "transactions/documentrows.h"

#include <QMutex>
#include <QRegularExpression>

namespace qm::catalogue {

namespace {

struct Lists {
    QMutex mutex;
    // The tables that name stock lines and suppliers in the folders the
    // suppliers build on, each with its owner's writer: document lines, script
    // lines, till price overrides, stock-take lines, price history, promotion
    // prices and the main-product link.
    QList<StockLineColumns> stockLines{
        {QStringLiteral("TRANSACTIONS"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::pos::rekeyStockLine},
        {QStringLiteral("SCRIPT"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::pharmacy::rekeyStockLine},
        {QStringLiteral("PRICEOVERRIDES"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::pos::rekeyPriceOverrides},
        {QStringLiteral("STOCKTAKES"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::stock::rekeyCountLines},
        {QStringLiteral("PRICEHISTORY"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::stock::rekeyPriceHistory},
        {QStringLiteral("PRODUCTPROMOTIONPRICES"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"),
         &qm::stock::rekeyPromotionPrices},
        {QStringLiteral("PRODUCTS"), QStringLiteral("MAINPRODUCTCODE"), QStringLiteral("MAINPRODUCTPACKSIZE"), &Products::rekeyMainProduct},
    };
    QList<SupplierColumn> suppliers{
        {QStringLiteral("PRODUCTS"), QStringLiteral("SUPPLIERCODE"), &Products::rekeySupplier},
        {QStringLiteral("TRANSACTIONS"), QStringLiteral("SUPPLIERCODE"), &qm::pos::rekeySupplier},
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

void CodeReferences::addStockLine(const QString& table, const QString& codeColumn, const QString& packColumn, StockLineRekey rekey)
{
    if (!rekey) throw AppError::invalidArgument();
    const StockLineColumns c{identifier(table), identifier(codeColumn), identifier(packColumn), std::move(rekey)};
    QMutexLocker lock(&lists().mutex);
    if (!lists().stockLines.contains(c)) lists().stockLines.append(c);
}

void CodeReferences::addSupplier(const QString& table, const QString& codeColumn, SupplierRekey rekey)
{
    if (!rekey) throw AppError::invalidArgument();
    const SupplierColumn c{identifier(table), identifier(codeColumn), std::move(rekey)};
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
