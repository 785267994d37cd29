#include "catalogue/lookups.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QSqlRecord>

namespace qm {

namespace {


QVariant notNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) throw AppError::invalidUseOfNull();
    return v;
}

// A value the caller passes as text or number; anything else is refused as
// the database refused the statement it made.
Decimal<6> numberArg(const QVariant& v)
{
    const auto d = Decimal<6>::parse(v.toString().trimmed());
    if (!d || v.toString().contains(QLatin1Char(',')))
        throw AppError(3001, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."));
    return *d;
}

}  // namespace

Money GetTaxRate(int16_t taxCode)
{
    try {
        const auto row = db().firstRow(QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = ?"), {int(taxCode)});
        if (!row) return Money();
        return Money::fromVariant(notNull(row->value(0)));
    } catch (const AppError& e) {
        showStandardError(e);
        return Money();
    }
}

Money TaxRates::of(int16_t taxCode)
{
    auto it = m_rates.constFind(taxCode);
    if (it == m_rates.constEnd()) it = m_rates.insert(taxCode, GetTaxRate(taxCode));
    return *it;
}

QString GetTaxStatus(int16_t taxCode)
{
    try {
        const auto row = db().firstRow(QStringLiteral("SELECT TAXSTATUS FROM TAXCODES WHERE TAXCODE = ?"), {int(taxCode)});
        if (!row) return QStringLiteral("NV");
        return notNull(row->value(0)).toString();
    } catch (const AppError& e) {
        showStandardError(e);
        return QString();
    }
}

Money GetHighestTaxRate()
{
    try {
        // Empty rates sort last on every engine, as the branch server sorted them.
        auto& c = db();
        const auto row = c.firstRow(c.dialect().limit(
            QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES ORDER BY CASE WHEN TAXAMOUNT IS NULL THEN 1 ELSE 0 END, TAXAMOUNT DESC"), 1));
        if (!row) return Money();
        return Money::fromVariant(notNull(row->value(0)));
    } catch (const AppError& e) {
        showStandardError(e);
        return Money();
    }
}

Money GetVatPortion(Money amount, Money vatPercent)
{
    try {
        const Money divisor = vatPercent + Money(100);
        if (divisor.isZero()) throw AppError::divisionByZero();
        // net = amount x 100 / (rate + 100), to two decimals, halves away from zero.
        const int64_t netCents = detail::divRound(__int128(amount.units()) * 10000, divisor.units(), Rounding::HalfAwayFromZero);
        const Money net = Money::fromUnits(netCents * 100);
        return amount - net;
    } catch (const AppError& e) {
        showStandardError(e);
        return Money();
    }
}

Money RoundUpToStep(Money value, Money& step)
{
    if (step.units() <= 0) step = Money(1);
    // Exact decimals: the quotient is whole exactly when the value is a multiple.
    if (value.units() % step.units() == 0) return value;
    const int64_t whole = value.units() / step.units();  // cut toward zero
    return Money::fromUnits(whole * step.units() + step.units());
}

Money CalcAverageCost(Quantity& stockQty, Money stockCost, Quantity receivedQty, Money receivedCost, Quantity packSize)
{
    try {
        if (stockQty.isNegative()) stockQty = Quantity();
        if (packSize.isZero()) throw AppError::divisionByZero();
        const __int128 units = __int128(stockQty.units()) + receivedQty.units();
        if (units == 0) throw AppError::divisionByZero();
        // value / packs = (stock x cost + received x cost) / (stock + received):
        // the pack size cancels out once it is known not to be 0.
        const __int128 value = __int128(stockQty.units()) * stockCost.units() + __int128(receivedQty.units()) * receivedCost.units();
        const int64_t cents = detail::divRound(value, units * Money::factor / 100, Rounding::HalfAwayFromZero);
        return Money::fromUnits(cents * 100);
    } catch (const AppError& e) {
        showStandardError(e);
        return receivedCost;
    }
}

bool IsForexRatedProduct(int32_t productCode)
{
    try {
        return db().exists(QStringLiteral("SELECT 1 FROM PRODUCTS WHERE PRODUCTCODE = ? AND DEPTID IN "
                                          "(SELECT DEPTID FROM DEPARTMENTS WHERE ITEMSFOREXRATED = 1)"),
                           {productCode});
    } catch (const AppError& e) {
        showStandardError(e);
        return false;
    }
}

QString GetProductName(int32_t productCode)
{
    try {
        const auto row = db().firstRow(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), {productCode});
        if (!row) return QString();
        return notNull(row->value(0)).toString();
    } catch (const AppError& e) {
        showStandardError(e);
        return QString();
    }
}

Money GetPromotionPrice(const QVariant& productCode, const QVariant& packSize)
{
    try {
        // A code or pack size the caller holds as a whole number needs no
        // parsing; text is read as the database would read it.
        const auto whole = [](const QVariant& v) {
            const int t = v.typeId();
            return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Short || t == QMetaType::UInt;
        };
        qlonglong code = 0;
        if (whole(productCode)) {
            code = productCode.toLongLong();
        } else {
            const Decimal<6> c = numberArg(productCode);
            // Product codes are whole numbers: a code with a fraction names none.
            if (c.units() % Decimal<6>::factor != 0) return Money();
            code = c.units() / Decimal<6>::factor;
        }
        const QVariant pack = whole(packSize) ? QVariant(packSize.toLongLong()) : QVariant(numberArg(packSize).toString());
        auto& c = db();
        // A promotion counts from the first moment of its start day to the end
        // of its last day, whatever time of day its dates carry. Asked for
        // every line the till enters: the statement is kept prepared, and the
        // day's two moments are made once a day.
        static QDate madeFor;
        static QVariant tomorrowStart, todayStart;
        const QDate today = Clock::today();
        if (madeFor != today) {
            madeFor = today;
            tomorrowStart = QDateTime(today.addDays(1), QTime(0, 0));
            todayStart = QDateTime(today, QTime(0, 0));
        }
        static const QString tail = QStringLiteral(
            "SELECT PROMOSELLINGPRICE FROM PRODUCTPROMOTIONPRICES WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND STARTDATE < ? AND ENDDATE >= ? "
            "ORDER BY PROMOROWID DESC");
        static QString sql;
        static Engine sqlFor = Engine::SQLite;
        if (sql.isEmpty() || sqlFor != c.engine()) {
            sql = c.dialect().limit(tail, 1);
            sqlFor = c.engine();
        }
        const auto row = c.firstRowPrepared(sql, {code, pack, tomorrowStart, todayStart});
        if (!row) return Money();
        return Money::fromVariant(notNull(row->value(0)));
    } catch (const AppError& e) {
        showStandardError(e);
        return Money();
    }
}

}  // namespace qm
