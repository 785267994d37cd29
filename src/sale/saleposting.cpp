#include "sale/saleposting.h"

#include "catalogue/lookups.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/workstation.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>

namespace qm::pos {

QVector<PostedLine> postedLines(const QVector<StoredSaleLine>& lines)
{
    QVector<PostedLine> out;
    out.reserve(lines.size());
    Money exactCost, costSoFar;
    for (const StoredSaleLine& s : lines) {
        const SaleLine& l = s.line;
        PostedLine p;
        p.total = s.storedTotal;
        p.discount = s.storedDiscount;
        p.vat = GetVatPortion(l.exactTotal(), s.vatRate);
        exactCost += l.cost.mul(l.quantity.div(l.packSize));
        const Money upTo = exactCost.rounded(2, Rounding::HalfAwayFromZero);
        p.cost = upTo - costSoFar;
        costSoFar = upTo;
        out << p;
    }
    return out;
}

PostedLine postedTotal(const QVector<PostedLine>& lines)
{
    PostedLine sum;
    for (const PostedLine& p : lines) {
        sum.total += p.total;
        sum.discount += p.discount;
        sum.vat += p.vat;
        sum.cost += p.cost;
    }
    return sum;
}

ledger::CostAmounts saleAmounts(const PostedLine& sale)
{
    ledger::CostAmounts a;
    a.goodsCost = sale.cost;
    a.netOfVat = sale.total - sale.vat;
    a.vat = sale.vat;
    a.discount = sale.discount;
    a.grossTotal = sale.total;
    return a;
}

QVector<StoredSaleRow> readStoredSaleLines(DbConnection& db, qint64 transNo)
{
    const auto money = [](const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); };
    const Dialect::Condition sale = ownDocument(transNo, QStringLiteral("T"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.TRANSLINENO, T.SELLINGPRICE, T.QUANTITY, T.PACKSIZE, T.COSTPRICE, T.LINETOTAL, "
                                         "T.DISCOUNTAMOUNT, X.TAXAMOUNT FROM TRANSACTIONS T LEFT JOIN TAXCODES X ON X.TAXCODE = T.TAXCODE "
                                         "WHERE ") + sale.sql + QStringLiteral(" ORDER BY T.TRANSLINENO"),
                          sale.binds);
    QVector<StoredSaleRow> out;
    while (q.next()) {
        StoredSaleRow r;
        r.lineNo = q.value(0).toInt();
        StoredSaleLine& s = r.stored;
        s.line.price = money(q.value(1));
        s.line.quantity = Quantity::fromVariant(q.value(2));
        s.line.packSize = Quantity::fromVariant(q.value(3));
        s.line.cost = money(q.value(4));
        s.storedTotal = money(q.value(5));
        s.storedDiscount = money(q.value(6));
        s.vatRate = money(q.value(7));
        // A row without a pack size (no sale writes one) counts by the unit.
        if (s.line.packSize.isZero()) s.line.packSize = Quantity(1);
        out << r;
    }
    q.finish();
    return out;
}

namespace {

// amount x (a / b) x (c / d), to the cent, halves to the even digit.
Money part(Money amount, Quantity a, Quantity b, Money c, Money d)
{
    __int128 num = 0, den = 0;
    if (__builtin_mul_overflow(__int128(amount.units()), __int128(a.units()), &num) || __builtin_mul_overflow(num, __int128(c.units()), &num)
        || __builtin_mul_overflow(__int128(b.units()), __int128(d.units()) * 100, &den))
        throw AppError::overflow();
    return Money::fromUnits(detail::checked(__int128(detail::divRound(num, den, Rounding::HalfEven)) * 100));
}

// The price part of a line coming back: the price returned over the price
// sold, 1 for a price at or above the price sold and for a line sold at 0
// (the units decide).
std::pair<Money, Money> priceRatio(Money soldPrice, Money returnPrice)
{
    const bool atSoldPrice = returnPrice >= soldPrice || soldPrice.isZero();
    return atSoldPrice ? std::pair{Money(1), Money(1)} : std::pair{returnPrice, soldPrice};
}

}  // namespace

Money returnedPart(Money amount, Quantity sold, Quantity returned, Money soldPrice, Money returnPrice)
{
    if (sold.isZero()) throw AppError::divisionByZero();
    const auto [num, den] = priceRatio(soldPrice, returnPrice);
    if (returned == sold && num == den) return amount;
    return part(amount, returned, sold, num, den);
}

ReturnedShare returnedShare(const PostedLine& posted, Quantity sold, Quantity returned, Money soldPrice, Money returnPrice)
{
    ReturnedShare s;
    s.refund = returnedPart(posted.paid(), sold, returned, soldPrice, returnPrice);
    s.vat = returnedPart(posted.vat, sold, returned, soldPrice, returnPrice);
    s.total = returnedPart(posted.total, sold, returned, soldPrice, returnPrice);
    // The goods come back by the units alone.
    s.cost = returnedPart(posted.cost, sold, returned, Money(1), Money(1));
    return s;
}

SaleLedger readSaleLedger(DbConnection& db, qint64 transNo)
{
    SaleLedger out;
    // The sale's rows on the ledger's accounts (its tenders' cash books left
    // aside). Its journal is the last it took: the tenders' come before it,
    // and a delivery put on an account posts its journal as an account sale
    // after the one it takes back.
    struct Row {
        qint64 journal = 0;
        int line = 0;
        qint64 account = 0;
        ledger::Side side = ledger::Side::None;
        int costType = 0;  // as the row was posted; 0 for a row posted without it
    };
    QVector<Row> journal;
    QSqlQuery q = db.exec(QStringLiteral("SELECT G.JOURNALID, G.JOURNAL_LINENO, G.ACCOUNTID, G.DR_AMOUNT, G.CR_AMOUNT, G.DETAILS, G.COSTTYPEID "
                                         "FROM ACC_GLTRANSACTIONS G LEFT JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID "
                                         "WHERE G.TRANSNO = ? AND G.REF = ? AND COALESCE(A.ISCASHACC, 0) = 0 "
                                         "ORDER BY G.JOURNALID, G.JOURNAL_LINENO"),
                          {transNo, QStringLiteral("SLS-") + QString::number(transNo)});
    while (q.next()) {
        const Money debit = q.value(3).isNull() ? Money() : Money::fromVariant(q.value(3));
        const Money credit = q.value(4).isNull() ? Money() : Money::fromVariant(q.value(4));
        if (debit.isZero() && credit.isZero()) continue;
        const QString details = q.value(5).toString().trimmed();
        if (details == QLatin1String("Acc-Sale")) {
            out.debtorDebited = true;
            continue;
        }
        if (details != QLatin1String("Sale")) continue;
        const Row r{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toLongLong(),
                    debit.isZero() ? ledger::Side::Credit : ledger::Side::Debit, q.value(6).toInt()};
        if (!journal.isEmpty() && journal.last().journal != r.journal) journal.clear();
        journal << r;
    }
    q.finish();
    // The journal keeps the cost type each of its rows was posted by: what
    // the sale posted under each is known whatever its type's setup became.
    for (const Row& r : journal)
        if (r.costType > 0 && !out.costTypes.contains(r.costType)) out.costTypes << r.costType;
    if (!out.costTypes.isEmpty()) return out;

    // A journal posted before its rows kept their cost types is read against
    // its type's setup as it stands: a cost type counts as posted when the
    // journal holds the row the setup gives it, at that row's line, on its
    // account and side.
    const Dialect::Condition sale = ownDocument(transNo);
    const QVariant type = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANSACTIONS WHERE ") + sale.sql + QStringLiteral(" ORDER BY TRANSLINENO"), 1),
        sale.binds);
    const ledger::JournalSetup setup = ledger::readTranTypeSetup(db, type.isNull() ? 0 : type.toInt(), Clock::today());
    int matched = 0, unmatched = 0;
    for (const Row& r : journal) {
        const int at = r.line - 2;
        const ledger::JournalSetupRow* s = at >= 0 && at < setup.rows.size() ? &setup.rows.at(at) : nullptr;
        if (!s || s->account != r.account || s->side != r.side) {
            ++unmatched;
            continue;
        }
        ++matched;
        if (!out.costTypes.contains(s->costType)) out.costTypes << s->costType;
    }
    // A journal of which the setup gives some rows and not others is the
    // sale's, its setup changed to other accounts or rows since: what it
    // passed under each cost type is not known. Half a journal taken back
    // would not balance, so the return then takes back every cost type, as
    // returns did before a sale's own rows were read. (A journal of which
    // the setup gives no row is a tender's, the sale's type having posted
    // none.)
    if (matched > 0 && unmatched > 0) out.costTypes = {1, 2, 3, 4, 5, 6};
    return out;
}

ledger::CostAmounts returnAmounts(const SaleLedger& sale, const ReturnedShare& taken, bool discountOnItsOwn)
{
    const auto ifPosted = [&](int costType, Money amount) { return sale.posted(costType) ? amount : Money(); };
    const Money discount = taken.total - taken.refund;
    ledger::CostAmounts a;
    a.goodsCost = ifPosted(1, taken.cost);
    a.netOfVat = ifPosted(2, taken.total - taken.vat);
    a.vat = ifPosted(3, taken.vat);
    a.discount = ifPosted(4, discount);
    const Money takenIn =
        (sale.posted(6) ? taken.total : ifPosted(2, taken.total - taken.vat) + ifPosted(3, taken.vat)) - ifPosted(4, discount);
    a.tendered = takenIn;
    a.grossTotal = discountOnItsOwn ? ifPosted(6, taken.total) : takenIn;
    return a;
}

}  // namespace qm::pos
