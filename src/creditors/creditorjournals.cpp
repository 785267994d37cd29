/*
 * Turns a journal form into one stored document on a supplier's account, with its balance change
 * and ledger rows. SaveJournal runs parse, which checks the form without the database, and passes
 * the result to store, which writes in one transaction. Either step can answer with a Refusal, and
 * SaveJournal is where it is shown. The category that findType reads decides which money columns
 * the amount fills. Within store the order matters: locks and checks come before the numbers are
 * taken, and the commit is last.
 */
#include "creditors/creditorjournals.h"

#include "core/figures.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/workstation.h"
#include "ledger/postingengine.h"
#include "transactions/documentrows.h"
#include "suppliers/creditorbalances.h"
#include "suppliers/supplierledger.h"

namespace qm::creditors {

namespace {

const QString kJournalTitle = QStringLiteral("Creditor Journals");
const QString kJournalReference = QStringLiteral("Creditor Journal -");
const QString kJournalDetails = QStringLiteral("Creditor Journal");

}  // namespace

QStringList CreditorJournals::LoadJournalTypes(DbConnection& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT DESCRIPTION FROM TRANTYPE WHERE ") + db.dialect().textEquals(QStringLiteral("MODULE"))
                              + QStringLiteral(" ORDER BY TRANTYPE"),
                          {QStringLiteral("CRJOURNAL")});
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

std::variant<JournalInput, Refusal> CreditorJournals::parse(const JournalForm& form)
{
    if (typedBeyondLimit(Figure::Amount, form.amount))
        return Refusal{beyondLimitText(QStringLiteral("Payment"), Figure::Amount), kJournalTitle, MsgIcon::Warning, FormField::Amount};
    const std::optional<Money> amount = amountOf(form.amount);
    if (!amount) return Refusal{QStringLiteral("Amount paid must be numeric"), kJournalTitle, MsgIcon::Warning, FormField::Amount};
    // The direction of a journal comes from its type's category and not from a sign; store uses
    // the amount as a positive figure on either ledger side.
    if (*amount <= Money()) return Refusal{QStringLiteral("Amount must be greater than zero"), kJournalTitle, MsgIcon::Warning, FormField::Amount};
    if (form.supplierCode.trimmed().isEmpty()) return Refusal{QStringLiteral("Select Creditor"), kJournalTitle, MsgIcon::Warning, FormField::Supplier};
    const std::optional<int> code = supplierCodeOf(form.supplierCode);
    // Only the form of the code is checked here; whether the supplier has a balance row is asked
    // in store, under the same message.
    if (!code) return Refusal{QStringLiteral("Supplier not found"), kJournalTitle, MsgIcon::Information, FormField::Supplier};
    return JournalInput{*amount, *code, form.typeText};
}

std::optional<CreditorJournals::JournalType> CreditorJournals::findType(DbConnection& db, const QString& typeText)
{
    const Dialect::Condition like = db.dialect().textMatchesPattern(QStringLiteral("DESCRIPTION"), typeText);
    // Of several matches the lowest number wins: if types 12 and 15 both match the text, 12 is
    // returned.
    const auto r = db.firstRow(db.dialect().limit(QStringLiteral("SELECT TRANTYPE, CATEGORYID FROM TRANTYPE WHERE ") + like.sql
                                                      + QStringLiteral(" ORDER BY TRANTYPE"),
                                                  1),
                               like.binds);
    if (!r) return std::nullopt;
    return JournalType{r->value(0).toInt(), r->value(1).toInt()};
}

std::variant<JournalStored, Refusal> CreditorJournals::store(DbConnection& db, const JournalInput& journal, const Clerk& clerk,
                                                             const QDateTime& at)
{
    // A Refused thrown inside the block skips the commit and comes back to the caller as a plain
    // Refusal; other exceptions pass through.
    try {
        return writeDocument(db, [&] {
            Transaction tx(db);
            // The supplier's own ledger account, opened now for a supplier
            // without one; then its balance row, which has to be there and
            // stays locked until the journal is stored.
            const qint64 account = catalogue::supplierLedgerAccount(db, journal.supplierCode);
            if (!catalogue::lockCreditorBalance(db, journal.supplierCode))
                throw Refused{{QStringLiteral("Supplier not found"), kJournalTitle, MsgIcon::Information, FormField::Supplier}};
            // Holding it (the accounting periods shared before it), the day
            // lies in the open creditors period.
            checkOpenPeriod(db, at.date());
            const std::optional<JournalType> type = findType(db, journal.typeText);
            if (!type)
                throw Refused{{QStringLiteral("Transaction Type Not Found"), QStringLiteral("Journal Capture Error"), MsgIcon::Warning,
                               FormField::TransType}};
            const QList<qint64> numbers = Counters::take(db, {QStringLiteral("NEXTPURCHASENO"), QStringLiteral("NEXTTRANSACTIONNO")});
            // Here debit means the amount is stored as a line total; it does not name the side of
            // the supplier's own account, which is credited when what is owed goes up.
            const bool debit = type->category == 3;
            // The numbers come in the order asked, but JournalStored begins with transNo, so the
            // indexes are crossed: 1 is the transaction number and 0 the journal number that
            // becomes docNo.
            JournalStored stored{numbers.at(1), numbers.at(0), type->tranType, debit};
            pos::DocumentRow row;
            row.branchNo = clerk.branchNo;
            row.docNo = stored.journalNo;
            row.tranType = type->tranType;
            row.tenderType = 0;
            row.supplierCode = journal.supplierCode;
            row.productCode = debit ? 5 : 6;
            row.packSize = Quantity::fromWhole(1);
            row.quantity = debit ? Quantity::fromWhole(1) : Quantity();
            // The amount fills one side only. For 250.00 in category 3, charged is 250.00 and
            // accPayment zero; in another category charged is zero and accPayment 250.00.
            const Money charged = debit ? journal.amount : Money();
            row.costPrice = charged;
            row.priceB4Tax = charged;
            row.sellingPrice = charged;
            row.lineTotal = charged;
            row.discountAmount = Money();
            row.accPayment = debit ? Money() : journal.amount;
            row.tillNo = clerk.tillNo;
            row.transNo = stored.transNo;
            row.transLineNo = 1;
            row.userId = clerk.userId;
            row.timeTrans = at.date();
            row.tTime = at.time();
            pos::writeDocumentRow(db, row);
            // What the supplier is owed moves as its documents are counted;
            // the ledger: the type's setup (the amount as cost type 5), and
            // beside it the supplier's own account, debited when what it is
            // owed goes down and credited when it goes up, in a journal of
            // its own (without the type's journal it would stand alone).
            const Money owed = catalogue::owedChange(type->category, charged, debit ? Money() : journal.amount);
            // The result needs no test because lockCreditorBalance has already found the row and
            // holds it. A zero change skips the balance and the supplier's own ledger row, while
            // the document row is still written and the type's journal still asked for.
            if (!owed.isZero()) catalogue::changeCreditorBalance(db, journal.supplierCode, owed);
            const QDate today = at.date();
            ledger::CostAmounts amounts;
            amounts.tendered = journal.amount;
            const ledger::JournalRef ref{kJournalReference, stored.transNo, kJournalDetails,
                                         clerk.branchNo.isEmpty() ? std::nullopt : std::optional<int>(clerk.branchNo.toInt())};
            const qint64 typeJournal = ledger::postTranTypeJournal(db, type->tranType, amounts, today, ref);
            // The ledger side follows the sign of owed, while the figure is the positive journal
            // amount: owed of -250.00 debits 250.00, owed of 250.00 credits it.
            if (!owed.isZero())
                ledger::postOwnAccountRow(db, typeJournal, account, today, ref, owed.isNegative() ? journal.amount : Money(),
                                          owed.isNegative() ? Money() : journal.amount);
            tx.commit();
            return std::variant<JournalStored, Refusal>(stored);
        });
    } catch (const Refused& r) {
        return r.refusal;
    }
}

std::optional<Refusal> CreditorJournals::SaveJournal(DbConnection& db, const JournalForm& form, const Clerk& clerk)
{
    auto parsed = parse(form);
    if (auto* r = std::get_if<Refusal>(&parsed)) {
        r->show();
        return *r;
    }
    // The clock is read once, so the period check, the document row and the ledger journal share
    // one moment.
    auto stored = store(db, std::get<JournalInput>(parsed), clerk, Clock::now());
    if (auto* r = std::get_if<Refusal>(&stored)) {
        r->show();
        return *r;
    }
    msgBox(QStringLiteral("Journal Saved"), kJournalTitle, MsgIcon::Information);
    return std::nullopt;
}

}  // namespace qm::creditors
