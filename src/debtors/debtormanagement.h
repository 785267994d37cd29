#pragma once
// Debtor account management: finding the source and target accounts, the
// source account's statement since the last ageing day, and the two
// corrections: moving a transaction to another account and deleting it
// (moving it to the system account 1). A correction is one database
// transaction with its balance changes, its ledger journal and its DEBT_LOG
// row.
//
// A correction leaves the transaction's date as it was, so it changes the
// balances of the period the transaction lies in: a transaction dated in a
// closed debtors period (reference/closedperiod.h) is neither moved nor
// deleted, in the till's words, and nothing is written.
//
// Account look-ups compare the typed number exactly (letter case aside) with a
// bound value; system accounts (numbers beginning "SYS", any case) are left
// out of every list and of the target, and are found as a source only by a
// user who has the Administration menu.

#include "core/money.h"
#include "debtors/debtorpostings.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// One account as a panel shows it.
struct ManagedAccount {
    int accountId = 0;
    QString accountNo, firstName, surname, idNo, title, street, area, city, tel, email;
    Money creditLimit;
    bool onHold = false;
};

struct ManagedListRow {
    QString accountNo, surname, firstName, title, street, area, city, tel;
};

// Source look-up by typed number. Refuses a system number ("Access Denied")
// when the user may not administer; nullopt when not found or refused.
enum class SourceLookup { Found, NotFound, AccessDenied };
SourceLookup findSourceAccount(DbConnection& db, const QString& typedNo, bool administrationEnabled,
                               std::optional<ManagedAccount>& account);
// Exact number, system accounts left out (target look-up, list rows).
std::optional<ManagedAccount> findOrdinaryAccount(DbConnection& db, const QString& accountNo);
// Accounts whose surname begins with the text, system accounts left out.
QList<ManagedListRow> listBySurname(DbConnection& db, const QString& surnamePrefix);
std::optional<ManagedAccount> firstBySurname(DbConnection& db, const QString& surnamePrefix);

// The source account's statement since the last ageing day.
struct StatementLine {
    QDate date;
    QString branchNo;  // the branch whose document it is (BRANCHNO): at the central branch, a branch's too
    qint64 transNo = 0;
    qint64 docNo = 0;
    QString description;
    QString packSize;  // as shown; blank when none
    Money invoice;     // LINETOTAL x rate
    Money receipt;     // (ACC_PAYMENT + DISCOUNTAMOUNT) x rate
    Rate rate;
};
struct AccountStatement {
    Money opening;
    Money closing;
    QList<StatementLine> lines;
};
AccountStatement LoadAccountTransactions(DbConnection& db, int accountId);

// What an administrator authorised: the transaction and the source account it
// was taken from, the rows it had then, and the target once one is chosen (0
// until then). The window keeps it until Save; a Save of anything else is
// refused.
struct AuthorisedMove {
    qint64 transNo = 0;
    int sourceId = 0;
    int rowCount = 0;
    int targetId = 0;
};
// Captures the transaction's rows on the source account; nullopt when there are none.
std::optional<AuthorisedMove> authoriseMove(DbConnection& db, qint64 transNo, int sourceId);

// A line of a branch's document, which the central branch took in from the
// branch's file: the corrections here never change it (they find and move
// this branch's own documents alone), so a move or a deletion asked of it
// is refused in these words before anything is asked or authorised. None
// for a line of this branch's own.
std::optional<PostingRefusal> branchDocumentRefusal(const StatementLine& line);

struct CorrectionResult {
    int rows = 0;
    Money amount;  // the debt moved off the source account
    // Set when the correction was refused with nothing written: the
    // transaction is dated in a closed debtors period.
    std::optional<PostingRefusal> refused;
};

// A correction moves a transaction's rows and the debt they make from one
// account to another, one rule for each: the amount is what the rows add to
// the balance of the account they are on, each row's movement as the
// statement, the chooser and the balance walk count it (debtors/balancewalk.h:
// a sale or a debtor charge its total less payment and discount, a return,
// a payment or a debtor credit less its payment, any other row nothing).
// It comes off the source's balance and onto the target's (an account
// without a balance row yet gets one), and the same amount moves between
// their own ledger accounts (debtors/ledgerlink.h; opened now for an account
// without one) in a journal of its own, dated the day of the correction:
// the source's credited and the target's debited. A deletion is a move to
// the system account 1, whose balance and ledger account then take the debt
// as its rows make it. The log row is written and the rows keep their date.

// The corrections below find this branch's own document of the number: a
// branch's document of the same number on the account is left as it is.

// Moves the authorised transaction's rows from the source to the target
// account, in one transaction; refused (CorrectionResult::refused) when the
// transaction is dated in a closed debtors period, checked once both balance
// rows are held. Throws AppError (nothing written) when the rows no longer
// match the authorisation, the target is not the authorised one, or it is
// the source, a system account or gone.
CorrectionResult moveTransaction(DbConnection& db, const AuthorisedMove& move, int targetId);

// Moves the transaction's rows on the source account to the system account,
// in one transaction; refused, as a move is, when the transaction is dated
// in a closed period. Nothing is written when the source holds none of its
// rows (or is the system account itself).
CorrectionResult deleteTransaction(DbConnection& db, qint64 transNo, int sourceId);

}  // namespace qm::debtors
