#pragma once
// The one writer of a debtor's running balance (DEBTOR_BALS.CURRENT_BALANCE):
// every document that moves an account's balance adds its amount here, by a
// relative update inside the document's transaction.

#include "core/money.h"

#include <QDate>
#include <QList>
#include <span>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// What to do when the account has no balance row.
enum class MissingBalance {
    Refuse,  // nothing written; changeBalance answers false
    Create,  // a row with an opening balance of 0 at the last ageing day (its
             // cut-off) and this change (another workstation adding it
             // meanwhile: its row takes the change); a document's, so the
             // accounting periods are first shared (reference/closedperiod.h)
};

// Adds `change` to the account's current balance (an empty balance counts as
// 0). False when the row is missing and `ifMissing` refuses.
bool changeBalance(DbConnection& db, int accountId, const Money& change, MissingBalance ifMissing = MissingBalance::Refuse);

// A document dated in a period a year-end has closed that reached this
// database only after the run (a branch's, at the central branch): how it
// moves the account's balance joins the balance brought forward (the
// opening balance, which holds at the last ageing day) and the current
// balance, as the run would have counted it had the document been here; the
// statement, the ageing and the next year-end then count it. False, and
// nothing written, when the account has no balance row. The caller holds
// the accounting periods shared and asked the period rule under them.
bool carryIntoOpening(DbConnection& db, int accountId, const Money& change);

// The balance row of a new account: opening and current balance 0 at the
// last ageing day, its cut-off, as every row made here is (the ageing and
// the balance windows walk the account's rows from that day). A row the
// account already has refuses the insert with a key conflict, as the
// account's own key would.
void addBalance(DbConnection& db, int accountId);

// Takes the balance rows of these accounts, in account order, and holds them
// to the end of the caller's transaction: for a writer that must take them
// ahead of the rows it takes next (the lock order of core/documentwrite.h)
// before it knows how much each one moves. With `ifMissing` Create, an
// account without a row first gets one (as changeBalance makes it, with 0), so
// that every row is held before those next rows, the new ones too; another
// workstation adding the same row meanwhile is waited for and its row taken,
// never a failure.
void holdBalances(DbConnection& db, const QList<int>& accountIds, MissingBalance ifMissing = MissingBalance::Refuse);

// The account's balance now becomes its opening balance as at `cutOff`, as
// the close of a period leaves it (what the interest charge and the
// settlement discount read). False when the account has no balance row.
bool carryBalanceForward(DbConnection& db, int accountId, const QDate& cutOff);

// ---- The period runs' side of the balances, inside the caller's transaction ----

// A balance row as the period runs read it (an empty opening balance counts as 0).
struct HeldBalance {
    int accountId = 0;
    Money opening;
};
// The balance rows, locked for the rest of the transaction, in account
// order: every row, or (with `cutOff`) those closed at that day.
QList<HeldBalance> lockBalances(DbConnection& db);
QList<HeldBalance> lockBalancesClosedAt(DbConnection& db, const QDate& cutOff);

// Sets each listed account's current balance.
struct CurrentBalance {
    int accountId = 0;
    Money current;
};
void setCurrentBalances(DbConnection& db, std::span<const CurrentBalance> balances);

// An account's balances after a period from `firstDay` to `cutOff` closes:
// the balance at the end of the period becomes the opening one, the balance
// up to now the current one; the period's days become the account's.
struct BalanceRoll {
    int accountId = 0;
    Money previousOpening;  // what the account carried into the period
    Money opening;
    Money current;
};
// The year-end: each roll written (rate 1), and a history row kept of the
// closed period (its opening and closing balance, the account's cut-off
// before it, who ran it and when).
void rollBalances(DbConnection& db, std::span<const BalanceRoll> rolls, const QDate& firstDay, const QDate& cutOff, int userId,
                  const QDate& today);
// A reworked period: each roll written, without history or rate.
void reopenBalances(DbConnection& db, std::span<const BalanceRoll> rolls, const QDate& firstDay, const QDate& cutOff);

// Days closed without a year-end (the reversal moves the last ageing day):
// what each listed account's rows of those days moved joins its opening
// balance, which then holds at `cutOff`, the days `firstDay` to `cutOff`
// becoming its period. The current balance already counts them and stays.
struct CarriedBalance {
    int accountId = 0;
    Money carried;
};
void carryIntoOpenings(DbConnection& db, std::span<const CarriedBalance> carried, const QDate& firstDay, const QDate& cutOff);

}  // namespace qm::debtors
