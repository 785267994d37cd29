/*
 * Finds stock lines, works out cost, price before tax and selling price from one another, and
 * saves a price change. parsePriceChangeForm turns the typed form into a PriceChangeSave, which
 * saveLinePriceChange compares with the line read under lock. It then writes the history row, the
 * new prices and, if the cost changed with stock on hand, a journal, all in one transaction. Both
 * show their refusals to the user themselves and return an empty result, so a caller need not
 * repeat the message.
 */
#include "stock/pricechange.h"

#include "core/figures.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "ledger/postingengine.h"
#include "stock/stocktables.h"

#include <QSqlRecord>

namespace qm::stock {

namespace {

const QString kErrorTitle = QStringLiteral("Cost Price Change Error");

// Keeps a missing value apart from zero. costCheck depends on this: a markup of 0 still sets a
// lowest price, while a missing one sets none.
std::optional<Money> moneyOrNone(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return Money::fromVariant(v);
}

Money moneyOrZero(const QVariant& v) { return moneyOrNone(v).value_or(Money()); }

// price * (rate + 100) / 100 or price * 100 / (rate + 100), exactly, then to two decimals.
Money timesPercentOver(Money base, Money percent)
{
    // The sum is carried at ten decimals and multiplied before it is divided, so that rounding
    // comes last: 9.99 with 15 percent is 9.99 * 115 / 100 = 11.4885, which becomes 11.49.
    const Rate r = base.convert<10>().mul((percent + Money(100)).convert<10>()).div(Rate(100));
    return PriceRules::round2(r.convert<4>(Rounding::HalfAwayFromZero));
}

// lineOf reads these columns by position, so both must change together. The left join keeps
// products without a matching tax code, whose rate then comes back empty. The text ends in WHERE,
// so each caller has to add a condition before kActive, which starts with AND.
const QString kFindColumns = QStringLiteral(
    "SELECT S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID, P.PRODUCTNAME, P.MARKUP, P.TAXCODE, T.TAXAMOUNT, S.COSTPRICE, "
    "S.PRICEB4TAX, S.SELLINGPRICE, S.COSTINFOREX FROM PRODUCTS P INNER JOIN STOCKMAST S ON P.PRODUCTCODE = S.PRODUCTCODE "
    "LEFT JOIN TAXCODES T ON T.TAXCODE = P.TAXCODE WHERE ");
const QString kActive = QStringLiteral(" AND P.DISCONTINUEDON IS NULL AND P.PRODUCTCODE >= 10");

FoundLine lineOf(const QSqlRecord& r)
{
    FoundLine f;
    f.key = {r.value(0).toInt(), Quantity::fromVariant(r.value(1)), r.value(2).toInt()};
    f.productName = r.value(3).toString();
    f.markup = moneyOrNone(r.value(4));
    f.taxCode = r.value(5).isNull() ? QString() : QString::number(r.value(5).toInt());
    f.taxRate = moneyOrNone(r.value(6));
    f.cost = moneyOrZero(r.value(7));
    f.priceB4Tax = moneyOrZero(r.value(8));
    f.selling = moneyOrZero(r.value(9));
    f.forexCost = moneyOrZero(r.value(10));
    return f;
}

void refuse(const QString& text, const QString& title = kErrorTitle, MsgIcon icon = MsgIcon::Warning) { msgBox(text, title, icon); }

// A whole number as staff type a code ("00123" too); nothing for other text.
std::optional<int> codeNumber(const QString& text)
{
    // Signs and decimal points are refused along with letters, so "-5" and "1.5" are no codes.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (const QChar c : t)
        if (!c.isDigit()) return std::nullopt;
    bool ok = false;
    // Read at 64 bits so that a long run of digits can be measured against the range of int. A
    // 13-digit barcode such as 5000000000000 exceeds it and gives nothing, which sends findLine on
    // to the barcode search.
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v > std::numeric_limits<int>::max()) return std::nullopt;
    return int(v);
}

}  // namespace

// Halves move away from zero on both sides: 2.345 becomes 2.35 and -2.345 becomes -2.35.
Money PriceRules::round2(Money m) { return m.rounded(2, Rounding::HalfAwayFromZero); }

Money PriceRules::forexToCost(Money forexCost, Rate exchangeRate)
{
    return round2(forexCost.convert<10>().mul(exchangeRate).convert<4>(Rounding::HalfAwayFromZero));
}

// Keeps the price before tax from falling below cost plus markup. With cost 10.00, markup 25 and
// tax 20 the floor is 12.50: a price before tax of 11.00 is raised to 12.50 and selling becomes
// 15.00, while one of 13.00 leaves both alone. Without a markup or a tax rate only the cost is
// rounded.
LinePrices PriceRules::costCheck(LinePrices p, std::optional<Money> costOnEntry, std::optional<Money> markup, std::optional<Money> taxRate)
{
    // A cost that was not edited returns everything untouched, so merely passing through the box
    // does not reprice the line.
    if (costOnEntry && *costOnEntry == p.cost) return p;
    p.cost = round2(p.cost);
    if (!markup || !taxRate) return p;
    const Money floor = timesPercentOver(p.cost, *markup);
    if (p.priceB4Tax < floor) {
        p.priceB4Tax = floor;
        p.selling = timesPercentOver(floor, *taxRate);
    }
    return p;
}

// Works back from the selling price to the price before tax: 12.00 at 20 percent is 12.00 * 100 /
// 120 = 10.00. A cost above the selling price gives nothing, while an equal one is accepted.
std::optional<LinePrices> PriceRules::sellingCheck(LinePrices p, Money taxRate)
{
    if (p.cost > p.selling) return std::nullopt;
    const Rate r = p.selling.convert<10>().mul(Rate(100)).div((taxRate + Money(100)).convert<10>());
    p.priceB4Tax = round2(r.convert<4>(Rounding::HalfAwayFromZero));
    p.selling = round2(p.selling);
    return p;
}

// Stock is counted in units but cost is per pack, hence the division: 24 units in packs of 12,
// with the cost going from 10.00 to 11.50, give 24 * 1.50 / 12 = 3.00. The result has no sign, so
// the direction must come from the transaction type. No stock, negative stock or a zero pack size
// gives zero, which also avoids dividing by zero.
Money PriceRules::revaluation(Quantity units, Quantity packSize, Money oldCost, Money newCost)
{
    if (units <= Quantity() || packSize.isZero()) return Money();
    const Rate value = units.convert<10>().mul((newCost - oldCost).abs().convert<10>()).div(packSize.convert<10>());
    return round2(value.convert<4>(Rounding::HalfAwayFromZero));
}

// Text made of digits is tried as a product code first and, if no active product has it, as a
// barcode. A product with several lines yields the smallest pack, then the lowest warehouse
// number.
std::optional<FoundLine> findLine(DbConnection& db, const QString& codeOrBarcode)
{
    const QString order = QStringLiteral(" ORDER BY S.PACKSIZE, S.WAREHOUSEID");
    if (const auto code = codeNumber(codeOrBarcode)) {
        if (auto r = db.firstRowPrepared(db.dialect().limit(kFindColumns + QStringLiteral("P.PRODUCTCODE = ?") + kActive + order, 1), {*code}))
            return lineOf(*r);
    }
    // Empty text stops here, so it cannot match products whose barcode is stored as empty text.
    if (codeOrBarcode.isEmpty()) return std::nullopt;
    if (auto r = db.firstRowPrepared(db.dialect().limit(kFindColumns + QStringLiteral("P.BARCODE = ?") + kActive + order, 1), {codeOrBarcode}))
        return lineOf(*r);
    return std::nullopt;
}

// The active filter applies here too, so the exact key of a discontinued product finds nothing.
std::optional<FoundLine> findLine(DbConnection& db, const catalogue::StockLineKey& key)
{
    const auto r = db.firstRowPrepared(
        kFindColumns + QStringLiteral("S.PRODUCTCODE = ? AND S.PACKSIZE = ? AND S.WAREHOUSEID = ?") + kActive,
        {key.productCode, key.packSize.toVariant(), key.warehouse});
    if (!r) return std::nullopt;
    return lineOf(*r);
}

bool usesForexCost(DbConnection& db) { return SettingsRow::setupSwitch(db, QStringLiteral("USEFOREXFACTOR")); }

Rate costExchangeRate(DbConnection& db)
{
    const SettingsRow c = SettingsRow::controls(db, {QStringLiteral("EXCHANGERATE")});
    // Without a controls row or a rate, 1 is used, so forexToCost then changes an amount only by
    // rounding it.
    if (!c.exists() || c.isNull(QStringLiteral("EXCHANGERATE"))) return Rate(1);
    return c.rate(QStringLiteral("EXCHANGERATE"));
}

// The first failing test decides the one message shown: figures beyond the limit, then cost, then
// selling price, then code and pack size.
std::optional<PriceChangeSave> parsePriceChangeForm(const PriceChangeForm& f)
{
    // A scan in a price box is no price.
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Forex Cost Price"), Figure::Cost, f.forexCost),
                                              typedFigure(QStringLiteral("Cost Price"), Figure::Cost, f.cost),
                                              typedFigure(QStringLiteral("Selling Price"), Figure::Cost, f.selling)})) {
        refuse(*beyond);
        return std::nullopt;
    }
    const auto cost = Money::parse(f.cost);
    if (!cost) {
        refuse(QStringLiteral("Cost Price Must be Numeric"));
        return std::nullopt;
    }
    const auto selling = Money::parse(f.selling);
    if (!selling) {
        refuse(QStringLiteral("Selling Price Must be Numeric"));
        return std::nullopt;
    }
    const auto code = codeNumber(f.code);
    const auto pack = Quantity::parse(f.packSize);
    if (!code || !pack) {
        refuse(QStringLiteral("Enter Product Description"));
        return std::nullopt;
    }
    PriceChangeSave s;
    s.line = {*code, *pack, f.warehouse};
    // Cost and selling price are known to be numbers by now. The price before tax and the forex
    // cost are not checked that way, and text that does not parse counts as zero.
    s.prices = {*cost, Money::parse(f.priceB4Tax).value_or(Money()), *selling};
    s.forexCost = Money::parse(f.forexCost).value_or(Money());
    return s;
}

// Returns nothing for every refusal; nothingChanged, which may be null, singles out the case where
// the prices already match.
std::optional<PriceChangeSaved> saveLinePriceChange(DbConnection& db, const PriceChangeSave& c, bool* nothingChanged)
{
    if (nothingChanged) *nothingChanged = false;
    if (c.prices.cost > c.prices.selling) {
        refuse(QStringLiteral("Selling price cannot be lower than cost price"));
        return std::nullopt;
    }
    // The lambda only notes its reason, and the message is shown after writeDocument returns, so
    // the stock line is not kept locked while a dialog waits for the user.
    enum class Refusal { None, LineGone, NothingChanged, NoTranType };
    Refusal refusal = Refusal::None;
    auto saved = writeDocument(db, [&]() -> std::optional<PriceChangeSaved> {
        // Set again on entry so that a reason left by an earlier run of the lambda cannot survive
        // into a later one.
        refusal = Refusal::None;
        Transaction tx(db);
        // The line, locked until the change commits: what it replaces is
        // what another workstation's change left, never a value read before.
        const auto line = db.firstRowPrepared(
            db.dialect().selectForUpdate(QStringLiteral("QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, COSTINFOREX"), QStringLiteral("STOCKMAST"),
                                         QStringLiteral("PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?")),
            {c.line.productCode, c.line.packSize.toVariant(), c.line.warehouse});
        if (!line) {
            refusal = Refusal::LineGone;
            tx.commit();  // nothing was written
            return std::nullopt;
        }
        PriceChangeSaved out;
        const Quantity units = Quantity::fromVariant(line->value(0));
        out.oldCost = moneyOrZero(line->value(1));
        out.oldSelling = moneyOrZero(line->value(2));
        const bool costChanged = c.prices.cost != out.oldCost;
        // Prices saved as the line holds them are no change: no history row
        // records one that nobody made (a product looked up and saved at once).
        // (The window shows the prices to two decimals: a value as shown is
        // the value held.)
        const auto asHeld = [](Money typed, const QVariant& held) {
            // A held 10.125 is shown as 10.13, so both 10.125 and 10.13 count as unchanged.
            const Money h = moneyOrZero(held);
            return typed == h || typed == h.rounded(2, Rounding::HalfAwayFromZero);
        };
        // A missing selling price would compare as zero, so it is tested separately: saving 0 over
        // it counts as a change.
        if (asHeld(c.prices.cost, line->value(1)) && !line->value(2).isNull() && asHeld(c.prices.selling, line->value(2))
            && asHeld(c.prices.priceB4Tax, line->value(3)) && asHeld(c.forexCost, line->value(4))) {
            refusal = Refusal::NothingChanged;
            tx.commit();  // nothing was written
            return std::nullopt;
        }
        if (costChanged) {
            // The type the revaluation needs, before anything is written.
            const QString description = c.prices.cost > out.oldCost ? QStringLiteral("PRICECHANGEUP") : QStringLiteral("PRICECHANGEDOWN");
            // An empty record yields an invalid value, so a missing row and a null type both end
            // in the refusal below.
            const QVariant type = db.firstRowPrepared(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = ?"), {description})
                                      .value_or(QSqlRecord())
                                      .value(0);
            if (!type.isValid() || type.isNull()) {
                refusal = Refusal::NoTranType;
                tx.commit();  // nothing was written
                return std::nullopt;
            }
            out.tranType = type.toInt();
        }

        PriceChange history;
        history.productCode = c.line.productCode;
        history.packSize = c.line.packSize;
        history.oldCost = out.oldCost;
        history.newCost = c.prices.cost;
        // The history keeps a missing old selling price as null, whereas out.oldSelling reports it
        // as zero.
        history.oldSelling = line->value(2).isNull() ? QVariant(QMetaType(QMetaType::QString)) : out.oldSelling.toVariant();
        history.newSelling = c.prices.selling;
        history.userId = c.userId;
        history.authorisedBy = c.authorisedBy;
        history.authoriserTwo = c.authoriserTwo;
        history.when = c.when;
        recordPriceChange(db, history);

        catalogue::StockLinePrices prices;
        prices.costInForex = c.forexCost;
        prices.supplierCost = c.useForexCost ? c.forexCost : c.prices.cost;
        prices.costPrice = c.prices.cost;
        prices.priceB4Tax = c.prices.priceB4Tax;
        prices.sellingPrice = c.prices.selling;
        catalogue::setStockLinePrices(db, c.line, prices, QVariant(), catalogue::StockStamp{c.userId, c.when.date(), c.when.time()});

        if (costChanged) {
            out.revaluation = PriceRules::revaluation(units, c.line.packSize, out.oldCost, c.prices.cost);
            // Without stock on hand there is nothing to revalue, so the new cost is saved with no
            // journal and no transaction number is used up.
            if (units > Quantity()) {
                // Its own number, taken last (the counters' row is held for
                // the shortest time), in this transaction.
                out.transNo = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"));
                ledger::CostAmounts amounts;
                amounts.goodsCost = out.revaluation;
                // The type is set at this point, because the earlier block for a changed cost
                // either filled it or returned. It also carries the direction, up or down, that
                // the unsigned amount lacks.
                out.journalId = ledger::postTranTypeJournal(db, *out.tranType, amounts, c.when.date(),
                                                            {QStringLiteral("Cost Price Change -"), out.transNo, QStringLiteral("Breakages")});
            } else {
                out.revaluation = Money();
            }
        }
        tx.commit();
        return out;
    });
    if (refusal == Refusal::LineGone) refuse(QStringLiteral("Stock line not found. Nothing was changed."));
    if (refusal == Refusal::NothingChanged) {
        if (nothingChanged) *nothingChanged = true;
        refuse(QStringLiteral("The prices are as the line holds them. Nothing was changed."));
    }
    if (refusal == Refusal::NoTranType)
        refuse(QStringLiteral("Transaction Type Not Found"), QStringLiteral("Journal Posting Error"), MsgIcon::Information);
    return saved;
}

}  // namespace qm::stock
