#pragma once
// What the debtor journal and debtor payment windows share: who writes (the
// session's user, till and branch), a refusal of a save, the account as the
// windows find it by its number, the amount box's reading, and the
// administrator's authorisation that a zero or negative amount needs.

#include "core/authorisation.h"
#include "core/messages.h"
#include "core/money.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// Who writes a document: the user, the till and the branch of the session.
struct PostingClerk {
    int userId = 0;
    int tillNo = 0;
    QString branchNo;
    // The session's (all empty without one).
    static PostingClerk ofSession();
};

// The control a refused save goes back to.
enum class PostingField { None, AccountNo, Amount, TransType };

// A save that a check refused: its box and the control to go back to.
struct PostingRefusal {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::Warning;
    PostingField field = PostingField::None;
    void show() const;
    bool operator==(const PostingRefusal&) const = default;
};

// Thrown inside a document's transaction to leave it with nothing written;
// the store that threw it hands the refusal back.
struct PostingRefused {
    PostingRefusal refusal;
};

// The account as the posting windows show it.
struct PostingAccount {
    int accountId = 0;
    QString accountNo;  // as stored
    QString surname;
    QString firstName;
    QString street;
    QString area;
    QString city;
};

// The account with exactly this number (letter case aside; "%" and "_" are
// plain characters), with or without a balance row yet (the save makes it);
// system accounts ("Sys...") are never found. Nothing for an empty text.
std::optional<PostingAccount> findPostingAccount(DbConnection& db, const QString& accountNo);

// An amount box's text: the amount it reads as (sign, point and thousands
// separators allowed), or nothing when it is no number (an empty text too).
std::optional<Money> postingAmountOf(const QString& text);
// An amount as "###,###,###,###,##0.00" over the whole range of amounts
// (halves away from zero; no sign on an amount that rounds to nothing).
QString postingAmountText(Money m);
// The text an amount box shows once left: postingAmountText; nothing when
// the text is no number.
std::optional<QString> postingAmountShown(const QString& text);

// Asks for the authorisation a zero or negative amount needs: the
// authorisation when an administrator gave it, nothing otherwise. The
// windows ask the dialog (the silent administrator gate); tests answer.
using AskAdministrator = std::function<std::optional<Authorisation>()>;
AskAdministrator administratorDialog();

// The two journal or payment amounts worked out exactly and rounded once,
// halves to the even digit: the VAT part of a gross amount at a percentage
// (four decimals), and an amount at a rate (two decimals).
Money vatPartOf(Money gross, Money percent);
Money atRateTo2(Money amount, Rate rate);

// Reads the saves make inside their transaction (errors throw):
// the category of a transaction type, nothing when there is no such type;
std::optional<int> journalTypeCategory(DbConnection& db, int tranType);
// the lowest type whose description is the text;
std::optional<int> tranTypeDescribed(DbConnection& db, const QString& description);
// whether the counters' row is there, and the refusal when it is not;
bool hasControlsRow(DbConnection& db);
PostingRefusal recordNotFound(const QString& title);
// whether the account is still there (one deleted since it was looked up is not);
bool postingAccountExists(DbConnection& db, int accountId);
// the refusal of a document dated in a closed debtors period (reference/closedperiod.h),
// and the check a save makes once it holds the account's balance row: the
// account still there (a delete waits for that row) and the day open (a
// year-end waits for it, or has committed and is seen).
PostingRefusal closedPeriodRefusal();
void checkHeldAccount(DbConnection& db, int accountId, const QDate& day, const PostingRefusal& accountGone);
// the VAT percent of a product's tax code (its code rounded to a whole
// number; 0 without the product or the code);
Money productTaxRate(DbConnection& db, int productCode);
// TENDEREXCHANGE of the lowest default tender; 1 when there is none.
Rate defaultTenderRate(DbConnection& db);

}  // namespace qm::debtors
