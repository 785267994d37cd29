// The return picker without its window, and the refund basket it leaves in
// the sales screen.
#include "core/branchsettings.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/pickedrecord.h"
#include "sale/quantityrule.h"
#include "returns/returns.h"
#include "returns/soldlines.h"
#include "sale/salesscreen.h"
#include "security/users.h"
#include "transactions/cashondelivery.h"
#include "transactions/documentrows.h"

namespace qm::pos {

namespace {

const QString kNotFoundTitle = QStringLiteral("Sales Return Error");
const QString kLineTitle = QStringLiteral("Sales return Error");
const QString kBasketTitle = QStringLiteral("Sales  Return Error");

Money shown(Money m) { return m.rounded(2, Rounding::HalfAwayFromZero); }

// A number as the picker's boxes take it: plain or with group separators.
std::optional<Money> number(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    return Money::parse(t);
}

QString joinName(const QString& first, const QString& surname)
{
    return (first + QLatin1Char(' ') + surname).trimmed();
}

QString joinAddress(const QString& street, const QString& area, const QString& city)
{
    return street + QStringLiteral(", ") + area + QStringLiteral(", ") + city;
}

// The amount of a line: price x (quantity / pack size).
Money lineAmount(Money price, Quantity quantity, Quantity packSize)
{
    if (packSize.isZero()) throw AppError::divisionByZero();
    SaleLine l;
    l.price = price;
    l.quantity = quantity;
    l.packSize = packSize;
    return l.exactTotal();
}

}  // namespace

Money ReturnPicker::refundOf(const ReturnableLine& l, Quantity quantity, Money price) const
{
    const Money d = m_header.discountPercent;
    const auto sold = m_sold.lines.constFind(l.lineNo);
    // What the sale line was paid, or the part of it coming back.
    if (sold != m_sold.lines.cend()) return returnedShare(sold->posted, sold->sold, quantity, sold->netPrice, afterDiscount(price, d)).refund;
    return lineAmount(afterDiscount(price, d), quantity, l.packSize).rounded(2, Rounding::HalfEven);
}

void ReturnPicker::clearHeader()
{
    m_header = ReturnSaleHeader();
    transNoText.clear();
}

ReturnPicker::LookUp ReturnPicker::lookUp(const QString& transNoText_)
{
    const auto parsed = Money::parse(transNoText_.trimmed());
    if (!parsed) return LookUp::NotNumeric;
    const qint64 n = parsed->rounded(0, Rounding::HalfEven).units() / 10000;
    transNoText = transNoText_;
    m_transNo = n;

    m_header.accountNo.clear();
    m_header.accountId = 0;
    m_header.laybyAccountId = 0;
    m_header.debtorName.clear();
    m_header.address.clear();
    m_header.vatRegNo.clear();
    m_header.tinNo.clear();
    m_header.customerPhoneNo.clear();
    m_lines.clear();
    m_sold = SaleBeingReturned();
    m_delivery.reset();
    m_editor.reset();

    // The sale's lines that a return may still take back: a sale's, not yet
    // returned, and not of a shelf location counted in an open bin of the
    // stock-take running at the tills.
    const int stocktake = branchSettings(m_db).posStocktakeId;
    QString sql = QStringLiteral(
        "SELECT T.TRANSLINENO, T.PRODUCTCODE, P.PRODUCTNAME, T.PACKSIZE, T.WAREHOUSEID, T.QUANTITY, T.SELLINGPRICE, T.COSTPRICE, "
        "T.ACCOUNTID, T.CUSTOMERID, T.SCRIPTNO, T.FOREXEXCHANGERATE FROM TRANSACTIONS T "
        "INNER JOIN PRODUCTS P ON T.PRODUCTCODE = P.PRODUCTCODE INNER JOIN TRANTYPE TT ON T.TRANTYPE = TT.TRANTYPE "
        "WHERE ");
    // This branch's own sale of the number: at the central branch a branch's
    // sale of the same number stands beside it, and is no sale of this till.
    const Dialect::Condition sale = ownDocument(n, QStringLiteral("T"));
    sql += sale.sql + QStringLiteral(" AND TT.CATEGORYID = 1 AND T.RETURNID = 0");
    QVariantList binds = sale.binds;
    if (stocktake != 0) {
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM STOCKTAKELOGS L WHERE L.LOCATIONID = P.LOCATIONID AND L.CLOSEDBY = 0 "
                              "AND L.STOCKTAKEID = ?)");
        binds << stocktake;
    }
    sql += QStringLiteral(" ORDER BY T.TRANSLINENO");
    int accountOfSale = 0;
    {
        QSqlQuery q = m_db.exec(sql, binds);
        while (q.next()) {
            if (m_lines.isEmpty()) {
                m_header.customerId = q.value(9).toInt();
                m_saleForexRate = Rate::fromVariant(q.value(11));
                accountOfSale = q.value(8).toInt();
            }
            ReturnableLine l;
            l.lineNo = q.value(0).toInt();
            l.productCode = q.value(1).toString();
            l.productName = q.value(2).toString();
            l.packSize = Quantity::fromVariant(q.value(3));
            l.warehouse = q.value(4).toString();
            l.quantitySold = Quantity::fromVariant(q.value(5));
            l.soldPrice = Money::fromVariant(q.value(6));
            l.cost = Money::fromVariant(q.value(7));
            l.scriptNo = q.value(10).toInt();
            l.returnPrice = l.soldPrice;
            m_lines << l;
        }
    }
    for (ReturnableLine& l : m_lines) l.picked = pickedRecord(m_db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), l.productCode.toInt());
    if (m_lines.isEmpty()) m_header.customerId = 0;
    else fillTenders(n, accountOfSale);
    // A cash-on-delivery sale, not put on an account: its goods back settle
    // the delivery first.
    if (!m_lines.isEmpty() && accountOfSale == 0) m_delivery = CashOnDelivery::find(m_db, n);
    m_total = Money();
    m_grossTotal = Money();

    if (m_lines.isEmpty()) {
        clearHeader();
        msgBox(QStringLiteral("Transaction Not found. It way have been returned previously"), kNotFoundTitle, MsgIcon::Warning);
        return LookUp::NotFound;
    }
    loadHeader(n);
    m_sold = readSaleBeingReturned(m_db, n);
    return LookUp::Loaded;
}

void ReturnPicker::fillTenders(qint64 transNo, int accountId)
{
    // Money goes back in a tender of money: what was paid in loyalty points
    // goes back as points alone, never in the tender the cashier chooses.
    const QString head = QStringLiteral("SELECT TENDERTYPE FROM TRANTYPE WHERE ") + m_db.dialect().textEquals(QStringLiteral("MODULE"))
                         + QStringLiteral(" AND COALESCE(ISLOYALTY, 0) = 0 AND TRANTYPE IN ");
    const QString order = QStringLiteral(" ORDER BY ") + tenderListOrder(m_db.dialect());
    // A cash-on-delivery sale was paid, if at all, at COD IN: what was paid
    // for the goods goes back in the till's own tender too.
    const bool delivery = accountId == 0 && CashOnDelivery::find(m_db, transNo).has_value();
    QSqlQuery q = accountId != 0
                      ? m_db.exec(head + QStringLiteral("(SELECT DEFAULTTENDERTYPE FROM DEBTORS WHERE ACCOUNTID = ?)") + order,
                                  {QStringLiteral("POS"), accountId})
                  : delivery
                      ? m_db.exec(head + QStringLiteral("(SELECT TENDERTYPE FROM TRANSACTIONTOTALS WHERE TRANSNO = ? UNION "
                                                        "SELECT TRANTYPE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0)")
                                      + order,
                                  {QStringLiteral("POS"), transNo})
                      : m_db.exec(head + QStringLiteral("(SELECT TENDERTYPE FROM TRANSACTIONTOTALS WHERE TRANSNO = ?)") + order,
                                  {QStringLiteral("POS"), transNo});
    tenders.clear();
    while (q.next()) tenders << q.value(0).toString();
    tenderEnabled = !tenders.isEmpty();
    tenderIndex = tenders.isEmpty() ? -1 : 0;
}

void ReturnPicker::loadHeader(qint64 transNo)
{
    m_header.accountId = 0;
    const Dialect::Condition sale = ownDocument(transNo);
    const auto first = m_db.firstRow(
        m_db.dialect().limit(QStringLiteral("SELECT TIMETRANS, USERID, ACCOUNTID, CUSTOMERID, LAYBYACCOUNTID FROM TRANSACTIONS WHERE ") +
                                 sale.sql + QStringLiteral(" ORDER BY TRANSLINENO"),
                             1),
        sale.binds);
    if (first) {
        m_header.transDate = first->value(0).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        m_header.tillOperator = security::GetUserFullName(first->value(1).toInt());
        m_header.accountId = first->value(2).toInt();
        const int customer = first->value(3).toInt();
        const int layby = first->value(4).toInt();
        if (m_header.accountId != 0) {
            if (auto d = m_db.firstRow(QStringLiteral("SELECT ACCOUNTNO, FIRSTNAME, SURNAME, STREET, AREA, CITY FROM DEBTORS WHERE ACCOUNTID = ?"),
                                       {m_header.accountId})) {
                m_header.accountNo = d->value(0).toString();
                m_header.debtorName = joinName(d->value(1).toString(), d->value(2).toString());
                m_header.address = joinAddress(d->value(3).toString(), d->value(4).toString(), d->value(5).toString());
            }
        } else if (layby != 0) {
            // A lay-by sale goes back to its lay-by, as a debtor's to the
            // debtor's account.
            m_header.laybyAccountId = layby;
            if (auto l = m_db.firstRow(QStringLiteral("SELECT FIRSTNAME, SURNAME, STREET, AREA, CITY FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = ?"),
                                       {layby})) {
                m_header.debtorName = joinName(l->value(0).toString(), l->value(1).toString());
                m_header.address = joinAddress(l->value(2).toString(), l->value(3).toString(), l->value(4).toString());
            }
        } else if (customer != 0) {
            if (auto c = m_db.firstRow(QStringLiteral("SELECT FIRSTNAME, SURNAME, STREET, AREA, CITY, VATREGNO, TINNO, CELLPHONENO "
                                                      "FROM CUSTOMERS WHERE CUSTOMERID = ?"),
                                       {customer})) {
                m_header.customerId = customer;
                m_header.debtorName = joinName(c->value(0).toString(), c->value(1).toString());
                m_header.address = joinAddress(c->value(2).toString(), c->value(3).toString(), c->value(4).toString());
                m_header.vatRegNo = c->value(5).toString();
                m_header.tinNo = c->value(6).toString();
                m_header.customerPhoneNo = c->value(7).toString();
            }
        }
    } else {
        clearHeader();
    }
    m_header.discountPercent = saleDiscountPercent(m_db, transNo);
    m_header.discountText = fmt::plain(m_header.discountPercent);
}

Money ReturnPicker::paidBack() const
{
    Money inPoints;
    for (const ReturnableLine& l : m_lines) {
        const auto sold = m_sold.lines.constFind(l.lineNo);
        if (l.returnQuantity > Quantity() && sold != m_sold.lines.cend())
            inPoints += returnedPoints(*sold, l.returnQuantity, afterDiscount(l.returnPrice, m_header.discountPercent)).paidInPoints;
    }
    if (!m_delivery) return m_total - inPoints;
    return takeBackShare(*m_delivery, m_total - inPoints).money;
}

void ReturnPicker::resolveTender()
{
    const QString name = tenderName();
    if (name.isEmpty()) return;
    // The name is one the list was filled with, as stored.
    if (auto r = m_db.firstRow(QStringLiteral("SELECT TRANTYPE, TENDEREXCHANGE FROM TRANTYPE WHERE TENDERTYPE = ?"), {name})) {
        tenderTypeId = r->value(0).toInt();
        tenderExchange = Rate::fromVariant(r->value(1));
    } else {
        tenderTypeId = 0;
        tenderExchange = Rate(1);
    }
}

std::optional<LineEditor> ReturnPicker::editLine(int row)
{
    if (row < 0 || row >= m_lines.size()) return std::nullopt;
    const ReturnableLine& l = m_lines.at(row);
    LineEditor e;
    e.row = row;
    e.quantityText = l.returnQuantity.toString(2);
    if (l.scriptNo != 0) {
        e.quantityText = l.quantitySold.toString(2);
        e.quantityLocked = true;
    }
    // A line chosen before gives its amount back to the total until accepted again.
    if (l.returnQuantity > Quantity()) {
        m_total -= l.amount;
        m_grossTotal = shown(m_grossTotal - lineAmount(l.returnPrice, l.returnQuantity, l.packSize));
    }
    e.priceText = fmt::money(l.returnPrice);
    m_editor = e;
    return e;
}

QString ReturnPicker::checkReturnQuantity(const QString& text)
{
    if (!m_editor) return text;
    const ReturnableLine& l = m_lines.at(m_editor->row);
    const QString sold = l.quantitySold.toString(2);
    QString result = text;
    if (tooManyUnits(QString(text).remove(QLatin1Char(',')))) {
        msgBox(tooManyUnitsText(), kLineTitle, MsgIcon::Warning);
        m_editor->quantityText = sold;
        return sold;
    }
    const auto q = number(text);
    if (!q) {
        result = sold;
        msgBox(QStringLiteral("Invalid quantity. Quantity must be numeric"), kLineTitle, MsgIcon::Warning);
    } else if (*q > l.quantitySold) {
        result = sold;
        msgBox(QStringLiteral("Invalid quantity. Quantity must not be greater than quantity originally sold"), kLineTitle, MsgIcon::Warning);
    } else if (*q < Quantity()) {
        result = QStringLiteral("0");
        msgBox(QStringLiteral("Invalid quantity. Quantity must be greater than zero"), kLineTitle, MsgIcon::Warning);
    }
    m_editor->quantityText = result;
    return result;
}

void ReturnPicker::acceptLine(const QString& quantityText, const QString& priceText)
{
    if (!m_editor) return;
    const int row = m_editor->row;
    ReturnableLine& l = m_lines[row];
    const QString qtyChecked = checkReturnQuantity(m_editor->quantityLocked ? l.quantitySold.toString(2) : quantityText);
    const Quantity qty = number(qtyChecked).value_or(Quantity());
    Money price = l.soldPrice;
    const auto p = number(priceText);
    if (!p) msgBox(QStringLiteral("Invalid price. Price must be numeric"), kLineTitle, MsgIcon::Warning);
    else if (*p > l.soldPrice) msgBox(QStringLiteral("Invalid price. Price must not be greater than original price"), kLineTitle, MsgIcon::Warning);
    else if (*p <= Money()) msgBox(QStringLiteral("Invalid price. Price must be greater than zero"), kLineTitle, MsgIcon::Warning);
    else price = *p;
    l.returnQuantity = qty;
    l.returnPrice = price;
    l.accepted = true;
    l.amount = refundOf(l, qty, price);
    m_total += l.amount;
    m_grossTotal = shown(m_grossTotal + lineAmount(price, qty, l.packSize));
    m_editor.reset();
}

void ReturnPicker::dropEditedLine()
{
    if (!m_editor) return;
    m_lines[m_editor->row].returnQuantity = Quantity();
    m_editor.reset();
}

ReturnPicker::Build ReturnPicker::buildRefundBasket(SalesScreen& screen)
{
    resolveTender();
    const TradingDay day = IsTradingDayOpen();
    if (day == TradingDay::Unread) return Build::Refused;
    if (day == TradingDay::Closed) {
        msgBox(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"), kBasketTitle, MsgIcon::Warning);
        return Build::Refused;
    }
    if (reason.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Please input the reason for the return"), kBasketTitle, MsgIcon::Warning);
        reason.clear();
        return Build::Refused;
    }
    SaleState& s = screen.state();
    SaleParty& p = s.party;
    s.returnOnly = true;
    s.returnTransId = transNoText;
    p.accountId = m_header.accountId;
    p.accountNo = m_header.accountNo;
    p.laybyAccountId = m_header.accountNo.isEmpty() && m_header.laybyAccountId != 0 ? QString::number(m_header.laybyAccountId) : QString();
    p.debtorName = m_header.debtorName;
    p.debtorAddress = m_header.address;
    p.vatRegNo = m_header.vatRegNo;
    p.tinNo = m_header.tinNo;
    p.customerPhoneNo = m_header.customerPhoneNo;
    p.customerId = m_header.customerId;
    const Money d = m_header.discountPercent;
    s.totals.discountPercentText = m_header.discountText;
    s.totals.discountPercent = d;
    s.returnReason = reason;
    p.accountForexRate = m_saleForexRate;
    // The return prices lose the sale's discount. The screen shows what is
    // refunded: what was paid for the lines (or the part coming back); the
    // discount they carried is kept for the slip. Money is handed back only
    // on a cash return, of a delivery's goods only what was paid for them,
    // and of what was paid in loyalty points nothing (the points go back):
    // the "Refund" is that money. A return to a debtor's account or a lay-by
    // hands nothing back: its figure is the credit. Money that goes back in
    // a tender at a rate other than 1 shows beside the refund in that
    // tender's currency, with the tender's name, as a sale's change in such
    // a tender does: what the drawer pays out.
    const bool toAccount = !p.accountNo.isEmpty() || !p.laybyAccountId.isEmpty();
    std::optional<InTender> inTender;
    if (!toAccount && !tenderName().isEmpty())
        inTender = handedBackInTender(m_db, moneyBackTender(m_db, m_transNo, {tenderTypeId, tenderExchange}), paidBack());
    showRefund(screen, toAccount ? m_total : paidBack(), inTender);
    s.totals.discount = d.isZero() ? Money() : m_grossTotal - m_total;
    s.totals.discountShown = false;
    s.totals.sumCaption = toAccount ? QStringLiteral(" Credit") : QStringLiteral(" Refund");
    if (!tenderName().isEmpty()) {
        const int i = s.tenders.indexOf(tenderName());
        if (i >= 0) s.tenderIndex = i;
        s.reprintTenderId = tenderTypeId;
        s.tenderExchange = tenderExchange.toString();
    }
    p.customerButtonEnabled = p.customerId == 0;
    if (!m_header.accountNo.isEmpty()) {
        p.toSpend = QStringLiteral("0.00");
        p.toSpendCaption = QStringLiteral(" To Spend");
    }
    if (!p.accountNo.isEmpty() || !p.laybyAccountId.isEmpty()) {
        s.tendered = QStringLiteral("0.00");
        s.tenderedEnabled = false;
    } else {
        s.tenderedEnabled = true;
    }
    if (screen.lineCount() >= SalesScreen::MaxLines) {
        msgBox(QStringLiteral("You have reached Max items per transaction"), QStringLiteral("Sales Error"), MsgIcon::Warning);
        return Build::Built;
    }
    if (!(m_total > Money())) return Build::Built;
    for (const ReturnableLine& l : m_lines) {
        if (!(l.returnQuantity > Quantity())) continue;
        SaleLine line;
        line.productCode = wholeNumberOf(l.productCode).value_or(0);
        line.description = l.productName;
        line.packSize = l.packSize;
        line.quantity = l.returnQuantity;
        line.price = afterDiscount(l.returnPrice, d);
        Money vat;
        std::optional<int> taxCode = 1;
        if (auto t = m_db.firstRow(QStringLiteral("SELECT TAXCODES.TAXAMOUNT, PRODUCTS.TAXCODE FROM PRODUCTS INNER JOIN TAXCODES "
                                                  "ON PRODUCTS.TAXCODE = TAXCODES.TAXCODE WHERE PRODUCTS.PRODUCTCODE = ?"),
                                   {l.productCode.toInt()})) {
            vat = Money::fromVariant(t->value(0));
            taxCode = wholeNumberOf(t->value(1));
        }
        // The goods come back at the cost they left at.
        line.cost = l.cost;
        line.refund = l.amount;
        line.priceExVat = (line.price * Money(100)).div(Money(100) + vat).rounded(2, Rounding::HalfAwayFromZero);
        line.scriptNo = l.scriptNo;
        line.vatCode = taxCode;
        line.warehouse = wholeNumberOf(l.warehouse);
        line.returnOfLine = l.lineNo;
        line.picked = l.picked;
        screen.basket().append(line);
        screen.pole().message(refundPoleText(s.totals.sum, inTender), false);
        s.code.clear();
        s.entryPrice = QStringLiteral("0.00");
        s.entryQuantity = QStringLiteral("0");
        s.entryTotal = QStringLiteral("0.00");
        s.entryDescription.clear();
    }
    return Build::Built;
}

}  // namespace qm::pos
