/*
 * Carries the stock side of posting a receipt: it keeps an in-memory copy of the received
 * products' stock lines, lets the receipt change that copy line by line, and writes the outcome in
 * one go at the end. lock() has to come first, since it empties and refills the map the other
 * methods work on. writeLines() then hands each receipt line to the caller's `take`, which can
 * change the copy through find(), create(), average() and receive(). The flags set on the way
 * (received, costSet, pricesSet, forexSet) decide which stock lines are moved and which columns
 * are written.
 */
#include "stock/receivedstock.h"

#include "catalogue/lookups.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "stock/stocktables.h"

#include <QSqlQuery>
#include <algorithm>

namespace qm::stock {

namespace {

// A price per pack of `fromPack` units as the price of a pack of `toPack`
// units, times `times` and divided by `by`, rounded once to two decimals.
Money repackedAt(const BaseValue& v, Quantity fromPack, Quantity toPack)
{
    // With both rates at 1 this is a plain change of pack size. Otherwise the rates and the pack
    // sizes go into a single quotient, so the price is rounded once and not after each step: 12.00
    // per pack of 12, times 1.5, by 1, for a pack of 6 is 12.00 × 1.5 × 6 ÷ 12 = 9.00. The scales
    // of the two rates cancel, as do those of the two pack sizes, which leaves the amount's own
    // units. A zero `by` or `fromPack` throws.
    if (v.times == Rate(1) && v.by == Rate(1)) return repacked(v.amount, fromPack, toPack);
    return roundedQuotient(__int128(v.amount.units()) * v.times.units() * toPack.units(), __int128(v.by.units()) * fromPack.units(), 2,
                           Rounding::HalfEven);
}

}  // namespace

SettingsRow loadReceivingSwitches(DbConnection& db, ReceivingSwitches& s, Money& roundOffFactor, const QString& module,
                                  const QStringList& moreSetup)
{
    const SettingsRow setup = SettingsRow::setup(
        db, QStringList{QStringLiteral("PRINTGRNS"), QStringLiteral("ROUNDOFFPRICE"), QStringLiteral("USEFOREXFACTOR"),
                        QStringLiteral("ADOPTNEWPRICEWHENRECEIVING"), QStringLiteral("PRINTRATEDVALUES"), QStringLiteral("AUTHORIZEDBYTWO"),
                        QStringLiteral("ENFORCERECEIVINGSECURITY")} +
                moreSetup);
    // Without a SETUP row the switches keep the values the caller's `s` came in with.
    if (setup.exists()) {
        s.printGrns = setup.yesNo(QStringLiteral("PRINTGRNS"));
        s.roundOffPrice = setup.yesNo(QStringLiteral("ROUNDOFFPRICE"));
        s.useForexFactor = setup.yesNo(QStringLiteral("USEFOREXFACTOR"));
        s.adoptNewPrices = setup.yesNo(QStringLiteral("ADOPTNEWPRICEWHENRECEIVING"));
        s.printRatedValues = setup.yesNo(QStringLiteral("PRINTRATEDVALUES"));
        s.authorisedByTwo = setup.yesNo(QStringLiteral("AUTHORIZEDBYTWO"));
        s.enforceReceivingSecurity = setup.yesNo(QStringLiteral("ENFORCERECEIVINGSECURITY"));
    }
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("ROUNDOFFACTOR"), QStringLiteral("EXCHANGERATE")});
    if (controls.exists()) {
        // A null column leaves the caller's factor alone, so a default set before the call
        // survives.
        if (!controls.isNull(QStringLiteral("ROUNDOFFACTOR"))) roundOffFactor = controls.money(QStringLiteral("ROUNDOFFACTOR"));
        if (!controls.isNull(QStringLiteral("EXCHANGERATE"))) s.exchangeRate = controls.rate(QStringLiteral("EXCHANGERATE"));
    }
    // This must follow both reads: the switch comes from SETUP and the rate from CONTROLS, and a
    // rate on file must not count while the forex factor is off.
    if (!s.useForexFactor) s.exchangeRate = Rate(1);
    s.tranType = firstTypeOf(db, ModuleMatch::Like, module);
    return setup;
}

DocumentRowHead ReceiptDocument::rowHead() const
{
    // The values are matched to the head's fields by position, so their order here must follow the
    // order in which DocumentRowHead declares them. Date and time come from the one moment `at`.
    return {branchNo, tranType, userId, tillNo, authorisedBy, authoriserTwo, baseCurrencyRate, at.date(), at.time()};
}

void ReceivedDocument::take(const StockDocumentPosted& posted)
{
    transNo = posted.numbers.transNo;
    purchaseNo = posted.numbers.docNo;
    total = posted.amounts.total;
    vat = posted.amounts.journal.vat;
    journalId = posted.journalId;
}

QList<int> receivedProducts(const QList<ReceiptLine>& lines)
{
    QList<int> products;
    for (const ReceiptLine& l : lines) products.append(l.productCode);
    // std::unique drops only neighbouring duplicates, so the sort is needed for the result to be
    // right: 7, 3, 7 becomes 3, 7, 7 and then 3, 7. The sorted order is also the order in which
    // lock() takes its locks when given this list.
    std::sort(products.begin(), products.end());
    products.erase(std::unique(products.begin(), products.end()), products.end());
    return products;
}

void ReceivedStock::lock(DbConnection& db, const QList<int>& products, bool lockProducts)
{
    m_lines.clear();
    const QString productSql =
        db.dialect().selectForUpdate(QStringLiteral("PRODUCTCODE"), QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE = ?"));
    const QString lineSql = db.dialect().selectForUpdate(
        QStringLiteral("PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, COSTINFOREX, SUPPLIERCOST"),
        QStringLiteral("STOCKMAST"), QStringLiteral("PRODUCTCODE = ? ORDER BY PACKSIZE, WAREHOUSEID"));
    for (const int product : products) {
        if (lockProducts) {
            // A second receipt of the same product waits here, and then
            // sees a line the first one made.
            QSqlQuery& p = db.execPrepared(productSql, {product});
            // The product row is read for its lock alone; nothing in it is used.
            while (p.next()) {
            }
            p.finish();
        }
        QSqlQuery& q = db.execPrepared(lineSql, {product});
        while (q.next()) {
            const catalogue::StockLineKey key{product, Quantity::fromVariant(q.value(0)), q.value(1).toInt()};
            if (m_lines.contains(key)) continue;  // a line held twice: its first row counts
            ReceivedStockLine s;
            // A stock line with a null quantity counts as holding zero units.
            s.qty = q.value(2).isNull() ? Quantity() : Quantity::fromVariant(q.value(2));
            s.cost = storedMoney(q.value(3));
            s.selling = storedMoney(q.value(4));
            s.priceB4Tax = storedMoney(q.value(5));
            s.costInForex = storedMoney(q.value(6));
            s.supplierCost = storedMoney(q.value(7));
            m_lines.emplace(key, s);
        }
        q.finish();
    }
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("FOREXRATEDDEPTEXCHANGERATE")});
    m_forexRate = controls.exists() && !controls.isNull(QStringLiteral("FOREXRATEDDEPTEXCHANGERATE"))
                      ? controls.rate(QStringLiteral("FOREXRATEDDEPTEXCHANGERATE"))
                      : Rate();
    m_forexRated.clear();
    // A rate of 1 or less leaves the set empty, so forexRated() is then false for every product,
    // even one in a department marked as forex rated.
    if (m_forexRate > Rate(1)) {
        const QString sql = QStringLiteral("SELECT 1 FROM PRODUCTS WHERE PRODUCTCODE = ? AND DEPTID IN "
                                           "(SELECT DEPTID FROM DEPARTMENTS WHERE ITEMSFOREXRATED = 1)");
        for (const int product : products)
            if (db.firstRowPrepared(sql, {product})) m_forexRated.insert(product);
    }
}

ReceivedStockLine* ReceivedStock::find(const catalogue::StockLineKey& key)
{
    // The pointer stays good while create() adds other lines, because a std::map does not move its
    // entries; the next lock() clears the map and ends it.
    const auto it = m_lines.find(key);
    return it == m_lines.end() ? nullptr : &it->second;
}

ReceivedStockLine& ReceivedStock::create(const catalogue::StockLineKey& key, ReceivedStockLine line)
{
    line.created = true;
    // An entry already held under the key is replaced whole, its units received so far included,
    // so this suits a key for which find() gave nothing.
    return m_lines.insert_or_assign(key, std::move(line)).first->second;
}

void ReceivedStock::average(ReceivedStockLine& line, Quantity units, Money cost, Quantity packSize)
{
    Quantity held = line.qty;
    // The cost is worked out before the units are raised: the old cost has to be weighed by the
    // units held before this receipt.
    line.cost = CalcAverageCost(held, line.cost, units, cost, packSize);
    line.qty += units;
}

void ReceivedStock::receive(ReceivedStockLine& line, const ReceiptLine& received)
{
    line.received = true;
    line.costSet = true;
    // Units add up while the batch number is overwritten: two receipt lines of 12 and 24 units on
    // the same stock line leave 36 here, which writeLines() posts as one movement, with the later
    // line's batch. The quantity held is not touched; average() raises that.
    line.unitsIn += received.units;
    line.batchNo = received.batchNo;
}

void ReceivedStock::recordPrice(DbConnection& db, int product, Quantity packSize, Money oldCost, Money newCost, Money oldSelling,
                                Money newSelling) const
{
    PriceChange h;
    h.productCode = product;
    h.packSize = packSize;
    h.oldCost = oldCost;
    h.newCost = newCost;
    h.oldSelling = oldSelling.toVariant();
    h.newSelling = newSelling;
    h.userId = m_userId;
    h.when = m_when;
    recordPriceChange(db, h);
}

void ReceivedStock::repriceOtherWarehouses(DbConnection& db, const catalogue::StockLineKey& key, const ReceivedStockLine& line,
                                           const BaseValue& cost, const BaseValue& priceB4Tax, const BaseValue& selling)
{
    const Quantity P = key.packSize;
    for (auto& [otherKey, other] : m_lines) {
        if (otherKey.productCode != key.productCode || otherKey.warehouse == key.warehouse) continue;
        // The history row is in the received line's pack size, and its old prices are those `line`
        // holds at the time of the call. Going from P to P keeps the pack size but still applies
        // the currency rates and the rounding to two decimals.
        recordPrice(db, key.productCode, P, line.cost, repackedAt(cost, P, P), line.selling, repackedAt(selling, P, P));
        // Each price is scaled to the other line's own pack: with both rates at 1, 24.00 per pack
        // of 12 becomes 12.00 for a pack of 6.
        other.cost = repackedAt(cost, P, otherKey.packSize);
        other.priceB4Tax = repackedAt(priceB4Tax, P, otherKey.packSize);
        other.selling = repackedAt(selling, P, otherKey.packSize);
        // These flags are what make writeLines() write the new prices, although the line received
        // no units and gets no movement.
        other.costSet = other.pricesSet = true;
    }
}

void ReceivedStock::writeLines(DbConnection& db, const ReceiptDocument& doc, catalogue::MovementKind kind,
                               const StockDocumentNumbers& numbers,
                               const std::function<ReceivedRowValues(const ReceiptLine&, const catalogue::StockLineKey&)>& take,
                               const std::function<void(const ReceiptLine&, pos::DocumentRow&)>& finish)
{
    const DocumentRowHead head = doc.rowHead();
    QList<pos::DocumentRow> rows;
    rows.reserve(doc.lines.size());
    for (const ReceiptLine& l : doc.lines) {
        const catalogue::StockLineKey key{l.productCode, l.packSize, l.warehouse};
        // Lines are taken in document order, so a second line on the same stock line starts from
        // what the first one left in the map.
        const ReceivedRowValues v = take(l, key);
        pos::DocumentRow r = stockDocumentRow(numbers, int(rows.size() + 1), head, key, l.units, l.taxCode);
        doc.invoice.onRow(r);
        r.batchNo = l.batchNo;
        if (l.expiry.isValid()) r.batchExpiry = l.expiry;
        r.qtyLeft = v.after;
        r.originalQty = v.before;
        r.costInForex = doc.useForexFactor ? l.cost : Money();
        r.costPrice = v.cost;
        r.priceB4Tax = v.priceB4Tax;
        r.sellingPrice = v.selling;
        r.forexExchangeRate = doc.exchangeRate;
        r.lineTotal = v.lineTotal;
        r.accPayment = Money();
        // `finish` runs after the common columns are filled, so it can replace any of them.
        finish(l, r);
        rows.append(r);
    }
    pos::writeDocumentRows(db, rows);

    const catalogue::StockStamp lineStamp{m_userId, m_when.date(), m_when.time()};
    QList<catalogue::StockMovement> moves;
    for (const auto& [key, st] : m_lines) {
        // One movement goes out per received stock line, however many receipt lines fed it; lines
        // that were only repriced move no units.
        if (!st.received) continue;
        catalogue::StockMovement m;
        m.line = key;
        m.units = st.unitsIn;
        m.kind = kind;
        m.documentNo = numbers.transNo;
        m.ifMissing = catalogue::MissingLine::Create;
        m.created = {st.supplierCost, st.costInForex, st.cost, st.priceB4Tax, st.selling, st.batchNo.value_or(QString()),
                     st.expiry.value_or(QDate())};
        m.stamp = lineStamp;
        moves.append(m);
    }
    // The movements go before the prices because they make the missing stock lines, which the loop
    // below then sets prices on.
    catalogue::postStock(db, moves);
    for (const auto& [key, st] : m_lines) {
        // Lines that were locked but never touched are not written.
        if (!st.costSet && !st.pricesSet && !st.forexSet && !st.received) continue;
        catalogue::StockLinePrices p;
        if (st.costSet) p.costPrice = st.cost;
        if (st.pricesSet) {
            p.priceB4Tax = st.priceB4Tax;
            p.sellingPrice = st.selling;
        }
        if (st.forexSet) {
            p.costInForex = st.costInForex;
            p.supplierCost = st.supplierCost;
        }
        if (st.received) {
            p.batchNo = st.batchNo;
            // No expiry set leaves the column out of the update, whereas a null date that was set
            // is passed on and empties it.
            if (st.expiry) p.batchExpiry = *st.expiry;
        }
        // Only a line that received goods gets the user and time stamp; one repriced in another
        // warehouse goes without.
        catalogue::setStockLinePrices(db, key, p, QVariant(),
                                      st.received ? std::optional<catalogue::StockStamp>(lineStamp) : std::nullopt);
    }
}

}  // namespace qm::stock
