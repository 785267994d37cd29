#pragma once
// Capturing journal lines, for the general journal and the cash book alike:
// naming the account of a line (by its number, or through the
// ledger-account, debtor and supplier pick lists), the checks a line passes
// before it joins the journal (one check, each journal giving its rules),
// and the line entry both windows keep (placing, deleting and numbering
// lines, their totals). The window gathers the fields; this code decides,
// shows the messages and hands back typed values. The cash book's own
// account naming and rules are in cashbook.h.

#include "ledger/journalstore.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

// The title of the journal capture's refusals.
inline const QString kJournalCaptureTitle = QStringLiteral("Journal Creation Error");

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
    QString date;        // as typed, day first: "31/12/2026", "31/12/26", "31122026" (fmt::readDate)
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

// What the general journal's and the cash book's line checks share, each
// journal naming where it differs. The checks run in this order, the first
// failure shown: a debit or credit beyond the amounts' limit (a scan in the
// box; core/figures.h), a valid date (the period then follows it), an account, the
// line's debtor or supplier (`ledgerLinks`), a period, details, an amount
// (`amounts`), not both sides, a known line type, and last `limit`.
struct LineCheckRules {
    enum class Amounts {
        OneSideTyped,  // "Enter the amount for the transaction" when neither side is a number
        NotBothZero,   // "Debtit and credit amounts cannot be both zero"
    };
    QString title;                // the refusals' title; "Select the account" and the links always "Journal Creation Error"
    QString typeTitle;            // the title of "Account type not found"
    bool amountsFirst = false;    // the amounts are read before the first check (an unreadable one fails first)
    bool ledgerLinks = false;     // an "AR" line needs its debtor, an "AP" line its supplier
    Amounts amounts = Amounts::OneSideTyped;
    bool idsByKind = false;       // the line keeps the debtor id only when "AR", the supplier id only when "AP"
    // The last check, on the amounts as read (debit, credit): false refuses
    // the line after showing its own message.
    std::function<bool(const Money&, const Money&)> limit;
};
CheckedLine checkJournalLine(DbConnection& db, const JournalLineEntry& entry, const LineCheckRules& rules);

// The refusal of the first line whose debit or credit is beyond the
// amounts' limit (core/figures.h): "Line <n>: Debit must not be above
// ..."; nothing when every line is within. Every journal's save checks its
// lines so, whatever took them.
std::optional<QString> journalLinesBeyondLimits(const QVector<JournalLine>& lines);

// An amount as typed: nothing when the text (grouping commas aside) is not a
// number. A number past the range, or with more decimals than an amount
// keeps, throws.
std::optional<Money> typedJournalAmount(const QString& text);

// The account fields with every id back to 0; `keepName` false empties the
// name as well. What was typed stays.
EntryAccount clearedAccount(const EntryAccount& current, bool keepName = false);

// The text after a branch prefix ("3-SMITH" gives "SMITH").
QString withoutBranch(const QString& typed);

// The debtor the pick list hands back for `searchText` as the line's
// account. Nothing after Esc; a debtor no longer on file shows `notFound`
// (under `title`) and clears the account.
std::optional<EntryAccount> pickJournalDebtor(DbConnection& db, const QString& searchText, const EntryAccount& current,
                                              const JournalPickers& pickers, const QString& notFound, const QString& title);

// The supplier code the pick list hands back for `searchText`; after Esc
// "Creditor's Account not found" (under `title`) and nothing.
std::optional<int> pickJournalSupplier(const QString& searchText, const JournalPickers& pickers, const QString& title);

// The rest of the line in entry, as both journal windows keep it.

// The accounting period of a typed date (read as fmt::readDate reads it);
// nothing for a text that is no date (the period field then stays as it was).
std::optional<int> periodOfTypedDate(DbConnection& db, const QString& typed);

// The journal number a number field holds; nothing when it holds no whole number.
std::optional<qint64> typedJournalNumber(const QString& text);

// A line's number as the grid shows it: "01", "02" ... for the rows 0, 1 ...
QString journalLineNumberText(int row);

// Puts a checked line into the lines: over the row `row` when it names a
// line there, otherwise at the end; the line takes its number from its
// place. Returns its row.
int placeJournalLine(QVector<JournalLine>& lines, std::optional<int> row, const JournalLine& line);

// The lines numbered 1, 2, 3 ... in their order again (after a delete).
void renumberJournalLines(QVector<JournalLine>& lines);

// Deletes the line of row `row` (a row without a line changes nothing) and
// numbers the rest again; with `firstTakesAll` (the general journal)
// deleting the first line deletes them all. Returns where the line taken
// back for editing (`editing`) now stands: nothing when it went.
std::optional<int> deleteJournalLine(QVector<JournalLine>& lines, int row, bool firstTakesAll, std::optional<int> editing = std::nullopt);

// The entry a stored line is put back into at a reload or when it is taken
// back: its date "dd/MM/yyyy", type, account ids and number, details,
// reference, and its amounts with two decimals.
JournalLineEntry journalLineEntry(const JournalLine& line);

// The ledger id a line keeps: the debtor of an "AR" line, the supplier of an
// "AP" line, 0 on a "GL" line.
qint64 journalLineLedgerId(const JournalLine& line);

// The debits and the credits of the lines, the row `leaveOut` (a line taken
// back for editing) not counted.
struct JournalTotals {
    Money debit;
    Money credit;
};
JournalTotals journalTotals(const QVector<JournalLine>& lines, std::optional<int> leaveOut = std::nullopt);

}  // namespace qm::ledger
