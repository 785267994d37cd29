#pragma once
// The one writer of a supplier's running balance (CREDITOR_BALS.CURRENT_BALANCE):
// every document that moves what is owed to a supplier adds its amount here,
// by a relative update inside the document's transaction (the row stays
// locked until the document commits).
//
// Each writer a document calls (changeCreditorBalance, addToCreditorBalance,
// holdCreditorBalance, lockCreditorBalance) first takes the first accounting
// period shared, as every debtor document does before its balance rows, so
// that a year-end (which takes the periods for update, then every balance
// row) never runs between the document's period check and its commit, also
// when the document makes its supplier's first balance row. Once it holds
// the row, the document asks the period rule (reference/closedperiod.h) on
// its own day, and a day a year-end has closed refuses it in the creditors'
// words: no listing, ageing or later year-end would count it.

#include "core/money.h"

#include <QDate>
#include <QList>
#include <QPair>

#include <optional>
#include <span>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// What a document row of the category changes in what a supplier is owed,
// as every reader of a supplier's documents counts it (the listings, the
// ageing, the period runs): goods received (3) add the row's line total,
// purchase returns (4) and supplier payments (7) take off its amount paid;
// rows of any other category change nothing.
Money owedChange(int category, const Money& lineTotal, const Money& payment);
// Whether rows of the category are on a supplier's account (3, 4 and 7):
// those owedChange counts.
bool onSupplierAccount(int category);

// A new supplier's balance row: nothing owed, its cut-off the last ageing day
// (the day every row's opening balance holds at).
void addCreditorBalance(DbConnection& db, int supplierCode);

// The balance row of the supplier `from` becomes the row of the code `to`
// (a supplier moved to a new code), its figures as they were.
void renumberCreditorBalance(DbConnection& db, int from, int to);

// Adds `change` to the supplier's current balance (an empty balance counts as
// 0). False, and nothing written, when the supplier has no balance row.
bool changeCreditorBalance(DbConnection& db, int supplierCode, const Money& change);

// A document dated in a period a year-end has closed that reached this
// database only after the run (a branch's, at the central branch): what it
// changes in what the supplier is owed joins the balance brought forward
// (the opening balance, which holds at the last ageing day) and the current
// balance, as the run would have counted it had the document been here; the
// listings, the ageing and the next year-end then count it. False, and
// nothing written, when the supplier has no balance row. The caller holds
// the accounting periods shared and asked the period rule under them.
bool carryIntoCreditorOpening(DbConnection& db, int supplierCode, const Money& change);

// Adds `change` to the supplier's current balance; a supplier without a
// balance row gets one (opening balance 0, current balance the change).
void addToCreditorBalance(DbConnection& db, int supplierCode, const Money& change);

// Locks the supplier's balance row for the rest of the transaction, adding
// one (nothing owed) when the supplier has none: a document that knows its
// amount only after its counters holds the row before them, in lock order.
void holdCreditorBalance(DbConnection& db, int supplierCode);

// Locks the supplier's balance row for the rest of the transaction and hands
// back its current balance; nothing when the supplier has no balance row.
std::optional<Money> lockCreditorBalance(DbConnection& db, int supplierCode);

// One supplier's ageing report figures: the balance before and after the
// report period and the closing debt split by age.
struct CreditorAgeing {
    int supplierCode = 0;
    Money opening, closing, current, days30, days60, days90, days120;
};

// The opening balances of the suppliers whose codes lie between `from` and
// `to` (both included), as stored (an empty balance counts as 0).
QList<QPair<int, Money>> creditorOpeningBalances(DbConnection& db, int from, int to);

// Replaces the ageing report figures of every supplier: the suppliers in
// `figures` get theirs, every other supplier 0 throughout. Runs inside the
// caller's transaction.
void setCreditorAgeing(DbConnection& db, std::span<const CreditorAgeing> figures);

// The period runs' side of the balances. Each runs inside the caller's
// transaction.

// Every supplier's balance row, locked for the rest of the transaction, in
// code order: the code and the opening balance (empty counts as 0).
QList<QPair<int, Money>> lockCreditorBalances(DbConnection& db);

// Sets each listed supplier's current balance.
void setCreditorCurrentBalances(DbConnection& db, std::span<const QPair<int, Money>> balances);

// A supplier's balances after a period closes: the balance at its end
// becomes the opening one, the balance up to now the current one.
struct CreditorRoll {
    int supplierCode = 0;
    Money opening;
    Money current;
};
// Writes each roll with the closed period's days (FIRST_DAY, CUTOFF_DATE).
void rollCreditorBalances(DbConnection& db, std::span<const CreditorRoll> rolls, const QDate& firstDay, const QDate& cutOff);

// Days closed without a year-end (the reversal of the debtors' opening
// balances moves the last ageing day, the creditors' edge too): what each
// listed supplier's documents of those days changed in what it is owed
// (code, amount) joins its balance brought forward, which then holds at
// `cutOff`, the days `firstDay` to `cutOff` becoming its period. The current
// balance already counts them and stays.
void carryIntoCreditorOpenings(DbConnection& db, std::span<const QPair<int, Money>> carried, const QDate& firstDay, const QDate& cutOff);

}  // namespace qm::catalogue
