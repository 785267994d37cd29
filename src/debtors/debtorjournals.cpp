/*
 * Turns what was typed in the journal window into one stored document on a debtor's account.
 * SaveJournal drives it: parse checks the form and may ask for an administrator, then store does
 * the database work in one transaction. Each step returns either its result or a PostingRefusal,
 * which SaveJournal shows and hands on. The type's category decides between debit and credit, and
 * with it the sign of the balance change, the VAT and which money columns are filled.
 */
#include "debtors/debtorjournals.h"

#include "core/figures.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/workstation.h"
#include "debtors/balances.h"
#include "documents/transactiontotals.h"
#include "ledger/postingengine.h"
#include "reference/trantypes.h"
#include "transactions/documentrows.h"

namespace qm::debtors {

namespace {

const QString kCaptureError = QStringLiteral("Journal Capture Error");
const QString kJournalsTitle = QStringLiteral("Debtor Journals");

// Used by parse when the form names no type, and by store when the type's category cannot be
// found.
PostingRefusal journalTypeMissing()
{
    return {QStringLiteral("Tender Type Not Found"), kCaptureError, MsgIcon::Warning, PostingField::TransType};
}

}  // namespace

PostingRefusal DebtorJournals::accountMissing()
{
    return {QStringLiteral("Select Debtor's Account"), kCaptureError, MsgIcon::Warning, PostingField::AccountNo};
}

// Any category not named here is a credit, so a new category that should raise the balance has to
// be added to this test.
bool DebtorJournals::isDebitCategory(int categoryId) { return categoryId == 1 || categoryId == reference::kDebtorChargeCategory; }

QList<JournalTypeItem> DebtorJournals::LoadJournalTypes(DbConnection& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT TRANTYPE, DESCRIPTION FROM TRANTYPE WHERE ") + db.dialect().textEquals(QStringLiteral("MODULE"))
                              + QStringLiteral(" ORDER BY TRANTYPE"),
                          {QStringLiteral("JOURNAL")});
    QList<JournalTypeItem> types;
    while (q.next()) types.append({q.value(0).toInt(), q.value(1).toString()});
    return types;
}

// The first match wins. In a list from LoadJournalTypes, which is sorted by type number, that is
// the lowest type when two share a description. The text is not trimmed before it is compared.
std::optional<int> DebtorJournals::typeNamed(const QList<JournalTypeItem>& types, const QString& text)
{
    for (const JournalTypeItem& t : types)
        if (t.description.compare(text, Qt::CaseInsensitive) == 0) return t.tranType;
    return std::nullopt;
}

std::variant<JournalInput, PostingRefusal> DebtorJournals::parse(const JournalForm& form, const AskAdministrator& ask)
{
    // The limit is tested before the number is parsed, so an amount that is too large is refused
    // with the limit's own message.
    if (typedBeyondLimit(Figure::Amount, form.amount))
        return PostingRefusal{beyondLimitText(QStringLiteral("Amount"), Figure::Amount), kCaptureError, MsgIcon::Warning, PostingField::Amount};
    const std::optional<Money> amount = postingAmountOf(form.amount);
    if (!amount) return PostingRefusal{QStringLiteral("Amount must be numeric"), kCaptureError, MsgIcon::Warning, PostingField::Amount};
    JournalInput in;
    in.amount = *amount;
    // An account id alone is not enough: the number and surname boxes must be filled as well, so a
    // journal is not taken for an account the window does not show.
    const bool accountShown = !form.surname.isEmpty() && !form.accountNo.isEmpty() && form.accountId > 0;
    // Zero goes the same way as a negative amount and needs an administrator.
    if (*amount > Money()) {
        if (!accountShown) return accountMissing();
    } else {
        msgBox(QStringLiteral("Your are effecting a negative journal into the account.\rAuthorise the journal"), kJournalsTitle,
               MsgIcon::Warning);
        // An empty `ask` counts as no authorisation. An amount of -50 without a dialog is
        // therefore refused with "Amount must be more than zero", as it is when the dialog is
        // cancelled or the person is no administrator.
        const std::optional<Authorisation> a = ask ? ask() : std::nullopt;
        if (!a || !a->admin)
            return PostingRefusal{QStringLiteral("Amount must be more than zero"), QStringLiteral("Debtor Journals Error"), MsgIcon::Warning,
                                  PostingField::Amount};
        // store writes this into the tender total, which records who let the amount through.
        in.authorisedBy = a->by;
        // Authorised or not, a journal belongs on an account.
        if (!accountShown) return accountMissing();
    }
    if (!form.tranType) return journalTypeMissing();
    in.accountId = form.accountId;
    in.tranType = *form.tranType;
    return in;
}

// The time comes in as a parameter, so a repeated run of the document keeps the same date and
// time.
std::variant<JournalStored, PostingRefusal> DebtorJournals::store(DbConnection& db, const JournalInput& journal, const PostingClerk& clerk,
                                                                  const QDateTime& at)
{
    // Refusals inside the lambda are thrown, which leaves it before tx.commit(). The catch outside
    // writeDocument then turns them into an ordinary return value; other exceptions go on to the
    // caller.
    try {
        return writeDocument(db, [&] {
            Transaction tx(db);
            const std::optional<int> category = journalTypeCategory(db, journal.tranType);
            if (!category) throw PostingRefused{journalTypeMissing()};
            if (!hasControlsRow(db)) throw PostingRefused{recordNotFound(kCaptureError)};
            // Built inside the lambda, so a repeated run starts clean and keeps no numbers from
            // the attempt given up.
            JournalStored stored;
            stored.tranType = journal.tranType;
            // A debit of 100 raises the balance by 100 and a credit of 100 lowers it by 100. An
            // authorised credit of -100 raises it by 100, since the amount is subtracted.
            stored.debit = isDebitCategory(*category);
            // Comes before changeBalance, which is told to create a missing balance row and must
            // not do so for an account that does not exist.
            if (!postingAccountExists(db, journal.accountId)) throw PostingRefused{accountMissing()};
            // Lock order: the balance (made here for an account without
            // one yet), then the counters. Holding the balance row, the
            // account is still there and the day lies in the open period.
            changeBalance(db, journal.accountId, stored.debit ? journal.amount : Money() - journal.amount, MissingBalance::Create);
            checkHeldAccount(db, journal.accountId, at.date(), accountMissing());
            // The numbers come back in the order of the names: the document number first, then the
            // transaction number.
            const QList<qint64> numbers = Counters::take(db, {QStringLiteral("NEXTSALESINVNO"), QStringLiteral("NEXTTRANSACTIONNO")});
            stored.docNo = numbers.at(0);
            stored.transNo = numbers.at(1);
            // A credit skips this and keeps a VAT of zero.
            if (stored.debit) stored.vat = vatPartOf(journal.amount, productTaxRate(db, kDebitProduct));
            const QDate today = at.date();
            ledger::CostAmounts amounts;
            amounts.netOfVat = journal.amount;
            amounts.vat = stored.vat;
            amounts.tendered = journal.amount;
            // Posted after the counters are taken, because the journal's reference carries the
            // transaction number.
            stored.journalId = ledger::postTranTypeJournal(
                db, journal.tranType, amounts, today, ledger::JournalRef{QStringLiteral("Debtor Journal- "), stored.transNo, QStringLiteral("Debtor Journal")});

            // Read once and used for both the money row and the tender total, so the two cannot
            // differ in rate.
            const Rate rate = defaultTenderRate(db);
            pos::DocumentRow row;
            row.branchNo = clerk.branchNo;
            row.transNo = stored.transNo;
            row.transLineNo = 1;
            row.docNo = stored.docNo;
            row.tranType = journal.tranType;
            row.tenderType = journal.tranType;
            row.accountId = journal.accountId;
            row.productCode = stored.debit ? kDebitProduct : kCreditProduct;
            row.packSize = Quantity::fromWhole(1);
            row.quantity = stored.debit ? Quantity::fromWhole(1) : Quantity();
            // A debit of 250 puts 250 in the price and line total columns and 0 in the account
            // payment; a credit of 250 does the reverse. The amount thus stands on one side of the
            // row only.
            const Money charged = stored.debit ? journal.amount : Money();
            row.costPrice = charged;
            row.priceB4Tax = charged;
            row.sellingPrice = charged;
            row.lineTotal = charged;
            row.discountAmount = Money();
            row.accPayment = stored.debit ? Money() : journal.amount;
            row.forexExchangeRate = Rate(1);
            row.baseCurrencyRate = rate;
            row.tillNo = clerk.tillNo;
            // The row keeps the day and the time of day in separate columns: timeTrans gets the
            // date alone, tTime the time.
            row.timeTrans = today;
            row.tTime = at.time();
            row.userId = clerk.userId;
            pos::writeDocumentRow(db, row);

            documents::TenderTotal total;
            total.transNo = stored.transNo;
            total.tenderType = journal.tranType;
            // The total is stored already converted at the rate, while the row above keeps the
            // amount as entered with the rate beside it.
            total.transTotal = atRateTo2(journal.amount, rate);
            total.authorisedBy = journal.authorisedBy;
            total.tenderExchange = rate;
            total.head = documents::DocumentHead{clerk.branchNo, journal.tranType, journal.accountId};
            documents::WriteTransactionTotal(db, total);
            // Balance, counters, ledger journal, row and total become permanent together here; an
            // exception at any earlier step leaves none of them.
            tx.commit();
            // The variant is spelled out so that the lambda returns the same type as store.
            return std::variant<JournalStored, PostingRefusal>(stored);
        });
    } catch (const PostingRefused& r) {
        return r.refusal;
    }
}

std::optional<PostingRefusal> DebtorJournals::SaveJournal(DbConnection& db, const JournalForm& form, const PostingClerk& clerk,
                                                          const AskAdministrator& ask)
{
    // The administrator is asked here, before store opens its transaction, so store holds no locks
    // while a dialog waits for an answer.
    auto parsed = parse(form, ask);
    if (auto* r = std::get_if<PostingRefusal>(&parsed)) {
        r->show();
        return *r;
    }
    // A refusal has already returned above, so parsed can only hold a JournalInput and std::get
    // cannot throw.
    auto stored = store(db, std::get<JournalInput>(parsed), clerk, Clock::now());
    if (auto* r = std::get_if<PostingRefusal>(&stored)) {
        r->show();
        return *r;
    }
    msgBox(QStringLiteral("Account Journalised Successfully"), kJournalsTitle, MsgIcon::Information);
    return std::nullopt;
}

}  // namespace qm::debtors
