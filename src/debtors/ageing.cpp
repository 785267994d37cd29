#include "debtors/ageing.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/rowreader.h"
#include "core/valueconv.h"
#include "debtors/balancewalk.h"
#include "reference/trantypes.h"
#include "suppliers/creditorbalances.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace qm::debtors {

bool AgeingFigures::isZero() const
{
    return opening.isZero() && closing.isZero() && current.isZero() && days30.isZero() && days60.isZero() &&
           days90.isZero() && days120.isZero();
}

void takeOff(Money amount, std::initializer_list<Money*> buckets)
{
    for (Money* b : buckets) {
        if (*b > amount) {
            *b -= amount;
            amount = {};
        } else {
            amount -= *b;
            *b = {};
        }
    }
}

AgeingFigures ageAccount(Money openingBalance, const AgeingSums& s)
{
    AgeingFigures f;
    f.opening = openingBalance + s.forwardOpening - s.back;
    f.closing = openingBalance + s.forward - s.backClosing;
    if (s.walked) {
        f.opening = f.opening.rounded(2, Rounding::HalfAwayFromZero);
        f.closing = f.closing.rounded(2, Rounding::HalfAwayFromZero);
    }
    f.current = s.periodSales;
    f.days30 = s.sales30;
    f.days60 = s.sales60;
    f.days90 = s.sales90;
    const Money older = f.days30 + f.days60 + f.days90;
    if (older <= f.opening)
        f.days120 = f.opening - older;
    else
        takeOff(older - f.opening, {&f.days90, &f.days60, &f.days30});
    if (f.closing > Money()) {
        takeOff(s.periodPayments, {&f.days120, &f.days90, &f.days60, &f.days30, &f.current});
    } else {
        f.current = f.days30 = f.days60 = f.days90 = f.days120 = Money();
    }
    return f;
}

namespace {

// Money × rate, rounded once to the cent with halves to the even cent.
Money rated(Money m, Rate r)
{
    return Money::fromUnits(detail::divRound(__int128(m.units()) * r.units(), __int128(Rate::factor) * 100,
                                             Rounding::HalfEven) * 100);
}

struct Row {
    int accountId;
    AgeingFigures figures;
};

void insertRows(DbConnection& db, qint64 runId, const QVector<Row>& rows)
{
    // One statement of kChunk rows, prepared once and run for every full
    // chunk; the rest goes in a statement of its own size.
    constexpr int kChunk = 100;
    const auto statement = [](int n) {
        QString sql = QStringLiteral(
            "INSERT INTO DEBTOR_AGEINGRUN (RUNID, ACCOUNTID, REP_OPBAL, REP_CLBAL, ARREARS_CURRENT, ARREARS_30DAYS, "
            "ARREARS_60DAYS, ARREARS_90DAYS, ARREARS_120DAYS) VALUES ");
        for (int k = 0; k < n; ++k) sql += k ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        return sql;
    };
    QSqlQuery full(db.database());
    bool prepared = false;
    for (int i = 0; i < rows.size(); i += kChunk) {
        const int n = std::min(kChunk, int(rows.size()) - i);
        QSqlQuery partial(db.database());
        QSqlQuery& q = n == kChunk ? full : partial;
        if (n < kChunk || !prepared) {
            if (!q.prepare(statement(n))) throw toAppError(q.lastError());
            prepared = prepared || n == kChunk;
        }
        int b = 0;
        for (int k = 0; k < n; ++k) {
            const Row& r = rows[i + k];
            const AgeingFigures& f = r.figures;
            for (const QVariant& v : {QVariant(runId), QVariant(r.accountId), f.opening.toVariant(), f.closing.toVariant(),
                                      f.current.toVariant(), f.days30.toVariant(), f.days60.toVariant(), f.days90.toVariant(),
                                      f.days120.toVariant()})
                q.bindValue(b++, v);
        }
        if (!q.exec()) throw toAppError(q.lastError());
    }
}

// What differs between the debtor and the creditor ledger's sums.
struct Ledger {
    QString key;          // the account's key column in TRANSACTIONS
    QList<int> saleCategories;     // charges: aged by the period they fall in
    QList<int> paymentCategories;
    QString range;        // condition on the key column named %1, with two bound values
    QVariantList rangeBinds;
    bool rated;           // amounts converted by BASECURRENCYRATE
};

// Days from one day up to another (exclusive), as Julian day numbers; an
// interval whose end is not after its start holds no day.
class Days {
public:
    Days() = default;
    Days(const QDate& from, const QDate& toExclusive)
    {
        if (from < toExclusive) {
            m_from = from.toJulianDay();
            m_to = toExclusive.toJulianDay();
        }
    }
    bool holds(qint64 day) const { return m_from <= day && day < m_to; }

private:
    qint64 m_from = 0, m_to = 0;
};

// Per account of the range, the sums that AgeingSums holds, from one read of
// the account lines in the window (by the account index) added up here: the
// engine hands over each line once instead of evaluating a dozen
// conditional sums on it. The amounts are the engine's own (in rated figures
// each line is rated and rounded to the cent by the engine, as before), and
// they are added exactly.
std::unordered_map<int, AgeingSums> ageingSums(DbConnection& db, const Ledger& l, const QDate& start, const QDate& end,
                                               const QDate& p2, const QDate& p3, const QDate& p4)
{
    const bool actual = !l.rated;
    const QDate lad = lastAgeingDay(db);

    // The walk window always holds the report period and reaches the ageing day.
    QDate lower = start, upper = end;
    if (end < lad)
        upper = lad;
    else if (start > lad)
        lower = lad.addDays(1);
    const QDate upperEx = upper.addDays(1), ladEx = lad.addDays(1), endEx = end.addDays(1);

    const Days walk(lower, upperEx);
    const Days forward(std::max(lower, ladEx), upperEx);
    const Days forwardOpening(std::max(lower, ladEx), std::min(upperEx, start));
    const Days back(lower, std::min(upperEx, ladEx));
    const Days backClosing = end < lad ? Days(std::max(lower, endEx), std::min(upperEx, ladEx)) : Days();
    const Days period(start, endEx);
    // Sales before the period, aged by the period they fall in.
    const Days b30(std::max({p4, p3, p2}), start);
    const Days b60(std::max(p4, p3), std::min(p2, start));
    const Days b90(p4, std::min(p3, start));

    QHash<int, int> categories;
    {
        RowReader r(db, QStringLiteral("SELECT TRANTYPE, CATEGORYID FROM TRANTYPE"));
        while (r.next())
            if (!r.isNull(0) && !r.isNull(1)) categories.insert(r.int32(0), r.int32(1));
    }

    // An amount the engine leaves empty (a line with an empty amount) adds nothing.
    const QString amounts = actual ? QStringLiteral("T.LINETOTAL, T.ACC_PAYMENT, T.DISCOUNTAMOUNT")
                                   : QStringLiteral("ROUND((T.LINETOTAL - T.ACC_PAYMENT - T.DISCOUNTAMOUNT) * T.BASECURRENCYRATE, 2), "
                                                    "ROUND(T.ACC_PAYMENT * T.BASECURRENCYRATE, 2)");
    QVariantList binds{std::min(lower, p4), std::max(upperEx, start)};
    binds += l.rangeBinds;
    RowReader r(db,
                QStringLiteral("SELECT T.%1, T.TIMETRANS, T.TRANTYPE, %2 FROM TRANSACTIONS T "
                               "WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? AND %3 ORDER BY T.%1")
                    .arg(l.key, amounts, l.range.arg(QStringLiteral("T.") + l.key)),
                binds);
    std::unordered_map<int, AgeingSums> sums;
    AgeingSums* s = nullptr;
    int key = 0;
    while (r.next()) {
        const int k = r.int32(0);
        if (!s || k != key) {
            key = k;
            s = &sums[k];
        }
        const qint64 day = r.day(1).toJulianDay();
        if (walk.holds(day)) s->walked = true;
        const auto category = r.isNull(2) ? categories.constEnd() : categories.constFind(r.int32(2));
        if (category == categories.constEnd()) continue;
        const bool sale = l.saleCategories.contains(*category);
        if (!sale && !l.paymentCategories.contains(*category)) continue;
        Money amount;
        if (actual) {
            if (r.isNull(4) || (sale && (r.isNull(3) || r.isNull(5)))) continue;
            amount = sale ? r.money(3) - r.money(4) - r.money(5) : r.money(4);
        } else {
            const int column = sale ? 3 : 4;
            if (r.isNull(column)) continue;
            amount = r.money(column);
        }
        const Money effect = sale ? amount : -amount;
        if (forward.holds(day)) s->forward += effect;
        if (forwardOpening.holds(day)) s->forwardOpening += effect;
        if (back.holds(day)) s->back += effect;
        if (backClosing.holds(day)) s->backClosing += effect;
        if (sale) {
            if (period.holds(day)) s->periodSales += amount;
            if (b30.holds(day)) s->sales30 += amount;
            if (b60.holds(day)) s->sales60 += amount;
            if (b90.holds(day)) s->sales90 += amount;
        } else if (period.holds(day)) {
            s->periodPayments += amount;
        }
    }
    return sums;
}

bool validDates(std::initializer_list<QDate> days)
{
    return std::all_of(days.begin(), days.end(), [](const QDate& d) { return d.isValid(); });
}

void recalcDebtors(DbConnection& db, const Ledger& l, const QDate& start, const QDate& end, const QDate& p2, const QDate& p3,
                   const QDate& p4)
{
    if (!validDates({start, end, p2, p3, p4})) throw AppError::typeMismatch();
    Transaction tx(db);
    const std::unordered_map<int, AgeingSums> sums = ageingSums(db, l, start, end, p2, p3, p4);
    QVector<Row> rows;
    {
        RowReader r(db,
                    QStringLiteral("SELECT B.ACCOUNTID, B.OPENING_BALANCE, %1 FROM DEBTOR_BALS B WHERE %2")
                        .arg(l.rated ? QStringLiteral("B.BASECURRENCYRATE") : QStringLiteral("1"), l.range.arg(QStringLiteral("B.ACCOUNTID"))),
                    l.rangeBinds);
        while (r.next()) {
            Money opening = r.money(1);
            if (l.rated) {
                const Rate rate = r.isNull(2) ? Rate(1) : r.decimal<Rate::scale>(2);
                opening = rated(opening, rate);
            }
            const auto found = sums.find(r.int32(0));
            const AgeingFigures f = ageAccount(opening, found == sums.end() ? AgeingSums() : found->second);
            if (!f.isZero()) rows.push_back({r.int32(0), f});
        }
    }
    const qint64 runId = qint64(QRandomGenerator::global()->generate64() >> 2);
    // A hundred rows to a statement: planned once, not for every block.
    OnePlanScope onePlan(db);
    if (!rows.isEmpty()) {
        insertRows(db, runId, rows);
        db.execute(QStringLiteral(
                       "UPDATE DEBTOR_BALS SET REP_OPBAL = W.REP_OPBAL, REP_CLBAL = W.REP_CLBAL, ARREARS_CURRENT = W.ARREARS_CURRENT, "
                       "ARREARS_30DAYS = W.ARREARS_30DAYS, ARREARS_60DAYS = W.ARREARS_60DAYS, ARREARS_90DAYS = W.ARREARS_90DAYS, "
                       "ARREARS_120DAYS = W.ARREARS_120DAYS FROM DEBTOR_AGEINGRUN W "
                       "WHERE W.RUNID = ? AND W.ACCOUNTID = DEBTOR_BALS.ACCOUNTID"),
                   {runId});
    }
    // Every other record's figures back to 0: those of the run are written
    // once, not zeroed first.
    db.execute(QStringLiteral(
                   "UPDATE DEBTOR_BALS SET REP_OPBAL = 0, REP_CLBAL = 0, ARREARS_CURRENT = 0, ARREARS_30DAYS = 0, ARREARS_60DAYS = 0, "
                   "ARREARS_90DAYS = 0, ARREARS_120DAYS = 0 WHERE (COALESCE(REP_OPBAL, 1) <> 0 OR COALESCE(REP_CLBAL, 1) <> 0 OR "
                   "COALESCE(ARREARS_CURRENT, 1) <> 0 OR COALESCE(ARREARS_30DAYS, 1) <> 0 OR COALESCE(ARREARS_60DAYS, 1) <> 0 OR "
                   "COALESCE(ARREARS_90DAYS, 1) <> 0 OR COALESCE(ARREARS_120DAYS, 1) <> 0) AND NOT EXISTS (SELECT 1 FROM "
                   "DEBTOR_AGEINGRUN W WHERE W.RUNID = ? AND W.ACCOUNTID = DEBTOR_BALS.ACCOUNTID)"),
               {runId});
    if (!rows.isEmpty()) db.execute(QStringLiteral("DELETE FROM DEBTOR_AGEINGRUN WHERE RUNID = ?"), {runId});
    onePlan.end();
    tx.commit();
}

// The creditors' balances belong to the suppliers: their opening balances are
// read and their figures written through the suppliers' writer.
void recalcCreditors(DbConnection& db, int from, int to, const QDate& start, const QDate& end, const QDate& p2, const QDate& p3,
                     const QDate& p4)
{
    if (!validDates({start, end, p2, p3, p4})) throw AppError::typeMismatch();
    const Ledger l{QStringLiteral("SUPPLIERCODE"), {3}, {4, 7},
                   QStringLiteral("%1 >= ? AND %1 <= ?"), {from, to}, false};
    Transaction tx(db);
    const QList<QPair<int, Money>> openings = catalogue::creditorOpeningBalances(db, from, to);
    const std::unordered_map<int, AgeingSums> sums = ageingSums(db, l, start, end, p2, p3, p4);
    std::vector<catalogue::CreditorAgeing> figures;
    for (const auto& [supplier, balance] : openings) {
        // The opening balance starts rounded to the cent.
        const auto found = sums.find(supplier);
        const AgeingFigures f = ageAccount(balance.rounded(2, Rounding::HalfAwayFromZero),
                                           found == sums.end() ? AgeingSums() : found->second);
        if (!f.isZero())
            figures.push_back({supplier, f.opening, f.closing, f.current, f.days30, f.days60, f.days90, f.days120});
    }
    catalogue::setCreditorAgeing(db, figures);
    tx.commit();
}

}  // namespace

void RecalcDebtorAgeing(DbConnection& db, const QString& accNoFrom, const QString& accNoTo, const QDate& startDate,
                        const QDate& endDate, const QDate& period2Start, const QDate& period3Start,
                        const QDate& period4Start, const QDate& /*period5Start*/, bool showActualValues)
{
    try {
        // A debtor's charges and credits count as its sales and payments do.
        const Ledger l{QStringLiteral("ACCOUNTID"), {1, reference::kDebtorChargeCategory}, {2, 6, reference::kDebtorCreditCategory},
                       QStringLiteral("%1 IN (SELECT D.ACCOUNTID FROM DEBTORS D WHERE D.ACCOUNTNO BETWEEN ? AND ?)"),
                       {accNoFrom, accNoTo}, !showActualValues};
        recalcDebtors(db, l, startDate, endDate, period2Start, period3Start, period4Start);
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
}

void RecalcCreditorAgeing(DbConnection& db, const QString& supplierFrom, const QString& supplierTo, const QDate& startDate,
                          const QDate& endDate, const QDate& period2Start, const QDate& period3Start,
                          const QDate& period4Start, const QDate& /*period5Start*/)
{
    try {
        const int from = toInt32(supplierFrom), to = toInt32(supplierTo);
        recalcCreditors(db, from, to, startDate, endDate, period2Start, period3Start, period4Start);
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
}

}  // namespace qm::debtors
