#pragma once
// Capturing a general journal's lines: naming the account of a line (by its
// number, or through the ledger-account, debtor and supplier pick lists) and
// the checks a line passes before it joins the journal. The window gathers
// the fields; this code decides, shows the messages and hands back typed
// values.

#include "ledger/journalstore.h"

#include <QString>

#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

// The account of the line in entry.
struct EntryAccount {
    qint64 accountId = 0;     // the ledger account; 0 when none
    qint64 debtorAccountId = 0;
    qint64 creditorId = 0;
    QString accountNo;        // as shown
    QString accountName;
};

// The pick lists the resolution opens, each handed the typed text and handing
// back the chosen key (nothing after Esc).
struct JournalPickers {
    std::function<std::optional<int>(const QString& namePrefix)> ledgerAccount;  // ACC_ACCOUNTNAMES.ACCOUNTID
    std::function<std::optional<int>(const QString& surnamePrefix)> debtor;      // DEBTORS.ACCOUNTID
    std::function<std::optional<int>(const QString& namePrefix)> supplier;       // SUPPLIERS.SUPPLIERCODE
};

// A debtor as a journal line's account: its ledger account and number, the
// debtor's id and name, the rest of `current` kept. Nothing when the debtor
// is not on file.
std::optional<EntryAccount> debtorJournalAccount(DbConnection& db, qint64 debtorId, const EntryAccount& current);

// Names the line's account from what was typed, by the line type's text:
//   "GL"  MMM-SSS or B-MMM-SSS ("/" too) is looked up by number when main and
//         sub are both not 0; otherwise the text goes to the ledger-account
//         pick list as a name prefix;
//   "AR"  the text after a branch prefix goes to the debtor pick list;
//   "AP"  the same with the supplier pick list.
// Returns the account fields as they now stand, or nothing when they stay as
// they were (empty text, a pick list left without a choice where that
// changes nothing, an unknown type). Messages as the capture shows them.
// A number part that is not a number throws "Type mismatch".
std::optional<EntryAccount> ResolveJournalAccount(DbConnection& db, const QString& typeText, const QString& typed,
                                                  const EntryAccount& current, const JournalPickers& pickers);

// The fields of the line in entry as typed.
struct JournalLineEntry {
    QString date;        // "dd/MM/yyyy"
    QString typeText;
    EntryAccount account;
    QString details;
    QString ref;
    QString debit;
    QString credit;
};

// A line that passed the checks, and the period its date gave (the period
// follows the date as soon as the date is valid, also when a later check
// refuses the line).
struct CheckedLine {
    std::optional<JournalLine> line;
    std::optional<int> periodId;
};

// The checks of a line in their order, the first failure shown ("Journal
// Creation Error"): a valid date, an account, a period, details, an amount,
// not both sides. A side left empty counts as 0. The line comes back without
// its number.
CheckedLine checkJournalLine(DbConnection& db, const JournalLineEntry& entry);

}  // namespace qm::ledger
