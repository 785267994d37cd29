/*
 * Turns a debtor's transaction rows into signed amounts and adds them up. The category of a row's
 * type picks its kind, the kind picks the formula in movementOf, and three readers apply that to
 * the rows they fetch: one totals a whole account, one totals movements per account, and one works
 * out the balances at both ends of a period. A change to the kinds or to the formula therefore
 * shifts all three results together.
 */
#include "debtors/balancewalk.h"

#include "core/valueconv.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/workstation.h"
#include "reference/trantypes.h"

#include <QSqlQuery>

namespace qm::debtors {

QDate lastAgeingDay(DbConnection& db) { return SettingsRow::lastAgeingDay(db); }

DebtorRowKind debtorRowKind(std::optional<int> categoryId)
{
    if (!categoryId) return DebtorRowKind::Other;
    switch (*categoryId) {
    case 1:
    case reference::kDebtorChargeCategory: return DebtorRowKind::Charge;
    case 2: return DebtorRowKind::Return;
    case 6:
    case reference::kDebtorCreditCategory: return DebtorRowKind::Payment;
    default: return DebtorRowKind::Other;
    }
}

Money movementOf(std::optional<int> categoryId, Money total, Money payment, Money discount)
{
    switch (debtorRowKind(categoryId)) {
    // A charge of 100.00 with 30.00 paid and 5.00 discount adds 65.00, the part still owed.
    case DebtorRowKind::Charge: return (total - payment - discount).rounded(2, Rounding::HalfEven);
    case DebtorRowKind::Return:
    // Total and discount play no part here: a payment of 50.00 gives -50.00 whatever they hold.
    case DebtorRowKind::Payment: return (-payment).rounded(2, Rounding::HalfEven);
    case DebtorRowKind::Other: break;
    }
    return {};
}

Money balanceByRows(DbConnection& db, int accountId)
{
    const QDate ageingDay = lastAgeingDay(db);
    const auto opening = db.firstRow(QStringLiteral("SELECT OPENING_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {accountId});
    if (!opening) return {};
    Money balance = Money::fromVariant(opening->value(0));
    // The opening balance already includes the ageing day, so rows count from the next midnight:
    // for 31 January, from 1 February.
    QSqlQuery q = db.exec(QStringLiteral("SELECT TT.CATEGORYID, T.LINETOTAL, T.ACC_PAYMENT, T.DISCOUNTAMOUNT FROM TRANSACTIONS T "
                                         "LEFT JOIN TRANTYPE TT ON TT.TRANTYPE = T.TRANTYPE WHERE T.ACCOUNTID = ? AND T.TIMETRANS >= ?"),
                          {accountId, ageingDay.addDays(1)});
    while (q.next())
        balance += movementOf(q.value(0).isNull() ? std::nullopt : std::optional<int>(q.value(0).toInt()), Money::fromVariant(q.value(1)),
                              Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3)));
    return balance.rounded(2, Rounding::HalfAwayFromZero);
}

QHash<int, Money> movementsBetween(DbConnection& db, const QDate& from, const QDate& to)
{
    QHash<int, Money> moved;
    if (!from.isValid() || !to.isValid() || to < from) return moved;
    // The upper bound is the midnight after `to`, exclusive, so rows stamped during the last day
    // are included.
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.ACCOUNTID, TT.CATEGORYID, T.LINETOTAL, T.ACC_PAYMENT, T.DISCOUNTAMOUNT FROM TRANSACTIONS T "
                                         "LEFT JOIN TRANTYPE TT ON TT.TRANTYPE = T.TRANTYPE "
                                         "WHERE T.ACCOUNTID IS NOT NULL AND T.TIMETRANS >= ? AND T.TIMETRANS < ?"),
                          {from, to.addDays(1)});
    // The hash starts an account at zero on its first row, so one whose rows are all of kind Other
    // still appears, with 0.
    while (q.next())
        moved[q.value(0).toInt()] += movementOf(q.value(1).isNull() ? std::nullopt : std::optional<int>(q.value(1).toInt()),
                                                Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4)));
    return moved;
}

FetchRange fetchRangeFor(const QDate& periodStart, const QDate& periodEnd, const QDate& ageingDay)
{
    // With an ageing day of 31 January, a March period fetches 1 February to 31 March, and a
    // December period before it fetches 1 December to 31 January. The walk below relies on these
    // limits.
    return {std::min(periodStart, ageingDay.addDays(1)), std::max(periodEnd, ageingDay)};
}

void CalcDebtorPeriodBalances(DbConnection& db, qint64 accountId, const QDate& fetchFrom, const QDate& fetchTo,
                              const QDate& periodStart, const QDate& periodEnd, const QDate& ageingDay,
                              Money& opening, Money& closing)
{
    // Both figures start from the balance at the ageing day, and keep it when no row is read.
    closing = opening;
    try {
        if (!periodStart.isValid() || !periodEnd.isValid() || !fetchFrom.isValid() || !fetchTo.isValid())
            throw AppError::typeMismatch();
        // Days compare on their date part: a row stamped with a time of day on
        // the last day still belongs to it.
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT T.TIMETRANS, TT.CATEGORYID, T.LINETOTAL, T.ACC_PAYMENT, T.DISCOUNTAMOUNT "
                           "FROM TRANSACTIONS T INNER JOIN DEBTOR_BALS B ON T.ACCOUNTID = B.ACCOUNTID "
                           "LEFT JOIN TRANTYPE TT ON TT.TRANTYPE = T.TRANTYPE "
                           "WHERE T.ACCOUNTID = ? AND T.TIMETRANS >= ? AND T.TIMETRANS < ?"),
            {accountId, fetchFrom, fetchTo.addDays(1)});
        bool any = false;
        while (q.next()) {
            any = true;
            const QDate t = dayOf(q.value(0));
            const QVariant cat = q.value(1);
            std::optional<int> category;
            if (!cat.isNull()) category = cat.toInt();
            if (const DebtorRowKind kind = debtorRowKind(category); kind != DebtorRowKind::Other) {
                // Only the columns the row's formula uses must be filled; a return or payment may
                // lack total and discount.
                if (!t.isValid() || q.value(3).isNull() || (kind == DebtorRowKind::Charge && (q.value(2).isNull() || q.value(4).isNull())))
                    throw AppError::invalidUseOfNull();
            }
            const Money m = movementOf(category, Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3)),
                                       Money::fromVariant(q.value(4)));
            // Forwards, closing takes each row without a test against periodEnd, because the fetch
            // range ends there.
            if (t > ageingDay) {
                closing += m;
                if (t < periodStart) opening += m;
            } else {
                // Backwards, rows are taken off again. From 500.00 on 31 January, for the period
                // 10 to 20 January, a charge of 100.00 on the 15th and a payment of 40.00 on the
                // 25th give an opening of 440.00 and a closing of 540.00.
                opening -= m;
                if (periodEnd < ageingDay && t > periodEnd) closing -= m;
            }
        }
        if (any) {
            opening = opening.rounded(2, Rounding::HalfAwayFromZero);
            closing = closing.rounded(2, Rounding::HalfAwayFromZero);
        }
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
}

}  // namespace qm::debtors
