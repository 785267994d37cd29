#include "suppliers/ownrecords.h"

#include "catalogue/departments.h"
#include "catalogue/products.h"
#include "catalogue/stockledger.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/valueconv.h"
#include "debtors/accountrows.h"
#include "reference/locations.h"
#include "suppliers/codereferences.h"
#include "suppliers/suppliers.h"

#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <limits>

namespace qm::catalogue {

namespace {

constexpr int kNewCodeAttempts = 20;

// What tells one kind from another: its table, where its codes are held, its
// counter and the writer that moves its own rows.
struct Kind {
    QString table, key, name;
    QString counter;  // empty: a new record takes the highest code + 1
    QList<HeldNumbers> held;
    qint64 highest = std::numeric_limits<qint32>::max();
    std::function<void(DbConnection&, qint32 from, qint32 to)> renumber;
    std::function<void(DbConnection&, qint32 code)> markReceived;
};

Kind kindOf(OwnRecordKind kind)
{
    switch (kind) {
    case OwnRecordKind::Product:
        return {QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PRODUCTNAME"), QStringLiteral("NEXTPRODUCTNO"),
                Products::heldCodes(), std::numeric_limits<qint32>::max(), [](DbConnection& db, qint32 from, qint32 to) {
                    Products::renumber(db, from, to);
                    renumberStockLines(db, from, to);
                }, &Products::markReceived};
    case OwnRecordKind::Supplier:
        // A balance row left by a deleted supplier holds its code too.
        return {QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERCODE"), QStringLiteral("SUPPLIERNAME"), QString(),
                {{QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERCODE")}, {QStringLiteral("CREDITOR_BALS"), QStringLiteral("SUPPLIERCODE")}},
                32767, &Suppliers::renumber, &Suppliers::markReceived};
    case OwnRecordKind::Department:
        return {QStringLiteral("DEPARTMENTS"), QStringLiteral("DEPTID"), QStringLiteral("DEPTNAME"), QStringLiteral("NEXTDEPTNO"),
                {{QStringLiteral("DEPARTMENTS"), QStringLiteral("DEPTID")}}, std::numeric_limits<qint32>::max(), &Departments::renumber,
                &Departments::markReceived};
    case OwnRecordKind::Location:
        return {QStringLiteral("STOCKLOCATIONS"), QStringLiteral("LOCATIONID"), QStringLiteral("LOCATIONNAME"), QStringLiteral("NEXTLOCATIONNO"),
                {{QStringLiteral("STOCKLOCATIONS"), QStringLiteral("LOCATIONID")}}, std::numeric_limits<qint32>::max(),
                &reference::Locations::renumber, &reference::Locations::markReceived};
    case OwnRecordKind::Account:
        // Named by its number; a balance row left by a deleted account
        // holds its id too.
        return {QStringLiteral("DEBTORS"), QStringLiteral("ACCOUNTID"), QStringLiteral("ACCOUNTNO"), QString(),
                {{QStringLiteral("DEBTORS"), QStringLiteral("ACCOUNTID")}, {QStringLiteral("DEBTOR_BALS"), QStringLiteral("ACCOUNTID")}},
                std::numeric_limits<qint32>::max(), &debtors::renumberAccount, &debtors::markAccountReceived};
    }
    throw AppError::invalidArgument();
}

CodeKind referencesOf(OwnRecordKind kind)
{
    switch (kind) {
    case OwnRecordKind::Product: return CodeKind::Product;
    case OwnRecordKind::Supplier: return CodeKind::Supplier;
    case OwnRecordKind::Department: return CodeKind::Department;
    case OwnRecordKind::Location: return CodeKind::Location;
    case OwnRecordKind::Account: return CodeKind::Account;
    }
    throw AppError::invalidArgument();
}

// The code the record moves to: free, above every code the file brings and
// above the kind's counter (or its highest code), so that neither the rest
// of the file nor the next Add meets it.
qint64 newCode(DbConnection& db, const Kind& k, qint32 code, qint32 above)
{
    qint64 from = qint64(std::max(code, above)) + 1;
    if (!k.counter.isEmpty()) from = std::max(from, Counters::peek(db, k.counter));
    else from = std::max(from, db.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(k.key, k.table)).toLongLong() + 1);
    const qint64 free = Counters::firstFree(db, from, k.held);
    if (free > k.highest) throw AppError::overflow();
    return free;
}

// Every row of other tables that names the product, in each pack size it
// names it in, then the columns that name the product alone.
void rekeyProductReferences(DbConnection& db, qint32 from, qint32 to)
{
    for (const StockLineColumns& c : CodeReferences::stockLines(db)) {
        QList<Quantity> packs;
        QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 = ?").arg(c.packColumn, c.table, c.codeColumn), {from});
        while (q.next()) packs << Quantity::fromVariant(q.value(0));
        q.finish();
        for (const Quantity& pack : packs) c.rekey(db, from, pack, to, pack);
    }
}

// Moves the record of `from` to the free code `to` with every row that
// names it.
void relocate(DbConnection& db, OwnRecordKind kind, const Kind& k, qint32 from, qint32 to)
{
    k.renumber(db, from, to);  // its own rows first: the key that may refuse the code
    if (kind == OwnRecordKind::Product) rekeyProductReferences(db, from, to);
    for (const CodeColumn& c : CodeReferences::codes(db, referencesOf(kind))) c.rekey(db, from, to);
}

// Moves the record of `code` (locked by the caller) to a free code above
// `above` and the counter, with everything that names it.
qint32 moveToFreeCode(DbConnection& db, OwnRecordKind kind, const Kind& k, qint32 code, qint32 above)
{
    // Another workstation may add a record under the new code between the
    // search and the move: the key refuses it and a code is searched again.
    return insertUnderNextNumber(
        db, [&] { return int(newCode(db, k, code, above)); }, [&](int to) { relocate(db, kind, k, code, to); }, kNewCodeAttempts);
}

}  // namespace

QString OwnRecords::noun(OwnRecordKind kind)
{
    switch (kind) {
    case OwnRecordKind::Product: return QStringLiteral("Product");
    case OwnRecordKind::Supplier: return QStringLiteral("Supplier");
    case OwnRecordKind::Department: return QStringLiteral("Department");
    case OwnRecordKind::Location: return QStringLiteral("Stock location");
    case OwnRecordKind::Account: return QStringLiteral("Account");
    }
    return QString();
}

std::optional<MovedRecord> OwnRecords::moveAside(DbConnection& db, OwnRecordKind kind, qint32 code, qint32 above)
{
    const Kind k = kindOf(kind);
    Transaction tx(db);
    const auto held = db.firstRow(
        db.dialect().selectForUpdate(k.name + QStringLiteral(", MADEHERE"), k.table, k.key + QStringLiteral(" = ?")), {code});
    if (!held || !yesNo(held->value(1))) {
        tx.commit();
        return std::nullopt;
    }
    MovedRecord moved{kind, code, 0, held->value(0).toString().trimmed()};
    moved.newCode = moveToFreeCode(db, kind, k, code, above);
    tx.commit();
    return moved;
}

qint32 OwnRecords::freeCode(DbConnection& db, OwnRecordKind kind, qint32 above)
{
    // The first free code from the counter (or the highest code + 1) on,
    // as a record moved aside takes one.
    return qint32(newCode(db, kindOf(kind), 0, above));
}

std::optional<OwnRecords::CodeTaken> OwnRecords::takeCentralCode(DbConnection& db, OwnRecordKind kind, const QString& key, qint32 code,
                                                                 qint32 above)
{
    const Kind k = kindOf(kind);
    Transaction tx(db);
    const auto own = db.firstRow(
        db.dialect().selectForUpdate(k.key + QStringLiteral(", ") + k.name, k.table, QStringLiteral("OWNKEY = ?")), {key});
    if (!own) {
        tx.commit();
        return std::nullopt;
    }
    CodeTaken taken;
    taken.name = own->value(1).toString().trimmed();
    const qint32 from = own->value(0).toInt();
    if (from != code) {
        // Whatever holds the code moves aside first, whole: a record made
        // here, or one the central branch sent under the code before it gave
        // the code to this one.
        const auto holder = db.firstRow(db.dialect().selectForUpdate(k.name, k.table, k.key + QStringLiteral(" = ?")), {code});
        if (holder) {
            MovedRecord moved{kind, code, 0, holder->value(0).toString().trimmed()};
            moved.newCode = moveToFreeCode(db, kind, k, code, std::max(above, from));
            taken.holder = moved;
        }
        relocate(db, kind, k, from, code);
        taken.movedFrom = from;
    }
    k.markReceived(db, code);
    tx.commit();
    return taken;
}

void OwnRecords::codesArrived(DbConnection& db, OwnRecordKind kind, qint32 highest)
{
    const Kind k = kindOf(kind);
    if (!k.counter.isEmpty() && highest > 0) Counters::raiseTo(db, k.counter, qint64(highest) + 1);
}

}  // namespace qm::catalogue
