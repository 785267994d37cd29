#include "stock/ibtreceipt.h"

#include "catalogue/lookups.h"
#include "catalogue/stockledger.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/settingsrow.h"
#include "core/workstation.h"
#include "ledger/chartofaccounts.h"
#include "ledger/journalsetup.h"
#include "reference/branches.h"
#include "stock/goodsreceived.h"
#include "stock/stockdocument.h"
#include "stock/stocktables.h"
#include "transactions/documentrows.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <map>

namespace qm::stock {

namespace {

const QString kIbtReference = QStringLiteral("IBT/RECP-");
const QString kIbtDetails = QStringLiteral("IBT Receipt");
const QString kIbtAcceptTitle = QStringLiteral("IBT Receiving Error");
const QString kIbtSaveTitle = QStringLiteral("IBT Receipt Error");

Money ibtStoredMoney(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

std::optional<int> ibtWholeOf(const QString& text)
{
    const auto n = numberOf(text);
    if (!n || n->units() % Money::factor != 0) return std::nullopt;
    const int64_t w = n->units() / Money::factor;
    if (w < std::numeric_limits<int>::min() || w > std::numeric_limits<int>::max()) return std::nullopt;
    return int(w);
}

// num / den rounded once to `decimals`, in four-decimal units.
Money ibtRounded(__int128 num, __int128 den, int decimals, Rounding mode)
{
    if (den == 0) throw AppError::divisionByZero();
    const int64_t step = detail::pow10(4 - decimals);
    return Money::fromUnits(detail::checked(__int128(detail::divRound(num, den * step, mode)) * step));
}

// A price per pack of `fromPack` units as the price of a pack of `toPack`
// units, times `times` and divided by `by`, rounded once to two decimals:
// the same value per unit in base currency, whatever the pack.
Money ibtPerPack(Money perPack, Rate times, Rate by, Quantity fromPack, Quantity toPack)
{
    if (by.isZero() || fromPack.isZero()) throw AppError::divisionByZero();
    return ibtRounded(__int128(perPack.units()) * times.units() * toPack.units(), __int128(by.units()) * fromPack.units(), 2,
                      Rounding::HalfEven);
}

ReceiptRefusal ibtAcceptRefusal(const char* text) { return ReceiptRefusal{QString::fromLatin1(text), kIbtAcceptTitle, MsgIcon::Warning}; }
ReceiptRefusal ibtSaveRefusal(const QString& text, ReceiptField field = ReceiptField::None)
{
    return ReceiptRefusal{text, kIbtSaveTitle, MsgIcon::Warning, field};
}

// A stock line of the receipt's products as the posting sees it: as read
// (locked), then as each line of the receipt leaves it.
struct IbtLineState {
    Quantity qty;
    Money cost;
    Money selling;
    Money priceB4Tax;
    Money supplierCost;
    bool created = false;
    bool received = false;
    bool costSet = false;
    bool pricesSet = false;
    std::optional<QString> batchNo;
    std::optional<QDate> expiry;  // a null date: the column emptied
    Quantity unitsIn;
};

using IbtLines = std::map<catalogue::StockLineKey, IbtLineState>;

// The products' rows first, then every stock line of each, in the stock
// lines' key order: a second receipt of the same product waits here, and
// then sees a line the first one made.
IbtLines lockTransferLines(DbConnection& db, const QList<int>& products)
{
    IbtLines lines;
    const QString productSql = db.dialect().selectForUpdate(QStringLiteral("PRODUCTCODE"), QStringLiteral("PRODUCTS"),
                                                            QStringLiteral("PRODUCTCODE = ?"));
    const QString lineSql = db.dialect().selectForUpdate(QStringLiteral("PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX"),
                                                         QStringLiteral("STOCKMAST"),
                                                         QStringLiteral("PRODUCTCODE = ? ORDER BY PACKSIZE, WAREHOUSEID"));
    for (const int product : products) {
        QSqlQuery& p = db.execPrepared(productSql, {product});
        while (p.next()) {
        }
        p.finish();
        QSqlQuery& q = db.execPrepared(lineSql, {product});
        while (q.next()) {
            const catalogue::StockLineKey key{product, Quantity::fromVariant(q.value(0)), q.value(1).toInt()};
            if (lines.contains(key)) continue;
            IbtLineState s;
            s.qty = q.value(2).isNull() ? Quantity() : Quantity::fromVariant(q.value(2));
            s.cost = ibtStoredMoney(q.value(3));
            s.selling = ibtStoredMoney(q.value(4));
            s.priceB4Tax = ibtStoredMoney(q.value(5));
            lines.emplace(key, s);
        }
        q.finish();
    }
    return lines;
}

QSet<int> ibtForexRated(DbConnection& db, const QList<int>& products)
{
    QSet<int> rated;
    const QString sql = QStringLiteral("SELECT 1 FROM PRODUCTS WHERE PRODUCTCODE = ? AND DEPTID IN "
                                       "(SELECT DEPTID FROM DEPARTMENTS WHERE ITEMSFOREXRATED = 1)");
    for (const int product : products)
        if (db.firstRowPrepared(sql, {product})) rated.insert(product);
    return rated;
}

}  // namespace

TransferReceiptSettings loadTransferReceiptSettings(DbConnection& db)
{
    TransferReceiptSettings s;
    const SettingsRow setup =
        SettingsRow::setup(db, {QStringLiteral("PRINTGRNS"), QStringLiteral("ROUNDOFFPRICE"), QStringLiteral("USEFOREXFACTOR"),
                                QStringLiteral("ADOPTNEWPRICEWHENRECEIVING"), QStringLiteral("PRINTRATEDVALUES"),
                                QStringLiteral("AUTHORIZEDBYTWO"), QStringLiteral("ENFORCERECEIVINGSECURITY")});
    if (setup.exists()) {
        s.printGrns = setup.yesNo(QStringLiteral("PRINTGRNS"));
        s.roundOffPrice = setup.yesNo(QStringLiteral("ROUNDOFFPRICE"));
        s.useForexFactor = setup.yesNo(QStringLiteral("USEFOREXFACTOR"));
        s.adoptNewPrices = setup.yesNo(QStringLiteral("ADOPTNEWPRICEWHENRECEIVING"));
        s.printRatedValues = setup.yesNo(QStringLiteral("PRINTRATEDVALUES"));
        s.authorisedByTwo = setup.yesNo(QStringLiteral("AUTHORIZEDBYTWO"));
        s.enforceReceivingSecurity = setup.yesNo(QStringLiteral("ENFORCERECEIVINGSECURITY"));
    }
    const QVariant type = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE LIKE ? ORDER BY TRANTYPE"), 1), {QStringLiteral("IBT Receipt")});
    s.tranType = type.isValid() && !type.isNull() ? type.toInt() : 0;
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("ROUNDOFFACTOR"), QStringLiteral("EXCHANGERATE")});
    if (controls.exists()) {
        if (!controls.isNull(QStringLiteral("ROUNDOFFACTOR"))) s.roundOffFactor = controls.money(QStringLiteral("ROUNDOFFACTOR"));
        if (!controls.isNull(QStringLiteral("EXCHANGERATE"))) s.exchangeRate = controls.rate(QStringLiteral("EXCHANGERATE"));
    }
    if (!s.useForexFactor) s.exchangeRate = Rate(1);
    const QVariant tender = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0 ORDER BY TENDERTYPE, TRANTYPE"), 1));
    if (tender.isValid() && !tender.isNull()) s.defaultTenderRate = Rate::fromVariant(tender);
    return s;
}

std::optional<QString> sendingBranchName(DbConnection& db, const QString& numberText)
{
    const auto number = ibtWholeOf(numberText);
    if (!number || *number < std::numeric_limits<int16_t>::min() || *number > std::numeric_limits<int16_t>::max()) return std::nullopt;
    const auto row = db.firstRowPrepared(
        QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE BRANCHNO = ? AND COALESCE(LOCAL, 0) = 0"), {*number});
    if (!row) return std::nullopt;
    return row->value(0).toString();
}

std::optional<ReceiptPrices::Selling> transferMarkupPrices(Money cost, Money markup, Money vatPercent, Money currentSelling,
                                                           const TransferReceiptSettings& settings)
{
    // The mark-up price, exactly: cost × (100 + mark-up) / 100.
    const __int128 den = __int128(100) * Money::factor;
    const __int128 num = __int128(cost.units()) * (Money(100) + markup).units();
    if (!(__int128(currentSelling.units()) * den < num)) return std::nullopt;
    ReceiptPrices::Selling s;
    s.priceB4Tax = ibtRounded(num, den, 2, Rounding::HalfAwayFromZero);
    // VAT on the margin above cost only.
    const Money margin = s.priceB4Tax - cost;
    s.selling = s.priceB4Tax + ibtRounded(__int128(margin.units()) * vatPercent.units(), den, 4, Rounding::HalfEven);
    s.selling = s.selling.rounded(2, Rounding::HalfAwayFromZero);
    Money step = settings.roundOffFactor;
    if (settings.roundOffPrice && step > Money() && s.selling.units() % step.units() != 0) {
        s.selling = RoundUpToStep(s.selling, step);
        // cost + 100 / (VAT + 100) × (selling - cost)
        const Money over = Money(100) + vatPercent;
        if (over.isZero()) throw AppError::divisionByZero();
        s.priceB4Tax = cost + ibtRounded(__int128((s.selling - cost).units()) * 100 * Money::factor, __int128(over.units()), 4,
                                         Rounding::HalfEven);
        s.priceB4Tax = s.priceB4Tax.rounded(2, Rounding::HalfAwayFromZero);
    }
    return s;
}

QString despatchNumberOf(const QString& text) { return numberOf(text) ? text : QStringLiteral("0"); }

AcceptOutcome parseTransferEntry(const TransferEntry& e)
{
    if (!numberOf(e.productCode) || e.description.isEmpty()) return ibtAcceptRefusal("Enter Product Code and Description");
    const auto full = numberOf(e.qtyFull);
    const auto loose = numberOf(e.qtyLoose);
    if (!full || !loose) return ibtAcceptRefusal("Enter valid quantity figures");
    if (*full <= Money() && *loose <= Money()) return ibtAcceptRefusal("Enter valid quantity figure");
    const auto cost = numberOf(e.cost);
    if (!cost) return ibtAcceptRefusal("Cost price must be numeric");
    const auto selling = numberOf(e.selling);
    if (!selling) return ibtAcceptRefusal("Selling price must be numeric");
    if (*cost <= Money()) return ibtAcceptRefusal("Enter Valid cost figure");
    if (*selling <= Money()) return std::monostate{};
    const auto b4 = numberOf(e.priceB4Tax);
    if (!b4) throw AppError::typeMismatch();
    if (*b4 <= Money()) return std::monostate{};

    const auto code = ibtWholeOf(e.productCode);
    const auto pack = numberOf(e.packSize);
    if (!code || !pack) throw AppError::typeMismatch();
    ReceiptLine l;
    l.productCode = *code;
    l.description = e.description;
    l.invoiceNo = despatchNumberOf(e.despatchNo);
    l.invoiceDate = e.despatchDate;
    l.packSize = *pack;
    l.units = Quantity::fromUnits(detail::divRound(__int128(pack->units()) * full->units(), Money::factor, Rounding::HalfEven)) + *loose;
    l.cost = *cost;
    l.selling = *selling;
    l.priceB4Tax = *b4;
    l.taxCode = ibtWholeOf(e.taxCode).value_or(0);
    l.taxPercent = numberOf(e.taxPercent).value_or(Money());
    l.batchNo = e.batchNo;
    l.expiry = expiryOf(e.expiry);
    l.warehouse = e.warehouse;
    (void)l.value();  // a pack size of 0 stops here, before the line is taken
    return l;
}

std::variant<Rate, ReceiptRefusal> checkTransferSave(int lineCount, bool tradingDayOpen, int tranType, const QString& branchText,
                                                    const QString& rateText)
{
    if (lineCount == 0) return ibtSaveRefusal(QStringLiteral("No products captured"));
    if (!tradingDayOpen) return ibtSaveRefusal(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"));
    if (tranType == 0) return ibtSaveRefusal(QStringLiteral("Invalid Transaction Type\nCall Helpdesk For Assistance"));
    if (branchText.isEmpty()) return ibtSaveRefusal(QStringLiteral("Select Branch"));
    QString t = rateText.trimmed();
    t.remove(QLatin1Char(','));
    const auto rate = Rate::parse(t);
    if (!rate || *rate <= Rate()) return ibtSaveRefusal(QStringLiteral("Please Enter Receiving Exchange Rate"), ReceiptField::ExchangeRate);
    return *rate;
}

std::variant<TransferReceived, ReceiptRefusal> postTransferReceipt(DbConnection& db, const TransferReceipt& receipt,
                                                                   const std::function<void(const TransferReceived&)>& afterCommit)
{
    if (receipt.lines.isEmpty()) return ibtSaveRefusal(QStringLiteral("No products captured"));
    if (receipt.rate <= Rate()) return ibtSaveRefusal(QStringLiteral("Please Enter Receiving Exchange Rate"), ReceiptField::ExchangeRate);

    QList<int> products;
    for (const ReceiptLine& l : receipt.lines) products.append(l.productCode);
    std::sort(products.begin(), products.end());
    products.erase(std::unique(products.begin(), products.end()), products.end());

    const QDate today = receipt.at.date();
    const QTime now = receipt.at.time();
    const Rate R = receipt.rate;
    const Rate E = receipt.exchangeRate;

    IbtLines lines;
    QSet<int> forexRated;
    QMap<int, Money> taxRates;
    Rate F;

    StockDocument doc;
    doc.tranType = receipt.tranType;
    doc.documentCounter = QStringLiteral("NEXTPURCHASENO");
    doc.refPrefix = kIbtReference;
    doc.details = kIbtDetails;
    doc.authorisedBy = receipt.authoriserTwo;
    doc.branchNo = receipt.branchNo;
    doc.postingDate = today;

    doc.lock = [&](DbConnection& c) {
        lines = lockTransferLines(c, products);
        const SettingsRow controls = SettingsRow::controls(c, {QStringLiteral("FOREXRATEDDEPTEXCHANGERATE")});
        F = controls.exists() && !controls.isNull(QStringLiteral("FOREXRATEDDEPTEXCHANGERATE"))
                ? controls.rate(QStringLiteral("FOREXRATEDDEPTEXCHANGERATE"))
                : Rate();
        forexRated = F > Rate(1) ? ibtForexRated(c, products) : QSet<int>();
        taxRates.clear();
        for (const ReceiptLine& l : receipt.lines)
            if (!taxRates.contains(l.taxCode)) taxRates.insert(l.taxCode, taxPercentOf(c, l.taxCode).value_or(Money()));
    };

    doc.write = [&](DbConnection& c, const StockDocumentNumbers& numbers) {
        QList<pos::DocumentRow> rows;
        rows.reserve(receipt.lines.size());
        Money total, vat;
        int lineNo = 0;
        const QDateTime stamp(today, now);
        const auto history = [&](Quantity pack, int product, Money oldCost, Money newCost, Money oldSelling, Money newSelling) {
            PriceChange h;
            h.productCode = product;
            h.packSize = pack;
            h.oldCost = oldCost;
            h.newCost = newCost;
            h.oldSelling = oldSelling.toVariant();
            h.newSelling = newSelling;
            h.userId = receipt.userId;
            h.when = stamp;
            recordPriceChange(c, h);
        };
        for (const ReceiptLine& l : receipt.lines) {
            ++lineNo;
            const catalogue::StockLineKey key{l.productCode, l.packSize, l.warehouse};
            const Quantity Q = l.units, P = l.packSize;
            const Money C = l.cost, S = l.selling, B = l.priceB4Tax;
            if (P.isZero()) throw AppError::divisionByZero();
            const bool rated = forexRated.contains(l.productCode);
            const Money sellingE = stock::rated(S, E, R, 2, Rounding::HalfEven);
            const Money b4E = stock::rated(B, E, R, 2, Rounding::HalfEven);
            // What the other warehouses are repriced from: the received
            // line's cost and prices per pack of P, each times `times` and
            // divided by `by` to be in base currency, worked out per unit
            // once and then taken times each line's own pack size.
            struct BaseValue {
                Money amount;
                Rate times;
                Rate by;
            };
            const BaseValue sellingBase{S, E, R}, b4Base{B, E, R};
            BaseValue costBase{C, E, R};
            Quantity before;
            bool reprice = false;
            auto it = lines.find(key);
            if (it != lines.end()) {
                IbtLineState& st = it->second;
                before = st.qty;
                // S / R above the stored price, compared exactly.
                const bool due = receipt.adoptNewPrices || __int128(S.units()) * Rate::factor > __int128(st.selling.units()) * R.units();
                const bool byForexRate = rated && F > Rate(1);
                const Money newCost = byForexRate ? stock::rated(C, F, Rate(1), 4, Rounding::HalfEven) : stock::rated(C, E, R, 4, Rounding::HalfEven);
                if (due) {
                    history(P, l.productCode, st.cost, byForexRate ? newCost : stock::rated(C, E, R, 2, Rounding::HalfEven), st.selling,
                            sellingE);
                    st.selling = sellingE;
                    st.priceB4Tax = b4E;
                    st.pricesSet = true;
                }
                Quantity held = st.qty;
                st.cost = CalcAverageCost(held, st.cost, Q, newCost, P);
                st.costSet = true;
                st.qty += Q;
                st.expiry = l.expiry;  // a null date empties it
                reprice = due;
                costBase = {st.cost, Rate(1), Rate(1)};  // the average is in base currency already
            } else {
                history(P, l.productCode, Money(), stock::rated(C, Rate(1), R, 2, Rounding::HalfEven), Money(),
                        stock::rated(S, Rate(1), R, 2, Rounding::HalfEven));
                IbtLineState st;
                st.created = true;
                st.qty = Q;
                st.supplierCost = stock::rated(C, Rate(1), R, 4, Rounding::HalfEven);
                st.cost = st.supplierCost;
                st.selling = stock::rated(S, Rate(1), R, 2, Rounding::HalfEven);
                st.priceB4Tax = stock::rated(B, Rate(1), R, 2, Rounding::HalfEven);
                if (l.expiry.isValid()) st.expiry = l.expiry;
                it = lines.emplace(key, st).first;
                reprice = true;
            }
            IbtLineState& st = it->second;
            st.received = true;
            st.unitsIn += Q;
            st.batchNo = l.batchNo;

            if (reprice) {
                const auto at = [&](const BaseValue& v, Quantity pack) { return ibtPerPack(v.amount, v.times, v.by, P, pack); };
                for (auto& [otherKey, other] : lines) {
                    if (otherKey.productCode != l.productCode || otherKey.warehouse == l.warehouse) continue;
                    history(P, l.productCode, st.cost, at(costBase, P), st.selling, at(sellingBase, P));
                    other.cost = at(costBase, otherKey.packSize);
                    other.priceB4Tax = at(b4Base, otherKey.packSize);
                    other.selling = at(sellingBase, otherKey.packSize);
                    other.costSet = other.pricesSet = true;
                }
            }

            const Money value = packValue(Q, P, C, 4, Rounding::HalfAwayFromZero);
            total += value;
            vat += ReceiptPrices::vatWithin(value, taxRates.value(l.taxCode));

            pos::DocumentRow r;
            r.branchNo = receipt.branchNo;
            r.transNo = numbers.transNo;
            r.transLineNo = lineNo;
            r.docNo = numbers.docNo;
            r.accountId = 0;
            r.ibtBranch = receipt.fromBranch;
            r.supplierCode = 0;
            r.productCode = l.productCode;
            r.packSize = P;
            r.warehouse = l.warehouse;
            r.invoiceNo = l.invoiceNo;
            r.invoiceDate = l.invoiceDate.isValid() ? pos::Col<QDate>(l.invoiceDate) : pos::Col<QDate>::null();
            r.grNo = int(numbers.transNo);
            r.batchNo = l.batchNo;
            if (l.expiry.isValid()) r.batchExpiry = l.expiry;
            r.tranType = receipt.tranType;
            r.quantity = Q;
            r.qtyLeft = st.qty;
            r.originalQty = before;
            r.costInForex = receipt.useForexFactor ? C : Money();
            r.costPrice = stock::rated(C, E, R, 4, Rounding::HalfEven);
            r.sellingPrice = sellingE;
            r.priceB4Tax = b4E;
            r.lineTotal = packValue(Q, P, C, 2, Rounding::HalfAwayFromZero);
            r.forexExchangeRate = E;
            r.accPayment = Money();
            r.taxCode = l.taxCode;
            r.baseCurrencyRate = receipt.baseCurrencyRate;
            r.userId = receipt.userId;
            r.authorizedBy = receipt.authorisedBy;
            r.authorizerTwo = receipt.authoriserTwo;
            r.tillNo = receipt.tillNo;
            r.timeTrans = today;
            r.tTime = now;
            rows.append(r);
        }
        pos::writeDocumentRows(c, rows);

        // The stock: units through the stock ledger (missing lines made from
        // the receipt's values), then each touched line's prices.
        const catalogue::StockStamp lineStamp{receipt.userId, today, now};
        QList<catalogue::StockMovement> moves;
        for (const auto& [key, st] : lines) {
            if (!st.received) continue;
            catalogue::StockMovement m;
            m.line = key;
            m.units = st.unitsIn;
            m.kind = catalogue::MovementKind::TransferIn;
            m.documentNo = numbers.transNo;
            m.ifMissing = catalogue::MissingLine::Create;
            m.created = {st.supplierCost, Money(), st.cost, st.priceB4Tax, st.selling, st.batchNo.value_or(QString()),
                         st.expiry.value_or(QDate())};
            m.stamp = lineStamp;
            moves.append(m);
        }
        catalogue::postStock(c, moves);
        for (const auto& [key, st] : lines) {
            if (!st.costSet && !st.pricesSet && !st.received) continue;
            catalogue::StockLinePrices p;
            if (st.costSet || st.created) p.costPrice = st.cost;
            if (st.pricesSet) {
                p.priceB4Tax = st.priceB4Tax;
                p.sellingPrice = st.selling;
            }
            if (st.received) {
                p.batchNo = st.batchNo;
                if (!st.created) p.batchExpiry = st.expiry.value_or(QDate());
            }
            catalogue::setStockLinePrices(c, key, p, QVariant(),
                                          st.received ? std::optional<catalogue::StockStamp>(lineStamp) : std::nullopt);
        }

        StockDocumentAmounts a;
        a.total = f2(total);
        a.journal.goodsCost = a.total;
        a.journal.vat = f2(vat);
        return a;
    };

    TransferReceived out;
    doc.afterCommit = [&](const StockDocumentPosted& p) {
        out.transNo = p.numbers.transNo;
        out.purchaseNo = p.numbers.docNo;
        out.total = p.amounts.total;
        out.vat = p.amounts.journal.vat;
        out.journalId = p.journalId;
        if (afterCommit) afterCommit(out);
    };
    postStockDocument(db, doc);
    return out;
}

}  // namespace qm::stock

namespace qm::stock {

void addDemoTransferReceipt(DbConnection& db, int stockAccount, int vatAccount)
{
    const TransferReceiptSettings settings = loadTransferReceiptSettings(db);
    if (settings.tranType == 0) return;
    const QString sender = QStringLiteral("2");
    if (!db.exists(QStringLiteral("SELECT 1 FROM BRANCHES WHERE BRANCHNO = ?"), {2})) {
        reference::BranchRecord branch;
        branch.name = QStringLiteral("Harbour Quay Branch");
        branch.street = QStringLiteral("12 Quay Road");
        branch.area = QStringLiteral("Docks");
        branch.city = QStringLiteral("Harbour City");
        branch.phone = QStringLiteral("555 0200");
        reference::Branches::save(db, sender, branch);
    }
    if (!sendingBranchName(db, sender)) return;
    // The receipt's value goes to stock against the branches' transfer
    // account; the VAT within it moves to the VAT account.
    const int transfers = ledger::CreateMainAccount(db, QStringLiteral("2450"), 3, QStringLiteral("Inter-Branch Transfers"));
    const auto line = [](int account, int costType, const QString& side) {
        ledger::SetupLine l;
        l.accountId = account;
        l.costTypeId = costType;
        l.side = side;
        return l;
    };
    ledger::saveTranTypeSetup(db, settings.tranType,
                              {line(stockAccount, 1, QStringLiteral("DR")), line(transfers, 1, QStringLiteral("CR")),
                               line(vatAccount, 3, QStringLiteral("DR")), line(stockAccount, 3, QStringLiteral("CR"))});
    const auto stocked = db.firstRow(db.dialect().limit(
        QStringLiteral("SELECT M.PRODUCTCODE, M.PACKSIZE, M.COSTPRICE, M.SELLINGPRICE, M.PRICEB4TAX, P.TAXCODE, T.TAXAMOUNT, P.PRODUCTNAME "
                       "FROM STOCKMAST M INNER JOIN PRODUCTS P ON P.PRODUCTCODE = M.PRODUCTCODE "
                       "LEFT JOIN TAXCODES T ON T.TAXCODE = P.TAXCODE "
                       "WHERE M.PRODUCTCODE >= 10 AND M.WAREHOUSEID = 1 AND M.COSTPRICE > 0 ORDER BY M.PRODUCTCODE DESC, M.PACKSIZE"),
        1));
    if (!stocked) return;
    TransferReceipt r;
    r.tranType = settings.tranType;
    r.fromBranch = 2;
    r.exchangeRate = settings.exchangeRate;
    r.baseCurrencyRate = settings.defaultTenderRate;
    r.useForexFactor = settings.useForexFactor;
    r.adoptNewPrices = settings.adoptNewPrices;
    r.userId = 1;
    r.tillNo = 1;
    r.branchNo = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO")).toString();
    r.at = QDateTime(Clock::today().addDays(-1), QTime(11, 20));
    ReceiptLine l;
    l.productCode = stocked->value(0).toInt();
    l.description = stocked->value(7).toString();
    l.invoiceNo = QStringLiteral("3051");
    l.invoiceDate = r.at.date().addDays(-1);
    l.packSize = Quantity::fromVariant(stocked->value(1));
    l.units = l.packSize * Quantity(5);
    l.cost = Money::fromVariant(stocked->value(2));
    l.selling = Money::fromVariant(stocked->value(3));
    l.priceB4Tax = Money::fromVariant(stocked->value(4));
    l.taxCode = stocked->value(5).toInt();
    l.taxPercent = ibtStoredMoney(stocked->value(6));
    l.batchNo = QStringLiteral("IBT-3051");
    l.expiry = r.at.date().addYears(2);
    r.lines.append(l);
    postTransferReceipt(db, r);
}

}  // namespace qm::stock
