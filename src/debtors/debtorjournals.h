#pragma once
// A journal on a debtor's account: a debit journal (the balance raised) when
// its type is of the sale category or a debtor charge, else a credit journal
// (the balance lowered). One document in one transaction: its numbers from the counters
// (the transaction number and the next sales invoice number), the ledger
// journal through the type's setup, one money row, one tender record and the
// balance. A refused or failed save writes nothing.

#include "debtors/debtorpostings.h"

#include <QDateTime>
#include <QList>
#include <variant>

namespace qm::debtors {

// A journal type as the window lists it.
struct JournalTypeItem {
    int tranType = 0;
    QString description;
};

// What the journal window holds when Save is pressed.
struct JournalForm {
    QString amount;     // txtAmount
    QString accountNo;  // txtAccountNo
    QString surname;    // txtSurname
    int accountId = 0;  // the account the look-up found, 0 for none
    std::optional<int> tranType;  // the listed type the combo box's text names, none when it names none
};

// A journal that passed the form's checks.
struct JournalInput {
    Money amount;
    int accountId = 0;
    int tranType = 0;
    int authorisedBy = 0;  // the administrator who let a zero or negative amount through; 0 without a dialog
};

// What a stored journal was given.
struct JournalStored {
    qint64 transNo = 0;
    qint64 docNo = 0;      // from NEXTSALESINVNO
    qint64 journalId = 0;  // 0 when the type's setup posts nothing
    int tranType = 0;
    bool debit = false;
    Money vat;             // the VAT part posted as cost type 3 (debits only)
};

class DebtorJournals {
public:
    // "Select Debtor's Account": the account is missing.
    static PostingRefusal accountMissing();
    // A journal type of the sale category or of the debtor charges is a
    // debit journal (the balance raised); a type of any other category a
    // credit journal (the balance lowered).
    static bool isDebitCategory(int categoryId);
    // The system product codes of the money row.
    static constexpr int kDebitProduct = 5;
    static constexpr int kCreditProduct = 6;

    // The types of module "JOURNAL", by type number.
    static QList<JournalTypeItem> LoadJournalTypes(DbConnection& db);
    // The listed type whose description is the text (letter case aside).
    static std::optional<int> typeNamed(const QList<JournalTypeItem>& types, const QString& text);

    // The form's checks in order: the amount is a number; a positive amount
    // needs the account; a zero or negative one an administrator's
    // authorisation (asked through `ask`) and then the account too; a type.
    static std::variant<JournalInput, PostingRefusal> parse(const JournalForm& form, const AskAdministrator& ask);

    // Stores the journal as one document (run again from the start when the
    // server gives the transaction up). Refused, with nothing written, when
    // the type, the account or the counters' row is missing; an account
    // without a balance row yet gets one, with this journal.
    static std::variant<JournalStored, PostingRefusal> store(DbConnection& db, const JournalInput& journal, const PostingClerk& clerk,
                                                             const QDateTime& at);

    // The window's Save: the checks, the store and its boxes ("Account
    // Journalised Successfully"). The refusal, when one stopped it.
    static std::optional<PostingRefusal> SaveJournal(DbConnection& db, const JournalForm& form, const PostingClerk& clerk,
                                                     const AskAdministrator& ask = administratorDialog());
};

}  // namespace qm::debtors
