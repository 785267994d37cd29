#include "stock/goodsreceived.h"

#include "catalogue/lookups.h"
#include "catalogue/usualsupplier.h"
#include "core/dbconnection.h"
#include "core/settingsrow.h"
#include "stock/autosavedreceipts.h"
#include "stock/stocktables.h"
#include "suppliers/creditorbalances.h"
#include "transactions/documentrows.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace qm::stock {

namespace {

const QString kGrnReference = QStringLiteral("PURCH/RECP-");
const QString kGrnDetails = QStringLiteral("Purchase Receipt");

struct GrnRefused {
    ReceiptRefusal refusal;
};

Money storedMoney(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

// A stock line of the note's products as the posting sees it: as read
// (locked), then as each line of the note leaves it.
struct LineState {
    Quantity qty;
    Money cost;
    Money selling;
    Money priceB4Tax;
    Money costInForex;
    Money supplierCost;
    bool created = false;
    bool received = false;
    bool costSet = false;     // COSTPRICE
    bool pricesSet = false;   // PRICEB4TAX, SELLINGPRICE
    bool forexSet = false;    // COSTINFOREX, SUPPLIERCOST
    std::optional<QString> batchNo;
    std::optional<QDate> expiry;
    Quantity unitsIn;         // received on this note
};

using GrnLines = std::map<catalogue::StockLineKey, LineState>;

// Every stock line of the note's products, locked, product by product and
// within one in pack size and warehouse order: the stock lines' key order
// that every document takes its locks in.
GrnLines lockProductLines(DbConnection& db, const QList<int>& products)
{
    GrnLines lines;
    const QString sql = db.dialect().selectForUpdate(
        QStringLiteral("PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, COSTINFOREX, SUPPLIERCOST"),
        QStringLiteral("STOCKMAST"), QStringLiteral("PRODUCTCODE = ? ORDER BY PACKSIZE, WAREHOUSEID"));
    for (const int product : products) {
        QSqlQuery& q = db.execPrepared(sql, {product});
        while (q.next()) {
            const catalogue::StockLineKey key{product, Quantity::fromVariant(q.value(0)), q.value(1).toInt()};
            if (lines.contains(key)) continue;  // a line held twice: its first row counts
            LineState s;
            s.qty = q.value(2).isNull() ? Quantity() : Quantity::fromVariant(q.value(2));
            s.cost = storedMoney(q.value(3));
            s.selling = storedMoney(q.value(4));
            s.priceB4Tax = storedMoney(q.value(5));
            s.costInForex = storedMoney(q.value(6));
            s.supplierCost = storedMoney(q.value(7));
            lines.emplace(key, s);
        }
        q.finish();
    }
    return lines;
}

QSet<int> forexRatedProducts(DbConnection& db, const QList<int>& products)
{
    QSet<int> rated;
    const QString sql = QStringLiteral("SELECT 1 FROM PRODUCTS WHERE PRODUCTCODE = ? AND DEPTID IN "
                                       "(SELECT DEPTID FROM DEPARTMENTS WHERE ITEMSFOREXRATED = 1)");
    for (const int product : products)
        if (db.firstRowPrepared(sql, {product})) rated.insert(product);
    return rated;
}

// S × E above the stored selling price, compared exactly.
bool productAbove(Money selling, Rate e, Money stored)
{
    return __int128(selling.units()) * e.units() > __int128(stored.units()) * Rate::factor;
}

}  // namespace

ReceivingSettings loadReceivingSettings(DbConnection& db)
{
    ReceivingSettings s;
    const SettingsRow setup =
        SettingsRow::setup(db, {QStringLiteral("PRINTGRNS"), QStringLiteral("ROUNDOFFPRICE"), QStringLiteral("USEFOREXFACTOR"),
                                QStringLiteral("ADOPTNEWPRICEWHENRECEIVING"), QStringLiteral("RECEIVEINSUPPLIERCURRENCY"),
                                QStringLiteral("PRINTRATEDVALUES"), QStringLiteral("COSTWITHOUTVAT"), QStringLiteral("AUTHORIZEDBYTWO"),
                                QStringLiteral("ENFORCERECEIVINGSECURITY")});
    if (setup.exists()) {
        s.printGrns = setup.yesNo(QStringLiteral("PRINTGRNS"));
        s.roundOffPrice = setup.yesNo(QStringLiteral("ROUNDOFFPRICE"));
        s.useForexFactor = setup.yesNo(QStringLiteral("USEFOREXFACTOR"));
        s.adoptNewPrices = setup.yesNo(QStringLiteral("ADOPTNEWPRICEWHENRECEIVING"));
        s.receiveInSupplierCurrency = setup.yesNo(QStringLiteral("RECEIVEINSUPPLIERCURRENCY"));
        s.printRatedValues = setup.yesNo(QStringLiteral("PRINTRATEDVALUES"));
        s.vatInclusive = !setup.yesNo(QStringLiteral("COSTWITHOUTVAT"));
        s.authorisedByTwo = setup.yesNo(QStringLiteral("AUTHORIZEDBYTWO"));
        s.enforceReceivingSecurity = setup.yesNo(QStringLiteral("ENFORCERECEIVINGSECURITY"));
    }
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("ROUNDOFFACTOR"), QStringLiteral("EXCHANGERATE")});
    if (controls.exists()) {
        if (!controls.isNull(QStringLiteral("ROUNDOFFACTOR"))) s.roundOffFactor = controls.money(QStringLiteral("ROUNDOFFACTOR"));
        if (!controls.isNull(QStringLiteral("EXCHANGERATE"))) s.exchangeRate = controls.rate(QStringLiteral("EXCHANGERATE"));
    }
    if (!s.useForexFactor) s.exchangeRate = Rate(1);
    const QVariant type = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE LIKE ? ORDER BY TRANTYPE"), 1), {QStringLiteral("Receiving")});
    s.tranType = type.isValid() && !type.isNull() ? type.toInt() : 0;
    if (s.receiveInSupplierCurrency) {
        const QVariant tender = db.scalar(
            db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0 ORDER BY TENDERTYPE, TRANTYPE"), 1));
        if (tender.isValid() && !tender.isNull()) s.currencyId = tender.toInt();
    } else {
        s.currencyId = 8;
    }
    return s;
}

QList<Warehouse> warehouses(DbConnection& db)
{
    QList<Warehouse> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT WAREHOUSEID, WAREHOUSENAME FROM WAREHOUSES ORDER BY WAREHOUSENAME, WAREHOUSEID"));
    while (q.next()) out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

std::optional<ReceivingSupplier> receivingSupplier(DbConnection& db, int code)
{
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?"),
                                         {code});
    if (!row) return std::nullopt;
    return ReceivingSupplier{row->value(0).toInt(), row->value(1).toString(), row->value(2).isNull() ? 0 : row->value(2).toInt()};
}

std::optional<ReceiptProduct> lookUpReceiptProduct(DbConnection& db, const QString& codeOrBarcode, std::optional<Quantity> packSize)
{
    if (codeOrBarcode.trimmed().isEmpty()) return std::nullopt;
    const auto number = numberOf(codeOrBarcode);
    const bool whole = number && number->units() % Money::factor == 0 && number->units() / Money::factor <= INT32_MAX &&
                       number->units() / Money::factor >= INT32_MIN;
    QString sql = QStringLiteral(
        "SELECT P.PRODUCTCODE, P.PRODUCTNAME, P.TAXCODE, P.MARKUP, P.SUPPLIERCODE, S.SUPPLIERNAME, M.PACKSIZE, M.SUPPLIERCOST, "
        "M.COSTINFOREX, M.PRICEB4TAX, M.SELLINGPRICE "
        "FROM PRODUCTS P INNER JOIN STOCKMAST M ON P.PRODUCTCODE = M.PRODUCTCODE "
        "INNER JOIN SUPPLIERS S ON P.SUPPLIERCODE = S.SUPPLIERCODE "
        "WHERE (P.PRODUCTCODE = ? OR P.BARCODE = ?) AND P.PRODUCTCODE >= 10 AND P.DISCONTINUEDON IS NULL");
    QVariantList binds{whole ? int(number->units() / Money::factor) : -1, codeOrBarcode};
    if (packSize) {
        sql += QStringLiteral(" AND M.PACKSIZE = ?");
        binds << packSize->toVariant();
    }
    sql += QStringLiteral(" ORDER BY M.PACKSIZE, M.WAREHOUSEID");
    const auto row = db.firstRowPrepared(db.dialect().limit(sql, 1), binds);
    if (!row) return std::nullopt;
    ReceiptProduct p;
    p.productCode = row->value(0).toInt();
    p.name = row->value(1).toString();
    p.taxCode = row->value(2).toInt();
    if (!row->value(3).isNull()) p.markup = Money::fromVariant(row->value(3));
    p.supplierCode = row->value(4).toInt();
    p.supplierName = row->value(5).toString();
    p.packSize = Quantity::fromVariant(row->value(6));
    p.supplierCost = storedMoney(row->value(7));
    p.costInForex = storedMoney(row->value(8));
    p.priceB4Tax = storedMoney(row->value(9));
    p.selling = storedMoney(row->value(10));
    return p;
}

std::optional<Money> taxPercentOf(DbConnection& db, int taxCode)
{
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = ?"), {taxCode});
    if (!row) return std::nullopt;
    return storedMoney(row->value(0));
}

std::variant<GoodsReceived, ReceiptRefusal> postGoodsReceived(DbConnection& db, const GoodsReceivedNote& note,
                                                              const std::function<void(const GoodsReceived&)>& afterCommit)
{
    if (note.lines.isEmpty()) return ReceiptRefusal{QStringLiteral("No products captured")};
    if (note.rate <= Rate())
        return ReceiptRefusal{QStringLiteral("Please Enter Receiving Exchange Rate"), QStringLiteral("Receiving Error"), MsgIcon::Warning,
                              ReceiptField::ExchangeRate};

    QList<int> products;
    for (const ReceiptLine& l : note.lines) products.append(l.productCode);
    std::sort(products.begin(), products.end());
    products.erase(std::unique(products.begin(), products.end()), products.end());

    const QDate today = note.at.date();
    const QTime now = note.at.time();
    const Rate R = note.rate;
    const Rate E = note.exchangeRate;

    // Filled by the steps below; each attempt starts them afresh.
    ReceivingSupplier supplier;
    GrnLines lines;
    QSet<int> forexRated;
    Rate F;

    StockDocument doc;
    doc.tranType = note.tranType;
    doc.documentCounter = QStringLiteral("NEXTPURCHASENO");
    doc.refPrefix = kGrnReference;
    doc.details = kGrnDetails;
    doc.authorisedBy = note.userId;
    doc.branchNo = note.branchNo;
    doc.postingDate = today;

    doc.lock = [&](DbConnection& c) {
        const auto s = receivingSupplier(c, note.supplierCode);
        if (!s) throw GrnRefused{{QStringLiteral("Supplier not found"), QStringLiteral("Receiving Error"), MsgIcon::Information, ReceiptField::Supplier}};
        supplier = *s;
        // The auto-saved copies go with the note; lines whose copies another
        // workstation took are not posted a second time here.
        int stored = 0, removed = 0;
        for (const ReceiptLine& l : note.lines) stored += l.storedLineNo != 0 ? 1 : 0;
        for (const qint64 parked : note.parkedReceipts) removed += TempRemoveReceiptAllLines(c, parked, note.branchNo);
        if (removed < stored) throw GrnRefused{receiptTakenRefusal()};
        lines = lockProductLines(c, products);
        const SettingsRow controls = SettingsRow::controls(c, {QStringLiteral("FOREXRATEDDEPTEXCHANGERATE")});
        F = controls.exists() && !controls.isNull(QStringLiteral("FOREXRATEDDEPTEXCHANGERATE"))
                ? controls.rate(QStringLiteral("FOREXRATEDDEPTEXCHANGERATE"))
                : Rate();
        forexRated = F > Rate(1) ? forexRatedProducts(c, products) : QSet<int>();
        // The supplier's balance: each line's value in the cost as entered.
        Money owed;
        for (const ReceiptLine& l : note.lines) owed += packValue(l.units, l.packSize, l.cost, 2, Rounding::HalfEven);
        catalogue::addToCreditorBalance(c, note.supplierCode, owed);
    };

    doc.write = [&](DbConnection& c, const StockDocumentNumbers& numbers) {
        QList<pos::DocumentRow> rows;
        rows.reserve(note.lines.size());
        Money total, vat;
        int lineNo = 0;
        const QDateTime stamp(today, now);
        for (const ReceiptLine& l : note.lines) {
            ++lineNo;
            const catalogue::StockLineKey key{l.productCode, l.packSize, l.warehouse};
            const Quantity Q = l.units, P = l.packSize;
            const Money C = l.cost;
            const bool rated = forexRated.contains(l.productCode);
            const Money costE = stock::rated(C, E, R, 4, Rounding::HalfEven);
            const Money sellingE = stock::rated(l.selling, E, R, 2, Rounding::HalfEven);
            const Money b4E = stock::rated(l.priceB4Tax, E, R, 2, Rounding::HalfEven);
            const Money forexCost = stock::rated(C, Rate(1), R, 2, Rounding::HalfEven);
            Quantity before;
            auto it = lines.find(key);
            if (it != lines.end()) {
                LineState& st = it->second;
                before = st.qty;
                if (productAbove(l.selling, E, st.selling) || note.adoptNewPrices) {
                    PriceChange h;
                    h.productCode = l.productCode;
                    h.packSize = P;
                    h.oldCost = st.cost;
                    h.newCost = stock::rated(C, rated ? F : E, R, 2, Rounding::HalfEven);
                    h.oldSelling = st.selling.toVariant();
                    h.newSelling = sellingE;
                    h.userId = note.userId;
                    h.when = stamp;
                    recordPriceChange(c, h);
                }
                if (sellingE > st.selling || note.adoptNewPrices) {
                    st.costInForex = forexCost;
                    st.supplierCost = forexCost;
                    st.priceB4Tax = b4E;
                    st.selling = sellingE;
                    st.forexSet = st.pricesSet = true;
                }
                Quantity held = st.qty;
                st.cost = CalcAverageCost(held, st.cost, Q, rated ? stock::rated(C, F, R, 4, Rounding::HalfEven) : costE, P);
                st.qty += Q;
            } else {
                PriceChange h;
                h.productCode = l.productCode;
                h.packSize = P;
                h.oldCost = Money();
                h.newCost = costE;
                h.oldSelling = Money().toVariant();
                h.newSelling = sellingE;
                h.userId = note.userId;
                h.when = stamp;
                recordPriceChange(c, h);
                LineState st;
                st.created = true;
                st.qty = Q;
                st.costInForex = st.supplierCost = forexCost;
                st.cost = stock::rated(C, E, R, 2, Rounding::HalfEven);
                st.selling = sellingE;
                st.priceB4Tax = b4E;
                st.forexSet = st.pricesSet = true;
                st.expiry = l.expiry;  // null when none was keyed
                it = lines.emplace(key, st).first;
            }
            LineState& st = it->second;
            st.received = true;
            st.costSet = true;
            st.unitsIn += Q;
            st.batchNo = l.batchNo;
            if (l.expiry.isValid()) st.expiry = l.expiry;

            // The product's lines in the other warehouses, at the same price
            // per unit in the base currency.
            const Money unitBase = st.cost;  // per pack of P, in base currency
            for (auto& [otherKey, other] : lines) {
                if (otherKey.productCode != l.productCode || otherKey.warehouse == l.warehouse) continue;
                PriceChange h;
                h.productCode = l.productCode;
                h.packSize = P;
                h.oldCost = st.cost;
                h.newCost = repacked(unitBase, P, P);
                h.oldSelling = st.selling.toVariant();
                h.newSelling = repacked(sellingE, P, P);
                h.userId = note.userId;
                h.when = stamp;
                recordPriceChange(c, h);
                other.cost = repacked(unitBase, P, otherKey.packSize);
                other.priceB4Tax = repacked(b4E, P, otherKey.packSize);
                other.selling = repacked(sellingE, P, otherKey.packSize);
                other.costSet = other.pricesSet = true;
            }

            const Money lineTotal = packValue(Q, P, costE, 2, Rounding::HalfAwayFromZero);
            total += lineTotal;
            vat += ReceiptPrices::vatWithin(lineTotal, l.taxPercent);

            pos::DocumentRow r;
            r.branchNo = note.branchNo;
            r.transNo = numbers.transNo;
            r.transLineNo = lineNo;
            r.docNo = numbers.docNo;
            r.supplierCode = note.supplierCode;
            r.productCode = l.productCode;
            r.packSize = P;
            r.warehouse = l.warehouse;
            r.invoiceNo = l.invoiceNo;
            r.invoiceDate = l.invoiceDate.isValid() ? pos::Col<QDate>(l.invoiceDate) : pos::Col<QDate>::null();
            r.grNo = l.grnNo != 0 ? l.grnNo : int(numbers.docNo);
            r.batchNo = l.batchNo;
            if (l.expiry.isValid()) r.batchExpiry = l.expiry;
            r.tranType = note.tranType;
            r.quantity = Q;
            r.qtyLeft = st.qty;
            r.originalQty = before;
            r.costInForex = note.useForexFactor ? C : Money();
            r.costPrice = costE;
            r.priceB4Tax = b4E;
            r.sellingPrice = sellingE;
            r.forexExchangeRate = E;
            r.lineTotal = lineTotal;
            r.authorizedBy = note.authorisedBy;
            r.authorizerTwo = note.authoriserTwo;
            r.accPayment = Money();
            r.taxCode = l.taxCode;
            r.supplierCurrencyId = note.currencyId;
            r.supplierCurrencyExchangeRate = R;
            r.baseCurrencyRate = note.baseCurrencyRate;
            r.tillNo = note.tillNo;
            r.userId = note.userId;
            r.timeTrans = today;
            r.tTime = now;
            rows.append(r);
            if (note.lineWritten) note.lineWritten();
        }
        pos::writeDocumentRows(c, rows);

        // The stock: units moved through the stock ledger (missing lines made
        // with the note's values), then each touched line's prices.
        const catalogue::StockStamp lineStamp{note.userId, today, now};
        QList<catalogue::StockMovement> moves;
        for (const auto& [key, st] : lines) {
            if (!st.received) continue;
            catalogue::StockMovement m;
            m.line = key;
            m.units = st.unitsIn;
            m.kind = catalogue::MovementKind::Receipt;
            m.documentNo = numbers.transNo;
            m.ifMissing = catalogue::MissingLine::Create;
            m.created = {st.supplierCost, st.costInForex, st.cost, st.priceB4Tax, st.selling, st.batchNo.value_or(QString()),
                         st.expiry.value_or(QDate())};
            m.stamp = lineStamp;
            moves.append(m);
        }
        catalogue::postStock(c, moves);
        for (const auto& [key, st] : lines) {
            if (!st.costSet && !st.pricesSet && !st.forexSet && !st.batchNo) continue;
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
            p.batchNo = st.batchNo;
            if (st.received && st.expiry) p.batchExpiry = *st.expiry;
            catalogue::setStockLinePrices(c, key, p, QVariant(),
                                          st.received ? std::optional<catalogue::StockStamp>(lineStamp) : std::nullopt);
        }
        for (const int product : products) catalogue::setUsualSupplier(c, product, note.supplierCode);

        StockDocumentAmounts a;
        a.total = f2(total);
        a.journal.goodsCost = a.total;
        a.journal.vat = f2(vat);
        return a;
    };

    qint64 creditJournal = 0;
    doc.finish = [&](DbConnection& c, const StockDocumentPosted& p) {
        // The supplier's own ledger account: credited with the note's total.
        creditJournal = ledger::NextJournalID(c);
        const int period = ledger::GetAccPeriodID(c, today);
        if (p.amounts.total.isZero()) return;
        ledger::GLRow row;
        row.branchNo = note.branchNo.toInt();
        row.journalId = creditJournal;
        row.lineNo = 1;
        row.transNo = p.numbers.transNo;
        row.transDate = today;
        row.periodId = period;
        row.accountId = supplier.glAccount;
        row.details = kGrnDetails;
        row.ref = kGrnReference + QString::number(p.numbers.transNo);
        row.credit = p.amounts.total;
        ledger::WriteGLTransaction(c, row);
    };

    GoodsReceived out;
    doc.afterCommit = [&](const StockDocumentPosted& p) {
        out.transNo = p.numbers.transNo;
        out.purchaseNo = p.numbers.docNo;
        out.total = p.amounts.total;
        out.vat = p.amounts.journal.vat;
        out.journalId = p.journalId;
        out.creditJournalId = creditJournal;
        if (afterCommit) afterCommit(out);
    };
    try {
        postStockDocument(db, doc);
    } catch (const GrnRefused& r) {
        return r.refusal;
    }
    return out;
}

}  // namespace qm::stock
