#include "suppliers/suppliermerge.h"

#include "catalogue/products.h"
#include "suppliers/codereferences.h"
#include "suppliers/creditorbalances.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/valueconv.h"

namespace qm::catalogue {

namespace {

bool refuseSupplierMerge(const QString& text, SupplierMerge::Focus where, SupplierMerge::Focus* focus)
{
    msgBox(text, QStringLiteral("Supplier Merge Error"), MsgIcon::Warning);
    if (focus) *focus = where;
    return false;
}

// Reads the supplier row and holds it until the merge ends: another merge of
// the same supplier waits here and then finds it gone.
bool lockSupplier(DbConnection& db, int code)
{
    return db.exists(db.dialect().selectForUpdate(QStringLiteral("SUPPLIERCODE"), QStringLiteral("SUPPLIERS"),
                                                  QStringLiteral("SUPPLIERCODE = ?")),
                     {code});
}

}  // namespace

bool SupplierMerge::merge(DbConnection& db, const QString& sourceCode, const QString& destinationCode, Focus* focus,
                          const Progress& progress)
{
    if (focus) *focus = Focus::None;
    const QString selectSource = QStringLiteral("Select source supplier");
    const QString selectDestination = QStringLiteral("Select Destination supplier");
    if (!isNumeric(sourceCode)) return refuseSupplierMerge(selectSource, Focus::Source, focus);
    if (!isNumeric(destinationCode)) return refuseSupplierMerge(selectDestination, Focus::Destination, focus);
    const int s = toInt32(sourceCode);
    const int d = toInt32(destinationCode);
    if (s == 0) return refuseSupplierMerge(selectSource, Focus::Source, focus);
    if (d == 0) return refuseSupplierMerge(selectDestination, Focus::Destination, focus);
    if (s == d) return refuseSupplierMerge(QStringLiteral("Source Supplier cannot be the same as destination supplier"), Focus::None, focus);

    Transaction tx(db);
    // Both suppliers are locked in code order (two merges crossing each other
    // wait instead of deadlocking), then the balance rows, before anything is
    // read. Another workstation may have deleted either side since it was chosen.
    const bool sourceFirst = s < d;
    const bool firstThere = lockSupplier(db, sourceFirst ? s : d);
    const bool secondThere = lockSupplier(db, sourceFirst ? d : s);
    if (!(sourceFirst ? firstThere : secondThere)) return refuseSupplierMerge(selectSource, Focus::Source, focus);
    if (!(sourceFirst ? secondThere : firstThere)) return refuseSupplierMerge(selectDestination, Focus::Destination, focus);
    for (const int code : {sourceFirst ? s : d, sourceFirst ? d : s})
        db.exists(db.dialect().selectForUpdate(QStringLiteral("SUPPLIERCODE"), QStringLiteral("CREDITOR_BALS"),
                                               QStringLiteral("SUPPLIERCODE = ?")),
                  {code});

    // The products moved to the destination are changed here: the other
    // end's older copy naming the source passes them by.
    Products::stampChanged(db, QStringLiteral("SUPPLIERCODE = ?"), {s});
    const QList<SupplierColumn> columns = CodeReferences::suppliers(db);
    const int steps = int(columns.size()) + 1;
    for (int i = 0; i < columns.size(); ++i) {
        report(progress, QStringLiteral("Moving %1").arg(columns[i].table), i * 100 / steps);
        columns[i].rekey(db, s, d);  // the table's rows through its owner's writer
    }

    report(progress, QStringLiteral("Moving the balance"), (steps - 1) * 100 / steps);
    // The amounts are added in the statement itself, so a receipt or payment
    // another till posts meanwhile is not overwritten.
    if (db.exists(QStringLiteral("SELECT 1 FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {d})) {
        const auto merged = [&db](const char* column) {
            return db.dialect().exactDecimal(
                QStringLiteral("COALESCE(%1, 0) + COALESCE((SELECT %1 FROM CREDITOR_BALS S WHERE S.SUPPLIERCODE = ?), 0)").arg(QLatin1String(column)));
        };
        db.execute(QStringLiteral("UPDATE CREDITOR_BALS SET OPENING_BALANCE = %1, CURRENT_BALANCE = %2 WHERE SUPPLIERCODE = ?")
                       .arg(merged("OPENING_BALANCE"), merged("CURRENT_BALANCE")),
                   {s, s, d});
    } else if (db.exists(QStringLiteral("SELECT 1 FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {s})) {
        // The destination had no balance row: the source's row becomes its row.
        db.execute(QStringLiteral("UPDATE CREDITOR_BALS SET SUPPLIERCODE = ? WHERE SUPPLIERCODE = ?"), {d, s});
    } else {
        addCreditorBalance(db, d);
    }
    db.execute(QStringLiteral("DELETE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {s});
    // The source is locked, so exactly its one row goes; anything else means
    // the merge did not see what it moved, and it is undone.
    if (db.execute(QStringLiteral("DELETE FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {s}) != 1)
        throw AppError(-2147217864, QStringLiteral("Supplier %1 was changed by another workstation during the merge. Nothing was merged").arg(s));
    tx.commit();
    report(progress, QString(), 100);
    return true;
}

}  // namespace qm::catalogue
