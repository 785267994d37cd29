/*
 * Supplies the parts that debtor postings share: account and type look-ups, reading and showing
 * amounts, tax and rate arithmetic, and ready-made refusals. The functions keep no state between
 * calls. Most look-ups report an absent row as nullopt or a neutral value and leave the decision
 * to the caller. checkHeldAccount throws instead, and relies on the caller already holding the
 * account's balance row.
 */
#include "debtors/debtorpostings.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/session.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtorperiod.h"

namespace qm::debtors {

PostingClerk PostingClerk::ofSession()
{
    // Without a session the caller gets a default-built clerk, not an error.
    if (!hasSession()) return {};
    const Session& s = session();
    return PostingClerk{s.user.id, s.tillNo, s.branch.branchNo};
}

void PostingRefusal::show() const { msgBox(text, title, icon); }

std::optional<PostingAccount> findPostingAccount(DbConnection& db, const QString& accountNo)
{
    if (accountNo.isEmpty() || isSystemAccountNo(accountNo)) return std::nullopt;
    // Equality, not LIKE: a typed "%" or "_" is part of the number. The
    // stored number equals the typed one letter case aside, so it is no
    // system account either.
    const auto r = db.firstRow(db.dialect().limit(QStringLiteral("SELECT D.ACCOUNTID, D.ACCOUNTNO, D.SURNAME, D.FIRSTNAME, D.STREET, "
                                                                 "D.AREA, D.CITY FROM DEBTORS D WHERE ")
                                                      + db.dialect().textEquals(QStringLiteral("D.ACCOUNTNO"))
                                                      + QStringLiteral(" ORDER BY D.ACCOUNTID"),
                                                  1),
                               {accountNo});
    if (!r) return std::nullopt;
    PostingAccount a;
    a.accountId = r->value(0).toInt();
    a.accountNo = r->value(1).toString();
    a.surname = r->value(2).toString();
    a.firstName = r->value(3).toString();
    a.street = r->value(4).toString();
    a.area = r->value(5).toString();
    a.city = r->value(6).toString();
    return a;
}

// Blank and unreadable text both give nullopt, which keeps them apart from a typed zero.
std::optional<Money> postingAmountOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return fmt::parseMoney(t);
}

QString postingAmountText(Money m)
{
    QString t = m.toString(2, Rounding::HalfAwayFromZero);
    const bool negative = t.startsWith(QLatin1Char('-'));
    // The sign comes off before grouping, or -123456.00 would become -,123,456.00.
    if (negative) t.remove(0, 1);
    // Works leftwards from the point: 1234567.50 gets a comma at 4, then at 1, giving
    // 1,234,567.50. Stopping above 0 keeps 123.00 free of a leading comma.
    for (qsizetype i = t.indexOf(QLatin1Char('.')) - 3; i > 0; i -= 3) t.insert(i, QLatin1Char(','));
    // An amount such as -0.004 rounds to 0.00 and is shown without a minus.
    if (negative && t != QLatin1String("0.00")) t.prepend(QLatin1Char('-'));
    return t;
}

std::optional<QString> postingAmountShown(const QString& text)
{
    const auto m = postingAmountOf(text);
    if (!m) return std::nullopt;
    return postingAmountText(*m);
}

AskAdministrator administratorDialog()
{
    // The dialog opens when the returned function is called, not here.
    return [] { return authorise(Gate::AdministratorSilent); };
}

// Takes the tax out of a tax-inclusive amount: 115.00 at 15 percent is 1150000 x 150000 / 1150000
// = 150000 units, or 15.00. The percent must not be -100, which would make the divisor zero.
Money vatPartOf(Money gross, Money percent)
{
    // gross - gross x 100 / (r + 100) = gross x r / (r + 100), in units of
    // the fourth decimal.
    const __int128 den = __int128(percent.units()) + __int128(100) * Money::factor;
    return Money::fromUnits(detail::divRound(__int128(gross.units()) * percent.units(), den, Rounding::HalfEven));
}

Money atRateTo2(Money amount, Rate rate)
{
    // amount x rate carries 4 + 10 decimals; down to 2 in one step.
    const __int128 exact = __int128(amount.units()) * rate.units();
    // Rounding to four decimals first would turn 0.01499996 into 0.0150 and then 0.02; the single
    // step gives 0.01. The cents are then multiplied by 100 to return to Money's units.
    const int64_t cents = detail::divRound(exact, __int128(Rate::factor) * 100, Rounding::HalfEven);
    return Money::fromUnits(detail::checked(__int128(cents) * 100));
}

std::optional<int> journalTypeCategory(DbConnection& db, int tranType)
{
    const auto r = db.firstRow(QStringLiteral("SELECT CATEGORYID FROM TRANTYPE WHERE TRANTYPE = ?"), {tranType});
    if (!r) return std::nullopt;
    // A null category reads as 0; nullopt means that the type itself does not exist.
    return r->value(0).toInt();
}

std::optional<int> tranTypeDescribed(DbConnection& db, const QString& description)
{
    // Plain equality, served by the description index: the types looked
    // up so are delivered ones, under their delivered descriptions.
    const auto r = db.firstRow(db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = ? ORDER BY TRANTYPE"), 1),
                               {description});
    if (!r) return std::nullopt;
    return r->value(0).toInt();
}

bool hasControlsRow(DbConnection& db) { return db.exists(QStringLiteral("SELECT 1 FROM CONTROLS")); }

bool postingAccountExists(DbConnection& db, int accountId)
{
    return db.exists(QStringLiteral("SELECT 1 FROM DEBTORS WHERE ACCOUNTID = ?"), {accountId});
}

PostingRefusal closedPeriodRefusal() { return {closedPeriodText(), closedPeriodTitle(), MsgIcon::Stop, PostingField::None}; }

// The account is tested first, so a missing one is reported as such even when the day is closed
// too. The caller must let the exception leave its transaction uncommitted.
void checkHeldAccount(DbConnection& db, int accountId, const QDate& day, const PostingRefusal& accountGone)
{
    if (!postingAccountExists(db, accountId)) throw PostingRefused{accountGone};
    if (inClosedPeriod(db, day)) throw PostingRefused{closedPeriodRefusal()};
}

PostingRefusal recordNotFound(const QString& title)
{
    return {QStringLiteral("Record not found"), title, MsgIcon::Warning, PostingField::None};
}

// A missing product, a null or unknown tax code and a null rate all give zero, which the caller
// cannot tell from a true zero rate.
Money productTaxRate(DbConnection& db, int productCode)
{
    const auto code = db.firstRow(QStringLiteral("SELECT TAXCODE FROM PRODUCTS WHERE PRODUCTCODE = ?"), {productCode});
    if (!code || code->value(0).isNull()) return Money();
    // Dividing the units by the factor gives the plain code: 2.0000 is 20000 units and becomes 2.
    const int taxCode = int(Money::fromVariant(code->value(0)).rounded(0).units() / Money::factor);
    const auto rate = db.firstRow(QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = ?"), {taxCode});
    if (!rate || rate->value(0).isNull()) return Money();
    return Money::fromVariant(rate->value(0));
}

// The lowest type number wins when several are marked as default. Without a usable row the rate is
// 1, which leaves amounts unchanged.
Rate defaultTenderRate(DbConnection& db)
{
    const auto r = db.firstRow(db.dialect().limit(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0 "
                                                                 "ORDER BY TRANTYPE"),
                                                  1));
    if (!r || r->value(0).isNull()) return Rate(1);
    return Rate::fromVariant(r->value(0));
}

}  // namespace qm::debtors
