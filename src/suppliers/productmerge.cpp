#include "suppliers/productmerge.h"

#include "suppliers/codereferences.h"
#include "catalogue/products.h"
#include "catalogue/stockledger.h"
#include "core/apperror.h"
#include "core/figures.h"
#include "core/dbconnection.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QSet>
#include <algorithm>
#include <QSqlQuery>

namespace qm::catalogue {

namespace {

bool refuseProductMerge(const QString& text)
{
    msgBox(text, QStringLiteral("Product Merge Error"), MsgIcon::Warning);
    return false;
}

AppError changedMeanwhile(qint32 code)
{
    return AppError(-2147217864, QStringLiteral("Product %1 was changed by another workstation during the merge. Nothing was merged").arg(code));
}

// Reads the product row and holds it until the merge ends.
bool lockProduct(DbConnection& db, qint32 code)
{
    return db.exists(db.dialect().selectForUpdate(QStringLiteral("PRODUCTCODE"), QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE = ?")),
                     {code});
}

struct Line {
    qint32 code;
    Quantity pack;
};

// Adds the source line's stock, warehouse by warehouse, to the destination's
// lines, then removes the source line.
void moveStock(DbConnection& db, const Line& src, const Line& dst, int templateWarehouse)
{
    // The source's lines are read for update: a sale from them waits for the
    // merge, or the merge waits for the sale and moves what it left.
    QList<QPair<int, QVariant>> stock;
    {
        QSqlQuery q = db.exec(db.dialect().selectForUpdate(QStringLiteral("WAREHOUSEID, QUANTITY"), QStringLiteral("STOCKMAST"),
                                                           QStringLiteral("PRODUCTCODE = ? AND PACKSIZE = ? ORDER BY WAREHOUSEID")),
                              {src.code, src.pack.toVariant()});
        while (q.next()) stock.append({q.value(0).toInt(), Quantity::fromVariant(q.value(1)).toVariant()});
    }
    if (stock.isEmpty()) {
        if (removeStockLines(db, src.code, src.pack) != 0) throw changedMeanwhile(src.code);
        return;
    }
    // A warehouse without a destination line gets one like the destination's
    // own, holding the source's units.
    NewStockLine like;
    if (auto t = db.firstRow(QStringLiteral("SELECT SUPPLIERCOST, COSTINFOREX, COSTPRICE, PRICEB4TAX, SELLINGPRICE, BATCHNO, BATCHEXPIRY "
                                            "FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?"),
                             {dst.code, dst.pack.toVariant(), templateWarehouse})) {
        like = NewStockLine{Money::fromVariant(t->value(0)), Money::fromVariant(t->value(1)), Money::fromVariant(t->value(2)),
                            Money::fromVariant(t->value(3)), Money::fromVariant(t->value(4)), t->value(5).toString(),
                            t->value(6).toDate()};
    }
    QList<StockMovement> moves;
    for (const auto& [warehouse, quantity] : stock) {
        StockMovement m;
        m.line = {dst.code, dst.pack, warehouse};
        m.units = Quantity::fromVariant(quantity);
        m.kind = MovementKind::ProductMerge;
        m.ifMissing = MissingLine::Create;
        m.created = like;
        m.stamp = StockStamp{session().user.id, Clock::today(), {}};
        moves.append(m);
    }
    postStock(db, moves);
    if (removeStockLines(db, src.code, src.pack) != stock.size())
        throw changedMeanwhile(src.code);
}

}  // namespace

Quantity ProductMerge::packSize(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    const auto q = Quantity::parse(t);
    if (!q) throw AppError::typeMismatch();
    return *q;
}

bool ProductMerge::merge(DbConnection& db, const QList<MergeLine>& sources, const QString& destinationCode,
                         const QString& destinationPack, const Progress& progress)
{
    if (sources.isEmpty()) return refuseProductMerge(QStringLiteral("Select source products to merge"));
    if (!isNumeric(destinationCode)) return refuseProductMerge(QStringLiteral("Select destination product to merge to"));
    // A scan in the pack size box is no pack size.
    if (typedBeyondLimit(Figure::PackSize, destinationPack)) return refuseProductMerge(beyondLimitText(QStringLiteral("Pack Size"), Figure::PackSize));
    const Line dst{toInt32(destinationCode), packSize(destinationPack)};

    QList<Line> lines;
    for (const MergeLine& m : sources) {
        const Line l{toInt32(m.productCode), packSize(m.packSize)};
        // Merging into a line of the same product would delete or empty the
        // destination itself.
        if (l.code == dst.code) return refuseProductMerge(QStringLiteral("Destination Product Already Selected As Source"));
        bool listed = false;
        for (const Line& o : lines) listed = listed || (o.code == l.code && o.pack == l.pack);
        if (!listed) lines.append(l);
    }

    Transaction tx(db);
    // Every product taking part is locked in code order before anything is
    // read, so two merges of one product cannot both move its stock.
    QList<qint32> involved{dst.code};
    for (const Line& l : lines)
        if (!involved.contains(l.code)) involved.append(l.code);
    std::sort(involved.begin(), involved.end());
    for (const qint32 code : involved) {
        if (lockProduct(db, code)) continue;
        return refuseProductMerge(code == dst.code ? QStringLiteral("Select destination product to merge to")
                                       : QStringLiteral("Select source products to merge"));
    }
    const QVariant templateWarehouse = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT WAREHOUSEID FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? ORDER BY WAREHOUSEID"), 1),
        {dst.code, dst.pack.toVariant()});
    if (!templateWarehouse.isValid()) return refuseProductMerge(QStringLiteral("Select destination product to merge to"));

    const QList<StockLineColumns> columns = CodeReferences::stockLines(db);
    QList<qint32> products;
    for (int i = 0; i < lines.size(); ++i) {
        const Line& src = lines[i];
        report(progress, QStringLiteral("Merging product %1").arg(src.code), i * 100 / lines.size());
        // Each table's rows through its owner's writer.
        for (const StockLineColumns& c : columns) c.rekey(db, src.code, src.pack, dst.code, dst.pack);
        moveStock(db, src, dst, templateWarehouse.toInt());
        if (!products.contains(src.code)) products.append(src.code);
    }
    // A source product goes with its last stock line; one that keeps lines
    // that were not listed stays, so no stock and no record loses its product.
    for (const qint32 code : products)
        if (!db.exists(QStringLiteral("SELECT 1 FROM STOCKMAST WHERE PRODUCTCODE = ?"), {code})
            && Products::remove(db, code) != 1)
            throw changedMeanwhile(code);
    tx.commit();
    report(progress, QString(), 100);
    return true;
}

}  // namespace qm::catalogue
