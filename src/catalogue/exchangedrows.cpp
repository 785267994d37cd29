/*
 * Writes products and stock-line prices sent by the central branch into PRODUCTS and STOCKMAST. A
 * product goes in either as a new row or over the one that holds its code; both ways draw on one
 * shared list of values, and an overwrite goes ahead only if the change stamps let the sent change
 * win. Stock-line prices go to one existing line, and only when the update finds none is a line
 * made through the stock ledger. The SQL uses positional placeholders, so the order of columns and
 * of bound values must change together.
 */
#include "catalogue/exchangedrows.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/upsert.h"

namespace qm::catalogue {

namespace {

// A null that still carries the date type, bound where no valid date came.
QVariant nullDate() { return QVariant(QMetaType(QMetaType::QDate)); }

// The prices of the line of the lowest warehouse of the product and pack
// size; a supplier cost is taken only where the line's is 0. Returns the
// rows changed (0: no such line).
int repriceFirstLine(DbConnection& db, const ExchangedStockLine& l, int userId)
{
    // With lines in warehouses 1 and 3 only the one in 1 changes. A stored supplier cost of 4.50
    // stays, 0 takes the sent cost, and NULL stays NULL because NULL = 0 is not true. Product code
    // and pack size are bound twice, once for the line and once for the subquery.
    return db.execute(QStringLiteral("UPDATE STOCKMAST SET SUPPLIERCOST = CASE WHEN SUPPLIERCOST = 0 THEN CAST(? AS NUMERIC(19,4)) "
                                     "ELSE SUPPLIERCOST END, COSTINFOREX = ?, COSTPRICE = ?, PRICEB4TAX = ?, SELLINGPRICE = ?, "
                                     "USERID = ?, TIMETRANS = ?, TTIME = ? "
                                     "WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = "
                                     "(SELECT MIN(WAREHOUSEID) FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ?)"),
                      {l.supplierCost ? l.supplierCost->toVariant() : QVariant(QMetaType(QMetaType::QString)), l.costInForex.toVariant(),
                       l.costPrice.toVariant(), l.priceB4Tax.toVariant(), l.sellingPrice.toVariant(), userId,
                       l.changed.isValid() ? QVariant(l.changed) : nullDate(),
                       l.time.isValid() ? QVariant(l.time) : QVariant(QMetaType(QMetaType::QTime)), l.productCode,
                       l.packSize.toVariant(), l.productCode, l.packSize.toVariant()});
}

}  // namespace

namespace {

// The 19 values that the INSERT and the UPDATE share, from BARCODE to CHANGEDBRANCH. Both
// statements must name these columns in this order; a column added here has to be added to both.
QVariantList productDetails(const ExchangedProduct& p, int userId)
{
    const QVariant changed = p.changed.isValid() ? QVariant(p.changed) : nullDate();
    return {p.barCode, p.name, p.altName, p.formCode, p.strength, p.namasCode, p.supplierCode, p.manuCode,
            p.deptId, p.locationId, p.drugSchedule, p.theraCode, p.counsellingCode, p.taxCode, p.markUp.toVariant(),
            userId, changed, p.stamp.atValue(), p.stamp.branchValue()};
}

}  // namespace

bool addExchangedProduct(DbConnection& db, const ExchangedProduct& p, int userId)
{
    // The code comes first, then the shared values, then the three columns that only the INSERT
    // names: 23 values for 23 placeholders.
    QVariantList insertBinds{p.code};
    insertBinds += productDetails(p, userId);
    insertBinds << (p.discontinuedOn ? QVariant(*p.discontinuedOn) : nullDate());
    // A new product's reorder level and quantity start at 0 (the branch then
    // keeps its own): the stock lists read the level as a number.
    insertBinds << 0 << 0;
    return insertUnlessTaken(db,
                             QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, ALT_PRODUCTNAME, FORMCODE, STRENGTH, NAMASCODE, "
                                            "SUPPLIERCODE, MANUCODE, DEPTID, LOCATIONID, DRUGSCHEDULE, THERACODE, COUNSELLINGCODE, TAXCODE, MARKUP, "
                                            "USERID, TIMETRANS, CHANGEDAT, CHANGEDBRANCH, DISCONTINUEDON, REORDERLEVEL, REORDERQUANTITY) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             insertBinds, QStringLiteral("PRODUCTCODE"));
}

std::optional<ChangeStamp> overwriteExchangedProduct(DbConnection& db, const ExchangedProduct& p, int userId)
{
    // Compared before anything is written: when the stored change stands, its stamp is returned
    // and the row is left untouched. An empty result means the UPDATE was run.
    if (const auto stands = changeThatStands(ChangeStamp::ofRow(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), p.code),
                                             p.stamp, p.changed))
        return stands;
    // Every column sent but the code; the discontinued date only when one
    // is sent.
    QString update = QStringLiteral("UPDATE PRODUCTS SET BARCODE = ?, PRODUCTNAME = ?, ALT_PRODUCTNAME = ?, FORMCODE = ?, STRENGTH = ?, "
                                    "NAMASCODE = ?, SUPPLIERCODE = ?, MANUCODE = ?, DEPTID = ?, LOCATIONID = ?, DRUGSCHEDULE = ?, "
                                    "THERACODE = ?, COUNSELLINGCODE = ?, TAXCODE = ?, MARKUP = ?, USERID = ?, TIMETRANS = ?, CHANGEDAT = ?, "
                                    "CHANGEDBRANCH = ?, MADEHERE = 0");
    QVariantList updateBinds = productDetails(p, userId);
    // The clause and its value are both added before the WHERE and the code, which keeps the
    // placeholders in step. Without a sent date the column is not named, so a stored date
    // survives.
    if (p.discontinuedOn) {
        update += QStringLiteral(", DISCONTINUEDON = ?");
        updateBinds << *p.discontinuedOn;
    }
    update += QStringLiteral(" WHERE PRODUCTCODE = ?");
    updateBinds << p.code;
    db.execute(update, updateBinds);
    return std::nullopt;
}

void saveExchangedStockLine(DbConnection& db, const ExchangedStockLine& l, int userId)
{
    // The check, the repricing and a new line share this transaction; the exception below leaves
    // before commit() is reached.
    Transaction tx(db);
    if (!l.supplierCost) {
        // The field did not read: a failure only where the line would take it.
        const auto first = db.firstRow(
            db.dialect().limit(QStringLiteral("SELECT SUPPLIERCOST FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? ORDER BY WAREHOUSEID"), 1),
            {l.productCode, l.packSize.toVariant()});
        // An unread cost matters in two cases: there is no line yet, or the first line's cost is
        // 0. With a stored cost of 4.50 or NULL the import goes on, since repriceFirstLine keeps
        // that value.
        if (!first || (!first->value(0).isNull() && Money::fromVariant(first->value(0)).isZero()))
            throw AppError(AppError::TypeMismatch, QStringLiteral("Type mismatch (the supplier cost of product %1, pack size %2, is not a number)")
                                                       .arg(l.productCode)
                                                       .arg(l.packSize.toString()));
    }
    if (repriceFirstLine(db, l, userId) == 0) {
        // No line of that pack size: one of 0 units in the main warehouse.
        StockMovement m;
        m.line = StockLineKey{l.productCode, l.packSize, 1};
        m.kind = MovementKind::Adjustment;
        m.ifMissing = MissingLine::Create;
        // supplierCost holds a value here: had it been empty with no line on file, the check above
        // would have thrown.
        m.created = NewStockLine{*l.supplierCost, l.costInForex, l.costPrice, l.priceB4Tax, l.sellingPrice, {}, {}};
        m.stamp = StockStamp{userId, l.changed, l.time, true};
        postStock(db, std::span<const StockMovement>(&m, 1));
    }
    tx.commit();
}

}  // namespace qm::catalogue
