#pragma once
// A party's own ledger account: the sub-account a supplier's or a debtor's
// rows are posted on (SUPPLIERS.GLACCOUNTID, DEBTORS.GLACCOUNTID), opened
// under the creditors' or the debtors' main account.
//
// One rule gives a party its account, for every document that posts on it
// and for the Suppliers window's closing pass and the debtors' back-fill
// alike (partyAccount below). The parties' owners apply it through their one
// routine each, which holds and writes their own row:
// catalogue::supplierLedgerAccount (suppliers/supplierledger.h) and
// debtors::debtorLedgerAccount (debtors/ledgerlink.h). A party whose row names
// no account of the chart (0, empty, or an id the chart does not hold: a
// supplier or an account taken in from another branch) gets its sub-account
// there and then, inside the caller's transaction, so its first document
// posts on it.
//
// Lock order: a document asks for its party's account after its stock lines
// and the earlier documents it settles, before its balances (see
// core/documentwrite.h). Opening an account holds the chart's numbering (its
// writers take turns; its readers never wait), then the party's row.

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

// Where a kind of party's sub-accounts are opened: the main account number
// and the account type they get (SETUP's DEBTORSMAINACCOUNT and
// DEBTORSACCOUNTTYPEID, CREDITORSMAINACCOUNT and CREDITORSACCOUNTTYPEID).
struct SubAccountPlace {
    QString mainAccount;
    int typeId = 0;
};

// True when the chart holds an account of this id (0 and an empty value are
// none).
bool isLedgerAccount(DbConnection& db, const QVariant& accountId);

// Holds the numbering of new accounts until the caller's transaction ends:
// the chart's writers take turns, so two workstations opening sub-accounts
// at once never take the same number; the chart's readers never wait.
void holdAccountNumbering(DbConnection& db);

// The next sub-account number under a main account: the highest sub-number
// that reads as a number, plus one, at least three digits ("001" under a main
// account that has only its header "000", or nothing; "1000" after "999").
// A sub-number that is no number is passed over.
QString nextSubAccountNo(DbConnection& db, const QString& mainAccount);

// Opens a party's sub-account with its opening-balance row: the next number
// under the place's main account, the place's type, the party's name, no
// cash book. Joins the caller's transaction and holds the numbering until it
// ends. Returns the new account's id.
int openSubAccount(DbConnection& db, const SubAccountPlace& place, const QString& name);

// A party's row as its owner holds it: the account it names (0, empty or any
// id) and the party's name, which a new sub-account takes.
struct HeldParty {
    QVariant account;
    QString name;
};

// How a party's owner lends its row to the rule: `hold` locks the party's
// row until the caller's transaction ends and reads it (nothing when the
// party is not there), `place` says where its kind's sub-accounts are opened
// (read only when one is), and `store` writes a new account on the row.
struct PartyRow {
    std::function<std::optional<HeldParty>()> hold;
    std::function<SubAccountPlace()> place;
    std::function<void(int account)> store;
};

// The rule: `known` is the account of the chart the party's row names, read
// without a lock (the owner reads its row joined to the chart); when there is
// one, it is the party's account. Otherwise the numbering and then the
// party's row are held and read again: an account of the chart there
// (another workstation gave it one meanwhile) is kept; else a sub-account is
// opened for the party and stored on its row. Joins the caller's
// transaction. Returns the account, an id the chart holds; 0 only when the
// party is not there.
qint64 partyAccount(DbConnection& db, std::optional<qint64> known, const PartyRow& party);

}  // namespace qm::ledger
