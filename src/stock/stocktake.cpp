#include "stock/stocktake.h"

#include "core/figures.h"

#include "stock/countdocuments.h"

#include "catalogue/stockledger.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "reference/controlswriter.h"
#include "transactions/documentrows.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <map>

namespace qm::stock {

namespace {

// "?, ?, ?" for a list of values bound in an IN (...).
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QVariantList asValues(const QList<int>& ids)
{
    QVariantList out;
    for (int id : ids) out << id;
    return out;
}

QList<Bin> bins(DbConnection& db, int warehouse, bool open)
{
    QList<Bin> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT B.LOCATIONID, B.LOCATIONNAME FROM STOCKLOCATIONS B WHERE %1 EXISTS "
                                         "(SELECT 1 FROM STOCKTAKELOGS L WHERE L.CLOSEDBY = 0 AND L.WAREHOUSEID = ? "
                                         "AND L.LOCATIONID = B.LOCATIONID) ORDER BY B.LOCATIONNAME, B.LOCATIONID")
                              .arg(open ? QString() : QStringLiteral("NOT")),
                          {warehouse});
    while (q.next()) out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

// The base-currency tender's rate; 1 without one.
Rate defaultTenderRate(DbConnection& db)
{
    const auto row = db.firstRow(
        db.dialect().limit(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0 ORDER BY TRANTYPE"), 1));
    if (!row) return Rate(1);
    if (row->value(0).isNull()) throw AppError::invalidUseOfNull();
    return Rate::fromVariant(row->value(0));
}

Quantity quantityOr0(const QVariant& v) { return v.isNull() ? Quantity() : Quantity::fromVariant(v); }
Money moneyOr0(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

}  // namespace

int stocktakeWarehouse(int workstationWarehouse) { return workstationWarehouse == 0 ? 1 : workstationWarehouse; }

QList<Bin> freeBins(DbConnection& db, int warehouse) { return bins(db, warehouse, false); }
QList<Bin> openBins(DbConnection& db, int warehouse) { return bins(db, warehouse, true); }

// ---- Preparation -------------------------------------------------------

std::optional<int> takeStocktakeId(DbConnection& db)
{
    Transaction tx(db);
    if (!SettingsRow::controlsExists(db)) return std::nullopt;
    const int id = int(Counters::take(db, QStringLiteral("NEXTSTOCKTAKEID")));
    tx.commit();
    return id;
}

Prepared prepareStocktake(DbConnection& db, const Preparation& p, const std::function<void(int)>& progress)
{
    const Dialect& d = db.dialect();
    // One statement takes in a bin's stock lines, in product code order.
    const QString snapshot =
        QStringLiteral("INSERT INTO STOCKTAKES (BRANCHNO, STOCKTAKEID, WAREHOUSEID, LOCATIONID, PRODUCTCODE, PACKSIZE, PRIORQTY, ACTUALQTY, "
                       "SUPPLIERCOST, COSTPRICE, PRICEB4TAX, SELLINGPRICE, USERID, TIMETRANS) "
                       "SELECT %1, %2, S.WAREHOUSEID, %2, S.PRODUCTCODE, S.PACKSIZE, S.QUANTITY, 0, S.SUPPLIERCOST, S.COSTPRICE, "
                       "S.PRICEB4TAX, S.SELLINGPRICE, %2, %3 FROM PRODUCTS P INNER JOIN STOCKMAST S ON P.PRODUCTCODE = S.PRODUCTCODE "
                       "WHERE S.PRODUCTCODE >= 10 AND P.DISCONTINUEDON IS NULL AND P.LOCATIONID = ? AND S.WAREHOUSEID = ? "
                       "ORDER BY S.PRODUCTCODE, S.PACKSIZE")
            .arg(d.typedValue(QStringLiteral("VARCHAR(10)")), d.typedValue(QStringLiteral("INTEGER")),
                 d.typedValue(QStringLiteral("DATE")));
    Prepared out;
    Transaction tx(db);
    for (qsizetype i = 0; i < p.bins.size(); ++i) {
        const int bin = p.bins[i];
        if (!p.newStocktake && db.exists(QStringLiteral("SELECT 1 FROM STOCKTAKELOGS WHERE STOCKTAKEID = ? AND WAREHOUSEID = ? "
                                                        "AND LOCATIONID = ?"),
                                         {p.stocktakeId, p.warehouse, bin})) {
            out.skipped.append({bin, SkipReason::AlreadyCounted});
            continue;
        }
        Savepoint sp(db);
        try {
            // The log row first: a bin another preparation holds open (or is
            // opening) refuses it here, before any line is written.
            db.execute(QStringLiteral("INSERT INTO STOCKTAKELOGS (BRANCHNO, STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY, USERID, "
                                      "TIMETRANS) VALUES (?, ?, ?, ?, 0, ?, ?)"),
                       {p.branchNo, p.stocktakeId, p.warehouse, bin, p.userId, p.today});
        } catch (const AppError& e) {
            if (!isKeyConflict(e)) throw;
            out.skipped.append({bin, SkipReason::OpenElsewhere});
            continue;
        }
        out.countLines += db.execute(snapshot, {p.branchNo, p.stocktakeId, bin, p.userId, p.today, bin, p.warehouse});
        sp.release();
        out.opened.append(bin);
        if (progress) progress(int(100 * (i + 1) / p.bins.size()));
    }
    if (p.newStocktake && !out.opened.isEmpty()) reference::startStocktake(db, p.stocktakeId);
    tx.commit();
    return out;
}

QString skippedBinsText(DbConnection& db, const QList<SkippedBin>& skipped)
{
    if (skipped.isEmpty()) return {};
    QStringList lines{QStringLiteral("These bins were not taken into the stocktake:")};
    for (const SkippedBin& s : skipped) {
        const QVariant name = db.scalar(QStringLiteral("SELECT LOCATIONNAME FROM STOCKLOCATIONS WHERE LOCATIONID = ?"), {s.locationId});
        lines << QStringLiteral("%1: %2").arg(name.isNull() ? QString::number(s.locationId) : name.toString(),
                                              s.reason == SkipReason::OpenElsewhere
                                                  ? QStringLiteral("another preparation has opened it")
                                                  : QStringLiteral("this stocktake has taken it in before"));
    }
    return lines.join(QLatin1Char('\n'));
}

QString binsLine(const QString& heading, const QStringList& names)
{
    return QStringLiteral("%1: %2").arg(heading, names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", ")));
}

// ---- Capture -----------------------------------------------------------

std::optional<CaptureSettings> captureSettings(DbConnection& db)
{
    const SettingsRow s = SettingsRow::setup(db, {QStringLiteral("ISWAREHOUSE"), QStringLiteral("CURRENTPOSSTOCKTAKEID")});
    if (!s.exists()) return std::nullopt;
    return CaptureSettings{s.yesNo(QStringLiteral("ISWAREHOUSE")), s.integer(QStringLiteral("CURRENTPOSSTOCKTAKEID"))};
}

QList<Warehouse> stocktakeWarehouses(DbConnection& db, int stocktakeId)
{
    QList<Warehouse> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT WAREHOUSEID, WAREHOUSENAME FROM WAREHOUSES WHERE WAREHOUSEID IN "
                                         "(SELECT WAREHOUSEID FROM STOCKTAKELOGS WHERE STOCKTAKEID = ?) ORDER BY WAREHOUSENAME"),
                          {stocktakeId});
    while (q.next()) out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

std::optional<CaptureProduct> findCaptureProduct(DbConnection& db, const QString& codeOrBarcode)
{
    // The text is a product code when it reads as one, and a barcode as
    // typed in any case.
    QString where = QStringLiteral("P.BARCODE = ?");
    QVariantList binds{codeOrBarcode};
    bool isCode = false;
    const qlonglong code = codeOrBarcode.trimmed().toLongLong(&isCode);
    if (isCode && code > 10 && code <= std::numeric_limits<int>::max()) {
        where = QStringLiteral("(P.PRODUCTCODE = ? OR P.BARCODE = ?)");
        binds.prepend(int(code));
    }
    const auto row = db.firstRow(
        db.dialect().limit(QStringLiteral("SELECT P.PRODUCTCODE, P.PRODUCTNAME, P.STRENGTH, P.FORMCODE, S.PACKSIZE FROM STOCKMAST S "
                                          "INNER JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE WHERE %1 AND P.PRODUCTCODE > 10 "
                                          "ORDER BY P.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID")
                               .arg(where),
                           1),
        binds);
    if (!row) return std::nullopt;
    return CaptureProduct{row->value(0).toInt(), row->value(1).toString(), row->value(2).toString(), row->value(3).toString(),
                          quantityOr0(row->value(4))};
}

Quantity countedUnits(const CaptureLine& line, bool wholePacksOnly)
{
    if (wholePacksOnly) return line.fullPacks;
    return line.fullPacks * line.packSize + line.loose;
}

QList<UnsavedLine> saveCaptureBatch(DbConnection& db, const CaptureBatch& b)
{
    Transaction tx(db);
    // Each line's count lines (one per bin that took its stock line in; a
    // line product maintenance added while the count runs has no bin), read
    // for the whole batch in one statement off the count index.
    QList<QList<QVariant>> candidates(b.lines.size());
    QSet<int> binsAsked;
    if (!b.lines.isEmpty()) {
        QList<int> codes;
        for (const CaptureLine& l : b.lines)
            if (!codes.contains(l.productCode)) codes << l.productCode;
        QVariantList binds{b.stocktakeId};
        binds += asValues(codes);
        binds << b.warehouse;
        QSqlQuery q = db.exec(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, LOCATIONID FROM STOCKTAKES WHERE STOCKTAKEID = ? "
                                             "AND PRODUCTCODE IN (%1) AND WAREHOUSEID = ?")
                                  .arg(placeholders(codes.size())),
                              binds);
        while (q.next()) {
            const int code = q.value(0).toInt();
            const Quantity pack = quantityOr0(q.value(1));
            for (qsizetype i = 0; i < b.lines.size(); ++i) {
                if (b.lines[i].productCode != code || b.lines[i].packSize != pack) continue;
                candidates[i] << q.value(2);
                if (!q.value(2).isNull()) binsAsked.insert(q.value(2).toInt());
            }
        }
    }
    for (QList<QVariant>& found : candidates)
        std::sort(found.begin(), found.end(), [](const QVariant& x, const QVariant& y) {
            if (x.isNull() || y.isNull()) return !x.isNull() && y.isNull();
            return x.toInt() < y.toInt();
        });
    // The open bins among them, held in bin order until the batch commits
    // (shared: captures of one bin go on side by side): a close of one of
    // them waits for this batch (and counts it), or ran first and leaves its
    // lines unsaved here.
    QSet<int> open;
    if (!binsAsked.isEmpty()) {
        QList<int> ids = binsAsked.values();
        std::sort(ids.begin(), ids.end());
        QVariantList binds{b.stocktakeId, b.warehouse};
        binds += asValues(ids);
        QSqlQuery q = db.exec(db.dialect().selectForShare(QStringLiteral("LOCATIONID"), QStringLiteral("STOCKTAKELOGS"),
                                                           QStringLiteral("STOCKTAKEID = ? AND WAREHOUSEID = ? AND CLOSEDBY = 0 "
                                                                          "AND LOCATIONID IN (%1) ORDER BY LOCATIONID")
                                                               .arg(placeholders(ids.size()))),
                              binds);
        while (q.next()) open.insert(q.value(0).toInt());
    }

    // Counts of one line summed, the lines written in key order.
    struct Key {
        int productCode;
        Quantity packSize;
        std::optional<int> bin;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, Quantity> counts;
    QList<UnsavedLine> unsaved;
    for (qsizetype i = 0; i < b.lines.size(); ++i) {
        const CaptureLine& l = b.lines[i];
        std::optional<std::optional<int>> target;
        for (const QVariant& bin : candidates[i])
            if (!bin.isNull() && open.contains(bin.toInt())) {
                target = bin.toInt();
                break;
            }
        if (!target)
            for (const QVariant& bin : candidates[i])
                if (bin.isNull()) {
                    target = std::optional<int>();
                    break;
                }
        if (!l.counted) {
            unsaved.append({l, NotSaved::NotCounted});
            continue;
        }
        // A count beyond the limit (a scan in a count box) is no count.
        const std::optional<Quantity> units = workedOutWithin(Figure::Quantity, [&] { return countedUnits(l, b.wholePacksOnly); });
        if (!units) {
            unsaved.append({l, NotSaved::BeyondLimit});
            continue;
        }
        if (!target) {
            unsaved.append({l, candidates[i].isEmpty() ? NotSaved::NoCountLine : NotSaved::BinClosed});
            continue;
        }
        counts[Key{l.productCode, l.packSize, *target}] += *units;
    }
    for (const auto& [key, units] : counts) {
        QVariantList binds{units.toVariant(), b.userId, b.when, key.productCode, key.packSize.toVariant(), b.stocktakeId, b.warehouse};
        QString sql = QStringLiteral("UPDATE STOCKTAKES SET ACTUALQTY = ")
                      + db.dialect().addedToColumn(QStringLiteral("ACTUALQTY"))
                      + QStringLiteral(", USERID = ?, TIMETRANS = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND STOCKTAKEID = ? "
                                       "AND WAREHOUSEID = ? AND ");
        if (key.bin) {
            sql += QStringLiteral("LOCATIONID = ?");
            binds << *key.bin;
        } else {
            sql += QStringLiteral("LOCATIONID IS NULL");
        }
        db.execute(sql, binds);
    }
    tx.commit();
    return unsaved;
}

namespace {

QString notSavedText(NotSaved reason)
{
    switch (reason) {
    case NotSaved::NoCountLine: return QStringLiteral("no line of it in this stocktake's warehouse");
    case NotSaved::BinClosed: return QStringLiteral("its bin has been closed");
    case NotSaved::BeyondLimit: return beyondLimitText(QStringLiteral("its count"), Figure::Quantity);
    case NotSaved::NotCounted: return QStringLiteral("nothing was counted (type 0 for none)");
    }
    return {};
}

}  // namespace

QString unsavedLinesText(const QList<UnsavedLine>& unsaved)
{
    QStringList lines{QStringLiteral("These lines were not saved:")};
    for (const UnsavedLine& u : unsaved)
        lines << QStringLiteral("%1 %2 (pack size %3): %4")
                     .arg(QString::number(u.line.productCode), u.line.name, u.line.packSize.toString(), notSavedText(u.reason));
    return lines.join(QLatin1Char('\n'));
}

// ---- Close -------------------------------------------------------------

namespace {

// One count line of a bin being closed, as the close posts it.
struct ClosingLine {
    catalogue::StockLineKey key;
    Quantity prior;
    Quantity counted;
    Money costInForex, costPrice, sellingPrice, priceB4Tax;
};

// The close, once; closeStocktake runs it again when the server gives it up.
// Its locks follow the order every stock document keeps (documentwrite.h):
// the settings row and the bins' log rows, which no till takes, then the
// bins' stock lines, and the counters last.
Closed closeOnce(DbConnection& db, const Closing& c, const std::function<void(int)>& progress)
{
    Closed out;
    Transaction tx(db);
    if (!SettingsRow::setupExists(db)) {
        out.outcome = CloseOutcome::NoSetupRow;
        return out;
    }
    // Closes queue on the settings row: each reads the stocktake, the bins
    // still open and the documents of the ones before it.
    reference::holdSetupRow(db);
    const int s = SettingsRow::setup(db, {QStringLiteral("CURRENTSTOCKTAKEID")}).integer(QStringLiteral("CURRENTSTOCKTAKEID"));
    out.stocktakeId = s;
    const std::optional<CountTypes> types = countTypes(db, QStringLiteral("StocktakeReceiving"), QStringLiteral("StocktakeReturns"));
    if (!types) {
        out.outcome = CloseOutcome::TranTypeMissing;
        return out;
    }

    // The chosen bins still open in this stocktake, locked: a capture into
    // them waits for the close, and a close that ran first leaves none.
    QList<int> bins;
    if (!c.bins.isEmpty()) {
        QVariantList binds{s, c.warehouse};
        binds += asValues(c.bins);
        QSet<int> locked;
        QSqlQuery q = db.exec(db.dialect().selectForUpdate(QStringLiteral("LOCATIONID"), QStringLiteral("STOCKTAKELOGS"),
                                                           QStringLiteral("STOCKTAKEID = ? AND WAREHOUSEID = ? AND CLOSEDBY = 0 "
                                                                          "AND LOCATIONID IN (%1) ORDER BY LOCATIONID")
                                                               .arg(placeholders(c.bins.size()))),
                              binds);
        while (q.next()) locked.insert(q.value(0).toInt());
        for (int bin : c.bins)
            if (locked.remove(bin)) bins.append(bin);
    }

    // The documents the stocktake's variances call for, over all its bins.
    const auto range = db.firstRow(QStringLiteral("SELECT MIN(COALESCE(ACTUALQTY, 0) - COALESCE(PRIORQTY, 0)), "
                                                  "MAX(COALESCE(ACTUALQTY, 0) - COALESCE(PRIORQTY, 0)) FROM STOCKTAKES "
                                                  "WHERE STOCKTAKEID = ? AND COALESCE(ACTUALQTY, 0) <> COALESCE(PRIORQTY, 0)"),
                                   {s});
    bool losses = range && !range->value(0).isNull() && Quantity::fromVariant(range->value(0)) < Quantity();
    bool gains = range && !range->value(1).isNull() && Quantity::fromVariant(range->value(1)) > Quantity();

    const QString inBins = placeholders(bins.size());
    QVariantList binBinds{s, c.warehouse};
    binBinds += asValues(bins);
    // What the close moves and records, line by line in bin and product
    // order: each stock line goes to its count, and the document line is the
    // difference from what the line holds now, so a sale or receipt made
    // since the preparation is neither undone nor moved again unrecorded. A
    // count line whose stock line is gone moves nothing and records its
    // count against the preparation's snapshot.
    std::vector<catalogue::StockMovement> moves;
    QList<CountVariance> variances;
    if (!bins.isEmpty()) {
        // The stock on hand of the bins' lines, read under the lines' locks
        // (taken in key order, as every stock movement takes them): a sale
        // of one of them commits before, and is counted in the quantity the
        // move starts from, or waits for the close and moves from the count.
        std::map<catalogue::StockLineKey, Quantity> onHand;
        {
            QSqlQuery q = db.exec(
                db.dialect().selectForUpdate(
                    QStringLiteral("S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID, S.QUANTITY"), QStringLiteral("STOCKMAST S"),
                    // The bins' products first, so the stock lines are
                    // found by their key rather than every line tested.
                    QStringLiteral("S.PRODUCTCODE IN (SELECT K.PRODUCTCODE FROM STOCKTAKES K WHERE K.STOCKTAKEID = ? AND K.WAREHOUSEID = ? "
                                   "AND K.LOCATIONID IN (%1)) AND EXISTS (SELECT 1 FROM STOCKTAKES K WHERE K.STOCKTAKEID = ? "
                                   "AND K.WAREHOUSEID = ? AND K.LOCATIONID IN (%1) AND K.PRODUCTCODE = S.PRODUCTCODE "
                                   "AND K.PACKSIZE = S.PACKSIZE AND K.WAREHOUSEID = S.WAREHOUSEID) "
                                   "ORDER BY S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID")
                        .arg(inBins)),
                binBinds + binBinds);
            while (q.next())
                onHand[{q.value(0).toInt(), Quantity::fromVariant(q.value(1)), q.value(2).toInt()}] = quantityOr0(q.value(3));
        }

        QList<ClosingLine> lines;
        std::map<catalogue::StockLineKey, qsizetype> last;  // a stock line counted twice goes to its later count
        for (qsizetype b = 0; b < bins.size(); ++b) {
            QSqlQuery q = db.exec(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, PRIORQTY, ACTUALQTY, COSTINFOREX, COSTPRICE, "
                                                 "SELLINGPRICE, PRICEB4TAX FROM STOCKTAKES WHERE STOCKTAKEID = ? AND WAREHOUSEID = ? "
                                                 "AND LOCATIONID = ? ORDER BY PRODUCTCODE, PACKSIZE"),
                                  {s, c.warehouse, bins[b]});
            while (q.next()) {
                ClosingLine l{{q.value(0).toInt(), quantityOr0(q.value(1)), q.value(2).toInt()},
                              quantityOr0(q.value(3)),
                              quantityOr0(q.value(4)),
                              moneyOr0(q.value(5)),
                              moneyOr0(q.value(6)),
                              moneyOr0(q.value(7)),
                              moneyOr0(q.value(8))};
                last[l.key] = lines.size();
                lines.append(l);
            }
            if (progress) progress(int(100 * (b + 1) / bins.size()));
        }
        const QDate today = c.now.date();
        const QTime time = c.now.time();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const ClosingLine& l = lines[i];
            const auto held = onHand.find(l.key);
            Quantity variance = l.counted - l.prior;
            if (held != onHand.end()) {
                if (last[l.key] != i) continue;
                variance = l.counted - held->second;
                catalogue::StockMovement m;
                m.line = l.key;
                m.units = variance;
                m.kind = catalogue::MovementKind::StockTake;
                m.documentNo = s;
                m.ifMissing = catalogue::MissingLine::MoveNone;
                m.stamp = catalogue::StockStamp{c.userId, today, time};
                moves.push_back(m);
            }
            if (variance.isZero()) continue;
            (variance < Quantity() ? losses : gains) = true;
            variances.append({l.key, variance, l.costInForex, l.costPrice, l.sellingPrice, l.priceB4Tax});
        }
    }

    // The numbers last. The first close of the stocktake begins its
    // documents; a later one continues those its bins closed before, and
    // begins one they did not.
    CountDocument returns, receipt;
    if (losses || gains) {
        const auto kept = db.firstRow(QStringLiteral("SELECT COUNT(*), MAX(COALESCE(RETURNSTRANSNO, 0)), MAX(COALESCE(RECEIPTTRANSNO, 0)) "
                                                     "FROM STOCKTAKELOGS WHERE STOCKTAKEID = ? AND CLOSEDBY <> 0"),
                                      {s});
        const bool later = kept && kept->value(0).toInt() > 0;
        const qint64 keptReturns = later ? kept->value(1).toLongLong() : 0;
        const qint64 keptReceipt = later ? kept->value(2).toLongLong() : 0;
        // The return document takes the lower number when both are new.
        if (losses) returns = keptReturns != 0 ? continuedCountDocument(db, keptReturns, c.branchNo) : newCountDocument(db);
        if (gains) receipt = keptReceipt != 0 ? continuedCountDocument(db, keptReceipt, c.branchNo) : newCountDocument(db);
        reference::markAfterStocktake(db);
    }

    if (!bins.isEmpty()) {
        const Rate baseRate = defaultTenderRate(db);
        const CountStamp stamp{c.branchNo, c.userId, c.now.date(), c.now.time()};
        QList<pos::DocumentRow> rows;
        for (const CountVariance& v : variances) {
            const bool loss = v.variance < Quantity();
            CountDocument& doc = loss ? returns : receipt;
            takeDocNo(db, doc, loss);
            pos::DocumentRow r = varianceRow(v, doc, doc.nextLine++, *types, stamp);
            r.tenderType = types->returns;
            r.baseCurrencyRate = baseRate;
            // Posted when written: the exit confirmation never lists it.
            r.confirmedBy = c.userId;
            r.disconfirmedBy = 0;
            rows.append(r);
            ++(loss ? out.returnLines : out.receiptLines);
        }
        catalogue::postStock(db, moves);
        pos::writeDocumentRows(db, rows);

        QVariantList close{c.userId, c.now, returns.transNo, receipt.transNo};
        close += binBinds;
        db.execute(QStringLiteral("UPDATE STOCKTAKELOGS SET CLOSEDBY = ?, CLOSEDON = ?, RETURNSTRANSNO = ?, RECEIPTTRANSNO = ? "
                                  "WHERE STOCKTAKEID = ? AND WAREHOUSEID = ? AND LOCATIONID IN (%1) AND CLOSEDBY = 0")
                       .arg(inBins),
                   close);
    }
    out.posted = bins;
    out.returnsTransNo = returns.transNo;
    out.receiptTransNo = receipt.transNo;
    out.returnsDocNo = returns.docNo;
    out.receiptDocNo = receipt.docNo;

    if (c.endsStocktake) {
        reference::endStocktake(db);
        // The stocktake's bins of other warehouses go off without posting.
        db.execute(QStringLiteral("UPDATE STOCKTAKELOGS SET CLOSEDBY = ?, CLOSEDON = ? WHERE STOCKTAKEID = ? AND CLOSEDBY = 0"),
                   {c.userId, c.now, s});
        out.outcome = CloseOutcome::StocktakeEnded;
    } else {
        out.outcome = CloseOutcome::BinsClosed;
    }
    tx.commit();
    return out;
}

}  // namespace

Closed closeStocktake(DbConnection& db, const Closing& c, const std::function<void(int)>& progress)
{
    return writeDocument(db, [&] { return closeOnce(db, c, progress); });
}

}  // namespace qm::stock
