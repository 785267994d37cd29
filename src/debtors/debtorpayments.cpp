/*
 * Takes a payment form through to a stored document row, a changed account balance and a printed
 * slip. SavePayment runs the chain: parse turns the form into a PaymentInput, store writes it and
 * returns the numbers it drew, and slipOf joins those numbers with the form's own text. The first
 * two steps return either their result or a PostingRefusal, which SavePayment shows and hands
 * back. Inside store a refusal is thrown instead, so that the transaction is left before its
 * commit.
 */
#include "debtors/debtorpayments.h"
#include "core/tenderuse.h"

#include "core/figures.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/workstation.h"
#include "debtors/balances.h"
#include "transactions/documentrows.h"

namespace qm::debtors {

namespace {

const QString kPaymentError = QStringLiteral("Debtor Payment Error");
const QString kPaymentsTitle = QStringLiteral("Debtor Payments");

// Answers for both type look-ups in store, so the words are the same whether the tender or the
// document type is absent.
PostingRefusal paymentTypeMissing()
{
    return {QStringLiteral("Tender Type Not Found"), QStringLiteral("Account Payments"), MsgIcon::Warning, PostingField::None};
}

}  // namespace

PostingRefusal DebtorPayments::accountMissing()
{
    return {QStringLiteral("Select Debtor's Account"), kPaymentError, MsgIcon::Warning, PostingField::AccountNo};
}

std::variant<PaymentInput, PostingRefusal> DebtorPayments::parse(const PaymentForm& form, const AskAdministrator& ask)
{
    // Tested before the conversion, so an entry over the limit is answered with the limit's own
    // text and not with a later check's.
    if (typedBeyondLimit(Figure::Amount, form.amount))
        return PostingRefusal{beyondLimitText(QStringLiteral("Amount"), Figure::Amount), kPaymentError, MsgIcon::Warning, PostingField::Amount};
    const std::optional<Money> amount = postingAmountOf(form.amount);
    if (!amount) return PostingRefusal{QStringLiteral("Amount must be numeric"), kPaymentError, MsgIcon::Warning, PostingField::Amount};
    // The id alone is not enough: the number and surname must be on the form too. First name and
    // street may be blank.
    const bool accountShown = !form.surname.isEmpty() && !form.accountNo.isEmpty() && form.accountId > 0;
    if (*amount > Money()) {
        if (!accountShown) return accountMissing();
    } else {
        msgBox(QStringLiteral("Your are effecting a negative payment into the account.\nAuthorise your payment"), kPaymentsTitle,
               MsgIcon::Warning);
        // An empty ask function counts as no authorisation, and so does one given by a user who is
        // not an administrator.
        const std::optional<Authorisation> a = ask ? ask() : std::nullopt;
        if (!a || !a->admin)
            return PostingRefusal{QStringLiteral("Amount must be more than zero"), kPaymentError, MsgIcon::Warning, PostingField::Amount};
        // Authorised or not, a payment is paid into an account.
        if (!accountShown) return accountMissing();
    }
    return PaymentInput{*amount, form.accountId, form.chequeNo};
}

// Does not test the amount's sign; that is parse's work. The transaction and the result are built
// inside the function given to writeDocument, so a repeated run starts with fresh ones and keeps
// no number from the run before.
std::variant<PaymentStored, PostingRefusal> DebtorPayments::store(DbConnection& db, const PaymentInput& payment, const PostingClerk& clerk,
                                                                  const QDateTime& at)
{
    try {
        return writeDocument(db, [&] {
            Transaction tx(db);
            PaymentStored stored;
            const std::optional<int> tender = tranTypeDescribed(db, QStringLiteral("RTGS"));
            if (!tender) throw PostingRefused{paymentTypeMissing()};
            // The bank transfer is money; a type set up otherwise pays no debt.
            if (const auto no = tenderPaymentRefusal(db, *tender, TenderUse::AccountPayment))
                throw PostingRefused{PostingRefusal{*no, kPaymentError, MsgIcon::Warning, PostingField::None}};
            const std::optional<int> type = tranTypeDescribed(db, QStringLiteral("ACCOUNT PAYMENT"));
            if (!type) throw PostingRefused{paymentTypeMissing()};
            // Tested before the balance is touched, because the numbers are drawn only near the
            // end.
            if (!hasControlsRow(db)) throw PostingRefused{recordNotFound(kPaymentError)};
            stored.tenderType = *tender;
            stored.tranType = *type;
            // Must come before changeBalance, which is told to create a missing balance row and
            // would be doing so for an account that does not exist.
            if (!postingAccountExists(db, payment.accountId)) throw PostingRefused{accountMissing()};
            // Lock order: the balance (made here for an account without
            // one yet), then the counters. Holding the balance row, the
            // account is still there and the day lies in the open period.
            changeBalance(db, payment.accountId, Money() - payment.amount, MissingBalance::Create);
            // The account is asked for a second time because it may have gone between the first
            // test and the hold on its balance row.
            checkHeldAccount(db, payment.accountId, at.date(), accountMissing());
            const QList<qint64> numbers = Counters::take(db, {QStringLiteral("NEXTPAYMENTNO"), QStringLiteral("NEXTTRANSACTIONNO")});
            // The numbers are read in the order their names were passed: payment first,
            // transaction second.
            stored.paymentNo = numbers.at(0);
            stored.transNo = numbers.at(1);
            // The same day that checkHeldAccount tested, so a run across midnight cannot date the
            // row in another period.
            const QDate today = at.date();
            pos::DocumentRow row;
            row.branchNo = clerk.branchNo;
            row.transNo = stored.transNo;
            row.docNo = stored.paymentNo;
            row.tranType = stored.tranType;
            row.tenderType = stored.tenderType;
            row.accountId = payment.accountId;
            row.chequeNumber = payment.chequeNo;
            row.productCode = kPaymentProduct;
            row.packSize = Quantity::fromWhole(1);
            // No goods change hands, so quantity, prices, total and discount are zero and the
            // money stands in accPayment alone.
            row.quantity = Quantity();
            row.costPrice = Money();
            row.priceB4Tax = Money();
            row.sellingPrice = Money();
            row.lineTotal = Money();
            row.discountAmount = Money();
            // Keeps the sign as entered: 150.00 is stored as 150.00 and lowers the balance by
            // 150.00, while an authorised -20.00 is stored as -20.00 and raises it by 20.00.
            row.accPayment = payment.amount;
            row.tillNo = clerk.tillNo;
            row.timeTrans = today;
            row.tTime = at.time();
            row.effectiveDate = today;
            row.userId = clerk.userId;
            pos::writeDocumentRow(db, row);
            tx.commit();
            return std::variant<PaymentStored, PostingRefusal>(stored);
        });
    } catch (const PostingRefused& r) {
        // Only a refusal becomes a return value; any other exception, such as a database error,
        // passes on to the caller.
        return r.refusal;
    }
}

// Account details come from the form, not from the database. Without a session the branch,
// operator and till fields keep their defaults.
PaymentSlip DebtorPayments::slipOf(const PaymentForm& form, const PaymentStored& stored, const QDateTime& at)
{
    PaymentSlip s;
    if (hasSession()) {
        const Session& session = qm::session();
        s.branchName = session.branch.name;
        s.branchStreet = session.branch.street;
        s.branchArea = session.branch.area;
        s.branchCity = session.branch.city;
        s.branchPhone = session.branch.phone;
        s.operatorName = session.user.fullName;
        s.tillNo = session.tillNo;
    }
    s.docNo = stored.paymentNo;
    s.transNo = stored.transNo;
    s.accountNo = form.accountNo;
    s.firstName = form.firstName;
    s.surname = form.surname;
    s.street = form.street;
    s.chequeNo = form.chequeNo;
    s.amount = postingAmountOf(form.amount).value_or(Money());
    s.printedAt = at;
    return s;
}

std::optional<PostingRefusal> DebtorPayments::SavePayment(DbConnection& db, const PaymentForm& form, const PostingClerk& clerk,
                                                          bool slip32Columns, const AskAdministrator& ask)
{
    auto parsed = parse(form, ask);
    if (auto* r = std::get_if<PostingRefusal>(&parsed)) {
        r->show();
        return *r;
    }
    // Read once, after the authorisation dialog has closed, so that the row and the slip bear the
    // same moment.
    const QDateTime at = Clock::now();
    auto stored = store(db, std::get<PaymentInput>(parsed), clerk, at);
    if (auto* r = std::get_if<PostingRefusal>(&stored)) {
        r->show();
        return *r;
    }
    // The payment is stored: the slip's troubles are told and it stays.
    try {
        const PaymentSlip slip = slipOf(form, std::get<PaymentStored>(stored), at);
        // Printing waits for savePaymentSlip to return true.
        if (savePaymentSlip(slip32Columns ? WritePaymentSlip_32Cols(slip) : WritePaymentSlip(slip))) PrintPaymentSlip();
    } catch (const AppError& e) {
        showStandardError(e);
    }
    msgBox(QStringLiteral("Debtor Account Payment Saved"), kPaymentsTitle, MsgIcon::Information);
    return std::nullopt;
}

bool DebtorPayments::slipIs32Columns(DbConnection& db)
{
    return SettingsRow::setupSwitch(db, QStringLiteral("IS32COLTILLPRINTER"), false);
}

}  // namespace qm::debtors
