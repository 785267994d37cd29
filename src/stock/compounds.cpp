#include "stock/compounds.h"

#include "core/figures.h"
#include "core/messages.h"

#include "catalogue/products.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/pickedrecord.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>

namespace qm::stock {

namespace {

// The stock line a compound or a recipe line takes its prices from: the
// line of the product and pack size in warehouse 1, else in the lowest.
const char* const kRecipeStockLine =
    "(SELECT MIN(W.WAREHOUSEID) FROM STOCKMAST W WHERE W.PRODUCTCODE = S.PRODUCTCODE AND W.PACKSIZE = S.PACKSIZE)";

// Gives nothing for empty or non-numeric text and leaves the meaning to parseRecipeLine: a refusal
// for the quantity and the product code, an error for the cost and the pack size.
std::optional<Decimal<4>> recipeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !isNumeric(t)) return std::nullopt;
    return Decimal<4>::parse(t);
}

Money recipeMoney(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }
Quantity recipeQuantity(const QVariant& v) { return v.isNull() ? Quantity() : Quantity::fromVariant(v); }

// A null that carries its type; this one and the text null below fill the product and pack size
// columns of the lines after the first.
QVariant recipeNullInt() { return QVariant(QMetaType(QMetaType::Int)); }
QVariant recipeNullText() { return QVariant(QMetaType(QMetaType::QString)); }

// Rounds to two decimals as the amounts are shown ("0.00"): halves away
// from zero.
Money recipeTwoDecimals(const LineCost& v) { return v.rounded(2, Rounding::HalfAwayFromZero).convert<4>(Rounding::HalfAwayFromZero); }

}  // namespace

LineCost lineCostOf(Money cost, const Quantity& quantity, const Quantity& packSize)
{
    if (packSize.isZero()) throw AppError::divisionByZero();
    return cost.convert<10>().mul(quantity).div(packSize);
}

QString lineCostText(const LineCost& c)
{
    // Strips zeros, then a point left bare: "3.7500000000" becomes "3.75" and "4.0000000000"
    // becomes "4". The loop counts on the text having a decimal point to stop at; without one,
    // "10" would become "1".
    QString s = c.toString();
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

QString lineRefusalText(LineRefusal r)
{
    switch (r) {
    case LineRefusal::QuantityNotNumber: return QStringLiteral("Invalid Quantity Entered. Quantity Is A Numeric Field");
    case LineRefusal::NoProduct: return QStringLiteral("Select Product");
    case LineRefusal::QuantityBeyondLimit: return beyondLimitText(QStringLiteral("Quantity"), Figure::Quantity);
    case LineRefusal::CostBeyondLimit: return beyondLimitText(QStringLiteral("Line Cost"), Figure::Amount);
    }
    return {};
}

// The quantity is checked before the product, so an entry with both wrong reports the quantity.
// What the user can correct comes back as a LineRefusal; a cost or pack size that is not a number,
// a zero pack size and an impossible product code throw AppError.
std::variant<RecipeLine, LineRefusal> parseRecipeLine(const LineEntry& e)
{
    if (typedBeyondLimit(Figure::Quantity, e.quantity)) return LineRefusal::QuantityBeyondLimit;
    const auto quantity = recipeNumber(e.quantity);
    if (!quantity) return LineRefusal::QuantityNotNumber;
    const auto code = recipeNumber(e.code);
    if (!code || code->isZero()) return LineRefusal::NoProduct;
    // units() holds the number scaled by the factor of four decimals, so 125 is 1250000 and leaves
    // no remainder, while 125.5 leaves 5000 and is rejected. Negative codes and codes above the
    // 32-bit range are rejected as well, which makes the cast to int below exact.
    if (code->units() % Decimal<4>::factor != 0 || code->units() / Decimal<4>::factor > std::numeric_limits<qint32>::max() ||
        code->isNegative())
        throw AppError::overflow();
    const auto cost = recipeNumber(e.cost);
    const auto pack = recipeNumber(e.packSize);
    if (!cost || !pack) throw AppError::typeMismatch();
    RecipeLine l;
    l.ingredient = e.ingredient;
    l.productCode = int(code->units() / Decimal<4>::factor);
    l.packSize = *pack;
    l.quantity = *quantity;
    l.cost = *cost;
    // Tested here so that the division by zero is raised before the same calculation runs inside
    // workedOutWithin.
    if (l.packSize.isZero()) throw AppError::divisionByZero();
    // The limit applies to the cost as shown, with two decimals; the line itself keeps the
    // unrounded cost for the total.
    if (!workedOutWithin(Figure::Amount, [&] { return recipeTwoDecimals(lineCostOf(l.cost, l.quantity, l.packSize)); }))
        return LineRefusal::CostBeyondLimit;
    l.lineCost = lineCostOf(l.cost, l.quantity, l.packSize);
    return l;
}

// Rounds once, after adding. Three lines of 3.3333333333 add up to 9.9999999999 and give 10.00,
// where rounding each line first would give 9.99.
Money CompoundCostTotal(const QList<RecipeLine>& lines)
{
    LineCost sum;
    for (const RecipeLine& l : lines) sum += l.lineCost;
    return recipeTwoDecimals(sum);
}

// Cost plus one half, worked out in ten decimals so that the half cent is still there to round:
// 8.33 becomes 12.495 and then 12.50.
Money compoundSellingPrice(Money cost) { return recipeTwoDecimals(cost.convert<10>() * 150 / 100); }

int CreateCompoundProduct(DbConnection& db, const QString& name, const QString& formCode, const QString& strength, Money cost,
                          Money selling, int userId)
{
    Transaction tx(db);
    const QString markupColumn = QStringLiteral("DEFAULTMARKUP_DISP");
    // Read before the loop, so a missing CONTROLS row ends the call before any number is taken.
    const auto controls = SettingsRow::controls(db, {markupColumn});
    if (!controls.exists()) throw AppError(3023, QStringLiteral("The control values (CONTROLS) have no row: no product number can be taken."));
    catalogue::ProductInput in;
    in.departmentId = 2;
    // The product name is cut to 40 characters, while saveRecipe stores the recipe name uncut.
    in.productName = name.left(40);
    in.drugForm = formCode;
    in.strength = strength;
    in.supplierCode = 1;
    in.taxCode = 1;
    // The markup of 50 stands in for a null column; a stored 0 is used as it is.
    in.markUp = controls.isNull(markupColumn) ? Money(50) : controls.money(markupColumn);
    in.cost = cost;
    in.selling = selling;
    in.priceB4Tax = cost;  // the cost again, not the price before VAT
    in.packSize = 1;
    in.binLocationId = 1;
    // The number is one no product holds (the counter is moved past those a
    // branch exchange file brought); one another product took meanwhile is
    // passed over for the next, and no product is overwritten.
    for (;;) {
        const std::optional<qint64> taken = catalogue::Products::takeNumber(db);
        if (!taken) throw AppError(3023, QStringLiteral("The control values (CONTROLS) have no row: no product number can be taken."));
        if (*taken > std::numeric_limits<qint32>::max()) throw AppError::overflow();
        in.productCode = qint32(*taken);
        if (catalogue::Products::write(db, in, userId)) break;
    }
    tx.commit();
    return int(in.productCode);
}

// Looks at the compound's own product first, then at the ingredients, and stops at the first
// difference, so the user sees one message. Product code 0 means the product is not created yet,
// and there is nothing to compare.
std::optional<QString> movedRecipeProduct(DbConnection& db, int productCode, const std::optional<QString>& picked,
                                          const QList<RecipeLine>& lines)
{
    if (productCode != 0)
        if (auto moved = movedRecord(db, QStringLiteral("Product"), QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), productCode, picked))
            return moved;
    return movedProductLine(db, lines);
}

// Refuses in two stages: limits are checked before the database is touched, changed products
// inside the transaction. Either way the message is shown and the result has `refused` set with
// the identity the recipe came with. A stored recipe is replaced by deleting its rows and writing
// the lines anew, so one saved without lines loses its rows.
RecipeSaved saveRecipe(DbConnection& db, const Recipe& r, int userId, const QDate& today)
{
    const auto refusedSave = [&r](const QString& text) {
        msgBox(text, QStringLiteral("Manufacturing Error"), MsgIcon::Warning);
        RecipeSaved out;
        out.compoundId = r.compoundId;
        out.productCode = r.productCode;
        out.packSize = r.packSize;
        out.refused = true;
        return out;
    };
    for (const RecipeLine& l : r.lines) {
        // The starting value fits the quantity test; it changes when the quantity passes and the
        // cost does not.
        LineRefusal refusal = LineRefusal::QuantityBeyondLimit;
        bool beyond = beyondLimit(Figure::Quantity, l.quantity);
        if (!beyond && !workedOutWithin(Figure::Amount, [&] { return recipeTwoDecimals(l.lineCost); })) {
            refusal = LineRefusal::CostBeyondLimit;
            beyond = true;
        }
        if (!beyond) continue;
        return refusedSave(l.ingredient + QStringLiteral(": ") + lineRefusalText(refusal));
    }
    // Thrown to leave the transaction and writeDocument with the text to show. The message box
    // opens in the handler below, after the Transaction object is gone, so no lock waits for the
    // user to answer.
    struct Moved {
        QString text;
    };
    try {
        return writeDocument(db, [&] {
            Transaction tx(db);
            if (const auto moved = movedRecipeProduct(db, r.productCode, r.picked, r.lines)) throw Moved{*moved};
            RecipeSaved out;
            out.compoundId = r.compoundId;
            out.productCode = r.productCode;
            out.packSize = r.packSize;
            // Has to come before the inserts: the lines go back under the same COMPOUNDID,
            // numbered from 1 again, and a shorter recipe must not keep its old last lines.
            if (r.compoundId != 0) db.execute(QStringLiteral("DELETE FROM COMPOUNDS WHERE COMPOUNDID = ?"), {r.compoundId});
            if (!r.lines.isEmpty()) {
                if (r.productCode == 0) {
                    out.productCost = CompoundCostTotal(r.lines);
                    // A selling price set on the recipe wins over the calculated one.
                    out.productSelling = r.selling ? *r.selling : compoundSellingPrice(out.productCost);
                    out.productCode = CreateCompoundProduct(db, r.name, QString(), QString(), out.productCost, out.productSelling, userId);
                    out.packSize = Quantity(1);
                    out.productCreated = true;
                }
                const QString insert = QStringLiteral(
                    "INSERT INTO COMPOUNDS (COMPOUNDID, COMPOUNDNAME, COMPOUNDLINENO, COMPOUNDPRODUCTCODE, COMPOUNDPACKSIZE, PRODUCTCODE, "
                    "PACKSIZE, QUANTITY, DISCONTINUED, USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 1, ?)");
                // Takes the number as a parameter because insertUnderNextNumber may need to write
                // the lines again under another one. Lines after the first get nulls for the
                // product made. DISCONTINUED is written as 0, so saving a discontinued recipe
                // makes it active again.
                const auto writeLines = [&](int id) {
                    for (qsizetype i = 0; i < r.lines.size(); ++i) {
                        const RecipeLine& l = r.lines[i];
                        const bool first = i == 0;
                        db.execPrepared(insert, {id, r.name, int(i + 1), first ? QVariant(out.productCode) : recipeNullInt(),
                                                 first ? out.packSize.toVariant() : recipeNullText(), l.productCode, l.packSize.toVariant(),
                                                 l.quantity.toVariant(), today});
                    }
                };
                if (r.compoundId != 0) {
                    writeLines(r.compoundId);
                } else {
                    // The highest number + 1; when another workstation stores
                    // that number first, its key refuses ours and the next is taken.
                    out.compoundId = insertUnderNextNumber(
                        db, [&db] { return db.scalar(QStringLiteral("SELECT COALESCE(MAX(COMPOUNDID), 0) + 1 FROM COMPOUNDS")).toInt(); },
                        writeLines, 10);
                }
            }
            tx.commit();
            return out;
        });
    } catch (const Moved& m) {
        return refusedSave(m.text);
    }
}

QList<CompoundRow> activeCompounds(DbConnection& db)
{
    QList<CompoundRow> out;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT C.COMPOUNDID, C.COMPOUNDNAME, P.FORMCODE, P.STRENGTH, C.COMPOUNDPACKSIZE, C.PRODUCTCODE, S.SELLINGPRICE, "
                       "S.COSTPRICE, C.COMPOUNDPRODUCTCODE FROM COMPOUNDS C "
                       "INNER JOIN PRODUCTS P ON P.PRODUCTCODE = C.COMPOUNDPRODUCTCODE "
                       "INNER JOIN STOCKMAST S ON S.PRODUCTCODE = C.COMPOUNDPRODUCTCODE AND S.PACKSIZE = C.COMPOUNDPACKSIZE "
                       "AND S.WAREHOUSEID = %1 "
                       "WHERE C.COMPOUNDLINENO = 1 AND C.DISCONTINUED = 0 ORDER BY %2, C.COMPOUNDPACKSIZE, C.COMPOUNDID")
            .arg(QLatin1String(kRecipeStockLine), db.dialect().folded(QStringLiteral("C.COMPOUNDNAME"))));
    while (q.next()) {
        CompoundRow r;
        r.compoundId = q.value(0).toInt();
        r.name = q.value(1).toString();
        r.formCode = q.value(2).toString();
        r.strength = q.value(3).toString();
        r.packSize = recipeQuantity(q.value(4));
        // The first ingredient's code, not the compound's; that one is read last, into
        // productCode.
        r.lineOneProductCode = q.value(5).toInt();
        r.selling = recipeMoney(q.value(6));
        r.cost = recipeMoney(q.value(7));
        r.productCode = q.value(8).toInt();
        out.append(r);
    }
    return out;
}

// Starts from the list row and reads the ingredients with their present stock cost, so the line
// costs can differ from those at the last save. An ingredient without a product or a stock line
// does not come back.
Recipe openRecipe(DbConnection& db, const CompoundRow& row)
{
    Recipe r;
    r.compoundId = row.compoundId;
    r.name = row.name;
    r.productCode = row.productCode;
    r.packSize = row.packSize;
    r.selling = row.selling;
    r.cost = row.cost;
    QSqlQuery q = db.exec(QStringLiteral("SELECT P.PRODUCTNAME, P.PRODUCTCODE, S.PACKSIZE, S.COSTPRICE, C.QUANTITY, C.COMPOUNDPACKSIZE, "
                                         "C.COMPOUNDPRODUCTCODE, C.COMPOUNDLINENO FROM COMPOUNDS C "
                                         "INNER JOIN PRODUCTS P ON P.PRODUCTCODE = C.PRODUCTCODE "
                                         "INNER JOIN STOCKMAST S ON S.PRODUCTCODE = C.PRODUCTCODE AND S.PACKSIZE = C.PACKSIZE "
                                         "AND S.WAREHOUSEID = %1 WHERE C.COMPOUNDID = ? ORDER BY C.COMPOUNDLINENO")
                              .arg(QLatin1String(kRecipeStockLine)),
                          {row.compoundId});
    while (q.next()) {
        if (q.value(7).toInt() == 1 && !q.value(6).isNull()) {
            r.productCode = q.value(6).toInt();
            r.packSize = recipeQuantity(q.value(5));
        }
        RecipeLine l;
        l.ingredient = q.value(0).toString();
        l.productCode = q.value(1).toInt();
        l.packSize = recipeQuantity(q.value(2));
        l.cost = recipeMoney(q.value(3));
        l.quantity = recipeQuantity(q.value(4));
        if (l.productCode == 0 || l.packSize.isZero()) continue;  // the editor would refuse the line
        l.lineCost = lineCostOf(l.cost, l.quantity, l.packSize);
        r.lines.append(l);
    }
    const auto pickedNow = [&db](int code) { return pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), code); };
    // These notes are what movedRecipeProduct compares when the recipe is saved; without them a
    // change made at another workstation in between could not be told.
    if (r.productCode != 0) r.picked = pickedNow(r.productCode);
    for (RecipeLine& l : r.lines) l.picked = pickedNow(l.productCode);
    return r;
}

bool discontinueCompound(DbConnection& db, int compoundId)
{
    // Marks every line of the compound and deletes none. False means that no row has this number.
    return db.execute(QStringLiteral("UPDATE COMPOUNDS SET DISCONTINUED = 1 WHERE COMPOUNDID = ?"), {compoundId}) > 0;
}

CompoundListPricing readCompoundListPricing(DbConnection& db)
{
    CompoundListPricing p;
    const QString forex = QStringLiteral("USEFOREXFACTOR"), roundOff = QStringLiteral("ROUNDOFFPRICE");
    const auto setup = SettingsRow::setup(db, {forex, roundOff});
    p.useForexFactor = setup.yesNo(forex);
    p.roundOffPrice = setup.yesNo(roundOff);
    const QString rate = QStringLiteral("EXCHANGERATE"), factor = QStringLiteral("ROUNDOFFACTOR");
    const auto controls = SettingsRow::controls(db, {rate, factor});
    // Without a CONTROLS row the rate and the factor keep the defaults of CompoundListPricing;
    // with one, a null column gives a default Rate or Money.
    if (controls.exists()) {
        p.exchangeRate = controls.isNull(rate) ? Rate() : controls.rate(rate);
        p.roundOffFactor = controls.isNull(factor) ? Money() : controls.money(factor);
    }
    return p;
}

}  // namespace qm::stock
