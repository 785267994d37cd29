#include "debtors/ageing.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "debtors/balancewalk.h"
#include "suppliers/creditorbalances.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>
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

// Builds the sums of one aggregate query: each sum covers the rows whose day
// lies in [from, to) (to exclusive); an empty interval is a plain 0.
// The day is compared without its column's affinity (Dialect::withoutAffinity):
// each row takes up to twenty of these comparisons.
class SumBuilder {
public:
    explicit SumBuilder(const QString& day) : m_day(day) {}
    void sum(const QString& expr, const QDate& from, const QDate& toExclusive, const QString& alias)
    {
        if (!(from < toExclusive)) {
            m_columns << QStringLiteral("0 AS ") + alias;
            return;
        }
        m_columns << QStringLiteral("SUM(CASE WHEN %3 >= ? AND %3 < ? THEN %1 ELSE 0 END) AS %2").arg(expr, alias, m_day);
        m_binds << from << toExclusive;
    }
    QString m_day;
    QStringList m_columns;
    QVariantList m_binds;
};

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
    QString saleCategory;
    QString paymentCategories;
    QString range;        // condition on the key column named %1, with two bound values
    QVariantList rangeBinds;
    bool rated;           // amounts converted by BASECURRENCYRATE
};

// The aggregate query of one ledger: per account in the range (column 0,
// the key) the sums that AgeingSums holds, from column 1 on.
struct SumsQuery {
    QString sql;
    QVariantList binds;
};

SumsQuery sumsQuery(DbConnection& db, const Ledger& l, const QDate& start, const QDate& end, const QDate& p2, const QDate& p3,
                    const QDate& p4)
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

    const QString sale = actual ? QStringLiteral("(T.LINETOTAL - T.ACC_PAYMENT - T.DISCOUNTAMOUNT)")
                                : QStringLiteral("ROUND((T.LINETOTAL - T.ACC_PAYMENT - T.DISCOUNTAMOUNT) * T.BASECURRENCYRATE, 2)");
    const QString pay = actual ? QStringLiteral("T.ACC_PAYMENT") : QStringLiteral("ROUND(T.ACC_PAYMENT * T.BASECURRENCYRATE, 2)");
    const QString effect = QStringLiteral("(CASE WHEN TT.CATEGORYID = %3 THEN %1 WHEN TT.CATEGORYID IN (%4) THEN -%2 ELSE 0 END)")
                               .arg(sale, pay, l.saleCategory, l.paymentCategories);
    const QString saleOnly = QStringLiteral("(CASE WHEN TT.CATEGORYID = %2 THEN %1 ELSE 0 END)").arg(sale, l.saleCategory);
    const QString payOnly = QStringLiteral("(CASE WHEN TT.CATEGORYID IN (%2) THEN %1 ELSE 0 END)").arg(pay, l.paymentCategories);

    SumBuilder b(db.dialect().withoutAffinity(QStringLiteral("T.TIMETRANS")));
    b.sum(QStringLiteral("1"), lower, upperEx, QStringLiteral("NWALK"));
    b.sum(effect, std::max(lower, ladEx), upperEx, QStringLiteral("FWD"));
    b.sum(effect, std::max(lower, ladEx), std::min(upperEx, start), QStringLiteral("FWDOPEN"));
    b.sum(effect, lower, std::min(upperEx, ladEx), QStringLiteral("BACK"));
    if (end < lad)
        b.sum(effect, std::max(lower, endEx), std::min(upperEx, ladEx), QStringLiteral("BACKCLOSE"));
    else
        b.sum(effect, QDate(), QDate(), QStringLiteral("BACKCLOSE"));
    b.sum(saleOnly, start, endEx, QStringLiteral("CUR"));
    b.sum(payOnly, start, endEx, QStringLiteral("PAID"));
    // Sales before the period, aged by the period they fall in.
    b.sum(saleOnly, std::max({p4, p3, p2}), start, QStringLiteral("B30"));
    b.sum(saleOnly, std::max(p4, p3), std::min(p2, start), QStringLiteral("B60"));
    b.sum(saleOnly, p4, std::min(p3, start), QStringLiteral("B90"));

    SumsQuery q;
    q.sql = QStringLiteral("SELECT T.%3, %1 FROM TRANSACTIONS T LEFT JOIN TRANTYPE TT ON TT.TRANTYPE = T.TRANTYPE "
                           "WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? AND %2 GROUP BY T.%3")
                .arg(b.m_columns.join(QStringLiteral(", ")), l.range.arg(QStringLiteral("T.") + l.key), l.key);
    q.binds = b.m_binds;
    q.binds << std::min(lower, p4) << std::max(upperEx, start);
    q.binds += l.rangeBinds;
    return q;
}

// The sums of one account from the columns NWALK..B90 of the aggregate
// query, starting at column `first` (all empty when the account had no rows).
AgeingSums readSums(const QSqlQuery& q, int first)
{
    AgeingSums s;
    s.walked = q.value(first).toLongLong() > 0;
    s.forward = Money::fromVariant(q.value(first + 1));
    s.forwardOpening = Money::fromVariant(q.value(first + 2));
    s.back = Money::fromVariant(q.value(first + 3));
    s.backClosing = Money::fromVariant(q.value(first + 4));
    s.periodSales = Money::fromVariant(q.value(first + 5));
    s.periodPayments = Money::fromVariant(q.value(first + 6));
    s.sales30 = Money::fromVariant(q.value(first + 7));
    s.sales60 = Money::fromVariant(q.value(first + 8));
    s.sales90 = Money::fromVariant(q.value(first + 9));
    return s;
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
    db.execute(QStringLiteral(
        "UPDATE DEBTOR_BALS SET REP_OPBAL = 0, REP_CLBAL = 0, ARREARS_CURRENT = 0, ARREARS_30DAYS = 0, ARREARS_60DAYS = 0, "
        "ARREARS_90DAYS = 0, ARREARS_120DAYS = 0 WHERE COALESCE(REP_OPBAL, 1) <> 0 OR COALESCE(REP_CLBAL, 1) <> 0 OR "
        "COALESCE(ARREARS_CURRENT, 1) <> 0 OR COALESCE(ARREARS_30DAYS, 1) <> 0 OR COALESCE(ARREARS_60DAYS, 1) <> 0 OR "
        "COALESCE(ARREARS_90DAYS, 1) <> 0 OR COALESCE(ARREARS_120DAYS, 1) <> 0"));
    const SumsQuery sums = sumsQuery(db, l, start, end, p2, p3, p4);
    const QString sql =
        QStringLiteral("SELECT B.ACCOUNTID, B.OPENING_BALANCE, %2, A.NWALK, A.FWD, A.FWDOPEN, A.BACK, A.BACKCLOSE, A.CUR, A.PAID, "
                       "A.B30, A.B60, A.B90 FROM DEBTOR_BALS B LEFT JOIN (%1) A "
                       "ON A.ACCOUNTID = B.ACCOUNTID WHERE %3")
            .arg(sums.sql, l.rated ? QStringLiteral("B.BASECURRENCYRATE") : QStringLiteral("1"),
                 l.range.arg(QStringLiteral("B.ACCOUNTID")));
    QVariantList binds = sums.binds;
    binds += l.rangeBinds;

    QVector<Row> rows;
    {
        QSqlQuery q = db.exec(sql, binds);
        while (q.next()) {
            Money opening = Money::fromVariant(q.value(1));
            if (l.rated) {
                const Rate rate = q.value(2).isNull() ? Rate(1) : Rate::fromVariant(q.value(2));
                opening = rated(opening, rate);
            }
            const AgeingFigures f = ageAccount(opening, readSums(q, 3));
            if (!f.isZero()) rows.push_back({q.value(0).toInt(), f});
        }
    }
    if (!rows.isEmpty()) {
        const qint64 runId = qint64(QRandomGenerator::global()->generate64() >> 2);
        insertRows(db, runId, rows);
        db.execute(QStringLiteral(
                       "UPDATE DEBTOR_BALS SET REP_OPBAL = W.REP_OPBAL, REP_CLBAL = W.REP_CLBAL, ARREARS_CURRENT = W.ARREARS_CURRENT, "
                       "ARREARS_30DAYS = W.ARREARS_30DAYS, ARREARS_60DAYS = W.ARREARS_60DAYS, ARREARS_90DAYS = W.ARREARS_90DAYS, "
                       "ARREARS_120DAYS = W.ARREARS_120DAYS FROM DEBTOR_AGEINGRUN W "
                       "WHERE W.RUNID = ? AND W.ACCOUNTID = DEBTOR_BALS.ACCOUNTID"),
                   {runId});
        db.execute(QStringLiteral("DELETE FROM DEBTOR_AGEINGRUN WHERE RUNID = ?"), {runId});
    }
    tx.commit();
}

// The creditors' balances belong to the suppliers: their opening balances are
// read and their figures written through the suppliers' writer.
void recalcCreditors(DbConnection& db, int from, int to, const QDate& start, const QDate& end, const QDate& p2, const QDate& p3,
                     const QDate& p4)
{
    if (!validDates({start, end, p2, p3, p4})) throw AppError::typeMismatch();
    const Ledger l{QStringLiteral("SUPPLIERCODE"), QStringLiteral("3"), QStringLiteral("4, 7"),
                   QStringLiteral("%1 >= ? AND %1 <= ?"), {from, to}, false};
    Transaction tx(db);
    const QList<QPair<int, Money>> openings = catalogue::creditorOpeningBalances(db, from, to);
    QHash<int, AgeingSums> sums;
    {
        const SumsQuery sq = sumsQuery(db, l, start, end, p2, p3, p4);
        QSqlQuery q = db.exec(sq.sql, sq.binds);
        while (q.next()) sums.insert(q.value(0).toInt(), readSums(q, 1));
    }
    std::vector<catalogue::CreditorAgeing> figures;
    for (const auto& [supplier, balance] : openings) {
        // The opening balance starts rounded to the cent.
        const AgeingFigures f = ageAccount(balance.rounded(2, Rounding::HalfAwayFromZero), sums.value(supplier));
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
        const Ledger l{QStringLiteral("ACCOUNTID"), QStringLiteral("1"), QStringLiteral("2, 6"),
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
