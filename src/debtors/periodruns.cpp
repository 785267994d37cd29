#include "debtors/periodruns.h"

#include "core/apperror.h"
#include "core/figures.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/workstation.h"
#include "debtors/balances.h"
#include "debtors/balancewalk.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtorperiod.h"
#include "debtors/debtorpostings.h"
#include "transactions/documentrows.h"

#include <QHash>
#include <QSet>

namespace qm::debtors {

namespace {

const QString kInterestError = QStringLiteral("Interest Charge Error");
const QString kInterestTitle = QStringLiteral("Interest Charge");
const QString kDiscountError = QStringLiteral("Debtor Discount Error");
const QString kDiscountTitle = QStringLiteral("Debtor Discount");

constexpr int kInterestProduct = 1;
constexpr int kDiscountProduct = 4;

struct RunRefused {
    RunMessage message;
};

// The first type whose tender name begins with the text (letter case aside).
std::optional<int> typeByTenderPrefix(DbConnection& db, const QString& prefix)
{
    const QVariant v = db.scalar(db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE ") + db.dialect().folded(QStringLiteral("TENDERTYPE"))
                                                        + QStringLiteral(" LIKE ? ESCAPE '!' ORDER BY TRANTYPE"),
                                                    1),
                                 {Dialect::likePrefix(prefix).toLower()});
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toInt();
}

std::optional<QDate> lastDay(DbConnection& db)
{
    const auto r = db.firstRow(QStringLiteral("SELECT LASTDAY FROM CONTROLS"));
    if (!r || r->value(0).isNull()) return std::nullopt;
    const QDate d = r->value(0).toDate();
    if (!d.isValid()) return std::nullopt;
    return d;
}

// The ids of the system accounts (their numbers begin "Sys").
QSet<int> systemAccounts(DbConnection& db)
{
    QSet<int> ids;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE ") + db.dialect().folded(QStringLiteral("ACCOUNTNO"))
                              + QStringLiteral(" LIKE 'sys%'"));
    while (q.next()) ids.insert(q.value(0).toInt());
    return ids;
}

// The refusal of rows dated in a closed debtors period, in the till's words.
RunMessage closedPeriod() { return RunMessage{closedPeriodText(), closedPeriodTitle(), MsgIcon::Stop}; }

// Of these accounts, those whose record is still there: a run charges or
// credits no account that has been deleted (its balance row stays behind).
// Read once the balance rows are held, so a delete made meanwhile is seen.
QSet<int> liveAccounts(DbConnection& db, const QString& where, const QVariantList& binds)
{
    QSet<int> ids;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE ") + where, binds);
    while (q.next()) ids.insert(q.value(0).toInt());
    return ids;
}

// amount x percent / 100, exact, rounded once to the cent, halves to even:
// what an account is charged or given is money in cents, so the statement,
// the windows (which add each line to the cent) and the balance kept agree.
Money percentOf(Money amount, Money percent)
{
    constexpr __int128 kCent = Money::factor / 100;
    return Money::fromUnits(
        detail::divRound(__int128(amount.units()) * percent.units(), __int128(100) * Money::factor * kCent, Rounding::HalfEven) * kCent);
}

// The rows' numbers: each series taken at once, in the order of the rows.
void numberRows(DbConnection& db, QList<RunRow>& rows)
{
    const qint64 firstDoc = Counters::take(db, QStringLiteral("NEXTSALESINVNO"), int(rows.size()));
    const qint64 firstTrans = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"), int(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows[i].docNo = firstDoc + i;
        rows[i].transNo = firstTrans + i;
    }
}

pos::DocumentRow moneyRow(const PostingClerk& clerk, const RunRow& r, int tranType, int productCode, const QDate& day, const QTime& time)
{
    pos::DocumentRow row;
    row.branchNo = clerk.branchNo;
    row.userId = clerk.userId;
    row.tillNo = clerk.tillNo;
    row.tranType = tranType;
    row.tenderType = tranType;
    row.productCode = productCode;
    row.packSize = Quantity::fromWhole(1);
    row.accountId = r.accountId;
    row.costPrice = Money();
    row.discountAmount = Money();
    row.docNo = r.docNo;
    row.transNo = r.transNo;
    row.transLineNo = 1;
    row.timeTrans = day;
    row.tTime = time;
    return row;
}

}  // namespace

QDate runStartDay(const QDate& lastDay, const QDate& lastAgeingDay)
{
    if (!lastDay.isValid()) return lastAgeingDay.isValid() ? lastAgeingDay.addDays(1) : QDate();
    if (!lastAgeingDay.isValid()) return lastDay.addDays(1);
    return std::max(lastDay, lastAgeingDay).addDays(1);
}

QDate defaultCutOff(const QDate& lastDay)
{
    if (!lastDay.isValid()) return {};
    const QDate nextMonth = QDate(lastDay.year(), lastDay.month(), 1).addMonths(1);
    if (lastDay.day() == lastDay.daysInMonth()) return QDate(nextMonth.year(), nextMonth.month(), nextMonth.daysInMonth());
    return QDate(nextMonth.year(), nextMonth.month(), std::min(lastDay.day(), nextMonth.daysInMonth()));
}

int runProgress(int done, int total)
{
    if (total <= 0) return 0;
    return int(detail::divRound(__int128(done) * 100, total, Rounding::HalfEven));
}

void RunMessage::show() const { msgBox(text, title, icon); }

RunQuestion askRunAgain()
{
    return [](const QString& text) { return askYesNo(text, QString(), MsgIcon::Question, true); };
}

InterestSetup loadInterestSetup(DbConnection& db, const QDate& today)
{
    InterestSetup s;
    s.cutOff = today;
    const auto r = db.firstRow(QStringLiteral("SELECT INTERESTPERCENT, LASTDAY, EXCHANGERATE FROM CONTROLS"));
    s.tranType = typeByTenderPrefix(db, QStringLiteral("Interest"));
    if (!r) return s;
    s.percent = r->value(0).isNull() ? QString() : fmt::plain(Money::fromVariant(r->value(0)));
    if (!r->value(2).isNull()) s.exchangeRate = Rate::fromVariant(r->value(2));
    if (const QDate last = r->value(1).toDate(); last.isValid()) {
        s.from = runStartDay(last, lastAgeingDay(db));
        s.cutOff = defaultCutOff(s.from.addDays(-1));
    }
    return s;
}

RunResult runInterest(DbConnection& db, const InterestInput& in, const PostingClerk& clerk, const RunProgress& progress,
                      const RunQuestion& askAgain)
{
    RunResult result;
    const std::optional<QDate> last = lastDay(db);
    if (!last) {
        result.message = RunMessage{QStringLiteral("Failed to get Accounting Period"), kInterestError, MsgIcon::Warning};
        return result;
    }
    // A cut-off on or before the debtor period's last day: that period is
    // closed; on or before the last ageing day (after a year-end that left
    // the last day behind): the year-end closed it, in the ledger's words.
    const QDate to = in.cutOff;
    const RunMessage alreadyClosed{QStringLiteral("Accounting Period Already Closed"), kInterestError, MsgIcon::Warning};
    if (to <= *last) {
        result.message = alreadyClosed;
        return result;
    }
    // The rows are dated on the cut-off, which must lie in the open period.
    if (inClosedPeriod(db, to)) {
        result.message = closedPeriod();
        return result;
    }
    if (!in.tranType) {
        result.message = RunMessage{QStringLiteral("Transaction Type Not Found"), kInterestError, MsgIcon::Stop};
        return result;
    }
    // A percentage beyond what one holds (a scan in the box), or none, is
    // refused in words.
    if (typedBeyondLimit(Figure::Percent, in.percent)) {
        result.message = RunMessage{beyondLimitText(QStringLiteral("Interest (%)"), Figure::Percent), kInterestError, MsgIcon::Warning};
        return result;
    }
    const std::optional<Money> percent = postingAmountOf(in.percent);
    if (!percent) {
        result.message = RunMessage{QStringLiteral("Interest Percentage is a numeric field"), kInterestError, MsgIcon::Warning};
        return result;
    }
    const QDate from = runStartDay(*last, lastAgeingDay(db));
    if (db.exists(db.dialect().limit(QStringLiteral("SELECT 1 FROM TRANSACTIONS WHERE PRODUCTCODE = ? AND TIMETRANS >= ?"), 1),
                  {kInterestProduct, from})
        && !(askAgain && askAgain(QStringLiteral("Interest was already charged for this period. Charge again?"))))
        return result;

    try {
        return writeDocument(db, [&] {
            RunResult r;
            Transaction tx(db);
            // The balance rows, held until the rows are in: what an account
            // owed as the period began may rest on any of them.
            const QList<HeldBalance> held = lockBalances(db);
            // Holding them: a year-end committed meanwhile has closed the
            // day, or moved the period's start on.
            if (inClosedPeriod(db, to)) throw RunRefused{closedPeriod()};
            const QDate ageingDay = lastAgeingDay(db);
            const QDate start = runStartDay(lastDay(db).value_or(*last), ageingDay);
            if (to < start) throw RunRefused{alreadyClosed};
            // What each account owed at the end of the day before the period:
            // its opening balance (as at the last ageing day) and, when the
            // debtor period's last day lies after that day, its rows up to it.
            const QHash<int, Money> since = movementsBetween(db, ageingDay.addDays(1), start.addDays(-1));
            QList<std::pair<int, Money>> owing;
            for (const HeldBalance& b : held)
                if (const Money owed = b.opening + since.value(b.accountId); owed > Money()) owing.append({b.accountId, owed});
            const QSet<int> system = systemAccounts(db);
            const QSet<int> live = liveAccounts(db, QStringLiteral("ACCOUNTID IN (SELECT ACCOUNTID FROM DEBTOR_BALS)"), {});
            owing.removeIf([&](const std::pair<int, Money>& a) { return system.contains(a.first) || !live.contains(a.first); });
            if (owing.isEmpty()) {
                r.message = RunMessage{QStringLiteral("No Debtor Accounts found"), kInterestTitle, MsgIcon::Information};
                r.completed = true;
                return r;
            }
            // The payments of the period, by account, in one read of its days.
            QHash<int, Money> paid;
            QSqlQuery p = db.exec(QStringLiteral("SELECT ACCOUNTID, SUM(ACC_PAYMENT) FROM TRANSACTIONS WHERE TIMETRANS >= ? AND TIMETRANS < ? "
                                                 "AND COALESCE(DISCOUNTAMOUNT, 0) = 0 AND ACCOUNTID IS NOT NULL GROUP BY ACCOUNTID"),
                                  {start, to.addDays(1)});
            while (p.next())
                if (!p.value(1).isNull()) paid.insert(p.value(0).toInt(), Money::fromVariant(p.value(1)));
            p.finish();
            if (progress) progress(QStringLiteral("Charging Interest"), 0);
            int done = 0;
            for (const auto& [account, opening] : owing) {
                const Money base = opening - paid.value(account);
                const Money interest = base > Money() ? percentOf(base, *percent) : Money();
                if (interest > Money()) r.rows.append(RunRow{account, base, interest});
                if (progress) progress(QStringLiteral("Charging Interest"), runProgress(++done, int(owing.size())));
            }
            if (!r.rows.isEmpty()) {
                numberRows(db, r.rows);
                const Rate baseRate = defaultTenderRate(db);
                const QTime now = Clock::now().time();
                QList<pos::DocumentRow> rows;
                for (const RunRow& c : r.rows) {
                    pos::DocumentRow row = moneyRow(clerk, c, *in.tranType, kInterestProduct, to, now);
                    row.quantity = Quantity::fromWhole(1);
                    row.priceB4Tax = c.amount;
                    row.sellingPrice = c.amount;
                    row.lineTotal = c.amount;
                    row.accPayment = Money();
                    row.forexExchangeRate = in.exchangeRate;
                    row.baseCurrencyRate = baseRate;
                    rows.append(row);
                }
                pos::writeDocumentRows(db, rows);
                for (const RunRow& c : r.rows) changeBalance(db, c.accountId, c.amount);
            }
            tx.commit();
            r.message = RunMessage{QStringLiteral("Interest Run Complete"), kInterestTitle, MsgIcon::Information};
            r.completed = true;
            return r;
        });
    } catch (const RunRefused& refused) {
        result.message = refused.message;
        return result;
    }
}

DiscountSetup loadDiscountSetup(DbConnection& db, const QDate& today)
{
    DiscountSetup s{today, today};
    if (const std::optional<QDate> last = lastDay(db)) {
        s.from = runStartDay(*last, lastAgeingDay(db));
        s.cutOff = defaultCutOff(s.from.addDays(-1));
    }
    return s;
}

std::variant<DiscountInput, DiscountRefusal> parseDiscount(const DiscountForm& form)
{
    const std::optional<Money> classCode = postingAmountOf(form.classCode);
    if (!classCode)
        return DiscountRefusal{{QStringLiteral("Account Class is a numeric field"), kDiscountError, MsgIcon::Warning}, DiscountField::ClassCode};
    // A figure beyond a percentage (a scan, also one the money type cannot
    // hold) is too high in the same words.
    const bool beyond = typedBeyondLimit(Figure::Percent, form.percent);
    const std::optional<Money> percent = beyond ? std::optional<Money>(figureLimit(Figure::Percent)) : postingAmountOf(form.percent);
    if (!percent)
        return DiscountRefusal{{QStringLiteral("Discount Percentage is a numeric field"), kDiscountError, MsgIcon::Warning},
                               DiscountField::Percent, true};
    if (*percent > Money(30))
        return DiscountRefusal{{QStringLiteral("Discount Percentage too high\rA maximum of 30% is allowed"), kDiscountError, MsgIcon::Warning},
                               DiscountField::Percent, true};
    if (*percent < Money(1))
        return DiscountRefusal{{QStringLiteral("Invalid Discount Percentage\rA minimum of 1% is allowed"), kDiscountError, MsgIcon::Warning},
                               DiscountField::Percent, true};
    DiscountInput in;
    const Money whole = classCode->rounded(0);
    if (whole == *classCode && whole.units() / Money::factor <= INT32_MAX && whole.units() / Money::factor >= INT32_MIN)
        in.classCode = int(whole.units() / Money::factor);
    in.percent = *percent;
    in.from = form.from;
    in.to = form.to;
    return in;
}

RunResult runDiscount(DbConnection& db, const DiscountInput& in, const PostingClerk& clerk, const RunProgress& progress,
                      const RunQuestion& askAgain)
{
    RunResult result;
    if (!hasControlsRow(db)) {
        result.message = RunMessage{QStringLiteral("Failed to get Accounting Period"), kDiscountError, MsgIcon::Warning};
        return result;
    }
    const RunMessage noAccounts{QStringLiteral("No accounts in this Class were found for discounts"), kDiscountTitle, MsgIcon::Warning};
    if (!in.classCode) {
        result.message = noAccounts;
        return result;
    }
    // The rows are dated on the last day, which must lie in the open period.
    if (in.to.isValid() && inClosedPeriod(db, in.to)) {
        result.message = closedPeriod();
        return result;
    }
    const QSet<int> system = systemAccounts(db);
    QList<int> accounts;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE CLASSCODE = ? ORDER BY ACCOUNTID"), {*in.classCode});
        while (q.next())
            if (!system.contains(q.value(0).toInt())) accounts.append(q.value(0).toInt());
    }
    if (accounts.isEmpty()) {
        result.message = noAccounts;
        return result;
    }
    const QString inClass = QStringLiteral("ACCOUNTID IN (SELECT ACCOUNTID FROM DEBTORS WHERE CLASSCODE = ?)");
    if (db.exists(db.dialect().limit(QStringLiteral("SELECT 1 FROM TRANSACTIONS WHERE PRODUCTCODE = ? AND TIMETRANS >= ? AND TIMETRANS < ? AND ")
                                         + inClass,
                                     1),
                  {kDiscountProduct, in.from, in.to.addDays(1), *in.classCode})
        && !(askAgain && askAgain(QStringLiteral("Discounts were already given for these dates. Give them again?"))))
        return result;

    try {
        return writeDocument(db, [&] {
            RunResult r;
            Transaction tx(db);
            // The class's balance rows, held until the rows are in.
            db.exec(db.dialect().selectForUpdate(QStringLiteral("ACCOUNTID"), QStringLiteral("DEBTOR_BALS"), inClass + QStringLiteral(" ORDER BY ACCOUNTID")),
                    {*in.classCode})
                .finish();
            // Holding them: a year-end committed meanwhile has closed the
            // day, and an account deleted meanwhile is credited nothing.
            if (in.to.isValid() && inClosedPeriod(db, in.to)) throw RunRefused{closedPeriod()};
            const QSet<int> live = liveAccounts(db, QStringLiteral("CLASSCODE = ?"), {*in.classCode});
            accounts.removeIf([&](int a) { return !live.contains(a); });
            // Net sales of the window after each account's own cut-off, by
            // account; a row without one is as at the last ageing day.
            QHash<int, Money> net;
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT T.ACCOUNTID, SUM(CASE WHEN Y.CATEGORYID = 1 THEN COALESCE(T.LINETOTAL, 0) - COALESCE(T.ACC_PAYMENT, 0) - "
                               "COALESCE(T.DISCOUNTAMOUNT, 0) WHEN Y.CATEGORYID = 2 THEN 0 - COALESCE(T.ACC_PAYMENT, 0) ELSE 0 END) "
                               "FROM TRANSACTIONS T INNER JOIN DEBTOR_BALS B ON B.ACCOUNTID = T.ACCOUNTID "
                               "LEFT JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                               "WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? AND T.PRODUCTCODE >= 10 AND T.")
                    + inClass + QStringLiteral(" AND T.TIMETRANS >= ") + db.dialect().dayAfter(QStringLiteral("COALESCE(B.CUTOFF_DATE, ?)"))
                    + QStringLiteral(" GROUP BY T.ACCOUNTID"),
                {in.from, in.to.addDays(1), *in.classCode, lastAgeingDay(db)});
            while (q.next())
                if (!q.value(1).isNull()) net.insert(q.value(0).toInt(), Money::fromVariant(q.value(1)));
            q.finish();
            int done = 0;
            for (int account : accounts) {
                const Money base = net.value(account);
                const Money discount = base > Money() ? percentOf(base, in.percent) : Money();
                if (discount > Money()) r.rows.append(RunRow{account, base, discount});
                if (progress) progress(QStringLiteral("Debtor Discounts"), runProgress(++done, int(accounts.size())));
            }
            if (!r.rows.isEmpty()) {
                const std::optional<int> type = typeByTenderPrefix(db, QStringLiteral("Discount"));
                if (!type) throw RunRefused{{QStringLiteral("Tender Type Not Found"), QStringLiteral("Discount Error"), MsgIcon::Warning}};
                numberRows(db, r.rows);
                const QTime now = Clock::now().time();
                QList<pos::DocumentRow> rows;
                for (const RunRow& c : r.rows) {
                    pos::DocumentRow row = moneyRow(clerk, c, *type, kDiscountProduct, in.to, now);
                    row.quantity = Quantity();
                    row.priceB4Tax = Money();
                    row.sellingPrice = Money();
                    row.lineTotal = Money();
                    row.accPayment = c.amount;
                    rows.append(row);
                }
                pos::writeDocumentRows(db, rows);
                for (const RunRow& c : r.rows) changeBalance(db, c.accountId, Money() - c.amount);
            }
            tx.commit();
            r.message = RunMessage{QStringLiteral("Discount processed"), kDiscountTitle, MsgIcon::Information};
            r.completed = true;
            return r;
        });
    } catch (const RunRefused& refused) {
        result.message = refused.message;
        return result;
    }
}

}  // namespace qm::debtors
