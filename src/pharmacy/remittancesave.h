#pragma once
// Saving a captured remittance as one account payment of the society's
// debtor account: for every line the award goes on the script and the
// unpaid rest on the patient, with a payment row; then the tender record,
// the debtor's balance and three journals (the transaction type's, the
// tender's and the debtor's own line, which is written only beside the
// type's journal: without the type's setup it would stand alone).
// Everything is one transaction: every check runs first and refuses with its
// message before anything is written, the numbers are taken from the
// counters inside the transaction, the amounts move by relative updates, and
// the receipt prints after the commit.
// Each script's lines are held while its awards are read again: an award
// beyond what the script still claims (another remittance paid it meanwhile)
// refuses the whole remittance, with nothing written.

#include "core/money.h"
#include "documents/tilldocument.h"
#include "pharmacy/remittance.h"
#include "sale/cheques.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pharmacy {

// What the window holds when Save is pressed.
struct RemittanceForm {
    QString accountNo;
    QString surname;
    QString accountId;  // "0" when none chosen
    qint64 glAccountId = 0;  // as shown; the save posts on the account's own (debtors::debtorLedgerAccount)
    std::optional<int> accountPaymentType;  // found when the window opened
    QString reference;
    QString tenderName;
    QList<RemittanceLine> lines;
    pos::ChequeDetails cheque;  // the cheque captured when the tender was chosen, if one was
};

// Where the save asks the operator. Left empty: the holder window
// frmSalesCheques and the shared supervisor check.
struct RemittanceSaveHooks {
    std::function<std::optional<pos::ChequeDetails>()> captureChequeHolder;
    std::function<bool()> checkAuthorisation;
};

// ChooseTender: the tender of exactly this name, its holder details captured
// (kChequesWindow, or the given capture) when it asks for them: the cheque
// handed back replaces `cheque`, the one the caller holds (the dialog's close
// box leaves it). None, with its message shown, when there is no such tender,
// when it is one that may not pay into an account (only money does:
// core/tenderuse.h), or when no cheque is held; notFound (when given) tells
// the first two from the last.
std::optional<RemittanceTender> ChooseTender(DbConnection& db, const QString& name, pos::ChequeDetails& cheque,
                                             const std::function<std::optional<pos::ChequeDetails>()>& captureChequeHolder = {},
                                             bool* notFound = nullptr);

struct SavedRemittance {
    qint64 transNo = 0;
    qint64 docNo = 0;
    Money baseTotal;  // RemittanceBaseTotal
    Money tendered;   // the awards as typed, tender record and tender journal
    documents::AccountHolder holder;
};

enum class RemittanceSaveStatus {
    Saved,
    Refused,         // a check said no (its message shown); nothing written
    NothingToSave,   // every award is 0; nothing written, nothing shown
    InvalidAccount,  // the account number is no longer on file
};

struct RemittanceSaveResult {
    RemittanceSaveStatus status = RemittanceSaveStatus::Refused;
    std::optional<SavedRemittance> saved;
};

// RemittanceBaseTotal: the awards of the lines each brought to the base
// currency at its script's rate (to cents, halves to even), summed.
Money remittanceBaseTotal(const QList<RemittanceLine>& lines);

// SaveRemittancePayments. After a save the receipt is printed (when the
// workstation prints them); the result holds the payment's numbers.
RemittanceSaveResult SaveRemittancePayments(DbConnection& db, const RemittanceForm& form, const RemittanceSaveHooks& hooks = {});

}  // namespace qm::pharmacy
