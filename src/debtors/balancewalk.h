#pragma once
// A debtor's balance between two days, walked from the last ageing day (the
// day at the end of which DEBTOR_BALS.OPENING_BALANCE holds) forwards or
// backwards over the account's transactions.

#include "core/money.h"

#include <QDate>
#include <QHash>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// CONTROLS.LASTAGEINGDAY; 31 December of the previous year when CONTROLS has
// no row. An empty value is an error (94 Invalid use of Null).
QDate lastAgeingDay(DbConnection& db);


// What a transaction row is to a debtor's balance, by the category of its
// type: a charge (a sale, or a debtor charge: an interest charge or a debit
// journal) moves it by its total less payment and discount; a sales return,
// and a payment (an account payment, or a debtor credit: a settlement
// discount or a credit journal), by minus its payment; anything else (or no
// type) not at all.
enum class DebtorRowKind { Other, Charge, Return, Payment };
DebtorRowKind debtorRowKind(std::optional<int> categoryId);

// How one transaction row moves a debtor's balance, by its kind. Rounded to
// the cent, an exact half to the even cent.
Money movementOf(std::optional<int> categoryId, Money total, Money payment, Money discount);

// The account's balance as its rows make it: the opening balance at the last
// ageing day with the movement (movementOf) of each of its rows after that
// day, rounded to the cent as the walk below rounds it. It is what the
// statement's closing balance (at the base rate of 1) and the chooser show,
// and what every document and correction adds to the stored balance; an
// account without a balance row counts 0, as they show it. Unlike the
// chooser, which stops at today, it also counts a row dated after today (a
// branch's whose clock runs ahead), so that an account such a row owes on is
// never taken for one that owes nothing.
Money balanceByRows(DbConnection& db, int accountId);

// Each account's movements (movementOf, row by row) over its rows dated from
// `from` to `to`, both days included, by account; accounts without such rows
// are left out, and a range that ends before it starts reads nothing.
QHash<int, Money> movementsBetween(DbConnection& db, const QDate& from, const QDate& to);

// The fetch range the callers pass: from the earlier of the period start and
// the day after the ageing day to the later of the period end and the ageing day.
struct FetchRange {
    QDate from;
    QDate to;
};
FetchRange fetchRangeFor(const QDate& periodStart, const QDate& periodEnd, const QDate& ageingDay);

// Given `opening` = the balance at the end of ageingDay, returns in `opening`
// the balance before periodStart and in `closing` the balance at the end of
// periodEnd, from the account's rows dated fetchFrom..fetchTo (days,
// inclusive). When rows were read both are rounded to the cent (halves away
// from zero). A failure shows the standard error box (two blanks) and leaves
// the values reached so far.
void CalcDebtorPeriodBalances(DbConnection& db, qint64 accountId, const QDate& fetchFrom, const QDate& fetchTo,
                              const QDate& periodStart, const QDate& periodEnd, const QDate& ageingDay,
                              Money& opening, Money& closing);

}  // namespace qm::debtors
