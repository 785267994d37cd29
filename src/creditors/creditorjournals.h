#pragma once
// A journal on a supplier's account: one money line, its amount as a line
// total when its type has the goods received category (3: what the supplier
// is owed goes up), else as an amount paid (what is owed goes down when the
// category is a return's or a payment's, 4 or 7). The running balance moves
// as the listings count the line; the ledger gets the type's setup journal
// (the amount as cost type 5) and beside it a row of its own on the
// supplier's own account, debited when what is owed goes down, credited when
// it goes up; a type without setup rows posts neither (the supplier's row
// would stand alone).
// The delivered CREDITOR DEBIT JOURNAL lowers what is owed, the CREDITOR
// CREDIT JOURNAL raises it. One transaction, numbered from the counters.

#include "creditors/creditorforms.h"

#include <QDateTime>
#include <QStringList>
#include <variant>

namespace qm::creditors {

struct JournalForm {
    QString amount;        // txtPayment
    QString supplierCode;  // txtSuppCode
    QString typeText;      // cboTransType's text
};

struct JournalInput {
    Money amount;
    int supplierCode = 0;
    QString typeText;
};

struct JournalStored {
    qint64 transNo = 0;
    qint64 journalNo = 0;  // DOCNO
    int tranType = 0;
    bool debit = false;  // stored as a line total (product code 5), the goods received category
};

class CreditorJournals {
public:
    // The journal types the window lists: the descriptions of the types of
    // module "CRJOURNAL", by type number.
    static QStringList LoadJournalTypes(DbConnection& db);

    // The form's checks in order: the amount is a number, above zero, a
    // supplier code is there and is a whole number.
    static std::variant<JournalInput, Refusal> parse(const JournalForm& form);

    // The journal type: the lowest type whose description matches the text
    // (letter case ignored; % and _ act as wildcards), of any module; with its
    // category.
    struct JournalType {
        int tranType = 0;
        int category = 0;
    };
    static std::optional<JournalType> findType(DbConnection& db, const QString& typeText);

    // Stores the journal as one document with its balance change and its
    // ledger rows. Refused, with nothing written, when the supplier has no
    // balance row, the day `at` lies in a closed creditors period (asked
    // holding the balance row) or the type is not found.
    static std::variant<JournalStored, Refusal> store(DbConnection& db, const JournalInput& journal, const Clerk& clerk,
                                                      const QDateTime& at);

    // The window's Save: the checks, the store and its boxes ("Journal Saved").
    static std::optional<Refusal> SaveJournal(DbConnection& db, const JournalForm& form, const Clerk& clerk);
};

}  // namespace qm::creditors
