/*
 * Keeps the register of database columns that hold a stock line's key or another code, such as a
 * supplier, department or account, each with the function that rewrites it when the code changes.
 * The register starts with built-in entries and grows through addStockLine, addSupplier and
 * addCode. One mutex covers both lists, and readers receive copies, so they can walk the result
 * without the lock. The overloads taking a connection keep just the entries whose table and
 * columns exist in that database.
 */
#include "suppliers/codereferences.h"

#include "catalogue/products.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "ledger/journalstore.h"
#include "ledger/postingengine.h"
#include "pharmacy/scriptwrites.h"
#include "quotations/quotationwrites.h"
#include "sale/priceoverrides.h"
#include "stock/stocktables.h"
#include "transactions/documentrows.h"

#include <QMap>
#include <QMutex>
#include <QRegularExpression>

namespace qm::catalogue {

namespace {

// The initialisers are the starting register. An entry stands for columns, not a table, so one
// table may appear several times: COMPOUNDS is listed once for the compound and once for its
// ingredient.
struct Lists {
    QMutex mutex;
    // The tables that name stock lines and suppliers in the folders the
    // suppliers build on, each with its owner's writer: document lines, script
    // lines, till price overrides, stock-take and cycle-count lines, price
    // history, promotion prices, the main-product link, compound recipes,
    // manufacturing orders and what they were given, quotations and the
    // receiving window's auto-saved lines.
    QList<StockLineColumns> stockLines{
        {QStringLiteral("TRANSACTIONS"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::pos::rekeyStockLine},
        {QStringLiteral("SCRIPT"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::pharmacy::rekeyStockLine},
        {QStringLiteral("PRICEOVERRIDES"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::pos::rekeyPriceOverrides},
        {QStringLiteral("STOCKTAKES"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::stock::rekeyCountLines},
        {QStringLiteral("PRICEHISTORY"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::stock::rekeyPriceHistory},
        {QStringLiteral("PRODUCTPROMOTIONPRICES"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"),
         &qm::stock::rekeyPromotionPrices},
        {QStringLiteral("PRODUCTS"), QStringLiteral("MAINPRODUCTCODE"), QStringLiteral("MAINPRODUCTPACKSIZE"), &Products::rekeyMainProduct},
        {QStringLiteral("STOCKCYCLECOUNT"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::stock::rekeyCycleCountLines},
        {QStringLiteral("COMPOUNDS"), QStringLiteral("COMPOUNDPRODUCTCODE"), QStringLiteral("COMPOUNDPACKSIZE"), &qm::stock::rekeyCompounds},
        {QStringLiteral("COMPOUNDS"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::stock::rekeyCompoundIngredients},
        {QStringLiteral("MNU_ORDERS"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::stock::rekeyOrderLines},
        {QStringLiteral("MNU_ORDERSISSUED"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::stock::rekeyOrderIssues},
        {QStringLiteral("TEMPTRANS"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::stock::rekeyAutoSavedLines},
        {QStringLiteral("QUOTATIONS"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"), &qm::pos::rekeyQuotationLines},
    };
    // Each function must rewrite the very column named beside it. Product starts empty: tables
    // naming a product together with a pack size belong in stockLines, and addCode can add columns
    // that hold the code alone.
    QMap<CodeKind, QList<CodeColumn>> codes{
        {CodeKind::Supplier,
         {
             {QStringLiteral("PRODUCTS"), QStringLiteral("SUPPLIERCODE"), &Products::rekeySupplier},
             {QStringLiteral("TRANSACTIONS"), QStringLiteral("SUPPLIERCODE"), &qm::pos::rekeySupplier},
             {QStringLiteral("TEMPTRANS"), QStringLiteral("SUPPLIERCODE"), &qm::stock::rekeyAutoSavedSupplier},
             {QStringLiteral("ACC_JOURNALS"), QStringLiteral("CREDITORID"), &qm::ledger::rekeyJournalCreditor},
         }},
        {CodeKind::Department, {{QStringLiteral("PRODUCTS"), QStringLiteral("DEPTID"), &Products::rekeyDepartment}}},
        {CodeKind::Location,
         {
             {QStringLiteral("PRODUCTS"), QStringLiteral("LOCATIONID"), &Products::rekeyLocation},
             {QStringLiteral("STOCKTAKES"), QStringLiteral("LOCATIONID"), &qm::stock::rekeyCountLinesLocation},
             {QStringLiteral("STOCKTAKELOGS"), QStringLiteral("LOCATIONID"), &qm::stock::rekeyStocktakeBins},
         }},
        {CodeKind::Product, {}},
        // The debtor accounts a branch made, moved to the central branch's
        // ids (suppliers/ownrecords.h).
        {CodeKind::Account,
         {
             {QStringLiteral("TRANSACTIONS"), QStringLiteral("ACCOUNTID"), &qm::pos::rekeyAccount},
             {QStringLiteral("ACC_JOURNALS"), QStringLiteral("DEBTORACCOUNTID"), &qm::ledger::rekeyJournalDebtor},
             {QStringLiteral("ACC_GLTRANSACTIONS"), QStringLiteral("DEBTORACCOUNTID"), &qm::ledger::rekeyPostedDebtor},
             {QStringLiteral("MNU_ORDERS"), QStringLiteral("ACCOUNTID"), &qm::stock::rekeyOrderAccount},
         }},
    };
};

// Built on the first call, which C++ makes thread-safe, so code registering during start-up finds
// the lists ready whatever order the source files are initialised in.
Lists& lists()
{
    static Lists l;
    return l;
}

// Table and column names cannot be bound as query parameters, so their form is checked when they
// are registered. A name has at most 63 characters, one first character and 62 more; "STOCK TAKES"
// throws because of its space. Upper case makes "products" and "PRODUCTS" the same entry.
QString identifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch()) throw AppError::invalidArgument();
    return name.toUpper();
}

// True when the table and all the listed columns exist; one missing column drops the whole entry.
// The table is asked first, so columns are not looked up on a table that is absent.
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
    // An empty function is refused at registration, where the faulty caller is easy to find, and
    // not later in the middle of a code change.
    if (!rekey) throw AppError::invalidArgument();
    const StockLineColumns c{identifier(table), identifier(codeColumn), identifier(packColumn), std::move(rekey)};
    // Locked after the names are checked. The test and the append share one lock, so two threads
    // cannot both add the same entry; when an equal one is listed, it stays and the new one is
    // dropped.
    QMutexLocker lock(&lists().mutex);
    if (!lists().stockLines.contains(c)) lists().stockLines.append(c);
}

void CodeReferences::addSupplier(const QString& table, const QString& codeColumn, SupplierRekey rekey)
{
    addCode(CodeKind::Supplier, table, codeColumn, std::move(rekey));
}

void CodeReferences::addCode(CodeKind kind, const QString& table, const QString& codeColumn, CodeRekey rekey)
{
    if (!rekey) throw AppError::invalidArgument();
    const CodeColumn c{identifier(table), identifier(codeColumn), std::move(rekey)};
    QMutexLocker lock(&lists().mutex);
    // Creates an empty list for a kind not seen before. The reference points into the shared map,
    // so it must not be used once the lock is released.
    QList<CodeColumn>& listed = lists().codes[kind];
    if (!listed.contains(c)) listed.append(c);
}

// Returns a copy, so entries added later do not appear in it. It takes the lock itself and must
// not be called with the lock held, as the mutex is not recursive.
QList<StockLineColumns> CodeReferences::stockLines()
{
    QMutexLocker lock(&lists().mutex);
    return lists().stockLines;
}

QList<SupplierColumn> CodeReferences::suppliers() { return codes(CodeKind::Supplier); }

QList<CodeColumn> CodeReferences::codes(CodeKind kind)
{
    QMutexLocker lock(&lists().mutex);
    // value() gives an empty list for an unknown kind and, unlike the [] of addCode, adds nothing
    // to the map.
    return lists().codes.value(kind);
}

// The copy is complete and the lock released before the first query, so a slow database does not
// hold up registrations.
QList<StockLineColumns> CodeReferences::stockLines(DbConnection& db)
{
    QList<StockLineColumns> out;
    for (const auto& c : stockLines())
        if (present(db, c.table, {c.codeColumn, c.packColumn})) out.append(c);
    return out;
}

QList<SupplierColumn> CodeReferences::suppliers(DbConnection& db) { return codes(db, CodeKind::Supplier); }

QList<CodeColumn> CodeReferences::codes(DbConnection& db, CodeKind kind)
{
    // Registered order is kept. In a database without MNU_ORDERS, for example, the Account answer
    // simply lacks that entry, and callers do not try to rewrite a missing table.
    QList<CodeColumn> out;
    for (const auto& c : codes(kind))
        if (present(db, c.table, {c.codeColumn})) out.append(c);
    return out;
}

}  // namespace qm::catalogue
