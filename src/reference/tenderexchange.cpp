/*
 * Lists, checks and saves the exchange rate and highest discount of each tender, without holding
 * any state between calls. Typed text passes through applyRules, which corrects it, or
 * discountRefusal, which only objects to it, and both take the cap as an argument that branchCap
 * can supply. save checks all rows before it writes the first, then updates each type and adds its
 * history row in one transaction. unchanged applies the same rate correction as save, so it
 * compares what save would really write.
 */
#include "reference/tenderexchange.h"

#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/figures.h"
#include "core/formats.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"

namespace qm::reference {

namespace {

QString grouped(const QString& plainText)
{
    // plainText: "-1234567.123" -> "-1,234,567.123"
    QString sign, intPart = plainText, frac;
    // The sign is set aside so that it is not counted as a digit: "-123" would otherwise become
    // "-,123".
    if (intPart.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        intPart.remove(0, 1);
    }
    const int dot = intPart.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        frac = intPart.mid(dot);
        intPart.truncate(dot);
    }
    // Works from the right so that earlier inserts do not shift later positions. "1234567" gets a
    // comma at 4, then at 1, giving "1,234,567", and "123" starts at 0 and gets none.
    for (int i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, QLatin1Char(','));
    return sign + intPart + frac;
}

// Reads up to six decimals and rounds to four, with ties going to the even digit: 2.00005 becomes
// 2.0000 and 2.00015 becomes 2.0002.
std::optional<Money> numberOf(const QString& text)
{
    const auto d = Decimal<6>::parse(text.trimmed());
    if (!d) return std::nullopt;
    return d->convert<4>(Rounding::HalfEven);
}

}  // namespace

QList<TenderRate> TenderExchange::list(DbConnection& db)
{
    QList<TenderRate> rows;
    // The inner join leaves out tenders without a transaction type, and the type number as second
    // sort key fixes the order of equal names.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT T.TENDERTYPE, T.TENDERNAME, TT.TENDEREXCHANGE, TT.MAXDISCOUNT FROM TENDERS T INNER JOIN TRANTYPE TT ON "
        "T.TENDERTYPE = TT.TRANTYPE ORDER BY T.TENDERNAME, T.TENDERTYPE"));
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), Rate::fromVariant(q.value(2)), Money::fromVariant(q.value(3))});
    return rows;
}

Money TenderExchange::branchCap(DbConnection& db)
{
    const QString column = QStringLiteral("MAXDISCOUNT");
    return SettingsRow::controls(db, {column}).money(column, Money(0));
}

std::optional<TenderExchange::Edit> TenderExchange::applyRules(const QString& rateText, const QString& discountText, Money cap)
{
    // A rate beyond an exchange rate's limit is no rate (its box refuses
    // it); a discount beyond a percentage is above 99.
    if (typedBeyondLimit(Figure::Rate, rateText)) return std::nullopt;
    Edit e;
    // 100 only marks a figure as above 99 so that the next rule sets it to 0. numberOf is
    // dereferenced only after isNumeric has accepted the text.
    e.discount = !isNumeric(discountText) ? Money(0) : typedBeyondLimit(Figure::Percent, discountText) ? Money(100) : *numberOf(discountText);
    const auto rate = Rate::parse(rateText.trimmed());
    if (!rate) return std::nullopt;
    e.rate = *rate <= Rate(0) ? Rate(1) : *rate;
    // Must come before the cap. With a cap of 5, a discount of 150 becomes 0 and is not marked as
    // capped, while 7 becomes 5 and is.
    if (e.discount > Money(99)) e.discount = Money(0);
    if (e.discount > cap) {
        e.discount = cap;
        e.capped = true;
    }
    return e;
}

std::optional<QString> TenderExchange::discountRefusal(const QString& discountText, Money cap)
{
    if (discountText.trimmed().isEmpty()) return std::nullopt;
    if (!isNumeric(discountText)) return QStringLiteral("Discount % must be numeric");
    // The cap can be higher than the rules allow, so with a cap of 100 a discount of 99.5 is
    // refused and the message says 99.
    const Money most = std::min(cap, Money(99));
    // A figure beyond a percentage (a scan) is above the most allowed.
    if (typedBeyondLimit(Figure::Percent, discountText)) return capMessage(most);
    if (*numberOf(discountText) <= most) return std::nullopt;
    return capMessage(most);
}

QString TenderExchange::capMessage(Money cap)
{
    return QStringLiteral("The maximum discount allowed is ") + fmt::plain(cap) + QStringLiteral("%");
}

std::optional<QString> TenderExchange::beyondLimit(const QList<TenderRate>& rows)
{
    for (const TenderRate& r : rows) {
        // The qm:: prefix is needed because this method's own name hides the free function.
        if (qm::beyondLimit(Figure::Rate, r.rate)) return beyondLimitText(QStringLiteral("Exchange Rate"), Figure::Rate);
        if (qm::beyondLimit(Figure::Percent, r.discount)) return beyondLimitText(QStringLiteral("Discount %"), Figure::Percent);
    }
    return std::nullopt;
}

bool TenderExchange::save(DbConnection& db, const QList<TenderRate>& rows, int userId, int authoriserId, const QString& branchNo)
{
    if (rows.isEmpty()) return false;
    if (const auto beyond = beyondLimit(rows)) {
        msgBox(*beyond, QStringLiteral("Tender Exchange Rates"), MsgIcon::Warning);
        return false;
    }
    // Taken once, so all history rows of one save carry the same time.
    const QDateTime now = Clock::now();
    Transaction tx(db);
    for (const TenderRate& r : rows) {
        // The corrected rate goes to both the type and its history, so the two agree.
        const Rate rate = r.rate <= Rate(0) ? Rate(1) : r.rate;
        db.execute(QStringLiteral("UPDATE TRANTYPE SET TENDEREXCHANGE = ?, MAXDISCOUNT = ? WHERE TRANTYPE = ?"),
                   {rate.toVariant(), r.discount.toVariant(), r.tenderType});
        db.execute(QStringLiteral("INSERT INTO TENDEREXCHANGEHISTORY (BRANCHNO, TENDERTYPEID, USERID, AUTHORIZEDBY, EXCHANGERATE, "
                                  "MAXDISCOUNT, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {branchNo, r.tenderType, userId, authoriserId, rate.toVariant(), r.discount.toVariant(), now});
    }
    tx.commit();
    return true;
}

// Stops at the first difference, and a type that no longer exists counts as one. An empty list
// gives true.
bool TenderExchange::unchanged(DbConnection& db, const QList<TenderRate>& rows)
{
    for (const TenderRate& r : rows) {
        const auto held = db.firstRow(QStringLiteral("SELECT TENDEREXCHANGE, MAXDISCOUNT FROM TRANTYPE WHERE TRANTYPE = ?"), {r.tenderType});
        if (!held) return false;
        const Rate rate = r.rate <= Rate(0) ? Rate(1) : r.rate;
        if (rate != Rate::fromVariant(held->value(0)) || r.discount != Money::fromVariant(held->value(1))) return false;
    }
    return true;
}

// The last two of the twelve decimals are fixed zeros: 1234.5 becomes "1,234.500000000000".
QString TenderExchange::formatRate(Rate r) { return grouped(r.toString(10, Rounding::HalfAwayFromZero) + QStringLiteral("00")); }

QString TenderExchange::formatDiscount(Money d) { return d.toString(2, Rounding::HalfAwayFromZero); }

}  // namespace qm::reference
