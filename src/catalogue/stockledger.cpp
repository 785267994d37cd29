/*
 * Writes the stock lines in STOCKMAST: their quantities, prices, removal and renumbering.
 * postStock folds a document's movements into one Folded entry per line, then updates, creates,
 * refuses or passes over each line inside one transaction and reports the outcome per line. A
 * refusal leaves as a StockRefusal or StockShortage thrown before the commit, so nothing of the
 * document is kept. setStockLinePrices changes prices, batch and stamp without touching QUANTITY.
 * Both find their line by the full key, whose values keyBinds supplies in the order kKeyWhere
 * expects.
 */
#include "catalogue/stockledger.h"

#include "catalogue/products.h"
#include "core/dbconnection.h"
#include "core/upsert.h"

#include <QSqlQuery>
#include <map>

namespace qm::catalogue {

namespace {

// Starts with a space so that it can be appended straight to a statement. In an UPDATE it follows
// the SET list, so the SET values must be bound before the key's three.
const QString kKeyWhere = QStringLiteral(" WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?");

// The switch has no default, so a compiler that checks enum switches can report a kind added to
// MovementKind but not named here. The final return covers a value outside the enum with an empty
// text.
QString kindName(MovementKind k)
{
    switch (k) {
    case MovementKind::Sale: return QStringLiteral("sale");
    case MovementKind::SaleReturn: return QStringLiteral("return");
    case MovementKind::ProductMerge: return QStringLiteral("product merge");
    case MovementKind::Receipt: return QStringLiteral("receipt");
    case MovementKind::SupplierReturn: return QStringLiteral("return to supplier");
    case MovementKind::TransferOut: return QStringLiteral("transfer out");
    case MovementKind::TransferIn: return QStringLiteral("transfer in");
    case MovementKind::StockTake: return QStringLiteral("stock-take");
    case MovementKind::CycleCount: return QStringLiteral("cycle count");
    case MovementKind::WriteOff: return QStringLiteral("write-off");
    case MovementKind::Manufacture: return QStringLiteral("manufacture");
    case MovementKind::Adjustment: return QStringLiteral("adjustment");
    }
    return {};
}

// "6", "0.5": a pack size as staff write it.
QString plain(const Quantity& q)
{
    // Zeros are dropped only behind a decimal point: "10" stays "10", "0.500" becomes "0.5", and
    // "6.00" loses its zeros and then the bare point to become "6".
    QString s = q.toString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

QVariantList keyBinds(const StockLineKey& k) { return {k.productCode, k.packSize.toVariant(), k.warehouse}; }

// An invalid date is bound as a NULL of date type, so the column is emptied.
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

// A document's movements of one line, folded into one.
struct Folded {
    Quantity units;
    MovementKind kind = MovementKind::Adjustment;
    qint64 documentNo = 0;
    QString batchNo;
    QDate expiry;
    MissingLine ifMissing = MissingLine::MoveNone;
    bool anyRefuse = false;
    bool refuseShortage = false;
    // Points into the caller's movements, not at a copy: it holds only as long as the span given
    // to postStock does.
    const NewStockLine* created = nullptr;
    std::optional<StockStamp> stamp;
};

// The quantity a statement's first row holds (0 for none or NULL).
std::optional<Quantity> firstQuantity(QSqlQuery& q)
{
    // Without a row the result stays empty, which postStock reads as a missing line. finish() ends
    // the read, since the query belongs to the connection and is only lent here by reference.
    std::optional<Quantity> v;
    if (q.next()) v = Quantity::fromVariant(q.value(0));
    q.finish();
    return v;
}

}  // namespace

// The document number is left out of the text when it is 0: a sale numbered 1204 reads "(sale
// 1204)", one without a number "(sale)". Line, kind and number are also kept as fields, so a
// handler need not parse the message.
StockRefusal::StockRefusal(const StockLineKey& l, MovementKind k, qint64 doc)
    : AppError(3021, QStringLiteral("Product %1 has no stock line of pack size %2 in warehouse %3 (%4%5). Nothing was saved.")
                         .arg(l.productCode)
                         .arg(plain(l.packSize))
                         .arg(l.warehouse)
                         .arg(kindName(k), doc != 0 ? QStringLiteral(" %1").arg(doc) : QString())),
      line(l), kind(k), documentNo(doc)
{
}

// The message is built from `l` before `lines` takes it over: a base class is initialised before
// the members, so the list is still full when the lambda reads it.
StockShortage::StockShortage(QList<ShortLine> l)
    : AppError(3022, [&l] {
          QStringList parts;
          for (const ShortLine& s : l)
              parts << QStringLiteral("product %1, pack size %2, warehouse %3 (holds %4, needs %5)")
                           .arg(s.line.productCode)
                           .arg(plain(s.line.packSize))
                           .arg(s.line.warehouse)
                           .arg(plain(s.onHand), plain(s.taken));
          return QStringLiteral("Not enough stock: %1. Nothing was saved.").arg(parts.join(QStringLiteral("; ")));
      }()),
      lines(std::move(l))
{
}

QList<PostedLine> postStock(DbConnection& db, std::span<const StockMovement> movements)
{
    // One entry per line, in key order: every workstation takes the lines'
    // row locks in this order.
    std::map<StockLineKey, Folded> lines;
    for (const StockMovement& m : movements) {
        Folded& f = lines[m.line];
        // Movements of one line add up: -3 and +1 post as a single change of -2. The kind and
        // document number kept are those of the line's last movement.
        f.units += m.units;
        f.kind = m.kind;
        f.documentNo = m.documentNo;
        // Batch and expiry travel as a pair from the last movement that names a batch, so an
        // expiry never ends up beside another movement's batch number.
        if (!m.batchNo.isEmpty()) {
            f.batchNo = m.batchNo;
            f.expiry = m.expiry;
        }
        // The first movement that may create the line supplies its prices; later ones only add
        // their units.
        if (m.ifMissing == MissingLine::Create && !f.created) f.created = &m.created;
        if (m.ifMissing == MissingLine::Refuse) f.anyRefuse = true;
        if (m.stamp) f.stamp = m.stamp;
        if (m.refuseShortage) f.refuseShortage = true;
    }

    QList<PostedLine> posted;
    posted.reserve(int(lines.size()));
    QList<ShortLine> shortLines;
    Transaction tx(db);
    const bool returning = db.dialect().hasReturning();
    // A line's units plus the document's, exactly: units sold out in parts
    // leave 0, not a binary remainder below it.
    const QString added = db.dialect().addedToColumn(QStringLiteral("QUANTITY"));
    for (const auto& [key, f] : lines) {
        const bool batch = !f.batchNo.isEmpty();
        // Units that cancel out, such as 2 sold and 2 returned in one document, need no write
        // unless a batch or stamp comes with them. The line is still read, so that a missing one
        // is noticed and handled as below.
        const bool changes = !f.units.isZero() || batch || f.stamp;
        std::optional<Quantity> after;
        if (!changes) {
            // Nothing to write: the line's quantity as it stands.
            QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT QUANTITY FROM STOCKMAST") + kKeyWhere, keyBinds(key));
            after = firstQuantity(q);
        } else {
            QString sql = QStringLiteral("UPDATE STOCKMAST SET QUANTITY = ") + added;
            QVariantList binds{f.units.toVariant()};
            if (batch) {
                sql += QStringLiteral(", BATCHNO = ?, BATCHEXPIRY = ?");
                binds << f.batchNo << dateOrNull(f.expiry);
            }
            if (f.stamp) {
                sql += QStringLiteral(", USERID = ?, TIMETRANS = ?");
                binds << f.stamp->userId << dateOrNull(f.stamp->date);
                // The time of day is written only when the stamp asks for it; otherwise TTIME
                // keeps its value while USERID and TIMETRANS change.
                if (f.stamp->stampsTime && f.stamp->time.isValid()) {
                    sql += QStringLiteral(", TTIME = ?");
                    binds << f.stamp->time;
                }
            }
            sql += kKeyWhere;
            binds += keyBinds(key);
            // Where the engine can return the new quantity, one statement does both jobs.
            // Elsewhere the line is read again after the update, and an update that hit no row
            // leaves `after` empty.
            if (returning) {
                QSqlQuery& q = db.execPrepared(sql + QStringLiteral(" RETURNING QUANTITY"), binds);
                after = firstQuantity(q);
            } else if (db.execPrepared(sql, binds).numRowsAffected() > 0) {
                QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT QUANTITY FROM STOCKMAST") + kKeyWhere, keyBinds(key));
                after = firstQuantity(q);
            }
        }
        if (after) {
            // Every line is locked and moved before a shortage refuses the
            // document, so the refusal names all of them.
            if (f.refuseShortage && f.units < Quantity() && *after < Quantity())
                shortLines.append(ShortLine{key, *after - f.units, Quantity() - f.units});
            // The quantity before is worked back from the one after. With 2 on hand and -5 posted,
            // after is -3 and before is -3 - (-5) = 2; a shortage then reports that the line holds
            // 2 and needs 5.
            posted.append(PostedLine{key, true, false, *after - f.units, *after});
            continue;
        }
        // The line does not exist.
        if (f.created) {
            const NewStockLine& n = *f.created;
            // A batch brought by the movements goes before the one in `created`, and its expiry
            // goes with it even when that is empty.
            const QString newBatch = batch ? f.batchNo : n.batchNo;
            const QDate newExpiry = batch ? f.expiry : n.expiry;
            // Fourteen values in the order of the INSERT's column list below. Absent values are
            // typed NULLs, so the batch, expiry and stamp columns stay empty instead of holding
            // blanks or zeros.
            const QVariantList insert{key.productCode, key.packSize.toVariant(), key.warehouse, f.units.toVariant(),
                                      n.supplierCost.toVariant(), n.costInForex.toVariant(), n.costPrice.toVariant(),
                                      n.priceB4Tax.toVariant(), n.sellingPrice.toVariant(),
                                      !newBatch.isEmpty() ? QVariant(newBatch) : QVariant(QMetaType(QMetaType::QString)),
                                      dateOrNull(newExpiry),
                                      f.stamp ? QVariant(f.stamp->userId) : QVariant(QMetaType(QMetaType::Int)),
                                      dateOrNull(f.stamp ? f.stamp->date : QDate()),
                                      f.stamp && f.stamp->stampsTime && f.stamp->time.isValid() ? QVariant(f.stamp->time)
                                                                                               : QVariant(QMetaType(QMetaType::QTime))};
            // The probe above found no line: it is added at once. Another
            // workstation making the same line meanwhile: its line takes
            // these units.
            const QString add = QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SUPPLIERCOST, "
                                               "COSTINFOREX, COSTPRICE, PRICEB4TAX, SELLINGPRICE, BATCHNO, BATCHEXPIRY, USERID, TIMETRANS, "
                                               "TTIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // Kept so that the engine's own error can be thrown later if the update finds no line
            // either.
            std::optional<AppError> conflict;
            if (hasOnConflict(db)) {
                // No savepoint: a taken key adds nothing and fails nothing.
                if (db.execute(add + QStringLiteral(" ON CONFLICT DO NOTHING"), insert) > 0) {
                    posted.append(PostedLine{key, true, true, Quantity(), f.units});
                    continue;
                }
            } else {
                try {
                    // The savepoint confines a failed insert, so that the lines already posted in
                    // this transaction survive it.
                    Savepoint sp(db);
                    db.execute(add, insert);
                    sp.release();
                    posted.append(PostedLine{key, true, true, Quantity(), f.units});
                    continue;
                } catch (const AppError& e) {
                    // Only a key conflict means that somebody else may have made the line; any
                    // other error ends the posting.
                    if (!isKeyConflict(e)) throw;
                    conflict = e;
                }
            }
            // The line now exists, so the units are added to it instead of replacing what it
            // holds.
            QVariantList update{f.units.toVariant()};
            update += keyBinds(key);
            if (db.execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = ") + added + kKeyWhere, update) < 1) {
                if (conflict) throw *conflict;
                // Refused by another key, or the line gone meanwhile: the
                // plain insert gives the engine's own refusal, or adds it.
                db.execute(add, insert);
            }
            // Read back, because the other workstation's units count too: if it made the line with
            // 10 and 5 are added here, now is 15 and before is 10.
            const Quantity now = Quantity::fromVariant(db.scalar(QStringLiteral("SELECT QUANTITY FROM STOCKMAST") + kKeyWhere, keyBinds(key)));
            posted.append(PostedLine{key, true, true, now - f.units, now});
            continue;
        }
        // Reached only when no movement of the line supplied values to create it: one Create
        // outweighs a Refuse on the same line, and a Refuse outweighs MoveNone.
        if (f.anyRefuse) throw StockRefusal(key, f.kind, f.documentNo);  // tx rolls the whole transaction back
        posted.append(PostedLine{key, false, false, {}, {}});
    }
    if (!shortLines.isEmpty()) throw StockShortage(shortLines);  // tx rolls the whole transaction back
    tx.commit();
    return posted;
}

int setStockLinePrices(DbConnection& db, const StockLineKey& line, const StockLinePrices& p, const QVariant& batchNo,
                       const std::optional<StockStamp>& stamp)
{
    QStringList sets;
    QVariantList binds;
    // Adds a column and its value together, keeping placeholders and binds in step. Column names
    // are joined into the SQL text, so pass literals only.
    const auto set = [&](const char* column, const std::optional<Money>& v) {
        if (!v) return;
        sets << QStringLiteral("%1 = ?").arg(QLatin1String(column));
        binds << v->toVariant();
    };
    set("SUPPLIERCOST", p.supplierCost);
    set("COSTINFOREX", p.costInForex);
    set("COSTPRICE", p.costPrice);
    set("PRICEB4TAX", p.priceB4Tax);
    set("SELLINGPRICE", p.sellingPrice);
    if (p.batchNo) {
        sets << QStringLiteral("BATCHNO = ?");
        binds << *p.batchNo;
    }
    if (p.batchExpiry) {
        sets << QStringLiteral("BATCHEXPIRY = ?");
        binds << dateOrNull(*p.batchExpiry);
    }
    if (stamp) {
        sets << QStringLiteral("USERID = ?") << QStringLiteral("TIMETRANS = ?");
        binds << stamp->userId << dateOrNull(stamp->date);
        // Unlike postStock, this looks only at whether the time is valid and does not consult
        // stampsTime.
        if (stamp->time.isValid()) {
            sets << QStringLiteral("TTIME = ?");
            binds << stamp->time;
        }
    }
    // With nothing to set, the UPDATE would have an empty SET list, which is not valid SQL.
    if (sets.isEmpty()) return 0;
    const bool pricesSet = p.supplierCost || p.costInForex || p.costPrice || p.priceB4Tax || p.sellingPrice;
    // Holds the line's change and the product's stamp together: either both are committed or
    // neither is.
    Transaction tx(db);
    QString sql = QStringLiteral("UPDATE STOCKMAST SET ") + sets.join(QStringLiteral(", ")) + kKeyWhere;
    binds += keyBinds(line);
    if (batchNo.isValid()) {
        // SQL's "= NULL" matches no row, so the row without a batch needs IS NULL. An invalid
        // QVariant adds no condition, and the key alone picks the rows.
        if (batchNo.isNull()) {
            sql += QStringLiteral(" AND BATCHNO IS NULL");
        } else {
            sql += QStringLiteral(" AND BATCHNO = ?");
            binds << batchNo;
        }
    }
    const int n = db.execute(sql, binds);
    // The product is stamped only when a row really changed and a price was among the changes; a
    // new batch or expiry alone does not count.
    if (n > 0 && pricesSet && !p.takenIn) Products::stampChanged(db, QStringLiteral("PRODUCTCODE = ?"), {line.productCode});
    tx.commit();
    return n;
}

// No warehouse in the condition: the pack size goes from every warehouse at once.
int removeStockLines(DbConnection& db, int productCode, const Quantity& packSize)
{
    return db.execute(QStringLiteral("DELETE FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ?"), {productCode, packSize.toVariant()});
}

int renumberStockLines(DbConnection& db, int fromCode, int toCode)
{
    return db.execute(QStringLiteral("UPDATE STOCKMAST SET PRODUCTCODE = ? WHERE PRODUCTCODE = ?"), {toCode, fromCode});
}

// An empty list means that each key has a single row.
QList<DuplicateStockLine> duplicateStockLines(DbConnection& db)
{
    QList<DuplicateStockLine> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, COUNT(*) FROM STOCKMAST "
                                         "GROUP BY PRODUCTCODE, PACKSIZE, WAREHOUSEID HAVING COUNT(*) > 1 "
                                         "ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID"));
    while (q.next())
        out.append({{q.value(0).toInt(), Quantity::fromVariant(q.value(1)), q.value(2).toInt()}, q.value(3).toInt()});
    return out;
}

}  // namespace qm::catalogue
