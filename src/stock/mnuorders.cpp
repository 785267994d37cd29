/*
 * Takes an order for products charged to a customer's account from typed text to stored rows, then
 * reprints, prints, closes and lists such orders. Product and account look-ups and the pricing
 * functions supply the figures, parseMnuOrderEntry turns the typed text into a checked line, and
 * the line model holds the lines. SaveMnuOrder adds the trading period check and passes the
 * document to postMnuOrder, which writes one MNU_ORDERS row per line under one order number. Rule
 * failures come back as MnuOrderRefusal values for show() to display, not as exceptions. Closing
 * an order adds a row to MNU_ORDERSCLOSED and leaves the order's own rows as they are.
 */
#include "stock/mnuorders.h"

#include "catalogue/lookups.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/pickedrecord.h"
#include "core/dialect.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/settingsrow.h"
#include "platform/reportcontrol.h"
#include "platform/reporttemplate.h"
#include "stock/receiptrules.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace qm::stock {

namespace {

MnuOrderRefusal mnuOrderRefusal(const QString& text, const QString& title = kMnuOrderErrorTitle,
                                MnuOrderField field = MnuOrderField::None)
{
    return MnuOrderRefusal{text, title, MsgIcon::Warning, field};
}

// A whole number typed as text (an account id, a product code, an order
// number), within the 32-bit range; nothing for any other text.
std::optional<qint32> mnuOrderWhole(const QString& text)
{
    const auto n = numberOf(text.trimmed());
    // The number is held as scaled units, so a remainder means a fraction: "12.5" gives nothing
    // while "12.00" gives 12.
    if (!n || n->units() % Money::factor != 0) return std::nullopt;
    const qint64 v = n->units() / Money::factor;
    // The range is tested on the 64-bit value, because the cast below would otherwise change a
    // large number silently.
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    return qint32(v);
}

// A NULL column counts as 0, so callers that must tell a missing value from 0 have to test for it
// first.
Money mnuOrderMoney(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

// Amount × (percent + 100) ÷ 100, to two decimals as the price boxes show it.
Money mnuOrderAddPercent(Money amount, Money percent)
{
    // 80 moved by 25 percent is 80 × 125 ÷ 100 = 100.00.
    return amount.mul(percent + Money(100)).div(Money(100), Rounding::HalfAwayFromZero).rounded(2, Rounding::HalfAwayFromZero);
}

// Amount × 100 ÷ (percent + 100), to two decimals.
Money mnuOrderTakePercent(Money amount, Money percent)
{
    // Undoes mnuOrderAddPercent: 115 at 15 percent is 11500 ÷ 115 = 100.00. The result is rounded
    // again, so going there and back can differ by a cent.
    return amount.mul(Money(100)).div(percent + Money(100), Rounding::HalfAwayFromZero).rounded(2, Rounding::HalfAwayFromZero);
}

}  // namespace

void MnuOrderRefusal::show() const
{
    // A refusal without text stops the action silently; parseMnuOrderEntry returns one when the
    // description is empty.
    if (!text.isEmpty()) msgBox(text, title, icon);
}

MnuOrderSettings loadMnuOrderSettings(DbConnection& db)
{
    // Without a SETUP or CONTROLS row the struct's own defaults stand.
    MnuOrderSettings s;
    const SettingsRow setup = SettingsRow::setup(
        db, {QStringLiteral("PRINTGRNS"), QStringLiteral("ROUNDOFFPRICE"), QStringLiteral("USEFOREXFACTOR")});
    if (setup.exists()) {
        s.printOrders = setup.yesNo(QStringLiteral("PRINTGRNS"));
        s.roundOffPrice = setup.yesNo(QStringLiteral("ROUNDOFFPRICE"));
        s.useForexFactor = setup.yesNo(QStringLiteral("USEFOREXFACTOR"));
    }
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("ROUNDOFFACTOR"), QStringLiteral("EXCHANGERATE")});
    if (controls.exists()) {
        // A NULL step becomes 0, which PriceFromCost reads as no rounding, even with the rounding
        // switch on.
        s.roundOffFactor = controls.isNull(QStringLiteral("ROUNDOFFACTOR")) ? Money() : controls.money(QStringLiteral("ROUNDOFFACTOR"));
        // A NULL rate becomes 1 and not 0, since postMnuOrder multiplies the stored prices by it.
        s.exchangeRate = controls.isNull(QStringLiteral("EXCHANGERATE")) ? Rate(1) : controls.rate(QStringLiteral("EXCHANGERATE"));
    }
    // Costs are taken as they stand unless they are held in a foreign currency.
    if (!s.useForexFactor) s.exchangeRate = Rate(1);
    return s;
}

std::optional<MnuOrderAccount> lookUpMnuOrderAccount(DbConnection& db, const QString& accountNo)
{
    // A blank box finds no account and never reaches the database.
    if (accountNo.trimmed().isEmpty()) return std::nullopt;
    // If several accounts share the number, the one with the lowest ACCOUNTID is taken, so the
    // same entry gives the same account each time.
    const auto row = db.firstRowPrepared(
        db.dialect().limit(QStringLiteral("SELECT ACCOUNTID, ACCOUNTNO, SURNAME, FIRSTNAME FROM DEBTORS WHERE %1 ORDER BY ACCOUNTID")
                               .arg(db.dialect().textEquals(QStringLiteral("ACCOUNTNO"))),
                           1),
        {accountNo});
    if (!row) return std::nullopt;
    MnuOrderAccount a;
    a.accountId = row->value(0).toInt();
    a.accountNo = row->value(1).toString();
    a.name = row->value(2).toString() + QLatin1Char(' ') + row->value(3).toString();
    return a;
}

// Finds one stock line by product code or barcode, for the given pack size when there is one. The
// cost comes from the foreign currency column when useForexFactor is set. Discontinued products,
// codes below 10 and products whose supplier has no row are not found.
std::optional<MnuOrderStockLine> lookUpMnuOrderStockLine(DbConnection& db, const QString& codeOrBarcode,
                                                         std::optional<Quantity> packSize, bool useForexFactor)
{
    const QString text = codeOrBarcode.trimmed();
    if (text.isEmpty()) return std::nullopt;
    const std::optional<qint32> code = mnuOrderWhole(text);
    QString sql = QStringLiteral(
        "SELECT P.PRODUCTCODE, P.PRODUCTNAME, P.TAXCODE, P.MARKUP, M.PACKSIZE, M.COSTPRICE, M.COSTINFOREX, M.PRICEB4TAX, "
        "M.SELLINGPRICE FROM PRODUCTS P INNER JOIN STOCKMAST M ON P.PRODUCTCODE = M.PRODUCTCODE "
        "INNER JOIN SUPPLIERS S ON P.SUPPLIERCODE = S.SUPPLIERCODE "
        "WHERE (P.PRODUCTCODE = ? OR P.BARCODE = ?) AND P.PRODUCTCODE >= 10 AND P.DISCONTINUEDON IS NULL");
    // Text that is no whole number is bound as -1, which the condition on codes from 10 up can
    // never match, so only the barcode can then find a product. The barcode is compared with the
    // text as passed in, not the trimmed copy.
    QVariantList binds{code ? QVariant(*code) : QVariant(-1), codeOrBarcode};
    if (packSize) {
        sql += QStringLiteral(" AND M.PACKSIZE = ?");
        binds << packSize->toVariant();
    }
    // Only the first row is used, so this order decides between several matches. If the text is
    // the code of product 500 and the barcode of product 20, product 20 wins; within a product the
    // smallest pack comes first, then the lowest warehouse.
    sql += QStringLiteral(" ORDER BY P.PRODUCTCODE, M.PACKSIZE, M.WAREHOUSEID");
    const auto row = db.firstRowPrepared(db.dialect().limit(sql, 1), binds);
    if (!row) return std::nullopt;
    MnuOrderStockLine l;
    l.productCode = row->value(0).toInt();
    l.name = row->value(1).toString();
    l.taxCode = row->value(2).toInt();
    l.markup = mnuOrderMoney(row->value(3));
    l.packSize = Quantity::fromVariant(row->value(4));
    // Columns are read by position: 6 is COSTINFOREX and 5 is COSTPRICE, so a change to the SELECT
    // list must be carried through here.
    l.cost = mnuOrderMoney(row->value(useForexFactor ? 6 : 5));
    l.priceB4Tax = mnuOrderMoney(row->value(7));
    l.sellingPrice = mnuOrderMoney(row->value(8));
    l.picked = pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), l.productCode);
    return l;
}

QString mnuOrderCostText(Money cost)
{
    // Four decimals are written first and up to two closing zeros are then cut: 12.5000 becomes
    // 12.50, 12.3450 becomes 12.345 and 10.0000 stops at 10.00.
    QString text = fmt::grouped(cost.convert<6>(), 4);
    // Two decimals always, the third and fourth only when they are not 0.
    for (int i = 0; i < 2 && text.endsWith(QLatin1Char('0')); ++i) text.chop(1);
    return text;
}

std::optional<Money> mnuOrderTaxPercent(DbConnection& db, int taxCode)
{
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = ?"), {taxCode});
    // An unknown tax code gives nothing, whereas a known code with a NULL percentage gives 0.
    if (!row) return std::nullopt;
    return mnuOrderMoney(row->value(0));
}

// Works out a selling price from cost, mark-up and VAT. With cost 100, mark-up 25 and VAT 15, the
// price before VAT is 125.00 and the selling price 143.75. If rounding up to the step gives
// 144.00, the price before VAT is worked back to 125.22.
std::optional<MnuOrderPrices> PriceFromCost(Money cost, Money markup, Money vatPercent, Money currentSelling,
                                            const MnuOrderPricing& pricing)
{
    const Money target = mnuOrderAddPercent(cost, markup);
    // Nothing is returned when the current selling price already reaches cost plus mark-up, so
    // this function never proposes a price in that case. The comparison is made before VAT is
    // added.
    if (currentSelling >= target) return std::nullopt;
    MnuOrderPrices p;
    p.priceB4Tax = target;
    p.selling = mnuOrderAddPercent(p.priceB4Tax, vatPercent);
    // Rounding needs a step above 0 and the switch on, and is left out when costs are held in a
    // foreign currency.
    if (pricing.roundOffFactor > Money() && pricing.roundOffPrice && !pricing.useForexFactor) {
        Money step = pricing.roundOffFactor;
        const Money rounded = RoundUpToStep(p.selling, step);
        // The price before VAT is recalculated only when rounding moved the selling price, so that
        // the two still agree at the VAT percent.
        if (rounded != p.selling) {
            p.selling = rounded;
            p.priceB4Tax = mnuOrderTakePercent(rounded, vatPercent);
        }
    }
    return p;
}

std::variant<MnuOrderPrices, MnuOrderRefusal> checkMnuOrderSelling(const QString& sellingText, Money cost, Money vatPercent)
{
    const auto selling = numberOf(sellingText);
    if (!selling) return mnuOrderRefusal(QStringLiteral("Selling price must be numeric"), kMnuOrderErrorTitle, MnuOrderField::Selling);
    // A selling price equal to the cost is refused too, not only one below it.
    if (cost >= *selling)
        return mnuOrderRefusal(QStringLiteral("Selling price cannot be less than the cost price"), kMnuOrderErrorTitle,
                               MnuOrderField::Selling);
    return MnuOrderPrices{mnuOrderTakePercent(*selling, vatPercent), selling->rounded(2, Rounding::HalfAwayFromZero)};
}

// ---- Lines -----------------------------------------------------------------

Money MnuOrderLine::sellingTotal() const { return packValue(quantity, packSize, selling, 2, Rounding::HalfAwayFromZero); }

// This is the total stored as LINETOTAL; the grid and the model's total use sellingTotal instead.
Money MnuOrderLine::costTotal() const { return packValue(quantity, packSize, cost, 2, Rounding::HalfAwayFromZero); }

std::vector<FigureCheck> MnuOrderLine::figures() const
{
    // Each entry holds a function that captures this line, so the list may only be used while the
    // line exists. The totals are calculated when the function is called, not when the list is
    // built.
    return {{QStringLiteral("Quantity"), Figure::Quantity, [this] { return quantity; }},
            {QStringLiteral("Cost Price"), Figure::Cost, [this] { return cost; }},
            {QStringLiteral("Selling Price"), Figure::Cost, [this] { return selling; }},
            {QStringLiteral("Total"), Figure::Amount, [this] { return sellingTotal(); }},
            {QStringLiteral("Line Cost"), Figure::Amount, [this] { return costTotal(); }}};
}

// Turns the entry boxes' text into an order line, or returns the first refusal met. The order of
// the checks therefore decides which message the user sees and which field it names. linesHeld is
// the number of lines the document already has.
std::variant<MnuOrderLine, MnuOrderRefusal> parseMnuOrderEntry(const MnuOrderEntry& e, int linesHeld)
{
    if (e.productCode.trimmed().isEmpty()) return mnuOrderRefusal(QStringLiteral("Enter Product Code and Description"));
    // A figure beyond its box's limit (a scan in the wrong box) is refused
    // before any other check works on it.
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Quantity"), Figure::Quantity, e.fullPacks),
                                              typedFigure(QStringLiteral("Quantity"), Figure::Quantity, e.units)}))
        return mnuOrderRefusal(*beyond, kMnuOrderErrorTitle, MnuOrderField::Quantity);
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Cost Price"), Figure::Cost, e.cost),
                                              typedFigure(QStringLiteral("Selling Price"), Figure::Cost, e.selling),
                                              typedFigure(QStringLiteral("Price B4Tax"), Figure::Cost, e.priceB4Tax)}))
        return mnuOrderRefusal(*beyond);
    const auto full = numberOf(e.fullPacks);
    if (!full) return mnuOrderRefusal(QStringLiteral("Enter valid quantity figures"), kMnuOrderErrorTitle, MnuOrderField::Quantity);
    const auto units = numberOf(e.units);
    if (!units) return mnuOrderRefusal(QStringLiteral("Enter valid quantity figures"), kMnuOrderErrorTitle, MnuOrderField::Quantity);
    // Either figure may be 0 as long as the other is above 0: no full packs and 5 units is a valid
    // entry.
    if (*full <= Money() && *units <= Money())
        return mnuOrderRefusal(QStringLiteral("Enter valid quantity figure"), kMnuOrderErrorTitle, MnuOrderField::Quantity);
    const auto cost = numberOf(e.cost);
    if (!cost || *cost <= Money()) return mnuOrderRefusal(QStringLiteral("Enter Valid cost price"));
    const auto selling = numberOf(e.selling);
    if (!selling || *selling <= Money()) return mnuOrderRefusal(QStringLiteral("Invalid Selling Price"));
    const auto b4 = numberOf(e.priceB4Tax);
    if (!b4 || *b4 <= Money()) return mnuOrderRefusal(QStringLiteral("Invalid Price before VAT"));
    // A VAT code goes into a whole-number column: one that is no number is
    // refused as the missing percent is.
    const auto vat = numberOf(e.vatPercent);
    const auto taxCode = mnuOrderWhole(e.vatCode);
    // The code must also fit 16 bits, so 40000 is refused although it is a whole number.
    if (!vat || !taxCode || *taxCode < INT16_MIN || *taxCode > INT16_MAX)
        return mnuOrderRefusal(QStringLiteral("Invalid VAT code"), kMnuOrderErrorTitle, MnuOrderField::VatCode);
    // The empty refusal stops the entry without a message, because show() displays nothing for it.
    if (e.description.isEmpty()) return MnuOrderRefusal{};
    // A pack size of 0 gives no line value at all.
    const auto pack = numberOf(e.packSize);
    if (!pack || *pack <= Money()) return mnuOrderRefusal(QStringLiteral("Invalid pack size"), kMnuOrderErrorTitle, MnuOrderField::Product);
    if (linesHeld >= DocumentLines<MnuOrderLine>::kCapacity) return mnuOrderRefusal(QStringLiteral("Maximum number of lines reached"));
    const auto code = mnuOrderWhole(e.productCode);
    if (!code) return mnuOrderRefusal(QStringLiteral("Enter Product Code and Description"));
    MnuOrderLine l;
    // A blank or unreadable account becomes 0 and does not refuse the line. The account is checked
    // when the order is saved, where the document's own account must not be 0.
    l.accountId = mnuOrderWhole(e.accountId).value_or(0);
    l.productCode = *code;
    l.description = e.description;
    // The line holds its quantity in single units: a pack size of 30 with 2 full packs and 5 units
    // gives 65. A result beyond the quantity limit gives nothing and is refused on the next line.
    const std::optional<Quantity> quantity = workedOutWithin(Figure::Quantity, [&] { return pack->mul(*full) + *units; });
    if (!quantity) return mnuOrderRefusal(beyondLimitText(QStringLiteral("Quantity"), Figure::Quantity), kMnuOrderErrorTitle, MnuOrderField::Quantity);
    l.quantity = *quantity;
    l.cost = *cost;
    l.selling = *selling;
    l.priceB4Tax = *b4;
    l.packSize = *pack;
    l.taxCode = *taxCode;
    l.picked = e.picked;
    // The line's values worked out, and refused in words, before the line is taken.
    if (const auto beyond = firstBeyondLimit(l.figures())) return mnuOrderRefusal(*beyond, kMnuOrderErrorTitle, MnuOrderField::Quantity);
    return l;
}

QVariant MnuOrderLineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.count()) return {};
    const MnuOrderLine& l = m_lines.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == 3 || index.column() == 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    // Columns 0 and 6 both show the product code.
    case 0:
    case 6: return QString::number(l.productCode);
    case 1: return l.description;
    case 2: return fmt::plain(l.quantity);
    case 3: return fmt::money(l.selling);
    case 4: return fmt::money(l.sellingTotal());
    case 5: return fmt::plain(l.packSize);
    }
    return {};
}

Money MnuOrderLineModel::total() const
{
    // Summed afresh from the lines on each call, so no stored total has to be kept in step with
    // edits; an empty list gives 0.
    Money t;
    for (const MnuOrderLine& l : m_lines.lines()) t += l.sellingTotal();
    return t;
}

bool MnuOrderLineModel::append(const MnuOrderLine& line)
{
    // Fullness is tested before beginInsertRows, because Qt's views expect a row to be added once
    // that call is made.
    if (m_lines.full()) return false;
    beginInsertRows({}, m_lines.count(), m_lines.count());
    m_lines.append(line);
    endInsertRows();
    return true;
}

void MnuOrderLineModel::removeAt(int i)
{
    // A row out of range is ignored before beginRemoveRows, which must only announce rows that
    // exist.
    if (i < 0 || i >= m_lines.count()) return;
    beginRemoveRows({}, i, i);
    m_lines.removeAt(i);
    endRemoveRows();
}

std::optional<QString> MnuOrderLineModel::quantityRefused(int i, const Quantity& units) const
{
    // Nothing means no refusal, and a row out of range gives that as well; changeQuantity tests
    // the range itself.
    if (i < 0 || i >= m_lines.count()) return std::nullopt;
    // The new quantity is tried on a copy, so that the totals it leads to are checked while the
    // held line stays unchanged.
    MnuOrderLine changed = m_lines.at(i);
    changed.quantity = units;
    return firstBeyondLimit(changed.figures());
}

bool MnuOrderLineModel::changeQuantity(int i, const Quantity& units)
{
    // False covers a row out of range, a quantity of 0 or less and an unchanged quantity, so a
    // caller can't take it as a sign of a limit being exceeded. quantityRefused gives the wording
    // for that case.
    if (i < 0 || i >= m_lines.count() || units <= Quantity() || units == m_lines.at(i).quantity) return false;
    if (quantityRefused(i, units)) return false;
    m_lines[i].quantity = units;
    // The quantity also changes the line total, so columns 2 to 4 are announced together.
    emit dataChanged(index(i, 2), index(i, 4));
    return true;
}

void MnuOrderLineModel::clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

// ---- Save --------------------------------------------------------------

std::variant<qint32, MnuOrderRefusal> SaveMnuOrder(DbConnection& db, const MnuOrderDocument& doc)
{
    const auto account = mnuOrderWhole(doc.accountId);
    // 0 is refused along with unreadable text, since it stands for no account in
    // parseMnuOrderEntry.
    if (!account || *account == 0)
        return mnuOrderRefusal(QStringLiteral("Select the account to be charged for the job"), QStringLiteral("Order Error"));
    if (doc.lines.isEmpty()) return mnuOrderRefusal(QStringLiteral("No products captured"), kMnuOrderErrorTitle, MnuOrderField::Product);
    // The date tested is that of doc.at, the time of the transaction, and not the order date. Only
    // the newest open period counts.
    const auto period = newestOpenTradingPeriod(db);
    if (!period || !period->covers(doc.at.date()))
        return mnuOrderRefusal(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"));
    return postMnuOrder(db, doc);
}

// Writes the order without testing the trading period, which is left to SaveMnuOrder. The account
// and empty document checks are repeated because this function can also be called directly.
// Returns the new order number or a refusal; other failures leave as exceptions.
std::variant<qint32, MnuOrderRefusal> postMnuOrder(DbConnection& db, const MnuOrderDocument& doc)
{
    const auto account = mnuOrderWhole(doc.accountId);
    if (!account || *account == 0)
        return mnuOrderRefusal(QStringLiteral("Select the account to be charged for the job"), QStringLiteral("Order Error"));
    if (doc.lines.isEmpty()) return mnuOrderRefusal(QStringLiteral("No products captured"), kMnuOrderErrorTitle, MnuOrderField::Product);
    for (const MnuOrderLine& l : doc.lines)
        if (l.packSize <= Quantity()) return mnuOrderRefusal(QStringLiteral("Invalid pack size"));
    if (const auto beyond = firstLineBeyondLimits(doc.lines)) return mnuOrderRefusal(*beyond);

    // The rows' values first: a line that cannot be valued refuses before
    // anything is taken.
    QList<QVariantList> rows;
    rows.reserve(doc.lines.size());
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const MnuOrderLine& l = doc.lines[i];
        rows.append({doc.branchNo, 0, int(i + 1), *account, l.productCode, l.packSize.toVariant(), doc.orderDate,
                     l.quantity.toVariant(), (doc.useForexFactor ? l.cost : Money()).toVariant(),
                     l.cost.mul(doc.exchangeRate).toVariant(), l.priceB4Tax.mul(doc.exchangeRate).toVariant(),
                     l.selling.mul(doc.exchangeRate).toVariant(), doc.exchangeRate.toVariant(), l.costTotal().toVariant(),
                     l.taxCode, doc.userId, doc.at});
    }
    // The lambda can only return an order number, so a refusal found inside the transaction is
    // thrown in this wrapper, which skips the commit, and is turned back into a return value
    // below.
    struct Refused {
        MnuOrderRefusal refusal;
    };
    try {
        return writeDocument(db, [&]() -> qint32 {
            Transaction tx(db);
            // The account and the products are checked again inside the transaction, because they
            // were picked earlier, when the lines were entered.
            if (const auto moved = movedAccount(db, doc.accountNo, *account)) throw Refused{mnuOrderRefusal(*moved, QStringLiteral("Order Error"))};
            if (const auto moved = movedProductLine(db, doc.lines))
                throw Refused{mnuOrderRefusal(*moved, kMnuOrderErrorTitle, MnuOrderField::Product)};
            // The number is taken after both checks, so a refusal uses none up.
            const qint64 orderNo = Counters::take(db, QStringLiteral("NEXTMNUORDERNO"));
            // The counter is 64-bit but the order number is handled as 32-bit. This error is no
            // Refused, so it passes the catch below and reaches the caller.
            if (orderNo > INT32_MAX || orderNo < INT32_MIN) throw AppError::overflow();
            const QString insert = QStringLiteral(
                "INSERT INTO MNU_ORDERS (BRANCHNO, ORDERNO, ORDERLINENO, ACCOUNTID, PRODUCTCODE, PACKSIZE, ORDERDATE, QUANTITY, "
                "COSTINFOREX, COSTPRICE, PRICEB4TAX, SELLINGPRICE, FOREXEXCHANGERATE, LINETOTAL, TAXCODE, USERID, TIMETRANS) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (QVariantList& r : rows) {
                r[1] = int(orderNo);
                db.execPrepared(insert, r);
            }
            tx.commit();
            return qint32(orderNo);
        });
    } catch (const Refused& r) {
        return r.refusal;
    }
}

// ---- Reprint and print -------------------------------------------------------

std::variant<qint32, MnuOrderRefusal> findMnuOrderForReprint(DbConnection& db, const QString& entry)
{
    const QString title = QStringLiteral("Order Reprints");
    const auto number = mnuOrderWhole(entry);
    if (!number) return mnuOrderRefusal(QStringLiteral("Invalid order no"), title);
    // An order has one row per line, so the limit of 1 reduces them to a single answer. The join
    // finds only orders whose branch is in BRANCHES, with the branch number turned into text for
    // the comparison.
    const auto row = db.firstRowPrepared(
        db.dialect().limit(QStringLiteral("SELECT O.ORDERNO FROM MNU_ORDERS O INNER JOIN BRANCHES B "
                                          "ON O.BRANCHNO = CAST(B.BRANCHNO AS VARCHAR(10)) WHERE O.ORDERNO = ? ORDER BY O.ORDERLINENO"),
                           1),
        {*number});
    if (!row) return mnuOrderRefusal(QStringLiteral("Transaction NOT FOUND"), title);
    return qint32(row->value(0).toInt());
}

QStringList mnuOrderReportParameters(qint32 orderNo, const QString& branchNo)
{
    // Each entry is name, value and a flag, parted by semicolons: order 120 gives
    // "paraTransNo;120;true".
    return {QStringLiteral("paraTransNo;%1;true").arg(orderNo), QStringLiteral("paraBranch;%1;true").arg(branchNo)};
}

void PrintOrder(DbConnection& db, qint32 orderNo, const QString& branchNo)
{
    const QStringList parameters = mnuOrderReportParameters(orderNo, branchNo);
    ReportControl report(db);
    report.reset();
    report.setDiscardSavedData(true);
    report.setReportFileName(ReportTemplate::locate(QStringLiteral("KvorReps/MnuOrder.rpt")));
    // Parameters are set by position, so the order of the list from mnuOrderReportParameters
    // matters.
    for (int i = 0; i < parameters.size(); ++i) report.setParameterField(i, parameters[i]);
    report.setDestination(ReportControl::Destination::Printer);
    report.run();
}

QString mnuOrderNotPrintedText() { return QStringLiteral("Goods Ordered Successfully.\rSystem is not configured to print Orders."); }

// ---- Order control -----------------------------------------------------

bool closeMnuOrder(DbConnection& db, qint32 orderNo, int userId)
{
    // Stamped with the server's clock, as every workstation's closings are.
    return db.execute(QStringLiteral("INSERT INTO MNU_ORDERSCLOSED (ORDERNO, REASONID, USERID, TIMETRANS) "
                                     "SELECT CAST(? AS INTEGER), 1, CAST(? AS INTEGER), %1 "
                                     "WHERE NOT EXISTS (SELECT 1 FROM MNU_ORDERSCLOSED WHERE ORDERNO = ?)")
                          .arg(db.dialect().serverNow()),
                      {orderNo, userId, orderNo})
           > 0;
}

bool isMnuOrderOpen(DbConnection& db, qint32 orderNo)
{
    // An order is open as long as it has no closing row. A number that was never used therefore
    // counts as open too.
    return !db.firstRowPrepared(db.dialect().limit(QStringLiteral("SELECT ORDERNO FROM MNU_ORDERSCLOSED WHERE ORDERNO = ?"), 1), {orderNo});
}

// Returns up to `rows` open orders, highest number first. `before` is exclusive: passing the last
// order number of one page gives the next page, so 500 starts at 499 or below.
QList<MnuOrderListRow> openMnuOrders(DbConnection& db, std::optional<qint32> before, int rows)
{
    QList<MnuOrderListRow> out;
    if (rows <= 0) return out;
    // Open orders are few among many closed ones, and most of them recent:
    // the list reads down the order numbers a window at a time (each window
    // twice as wide as the last), so that finding a page never reads the
    // lines of every closed order, whatever the planner makes of the rule.
    const auto bounds = db.firstRowPrepared(QStringLiteral("SELECT MIN(ORDERNO), MAX(ORDERNO) FROM MNU_ORDERS WHERE ORDERLINENO = 1"));
    // MIN and MAX over an empty table still return one row, with NULLs, so the value must be
    // tested as well as the row.
    if (!bounds || bounds->value(0).isNull()) return out;
    const qint64 lowest = bounds->value(0).toLongLong();
    qint64 high = bounds->value(1).toLongLong();
    if (before) high = std::min<qint64>(high, qint64(*before) - 1);
    const QString sql = QStringLiteral(
        "SELECT V.ORDERNO, V.CUSTOMERNAME, V.TEL, V.ORDERAMOUNT, V.TIMETRANS, V.FULLNAME FROM VIEW_MNU_ORDERS V "
        "WHERE V.ORDERNO BETWEEN ? AND ? AND NOT EXISTS (SELECT 1 FROM MNU_ORDERSCLOSED C WHERE C.ORDERNO = V.ORDERNO) "
        "ORDER BY V.ORDERNO DESC");
    // The first window spans at least 1000 numbers: 50 rows give 1000, 300 rows give 1200.
    qint64 width = std::max(4 * rows, 1000);
    // Ends when the page is full or the lowest order has been passed. With orders 1 to 5000 and a
    // width of 1000, the windows are 4001 to 5000, 2001 to 4000 and 1 to 2000, the last one cut
    // off at the lowest number.
    while (out.size() < rows && high >= lowest) {
        const qint64 low = std::max(lowest, high - width + 1);
        // Only the rows still wanted are asked for. Each window is sorted downwards and lies below
        // the one before, so the joined list stays in order without another sort.
        QSqlQuery& q = db.execPrepared(db.dialect().limit(sql, rows - int(out.size())), {low, high});
        while (q.next()) {
            MnuOrderListRow r;
            r.orderNo = q.value(0).toInt();
            r.customerName = q.value(1).toString();
            r.tel = q.value(2).toString();
            r.amount = mnuOrderMoney(q.value(3));
            r.timeTrans = q.value(4).toDateTime();
            r.fullName = q.value(5).toString();
            out.append(r);
        }
        q.finish();
        // The next window ends just below this one, so no order is listed twice or passed over.
        high = low - 1;
        width *= 2;
    }
    return out;
}

}  // namespace qm::stock
